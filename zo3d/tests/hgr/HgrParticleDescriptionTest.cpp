/*
 * Exercises the text format of particle system descriptions: reading a sample through a
 * TextStream, the rules that check enforces, the names the enumeration lookups accept, and the
 * text a description writes. Failures are compared as whole IOException messages captured by
 * thrownMessage, which gives NOTHING when the call throws no IOException. Read cases start from
 * particletest::sampleText with one key given another value or left out, then inspect what the
 * description kept. Check cases read the full sample and change one field, so each message names
 * the rule that field breaks. Write cases read the sample, write it and read the result back.
 */
#include "ParticleTestUtil.h"
#include "../ImageTestUtil.h"

#include <hgr/ParticleSystemDescription.h>
#include <io/ByteArrayOutputStream.h>
#include <io/IOException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using hgr::ParticleSystem;
using imgtest::thrownMessage;
using math::Domain;
using math::float3;
using particletest::Description;
using particletest::TextStream;

namespace {

// A successful read or check shows up as this text, so success and failure cases share one
// comparison of strings.
const char* const NOTHING = "<nothing thrown>";

// The description is passed by reference so a case can still inspect the fields the read set
// before it threw; the file name the messages quote comes from the TextStream, "test.prs" unless
// one is given.
std::string readError(Description& d, const std::string& text) {
    TextStream in(text);
    return thrownMessage<io::IOException>([&] { d.read(&in); });
}

// check is given "fx/fire.prs" as the name its messages quote; it only inspects the description,
// which is why it is taken as const.
std::string checkError(const Description& d) {
    return thrownMessage<io::IOException>([&] { d.check("fx/fire.prs"); });
}

// Compares the type word from toString, then only as many parameters as first holds: an empty list
// checks the type alone, and parameters past the list are not looked at.
void expectDomain(const Domain& d, const char* type, const std::vector<float>& first) {
    EXPECT_STREQ(type, d.toString().c_str());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], d.getParameter(int(i))) << type << " parameter " << i;
}

} // namespace

// The lookups match the upper-case word exactly: lower case, a trailing space or an empty word
// finds no entry, and each such name gets the value shown (3 for kill and animation names, 2 for
// view names) instead of the matching member.
TEST(HgrParticleDescription, NameTablesMatchExactCase) {
    EXPECT_EQ(ParticleSystem::KILL_OLDEST, ParticleSystem::toKillType("OLDEST"));
    EXPECT_EQ(3, ParticleSystem::toKillType("oldest"));
    EXPECT_EQ(ParticleSystem::ANIM_RANDOM, ParticleSystem::toAnimationType("RANDOM"));
    EXPECT_EQ(3, ParticleSystem::toAnimationType("LOOP "));
    EXPECT_EQ(ParticleSystem::VIEW_WORLDUP, ParticleSystem::toViewType("WORLDUP"));
    EXPECT_EQ(2, ParticleSystem::toViewType(""));
}

