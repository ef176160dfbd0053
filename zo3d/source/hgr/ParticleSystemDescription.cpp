/*
 * Reads, checks and writes particle system descriptions kept as text of key = value lines. read()
 * loads the whole stream into a zero-terminated buffer and hands it to a PropertyParser. It then
 * pulls every field through Reader, which throws an IOException naming the key and the stream when
 * a required key is missing or its value does not parse; only the two user normal keys are
 * optional. read() does not call check(), which separately enforces the ranges and combinations
 * that parsing alone leaves open. write() builds the header and all sections in a Writer and sends
 * them to the stream in one write, spelling enums with the same name tables that read() accepts.
 */
#include <hgr/ParticleSystemDescription.h>

#include <gr/Shader.h>
#include <gr/Texture.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <io/OutputStream.h>
#include <io/PropertyParser.h>
#include <lang/Array.h>
#include <lang/Float.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace hgr {

using math::Domain;
using math::float3;

// Each table is indexed by its enum's value and shared by read(), write() and the to*Type
// functions, so renaming an entry changes both the text that is accepted and the text that is
// written.
const char* const KILL_NAMES[ParticleSystem::KILLTYPE_COUNT] = {"NONE", "OLDEST", "RANDOM"};
const char* const ANIM_NAMES[ParticleSystem::ANIMATIONTYPE_COUNT] = {"LOOP", "LIFE", "RANDOM"};
const char* const VIEW_NAMES[ParticleSystem::VIEWTYPE_COUNT] = {"CAMERAUP", "WORLDUP"};

namespace {

/** The particles whose six vertices a 16-bit index reaches: 65535 / 6. */
const int MAX_LIMIT = 10922;

// Linear search that returns the position of name in names, or count when name is null or matches
// nothing; callers treat count as the enum's invalid value. strcmp compares exactly and
// case-sensitively, so "loop" gives count, not LOOP.
int indexOf(const char* name, const char* const* names, int count) {
    int i = 0;
    while (i < count && !(name && std::strcmp(name, names[i]) == 0))
        ++i;
    return i;
}

// The same six characters that isspace accepts in the C locale, tested directly so the current
// locale cannot change the result.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

/**
 * The next number of *text into *value, moving *text past it. The end of the
 * text reads as 0; false when the text there is not a number or is beyond
 * float range (written back as "inf", it would not read again).
 */
bool nextNumber(const char** text, float* value) {
    // Blanks are skipped here rather than by the parser, so the end test below can tell trailing
    // white space from text that is not a number: in "1 x" the second call stops at "x" with
    // nothing consumed and fails.
    const char* start = *text;
    while (isBlank(*start))
        ++start;
    int err = 0;
    *value = lang::Float::parse(start, text, &err);
    // Three conditions must all hold: the parser reported no error, the value is finite, and
    // either characters were consumed or the text has ended. The last one lets a missing trailing
    // number read as 0, so "1 2" read as a 3-vector gives 1, 2, 0.
    return err == 0 && std::isfinite(*value) && (*text > start || *start == 0);
}

/** The value lookups of read(), failing with the messages of the parser's name. */
class Reader {
public:
    // Keeps only a reference to the parser, so a Reader must not outlive it; the name fills the
    // {1} slot of every failure message.
    Reader(const io::PropertyParser& parser, const lang::String& name) : m_parser(parser), m_name(name) {}

    // Every lookup failure goes through here: {0} in pattern becomes the key, {1} becomes the
    // stream name, and an IOException is thrown.
    [[noreturn]] void fail(const char* pattern, const char* key) const {
        lang::throwError(io::IOException(lang::Format(pattern, key, m_name)));
    }

    // Raw string of a required key; a missing key throws here, so the callers below never see
    // null.
    const char* text(const char* key) const {
        const char* value = m_parser.getString(key);
        if (!value)
            fail("Failed to parse value, no key {0} in \"{1}\"", key);
        return value;
    }

