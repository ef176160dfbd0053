/*
 * Builds particle descriptions from text for tests. sampleText and describe edit the sample .prs
 * file line by line by key, and TextStream feeds the edited text to Description::read. written
 * captures what write produces, and difference names the first field on which two descriptions
 * disagree. still and with build the key-to-value maps that describe takes.
 */
#include "ParticleTestUtil.h"
#include "FakeShader.h"
#include "TreePath.h"

#include <io/ByteArrayOutputStream.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace particletest {

TextStream::TextStream(std::string text, std::string name, int shortBy)
    : m_text(std::move(text)), m_name(std::move(name)), m_pos(0), m_shortBy(shortBy) {}

// Hands out at most size bytes, minus the m_shortBy bytes held back from what remains, so a reader
// that trusts available() gets fewer bytes than promised; with 10 bytes left, shortBy 3 and size
// 20, n is 7. The max with 0 keeps n from going negative once fewer than shortBy bytes remain.
int TextStream::read(void* data, int size) {
    const int n = std::max(0, std::min(size, available() - m_shortBy));
    std::memcpy(data, m_text.data() + m_pos, size_t(n));
    m_pos += size_t(n);
    return n;
}

namespace {

// Passing the char through unsigned char keeps tolower defined for bytes above 127.
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The key is the text before the first space or '=', lowercased, so "systemRate = CONSTANT 10" and
// "SYSTEMRATE=1" both give "systemrate"; a line with neither character is its own key in full.
std::string keyOf(const std::string& line) {
    const size_t end = line.find_first_of(" =");
    return lower(line.substr(0, end));
}

// Equal values, and two NaNs, match; otherwise the gap may be at most 5e-6 of the larger
// magnitude, so 100000 and 100000.4 match but 100000 and 100001 do not. Zero only matches zero.
bool near(float a, float b) {
    if (a == b || (std::isnan(a) && std::isnan(b)))
        return true;
    return std::fabs(a - b) <= 5e-6 * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

std::string sampleText(const char* key, const char* value) {
    std::ifstream in(zotest::treePath(ZO_CORE_TEST_DATA_DIR "/particles.prs"), std::ios::binary);
    std::string text;
    bool replaced = false;
    for (std::string line; std::getline(in, line);) {
        // Keys match in any case. A matching line is dropped and, when value is given, replaced
        // with key spelled as the caller gave it.
        if (key && keyOf(line) == lower(key)) {
            replaced = true;
            if (value)
                text += std::string(key) + " = " + value + "\n";
            continue;
        }
        text += line + "\n";
    }
    // A key the sample lacks is appended at the end rather than ignored.
    if (key && value && !replaced)
        text += std::string(key) + " = " + value + "\n";
    return text;
}

std::string written(const Description& d) {
    // Writes into an in-memory buffer and copies its bytes into a string, so outputs can be
    // compared byte for byte.
    io::ByteArrayOutputStream out(1024);
    d.write(&out);
    const lang::Array<unsigned char>& bytes = out.toByteArray();
    return std::string(bytes.begin(), bytes.end());
}

// Each helper below writes only while the stream is still empty (tellp is 0), so the report names
// just the first mismatching field, in the order of the calls.
std::string difference(const Description& a, const Description& b) {
    std::ostringstream out;
    auto number = [&](const char* name, float x, float y) {
        if (out.tellp() == 0 && !near(x, y))
            out << name << ": " << x << " against " << y;
    };
    auto whole = [&](const char* name, long long x, long long y) {
        if (out.tellp() == 0 && x != y)
            out << name << ": " << x << " against " << y;
    };
    // A mismatch in the text form is reported first. After that, each parameter, counted from x's
    // domain type, is compared within near's tolerance, which stays silent once something has been
    // reported.
    auto domain = [&](const char* name, const math::Domain& x, const math::Domain& y) {
        if (out.tellp() == 0 && x.toString() != y.toString())
            out << name << ": " << x.toString().c_str() << " against " << y.toString().c_str();
        const int count = math::Domain::getParameterCount(math::Domain::toDomainType(x.toString().c_str()));
        for (int i = 0; i < count; ++i)
            number(name, x.getParameter(i), y.getParameter(i));
    };
    auto vector = [&](const char* name, const math::float3& x, const math::float3& y) {
        number(name, x.x, y.x);
        number(name, x.y, y.y);
        number(name, x.z, y.z);
    };
    auto text = [&](const char* name, const lang::String& x, const lang::String& y) {
        if (out.tellp() == 0 && x != y)
            out << name << ": \"" << x.c_str() << "\" against \"" << y.c_str() << "\"";
    };
    // The order of these calls decides which field is reported when several differ.
    whole("systemMaxEmissions", a.systemMaxEmissions, b.systemMaxEmissions);
    domain("systemRate", a.systemRate, b.systemRate);
    domain("systemStopTime", a.systemStopTime, b.systemStopTime);
    domain("systemLifeTime", a.systemLifeTime, b.systemLifeTime);
    whole("emissionMaxParticles", a.emissionMaxParticles, b.emissionMaxParticles);
    domain("emissionRate", a.emissionRate, b.emissionRate);
    domain("emissionStopTime", a.emissionStopTime, b.emissionStopTime);
    domain("emissionLifeTime", a.emissionLifeTime, b.emissionLifeTime);
    domain("emissionPosition", a.emissionPosition, b.emissionPosition);
    domain("particleLifeTime", a.particleLifeTime, b.particleLifeTime);
    domain("particleStartVelocity", a.particleStartVelocity, b.particleStartVelocity);
    domain("particleStartPosition", a.particleStartPosition, b.particleStartPosition);
    domain("particleStartSize", a.particleStartSize, b.particleStartSize);
    domain("particleEndSize", a.particleEndSize, b.particleEndSize);
    domain("particleStartAlpha", a.particleStartAlpha, b.particleStartAlpha);
    domain("particleEndAlpha", a.particleEndAlpha, b.particleEndAlpha);
    domain("particleStartColor", a.particleStartColor, b.particleStartColor);
    domain("particleEndColor", a.particleEndColor, b.particleEndColor);
    domain("particleSpriteElasticity", a.particleSpriteElasticity, b.particleSpriteElasticity);
    domain("particleSpriteRotation", a.particleSpriteRotation, b.particleSpriteRotation);
    domain("particleSpriteStartRotationSpeed", a.particleSpriteStartRotationSpeed, b.particleSpriteStartRotationSpeed);
    domain("particleSpriteEndRotationSpeed", a.particleSpriteEndRotationSpeed, b.particleSpriteEndRotationSpeed);
    number("gravity", a.gravity, b.gravity);
    vector("wind", a.wind, b.wind);
    number("textureFrameRate", a.textureFrameRate, b.textureFrameRate);
    whole("textureFrames", a.textureFrames, b.textureFrames);
    text("textureName", a.textureName, b.textureName);
    text("shaderName", a.shaderName, b.shaderName);
    whole("textureAnimation", a.textureAnimation, b.textureAnimation);
    whole("textureView", a.textureView, b.textureView);
    whole("emissionLimitKill", a.emissionLimitKill, b.emissionLimitKill);
    whole("systemLimitKill", a.systemLimitKill, b.systemLimitKill);
    whole("particleUpdateAlways", a.particleUpdateAlways, b.particleUpdateAlways);
    whole("particleAlignedToUserNormal", a.particleAlignedToUserNormal, b.particleAlignedToUserNormal);
    vector("particleUserNormal", a.particleUserNormal, b.particleUserNormal);
    return out.str();
}

lang::Ptr<Description> describe(const Values& values) {
    // For each key, every line whose key matches in any case is dropped and "key = value" is
    // appended at the end, so a key absent from the sample is added and a key given twice in
    // different cases keeps only the later one.
    std::string text = sampleText();
    for (const auto& v : values) {
        std::string out;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (keyOf(line) != lower(v.first))
                out += line + "\n";
        }
        text = out + v.first + " = " + v.second + "\n";
    }
    lang::Ptr<Description> d = new Description;
    TextStream in(text);
    // The shader is assigned directly after read, replacing whatever m_shader held.
    d->read(&in);
    d->m_shader = new FakeShader;
    return d;
}

// Zero lifetimes, velocity, gravity, wind and rotation speeds, with equal start and end sizes,
// leave nothing to change over time; the -1 stop times and NONE are passed to the parser as given.
Values still() {
    return {{"systemMaxEmissions", "4"},           {"systemRate", "CONSTANT 10"},
            {"systemStopTime", "CONSTANT -1"},    {"emissionMaxParticles", "8"},
            {"emissionRate", "CONSTANT 10"},      {"emissionStopTime", "CONSTANT -1"},
            {"emissionLifeTime", "CONSTANT 0"},   {"emissionPosition", "POINT 0 0 0"},
            {"particleLifeTime", "CONSTANT 0"},   {"particleStartPosition", "POINT 0 0 10"},
            {"particleStartVelocity", "POINT 0 0 0"}, {"particleStartSize", "CONSTANT 2"},
            {"particleEndSize", "CONSTANT 2"},    {"particleSpriteRotation", "CONSTANT 0"},
            {"particleSpriteStartRotationSpeed", "CONSTANT 0"}, {"particleSpriteEndRotationSpeed", "CONSTANT 0"},
            {"gravity", "0"},                     {"wind", "0 0 0"},
            {"textureFrames", "1"},               {"textureFrameRate", "0"},
            {"emissionLimitKill", "NONE"}};
}

// base is taken by value, so the caller's map is left as it was. A key in changes replaces the
// same spelling or is added; keys that differ only in case stay separate entries.
Values with(Values base, const Values& changes) {
    for (const auto& c : changes)
        base[c.first] = c.second;
    return base;
}

} // namespace particletest