TEST(HgrParticleDescription, ReadsTheSampleFile) {
    Description d;
    // Set before reading so that the false expected below proves the sample's value replaced it.
    d.particleAlignedToUserNormal = true;
    TextStream in(particletest::sampleText());
    // Keys match regardless of case, and a ';' ends a pair so another can follow on the same line,
    // as the sample's lines for the two limits show.
    d.read(&in);
    EXPECT_EQ(4, d.systemMaxEmissions); // written "SystemMaxEmissions"
    EXPECT_EQ(ParticleSystem::KILL_OLDEST, d.systemLimitKill);
    EXPECT_EQ(64, d.emissionMaxParticles); // a ';' and another pair after it
    EXPECT_EQ(ParticleSystem::KILL_RANDOM, d.emissionLimitKill);
    expectDomain(d.systemRate, "CONSTANT", {2});
    expectDomain(d.systemLifeTime, "RANGE", {1, 2.5f});
    expectDomain(d.emissionPosition, "POINT", {0, 1, -2});
    expectDomain(d.particleStartPosition, "SPHERE", {0, 0, 0, 1, 4});
    expectDomain(d.particleStartVelocity, "BOX", {-1, -1, -1, 1, 1, 1});
    EXPECT_FALSE(d.particleUpdateAlways); // a comment after the value
    EXPECT_FALSE(d.particleAlignedToUserNormal);
    EXPECT_EQ(-9.8f, d.gravity);
    EXPECT_EQ(0.5f, d.wind.x);
    EXPECT_EQ(-1.5f, d.wind.z);
    EXPECT_EQ(12.5f, d.textureFrameRate);
    EXPECT_EQ(16, d.textureFrames);
    EXPECT_EQ(ParticleSystem::ANIM_LIFE, d.textureAnimation);
    EXPECT_EQ(ParticleSystem::VIEW_CAMERAUP, d.textureView);
    EXPECT_STREQ("smoke.png", d.textureName.c_str());
    EXPECT_STREQ("particle-add.fx", d.shaderName.c_str());
    // The sample satisfies every rule check applies, which the check cases below rely on as their
    // starting point.
    EXPECT_EQ(NOTHING, checkError(d));
}

TEST(HgrParticleDescription, ValueSyntax) {
    // Each case gives key the text value in the sample, or drops the key when value is null, and
    // expects error as the whole message; expect, when set, then looks at what the description
    // holds. Domain type words are read regardless of case (constant, sphere, box), while
    // enumeration words are not (loop, worldup). Too few numbers leave the rest at 0, as SPHERE
    // with four numbers and wind with two show. A value runs to a ';' or a "--" comment, and
    // spaces inside it are kept.
    const struct {
        const char* key;
        const char* value; // null: the key is left out
        const char* error;
        std::function<void(const Description&)> expect;
    } cases[] = {
        {"textureAnimation", "loop", "Failed to read AnimationType textureanimation from test.prs",
         [](const Description& d) { EXPECT_EQ(3, d.textureAnimation); }},
        {"textureView", "worldup", "Failed to read ViewType textureview from test.prs",
         [](const Description& d) { EXPECT_EQ(2, d.textureView); }},
        {"systemLimitKill", "Oldest", "Failed to read KillType systemlimitkill from test.prs", nullptr},
        {"particleStartSize", "constant 2", NOTHING,
         [](const Description& d) { expectDomain(d.particleStartSize, "CONSTANT", {2}); }},
        {"particleStartPosition", "SPHERE 1 2 3 4", NOTHING,
         [](const Description& d) { expectDomain(d.particleStartPosition, "SPHERE", {1, 2, 3, 4, 0}); }},
        {"particleStartPosition", "SPHERE 1 2 x 4 5", "Failed to parse value domain particlestartposition in file test.prs",
         [](const Description& d) { expectDomain(d.particleStartPosition, "SPHERE", {1, 2, 0}); }},
        {"particleStartPosition", "sphere 1 2 3e 4 5", "Failed to parse value domain particlestartposition in file test.prs",
         nullptr},
        // The seventh number is ignored and the parameter past the six keeps its value.
        {"particleStartVelocity", "box 1 2 3 4 5 6 7", NOTHING,
         [](const Description& d) { expectDomain(d.particleStartVelocity, "BOX", {1, 2, 3, 4, 5, 6, 99}); }},
        // Beyond float range: refused, as "inf" would not read back.
        {"particleEndSize", "CONSTANT 1e39", "Failed to parse value domain particleendsize in file test.prs", nullptr},
        {"wind", "1 -1e39 0", "Failed to parse 3-vector wind in file test.prs", nullptr},
        {"gravity", "1e39", "Failed to parse number gravity in file test.prs", nullptr},
        {"systemRate", "FOO 1", "Invalid value domain type string in variable systemrate in file test.prs", nullptr},
        {"systemRate", "NONE 1 2", NOTHING,
         [](const Description& d) { expectDomain(d.systemRate, "NONE", {}); }},
        {"systemRate", nullptr, "Failed to parse value, no key systemrate in \"test.prs\"", nullptr},
        {"wind", "1 2", NOTHING, [](const Description& d) { EXPECT_EQ(0.f, d.wind.z); EXPECT_EQ(2.f, d.wind.y); }},
        {"wind", "1 y 3", "Failed to parse 3-vector wind in file test.prs",
         [](const Description& d) { EXPECT_EQ(1.f, d.wind.x); }},
        {"wind", nullptr, "Failed to parse value, no key wind in \"test.prs\"", nullptr},
        {"textureName", nullptr, "Failed to parse value, no key texturename in \"test.prs\"", nullptr},
        {"systemMaxEmissions", nullptr, "Failed to parse number, no key systemmaxemissions in \"test.prs\"", nullptr},
        {"systemMaxEmissions", "2.5", "Failed to parse integer systemmaxemissions from \"test.prs\" (number is not integer)",
         nullptr},
        {"particleUpdateAlways", "maybe", "Failed to parse boolean particleupdatealways from \"test.prs\"", nullptr},
        {"particleAlignedToUserNormal", nullptr, NOTHING,
         [](const Description& d) { EXPECT_FALSE(d.particleAlignedToUserNormal); }},
        {"particleUserNormal", nullptr, NOTHING,
         [](const Description& d) { EXPECT_EQ(1.f, d.particleUserNormal.y); EXPECT_EQ(0.f, d.particleUserNormal.z); }},
        {"particleUserNormal", "0 0 1 -- up the screen", NOTHING,
         [](const Description& d) { EXPECT_EQ(1.f, d.particleUserNormal.z); }},
        {"textureName", "a b.png; ignored = 1", NOTHING,
         [](const Description& d) { EXPECT_STREQ("a b.png", d.textureName.c_str()); }},
    };
    // Three markers are set before each read: parameter 6 of particleStartVelocity becomes 99,
    // which a seven-number BOX must leave alone; particleAlignedToUserNormal and
    // particleUserNormal become true and (7, 7, 7), which the cases with those keys left out see
    // replaced by false and a normal with y 1 and z 0, with no error.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? c.value : "(absent)"));
        Description d;
        d.particleStartVelocity.setParameter(6, 99);
        d.particleAlignedToUserNormal = true;
        d.particleUserNormal = float3(7, 7, 7);
        // Messages carry the key in lower case, such as systemrate. A failed value can leave
        // earlier numbers set: the SPHERE with an x keeps 1 and 2, and its third parameter is 0.
        EXPECT_EQ(c.error, readError(d, particletest::sampleText(c.key, c.value)));
        if (c.expect)
            c.expect(d);
    }
}