    // Integers and booleans are taken exactly as the parser returns them, with no range check;
    // check() bounds the counts and switches later.
    void read(const char* key, int& v) const { v = m_parser.getInt(key); }
    // Floats must be finite; an infinite or NaN value throws instead of reaching check() or
    // write().
    void read(const char* key, float& v) const {
        v = m_parser.getFloat(key);
        if (!std::isfinite(v))
            fail("Failed to parse number {0} in file {1}", key);
    }
    void read(const char* key, bool& v) const { v = m_parser.getBoolean(key); }
    void read(const char* key, lang::String& v) const { v = text(key); }

    // Enum fields are looked up by name in a table. A missing key gives null, which indexOf maps
    // to count just like an unknown name, so both cases throw with the caller's pattern. E must be
    // constructible from int and comparable with count.
    template <class E>
    void read(const char* key, E& v, const char* const* names, int count, const char* pattern) const {
        v = E(indexOf(m_parser.getString(key), names, count));
        if (v == count)
            fail(pattern, key);
    }

    // Exactly three numbers are read in order into x, y and z. The first number that fails throws,
    // and any text after the third number is not looked at.
    void read(const char* key, float3& v) const {
        const char* p = text(key);
        for (float* c : {&v.x, &v.y, &v.z}) {
            if (!nextNumber(&p, c))
                fail("Failed to parse 3-vector {0} in file {1}", key);
        }
    }

    // A domain is a type word followed by that type's numbers, for example "Point 0 -1 0". The
    // word is upper-cased before the lookup, so "Point" and "POINT" read alike.
    void read(const char* key, Domain& d) const {
        const char* p = text(key);
        char word[256];
        // The type word is copied into a 256-byte buffer and p is moved past it; text with no word
        // at all throws.
        if (lang::String::scanString(p, word, sizeof(word), &p) < 1)
            fail("Failed to value domain type string from variable {0} in file {1}", key);
        const Domain::DomainType type = Domain::toDomainType(lang::String(word).toUpperCase().c_str());
        if (type == Domain::DOMAINTYPE_COUNT)
            fail("Invalid value domain type string in variable {0} in file {1}", key);
        // The type is set first. Then exactly getParameterCount(type) numbers are read, any
        // failing number throws, and text after them is ignored.
        d.setType(type);
        for (int i = 0; i < Domain::getParameterCount(type); ++i) {
            float v;
            const bool parsed = nextNumber(&p, &v);
            if (!parsed)
                fail("Failed to parse value domain {0} in file {1}", key);
            d.setParameter(i, v);
        }
    }

    // When the key is absent the field takes the default; when it is present it must parse as a
    // full 3-vector, just as a required key would.
    void readOpt(const char* key, float3& v, const float3& defaultValue) const {
        if (m_parser.hasKey(key))
            read(key, v);
        else
            v = defaultValue;
    }

    void readOpt(const char* key, bool& v, bool defaultValue) const {
        v = m_parser.hasKey(key) ? m_parser.getBoolean(key) : defaultValue;
    }

private:
    // Borrowed, not owned: the parser must outlive the Reader, as it does inside read().
    const io::PropertyParser& m_parser;
    lang::String m_name;
};

// Formats {0} as the description's name, {1} as the offending value and {2} as MAX_LIMIT, then
// throws an IOException. A pattern that lacks a placeholder leaves that argument out of the
// message.
[[noreturn]] void invalid(const char* pattern, const lang::String& name, double value = 0) {
    lang::throwError(io::IOException(lang::Format(pattern, name, value, MAX_LIMIT)));
}

/** The side rounded in single precision, as the frame grid is laid out. */
bool isSquare(int n) {
    // Rounding keeps a perfect square whose float root lands just below the integer from being
    // refused. For 16, side is 4 and 4*4 == 16 passes. For 15, sqrt gives 3.87, plus 0.5 truncates
    // to 4, and 16 != 15 fails. The product is formed in long long so it cannot overflow.
    const long long side = static_cast<long long>(std::sqrt(static_cast<float>(n)) + 0.5f);
    return side * side == n;
}

// Only a CONSTANT domain whose value is 0 counts as off; a RANGE 0 0 still counts as on in
// check().
bool isConstantZero(const Domain& d) { return d.toString() == "CONSTANT" && d.getParameter(0) == 0; }

/** "%g" in every locale: the text must read back with '.' as the decimal point. */
std::string g(float v) {
    // General format with six significant digits, as "%g" would give: 0.1f prints as "0.1" and
    // 12345678 prints as "1.23457e+07".
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof(text), double(v), std::chars_format::general, 6);
    // to_chars writes no terminator, so the string is built from text up to r.ptr.
    return std::string(text, r.ptr);
}

/** The lines of a description file, built whole and written at once. */
class Writer {
public:
    // Appended verbatim, with no section or comment framing.
    void text(const char* s) { m_text += s; }

    // Puts the title between two dash lines of its own length, and every section except the first
    // is preceded by a blank line. "-- Particle properties --" has 25 characters, so 25 dashes go
    // above it and below it.
    void section(const char* title, bool first) {
        const std::string dashes(std::strlen(title), '-');
        m_text += (first ? "" : "\n") + dashes + "\n" + title + "\n" + dashes + "\n";
    }

    // Each entry is written as a blank line, then its comment after "-- ", then "key = value".
    void line(const char* key, const char* comment, const std::string& value) {
        m_text += std::string("\n-- ") + comment + "\n" + key + " = " + value + "\n";
    }

    // Scalars are written as decimal ints, floats through g(), and booleans as true or false.
    void write(const char* key, int v, const char* comment) { line(key, comment, std::to_string(v)); }
    void write(const char* key, float v, const char* comment) { line(key, comment, g(v)); }
    void write(const char* key, bool v, const char* comment) { line(key, comment, v ? "true" : "false"); }
    void write(const char* key, const lang::String& v, const char* comment) { line(key, comment, v.c_str()); }
    void write(const char* key, const float3& v, const char* comment) {
        line(key, comment, g(v.x) + " " + g(v.y) + " " + g(v.z));
    }
    // The type name comes first, then as many numbers as getParameterCount gives for that name,
    // each followed by a space, so the value ends in a space. read() takes back the same count of
    // numbers for the same type.
    void write(const char* key, const Domain& d, const char* comment) {
        const lang::String name = d.toString();
        std::string value = std::string(name.c_str()) + " ";
        const int count = Domain::getParameterCount(Domain::toDomainType(name.c_str()));
        for (int i = 0; i < count; ++i)
            value += g(d.getParameter(i)) + " ";
        line(key, comment, value);
    }
    /** A table name, or "INVALID" for the number that means no valid value. */
    void write(const char* key, int v, const char* const* names, int count, const char* comment) {
        // A value outside 0..count-1 writes INVALID, which read() rejects as an unknown name; a
        // default-constructed Description has this value for textureAnimation and textureView.
        line(key, comment, v >= 0 && v < count ? names[v] : "INVALID");
    }

    // The whole text goes out in a single write call, with its length narrowed to int for the
    // stream.
    void flush(io::OutputStream* out) { out->write(m_text.data(), int(m_text.size())); }

private:
    std::string m_text;
};