TEST(HgrParticleDescription, ADomainWithoutATypeWordFails) {
    // At the end of the text the value is empty: after '=' the parser skips line ends to the next text.
    Description d;
    // The sample's own systemRate line is dropped, so the appended one with nothing after its '='
    // is the only systemRate the read meets.
    EXPECT_EQ("Failed to value domain type string from variable systemrate in file test.prs",
              readError(d, particletest::sampleText("systemRate", nullptr) + "\nsystemRate =   "));
}

TEST(HgrParticleDescription, AShortReadFails) {
    Description d;
    // With its third argument of 1 the stream yields a short read; read reports the stream's name,
    // short.prs, and the zero checked below shows that no field was set from the partial text.
    TextStream in(particletest::sampleText(), "short.prs", 1);
    EXPECT_EQ("Failed to read particle system short.prs", thrownMessage<io::IOException>([&] { d.read(&in); }));
    EXPECT_EQ(0, d.systemMaxEmissions);
}

// Each case reads the full sample, changes one field and expects check's whole message. Both
// limits accept 1 to 10922, so 0, -1 and 10923 fail while 10922 passes. An enumeration set to its
// COUNT member or to -1 is refused with the field's name.
TEST(HgrParticleDescription, CheckRules) {
    const struct {
        const char* what;
        std::function<void(Description&)> change;
        const char* error;
    } cases[] = {
        {"limits at the maximum", [](Description& d) { d.systemMaxEmissions = d.emissionMaxParticles = 10922; }, NOTHING},
        {"no emissions", [](Description& d) { d.systemMaxEmissions = 0; },
         "Invalid value in \"fx/fire.prs\": SystemMaxEmissions=0 (out-of-range, max is 10922)"},
        {"too many emissions", [](Description& d) { d.systemMaxEmissions = 10923; },
         "Invalid value in \"fx/fire.prs\": SystemMaxEmissions=10923 (out-of-range, max is 10922)"},
        {"system kill", [](Description& d) { d.systemLimitKill = ParticleSystem::KILLTYPE_COUNT; },
         "Invalid value  in \"fx/fire.prs\": systemLimitKill invalid"},
        {"too many particles", [](Description& d) { d.emissionMaxParticles = 10923; },
         "Invalid value in \"fx/fire.prs\": MaxParticles=10923 (out-of-range, max is 10922)"},
        {"no particles", [](Description& d) { d.emissionMaxParticles = -1; },
         "Invalid value in \"fx/fire.prs\": MaxParticles=-1 (out-of-range, max is 10922)"},
        {"emission kill", [](Description& d) { d.emissionLimitKill = ParticleSystem::KillType(-1); },
         "Invalid value  in \"fx/fire.prs\": emissionLimitKill invalid"},
        {"a RANGE 0 0 speed rotates",
         [](Description& d) {
             // A RANGE 0 0 start rotation speed can only ever give zero, yet it still counts as
             // rotating, so together with elasticity 0.1 check reports the conflict.
             d.particleSpriteElasticity.setConstant(0.1f);
             d.particleSpriteRotation.setConstant(0);
             d.particleSpriteStartRotationSpeed.setRange(0, 0);
         },
         "Invalid combination in \"fx/fire.prs\": Sprite rotation and elasticity are mutually exclusive"},
        {"stretching without rotation",
         [](Description& d) {
             // Only the rotation and the start speed are weighed against elasticity: with both
             // constant 0, an end speed of 45 leaves the combination allowed.
             d.particleSpriteElasticity.setConstant(0.1f);
             d.particleSpriteRotation.setConstant(0);
             d.particleSpriteStartRotationSpeed.setConstant(0);
             d.particleSpriteEndRotationSpeed.setConstant(45);
         },
         NOTHING},
        {"stretching with a user normal",
         [](Description& d) {
             // Elasticity as RANGE 0 0 also counts as stretching, and stretching is refused
             // together with an aligned user normal.
             d.particleSpriteElasticity.setRange(0, 0);
             d.particleSpriteRotation.setConstant(0);
             d.particleSpriteStartRotationSpeed.setConstant(0);
             d.particleAlignedToUserNormal = true;
         },
         "Invalid combination in \"fx/fire.prs\": particleAlignedToUserNormal and elasticity are mutually exclusive"},
        {"frame rate 100", [](Description& d) { d.textureFrameRate = 100; }, NOTHING},
        {"frame rate 100.5", [](Description& d) { d.textureFrameRate = 100.5f; },
         "Invalid value in \"fx/fire.prs\": textureFrameRate=100.5 (out-of-range 0-100)"},
        {"frame rate NaN", [](Description& d) { d.textureFrameRate = std::nanf(""); }, "nan"},
        {"8 frames", [](Description& d) { d.textureFrames = 8; },
         "Invalid value in \"fx/fire.prs\": TextureFrames=8 (not square of integer)"},
        {"no frames", [](Description& d) { d.textureFrames = 0; },
         "Invalid value in \"fx/fire.prs\": TextureFrames=0 (not square of integer)"},
        {"the largest square", [](Description& d) { d.textureFrames = 46340 * 46340; }, NOTHING},
        {"one short of it", [](Description& d) { d.textureFrames = 46340 * 46340 - 1; },
         "Invalid value in \"fx/fire.prs\": TextureFrames=2.1474e+09 (not square of integer)"},
        {"one frame", [](Description& d) { d.textureFrames = 1; }, NOTHING},
        {"animation", [](Description& d) { d.textureAnimation = ParticleSystem::ANIMATIONTYPE_COUNT; },
         "Invalid value  in \"fx/fire.prs\": textureAnimation invalid"},
        {"view", [](Description& d) { d.textureView = ParticleSystem::VIEWTYPE_COUNT; },
         "Invalid value  in \"fx/fire.prs\": particleView invalid"},
    };
    // Frame counts must be squares of integers, so 8 and 0 fail and 1 passes. 46340 x 46340 =
    // 2147395600 is the largest square an int holds; one less fails, with the value printed in %g
    // style as 2.1474e+09. The frame rate may be 100 but not 100.5.
    for (const auto& c : cases) {
        Description d;
        TextStream in(particletest::sampleText());
        // Reading the sample afresh for each case keeps one case's change from carrying into the
        // next.
        d.read(&in);
        c.change(d);
        const std::string error = checkError(d);
        // A NaN rate fails the 0-100 range, but C libraries print NaN in different ways, so only
        // the message up to the '=' is compared; find returning 0 means the message starts with
        // it.
        if (std::string(c.error) == "nan")
            EXPECT_EQ(0u, error.find("Invalid value in \"fx/fire.prs\": textureFrameRate=")) << error;
        else
            EXPECT_EQ(c.error, error) << c.what;
    }

    // A default description fails first on its emission limit of 0. Once the limits are set, the
    // next message shows that the rules run in a fixed order and only the first failure is
    // reported.
    Description fresh;
    EXPECT_EQ("Invalid value in \"fx/fire.prs\": SystemMaxEmissions=0 (out-of-range, max is 10922)", checkError(fresh));
    fresh.systemMaxEmissions = fresh.emissionMaxParticles = 1;
    // NONE domains count as stretching and as rotating.
    EXPECT_EQ("Invalid combination in \"fx/fire.prs\": Sprite rotation and elasticity are mutually exclusive",
              checkError(fresh));
}