// Written once at the top of every file; every line of it starts with "--", so the file's reader
// takes it as comment.
const char HEADER[] =
    "-- \n"
    "-- Particle description: every value below that is not a plain number,\n"
    "-- switch or name is a value domain, a source range from which a random\n"
    "-- scalar, 2D or 3D value is drawn each time one is needed.\n"
    "-- \n"
    "-- A domain is its type followed by the type's numbers. For example a\n"
    "-- particleStartPosition domain 'Sphere with radius 4' gives start positions\n"
    "-- inside a sphere of radius 4 around the emission's pivot point.\n"
    "-- \n"
    "-- A particleStartVelocity of Point {-50,0,0} moves every particle at\n"
    "-- speed 50 along the negative X axis.\n"
    "-- \n"
    "-- Rain, for instance, could be made from a particleStartPosition box\n"
    "-- above the sky, particleStartVelocity Point(0,-1,0), Gravity=-9.8 and a\n"
    "-- ParticleSpriteElasticity of about 0.1, which stretches each drop along\n"
    "-- its velocity.\n"
    "-- \n"
    "-- Scalar values take the first number of a domain's sample, vectors all\n"
    "-- three. Keys may be written in any case; \"--\" starts a comment.\n"
    "-- \n"
    "-- Domain syntax:\n"
    "-- (numbers are separated by white space)\n"
    "-- \n"
    "-- CONSTANT x              -- CONSTANT -1 means infinity if only positive values are expected \n"
    "-- RANGE begin end \n"
    "-- POINT x y z \n"
    "-- SPHERE x y z inradius outradius \n"
    "-- LINE x1 y1 z1 x2 y2 z2 \n"
    "-- BOX minx miny minz maxx maxy maxz \n"
    "-- CYLINDER x1 y1 z1 x2 y2 z2 inradius outradius \n"
    "-- DISK ox oy oz nx ny nz inradius outradius \n"
    "-- RECTANGLE ox oy oz ux uy uz vx vy vz \n"
    "-- TRIANGLE vx0 vy0 vz0 vx1 vy1 vz1 vx2 vy2 vz2 \n"
    "-- \n"
    "-- .. where: \n"
    "-- inradius    = min radius in which particles are born \n"
    "-- outradius   = max radius in which particles are born \n"
    "-- x1 y1 z1    = start Point coordinates \n"
    "-- x2 y2 z2    = end Point coordinates \n"
    "-- ox oy oz    = origin coordinates \n"
    "-- nx ny nz    = plane normal coordinates \n"
    "-- ux uy uz    = vector from origin to 'horizontal' edge \n"
    "-- vx vy vz    = vector from origin to 'vertical' edge \n"
    "-- vx0 vy0 vz0 = first vertex of Triangle \n"
    "-- vx1 vy1 vz1 = second vertex of Triangle \n"
    "-- vx2 vy2 vz2 = third vertex of Triangle \n"
    "--\n"
    "\n";

} // namespace

// Unknown or null names return KILLTYPE_COUNT, the value that check() rejects; the other two
// functions behave the same with their own tables.
ParticleSystem::KillType ParticleSystem::toKillType(const char* name) {
    return KillType(indexOf(name, KILL_NAMES, KILLTYPE_COUNT));
}

ParticleSystem::AnimationType ParticleSystem::toAnimationType(const char* name) {
    return AnimationType(indexOf(name, ANIM_NAMES, ANIMATIONTYPE_COUNT));
}

ParticleSystem::ViewType ParticleSystem::toViewType(const char* name) {
    return ViewType(indexOf(name, VIEW_NAMES, VIEWTYPE_COUNT));
}

// Counts and scalars start at 0, kill types at KILL_NONE, and the user normal at +Y, matching
// readOpt's default. textureAnimation and textureView start at their COUNT values. With these
// values check() refuses an untouched description: systemMaxEmissions 0 and textureFrames 0 fail
// first.
ParticleSystem::Description::Description()
    : systemMaxEmissions(0), emissionMaxParticles(0), gravity(0), wind(0, 0, 0), textureFrameRate(0),
      textureFrames(0), textureAnimation(ANIMATIONTYPE_COUNT), textureView(VIEWTYPE_COUNT),
      emissionLimitKill(KILL_NONE), systemLimitKill(KILL_NONE), particleUpdateAlways(false),
      particleAlignedToUserNormal(false), particleUserNormal(0, 1, 0), m_frameColumns(0), m_frameScale(0) {}