TEST(HgrParticleDescription, WrittenFilesHaveTheCommentedLayout) {
    Description d;
    TextStream in(particletest::sampleText());
    d.read(&in);
    std::istringstream text(particletest::written(d));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    // Stops the test before the fixed indexes below if the written text is short.
    ASSERT_GT(lines.size(), 48u);
    // rfind from position 0 can only match at the start, so comparing with 0 asserts that each of
    // the first 47 lines begins with "--".
    for (int i = 0; i < 47; ++i)
        EXPECT_EQ(0u, lines[i].rfind("--", 0)) << i;
    EXPECT_EQ("-- ", lines[0]);
    const char* const syntax[] = {
        "-- CONSTANT x              -- CONSTANT -1 means infinity if only positive values are expected ",
        "-- RANGE begin end ", "-- POINT x y z ", "-- SPHERE x y z inradius outradius ", "-- LINE x1 y1 z1 x2 y2 z2 ",
        "-- BOX minx miny minz maxx maxy maxz ", "-- CYLINDER x1 y1 z1 x2 y2 z2 inradius outradius ",
        "-- DISK ox oy oz nx ny nz inradius outradius ", "-- RECTANGLE ox oy oz ux uy uz vx vy vz ",
        "-- TRIANGLE vx0 vy0 vz0 vx1 vy1 vz1 vx2 vy2 vz2 ", "-- ", "-- .. where: ",
        "-- inradius    = min radius in which particles are born ",
        "-- outradius   = max radius in which particles are born ", "-- x1 y1 z1    = start Point coordinates ",
        "-- x2 y2 z2    = end Point coordinates ", "-- ox oy oz    = origin coordinates ",
        "-- nx ny nz    = plane normal coordinates ", "-- ux uy uz    = vector from origin to 'horizontal' edge ",
        "-- vx vy vz    = vector from origin to 'vertical' edge ", "-- vx0 vy0 vz0 = first vertex of Triangle ",
        "-- vx1 vy1 vz1 = second vertex of Triangle ", "-- vx2 vy2 vz2 = third vertex of Triangle ", "--", ""};
    // The last 24 of those comment lines are the domain syntax help, and the 25th entry, an empty
    // string, is the blank line that ends the block.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(syntax[i], lines[23 + i]) << 23 + i;
    const std::vector<std::string> opening = {"-----------------------", "-- System properties --",
                                              "-----------------------", "",
                                              "-- Maximum number of simultaneous emissions", "systemMaxEmissions = 4",
                                              "", "-- How emission limit is maintained, kill: NONE, OLDEST, RANDOM",
                                              "systemLimitKill = OLDEST", "", "-- Number of new emissions / second",
                                              "systemRate = CONSTANT 2 "};
    // The system section follows that blank line. The domain value ends in a space, as every
    // written domain does, while numbers and words do not.
    EXPECT_EQ(opening, std::vector<std::string>(lines.begin() + 48, lines.begin() + 48 + opening.size()));
    const std::string all = particletest::written(d);
    // Checked as substrings so that the order of the later sections is not pinned down; the
    // surrounding newlines make each value match a whole line.
    for (const char* expected :
         {"\n\n----------------------------------\n-- Particle emission properties --\n----------------------------------\n",
          "\nparticleStartPosition = SPHERE 0 0 0 1 4 \n", "\nparticleUserNormal = 0 1 0\n",
          "\nparticleUpdateAlways = false\n", "\ntextureFrameRate = 12.5\n", "\ngravity = -9.8\n",
          "\n-- Forces affecting particles --\n--------------------------------\n\n-- Gravity affecting particles (m/s^2)\n"})
        EXPECT_NE(std::string::npos, all.find(expected)) << expected;
    // wind is the last line of the file: the 17 characters of "wind = 0.5 0 -1.5" plus its newline
    // make 18.
    EXPECT_EQ("wind = 0.5 0 -1.5\n", all.substr(all.size() - 18));
}