ParticleSystem::Description::~Description() = default;

void ParticleSystem::Description::read(io::InputStream* in) {
    // The stream's available() count is taken as its whole content; a zero or negative report
    // reads as empty text.
    const int size = in->available() > 0 ? in->available() : 0;
    lang::Array<char> text;
    // One extra zero byte terminates the buffer, so the parser receives a C string.
    text.resize(size + 1, 0);
    // Fewer bytes than available() promised throws, so a truncated stream is never parsed.
    if (in->read(text.begin(), size) < size)
        lang::throwError(io::IOException(lang::Format("Failed to read particle system {0}", in->toString())));
    const io::PropertyParser parser(text.begin(), in->toString());
    const Reader r(parser, in->toString());

    // Keys are looked up in lower case. The first missing or malformed required key throws, which
    // leaves the fields before it already set and the rest unchanged.
    r.read("systemmaxemissions", systemMaxEmissions);
    r.read("systemrate", systemRate);
    r.read("systemstoptime", systemStopTime);
    r.read("systemlifetime", systemLifeTime);
    r.read("emissionmaxparticles", emissionMaxParticles);
    r.read("emissionrate", emissionRate);
    r.read("emissionstoptime", emissionStopTime);
    r.read("emissionlifetime", emissionLifeTime);
    r.read("emissionposition", emissionPosition);
    // The only optional keys; their defaults match the constructor's values, so a file without
    // them reads as not aligned with normal +Y.
    r.readOpt("particlealignedtousernormal", particleAlignedToUserNormal, false);
    r.readOpt("particleusernormal", particleUserNormal, float3(0, 1, 0));
    r.read("particlelifetime", particleLifeTime);
    r.read("particlestartvelocity", particleStartVelocity);
    r.read("particlestartposition", particleStartPosition);
    r.read("particlestartsize", particleStartSize);
    r.read("particleendsize", particleEndSize);
    r.read("particlestartalpha", particleStartAlpha);
    r.read("particleendalpha", particleEndAlpha);
    r.read("particlestartcolor", particleStartColor);
    r.read("particleendcolor", particleEndColor);
    r.read("particlespriteelasticity", particleSpriteElasticity);
    r.read("particlespriterotation", particleSpriteRotation);
    r.read("particlespritestartrotationspeed", particleSpriteStartRotationSpeed);
    r.read("particlespriteendrotationspeed", particleSpriteEndRotationSpeed);
    r.read("gravity", gravity);
    r.read("wind", wind);
    r.read("textureframerate", textureFrameRate);
    r.read("textureframes", textureFrames);
    // Enum names must match a table entry exactly, in upper case, because indexOf compares
    // case-sensitively.
    r.read("textureanimation", textureAnimation, ANIM_NAMES, ANIMATIONTYPE_COUNT,
           "Failed to read AnimationType {0} from {1}");
    r.read("textureview", textureView, VIEW_NAMES, VIEWTYPE_COUNT, "Failed to read ViewType {0} from {1}");
    r.read("emissionlimitkill", emissionLimitKill, KILL_NAMES, KILLTYPE_COUNT, "Failed to read KillType {0} from {1}");
    r.read("systemlimitkill", systemLimitKill, KILL_NAMES, KILLTYPE_COUNT, "Failed to read KillType {0} from {1}");
    r.read("particleupdatealways", particleUpdateAlways);
    r.read("texturename", textureName);
    r.read("shadername", shaderName);
}

// Validates what parsing does not: count bounds, enum ranges, mutually exclusive sprite modes and
// the frame grid. The first failure throws with name in the message; a valid description returns
// silently.
void ParticleSystem::Description::check(const lang::String& name) const {
    // Both counts must lie in 1..MAX_LIMIT, so 0 is refused along with anything a 16-bit index
    // could not reach.
    if (systemMaxEmissions < 1 || systemMaxEmissions > MAX_LIMIT)
        invalid("Invalid value in \"{0}\": SystemMaxEmissions={1} (out-of-range, max is {2})", name,
                systemMaxEmissions);
    // KILLTYPE_COUNT, the value indexOf gives for an unmatched name, fails here along with
    // negative values.
    if (systemLimitKill < 0 || systemLimitKill >= KILLTYPE_COUNT)
        invalid("Invalid value  in \"{0}\": systemLimitKill invalid", name);
    if (emissionMaxParticles < 1 || emissionMaxParticles > MAX_LIMIT)
        invalid("Invalid value in \"{0}\": MaxParticles={1} (out-of-range, max is {2})", name, emissionMaxParticles);
    if (emissionLimitKill < 0 || emissionLimitKill >= KILLTYPE_COUNT)
        invalid("Invalid value  in \"{0}\": emissionLimitKill invalid", name);
    // Elasticity cannot combine with rotation or with a user normal. Rotation counts as on unless
    // both the initial rotation and the start rotation speed are CONSTANT 0; the end rotation
    // speed is not considered.
    const bool elastic = !isConstantZero(particleSpriteElasticity);
    const bool rotating = !(isConstantZero(particleSpriteRotation) && isConstantZero(particleSpriteStartRotationSpeed));
    if (elastic && rotating)
        invalid("Invalid combination in \"{0}\": Sprite rotation and elasticity are mutually exclusive", name);
    if (elastic && particleAlignedToUserNormal)
        invalid("Invalid combination in \"{0}\": particleAlignedToUserNormal and elasticity are mutually exclusive",
                name);
    // Written as a negated range so NaN fails too: 0 and 100 pass, while 100.5 and -1 fail.
    if (!(textureFrameRate >= 0 && textureFrameRate <= 100))
        invalid("Invalid value in \"{0}\": textureFrameRate={1} (out-of-range 0-100)", name, textureFrameRate);
    // Frames form an n-by-n grid, so 1, 4, 9 and 16 pass while 8 fails; 0 and negative values are
    // refused before isSquare runs.
    if (textureFrames < 1 || !isSquare(textureFrames))
        invalid("Invalid value in \"{0}\": TextureFrames={1} (not square of integer)", name, textureFrames);
    if (textureAnimation < 0 || textureAnimation >= ANIMATIONTYPE_COUNT)
        invalid("Invalid value  in \"{0}\": textureAnimation invalid", name);
    if (textureView < 0 || textureView >= VIEWTYPE_COUNT)
        invalid("Invalid value  in \"{0}\": particleView invalid", name);
}