// Each changed value is hard to print: 1/3 and 1e-7 need many digits, -123456789 is not a float
// and rounds, the triangle has nine parameters, and a NONE domain has none. The read-back must
// show no difference and the same check result, so every float has to be written with enough
// digits to read back exactly.
TEST(HgrParticleDescription, WrittenFilesReadBack) {
    Description d;
    TextStream in(particletest::sampleText());
    d.read(&in);
    d.gravity = 1.f / 3;
    d.particleUserNormal = float3(1e-7f, -123456789.f, 0.1f);
    d.particleSpriteRotation.setTriangle(float3(1, 2, 3), float3(4, 5, 6.5f), float3(7, 8, 9));
    d.emissionStopTime.setType(Domain::NONE);
    Description back;
    TextStream written(particletest::written(d));
    back.read(&written);
    EXPECT_EQ("", particletest::difference(d, back));
    EXPECT_EQ(checkError(d), checkError(back));

    // Unset enumerations are written as a word that read refuses; long names are written whole.
    Description fresh;
    fresh.textureName = std::string(5000, 't').c_str();
    fresh.shaderName = "s.fx";
    const std::string text = particletest::written(fresh);
    EXPECT_NE(std::string::npos, text.find("\ntextureAnimation = INVALID\n"));
    EXPECT_NE(std::string::npos, text.find("\ntextureView = INVALID\n"));
    EXPECT_NE(std::string::npos, text.find("\ntextureName = " + std::string(5000, 't') + "\n"));
    // An unset domain is written as NONE, followed by the trailing space every domain value gets.
    EXPECT_NE(std::string::npos, text.find("\nsystemRate = NONE \n"));
    Description again;
    // Read refuses the INVALID word, and the message names textureAnimation.
    EXPECT_EQ("Failed to read AnimationType textureanimation from test.prs", readError(again, text));
}