// read() finds keys by name, so the order of the sections and keys here only shapes how the file
// reads to a person.
void ParticleSystem::Description::write(io::OutputStream* out) const {
    Writer w;
    w.text(HEADER);
    w.section("-- System properties --", true);
    w.write("systemMaxEmissions", systemMaxEmissions, "Maximum number of simultaneous emissions");
    w.write("systemLimitKill", systemLimitKill, KILL_NAMES, KILLTYPE_COUNT,
            "How emission limit is maintained, kill: NONE, OLDEST, RANDOM");
    w.write("systemRate", systemRate, "Number of new emissions / second");
    w.write("systemStopTime", systemStopTime, "Time after no more new emissions are launched");
    w.write("systemLifeTime", systemLifeTime, "Lifetime of the whole system");

    w.section("-- Particle emission properties --", false);
    w.write("emissionMaxParticles", emissionMaxParticles, "Maximum number of particles simultanously");
    w.write("emissionLimitKill", emissionLimitKill, KILL_NAMES, KILLTYPE_COUNT,
            "How max particle limit is maintained: kill NONE, OLDEST, RANDOM");
    w.write("emissionRate", emissionRate, "Number of new particles emitted / second");
    w.write("emissionStopTime", emissionStopTime, "Time after no more new particles are emitted");
    w.write("emissionLifeTime", emissionLifeTime, "Lifetime of particle emitter");
    w.write("emissionPosition", emissionPosition, "Pivot point for the emissions");

    w.section("-- Particle properties --", false);
    w.write("particleLifeTime", particleLifeTime, "Particle life time in seconds");
    w.write("particleAlignedToUserNormal", particleAlignedToUserNormal,
            "If true then particles are aligned by user normal specified by the application instead of the camera");
    w.write("particleUserNormal", particleUserNormal,
            "If particle is aligned to user normal, this is the default value if normal is not specified by the "
            "application");
    w.write("particleUpdateAlways", particleUpdateAlways,
            "If true then particles are updated even though they are not visible. Note: Normally this should be set "
            "to false");
    w.write("particleStartPosition", particleStartPosition, "Volume in which the particles are born");
    w.write("particleStartVelocity", particleStartVelocity,
            "Domain for velocity vector values. This works the same way as with position, but instead of randomizing "
            "initial positions for the particles this time velocity vectors are randomized so that the length and "
            "direction of the velocity is randomized from the specified domain when the velocity vector is "
            "considered to start at origin.");
    w.write("particleStartSize", particleStartSize, "Start size of particle");
    w.write("particleEndSize", particleEndSize, "Life time end size of particle");
    w.write("particleStartAlpha", particleStartAlpha, "Start opacity of particle");
    w.write("particleEndAlpha", particleEndAlpha, "End opacity of particle");
    w.write("particleStartColor", particleStartColor, "Start color (R,G,B in range 0-1) of particle");
    w.write("particleEndColor", particleEndColor, "End color (R,G,B in range 0-1) of particle");
    w.write("particleSpriteElasticity", particleSpriteElasticity,
            "Particle sprite elasticity wrt particle velocity, set Constant(0) to disable (note that elasticity and "
            "rotation are mutually exclusive)");
    w.write("particleSpriteRotation", particleSpriteRotation,
            "Particle sprite initial rotation (degrees) (note that elasticity and rotation are mutually exclusive)");
    w.write("particleSpriteStartRotationSpeed", particleSpriteStartRotationSpeed,
            "Particle sprite initial rotation speed (degrees/sec)");
    w.write("particleSpriteEndRotationSpeed", particleSpriteEndRotationSpeed,
            "Particle sprite end rotation speed (degrees/sec)");

    w.section("-- Particle bitmap animation --", false);
    w.write("textureView", textureView, VIEW_NAMES, VIEWTYPE_COUNT,
            "View mode: CAMERAUP, WORLDUP. View mode defines are particles rotated when camera rotates along Z-axis. "
            "If view mode is WORLDUP, then particle 'up' direction is the same as world Y-axis. If view mode is "
            "CAMERAUP, then particle 'up' direction is the same as camera Y-axis. Note: View mode does not affect if "
            "ParticleSpriteElasticity is set as it particle sprite elasticity defines the 'up' direction based on "
            "particle velocity");
    w.write("textureName", textureName, "Texture bitmap file name");
    w.write("textureAnimation", textureAnimation, ANIM_NAMES, ANIMATIONTYPE_COUNT,
            "Method of selecting which frame to display: LOOP plays back animation in Constant frame rate "
            "(TextureFramerate). LIFE starts from first frame and gradually animates until end-of-life. RANDOM "
            "selects random frame in interval defined by TextureFramerate");
    w.write("shaderName", shaderName, "Shader name used to render particles");
    w.write("textureFrameRate", textureFrameRate, "Playback rate if TextureAnimation is LOOP");
    w.write("textureFrames", textureFrames, "Number of frames embedded to texture (nxn grid)");

    w.section("-- Forces affecting particles --", false);
    w.write("gravity", gravity, "Gravity affecting particles (m/s^2)");
    w.write("wind", wind, "Wind affecting particles (m/s)");
    // Nothing reaches the stream until this call, so an exception while building the text leaves
    // out untouched.
    w.flush(out);
}

} // namespace hgr
