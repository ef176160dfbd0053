/*
 * Checks the particle code against Python scripts run through imgtest::commandOutput with
 * ZO_PYTHON3, the scripts lying in the ZO_HGR_EXT_DIR tree; each script prints "ok" and the count
 * of lines it accepted, and the tests compare that output whole. The first test writes a
 * description to a temporary folder with a file of expected values beside it. The others record
 * launches, reused emissions and animation frames from running systems, seeded with std::srand,
 * and pass them as lines for a script to replay.
 */
#include "ParticleTestUtil.h"
#include "../ImageTestUtil.h"
#include "../../../zo-core/tests/TempFolder.h"
#include "TreePath.h"

#include <hgr/ParticleSystem.h>

#include <gtest/gtest.h>


#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using math::Domain;
using particletest::Description;

namespace {

// Writes one expected line: the key, then every parameter the domain's type has, each as %.9g,
// since nine significant digits name any float exactly. The parameter count comes from turning the
// type word of toString back into a type.
void expect(std::ofstream& out, const char* key, const Domain& d) {
    out << key;
    for (int i = 0; i < Domain::getParameterCount(Domain::toDomainType(d.toString().c_str())); ++i) {
        char text[32];
        std::snprintf(text, sizeof(text), " %.9g", d.getParameter(i));
        out << text;
    }
    out << "\n";
}

} // namespace

// A written description against Python's "%g" and a stdlib reading of the property rules.
TEST(HgrParticleDescriptionExt, WrittenNumbersAreWhatPythonPrints) {
    particletest::TextStream in(particletest::sampleText());
    Description d;
    d.read(&in);
    // These values strain number printing: a repeating fraction, a rate with more digits than %g's
    // default six, a RANGE from a tiny value to a large negative one, and a triangle with
    // fractional coordinates.
    d.gravity = 1.f / 3;
    d.textureFrameRate = 12345678.f;
    d.particleStartSize.setRange(1e-7f, -2.5e12f);
    d.particleSpriteRotation.setTriangle(math::float3(0.1f, 2, 3), math::float3(4, 5, 6.25f), math::float3(7, 8, 9));
    TempFolder folder;
    const std::string file = folder.write("written.prs", particletest::written(d));
    std::ofstream expected(folder.path("expected.txt"));
    // The domains are held by reference, so the lines written below carry the values changed
    // above.
    const struct {
        const char* key;
        const Domain& domain;
    } domains[] = {{"systemrate", d.systemRate},
                   {"systemstoptime", d.systemStopTime},
                   {"systemlifetime", d.systemLifeTime},
                   {"emissionrate", d.emissionRate},
                   {"emissionstoptime", d.emissionStopTime},
                   {"emissionlifetime", d.emissionLifeTime},
                   {"emissionposition", d.emissionPosition},
                   {"particlelifetime", d.particleLifeTime},
                   {"particlestartvelocity", d.particleStartVelocity},
                   {"particlestartposition", d.particleStartPosition},
                   {"particlestartsize", d.particleStartSize},
                   {"particleendsize", d.particleEndSize},
                   {"particlestartalpha", d.particleStartAlpha},
                   {"particleendalpha", d.particleEndAlpha},
                   {"particlestartcolor", d.particleStartColor},
                   {"particleendcolor", d.particleEndColor},
                   {"particlespriteelasticity", d.particleSpriteElasticity},
                   {"particlespriterotation", d.particleSpriteRotation},
                   {"particlespritestartrotationspeed", d.particleSpriteStartRotationSpeed},
                   {"particlespriteendrotationspeed", d.particleSpriteEndRotationSpeed}};
    for (const auto& entry : domains)
        expect(expected, entry.key, entry.domain);
    // Scalars and vectors are written as literal text in the same form of key followed by values.
    expected << "systemmaxemissions " << d.systemMaxEmissions << "\nemissionmaxparticles " << d.emissionMaxParticles
             << "\ntextureframes " << d.textureFrames << "\ngravity 0.333333333\ntextureframerate 12345678\n"
             << "wind 0.5 0 -1.5\nparticleusernormal 0 1 0\n";
    // These keys are listed with no value.
    for (const char* word : {"systemlimitkill", "emissionlimitkill", "particleupdatealways",
                             "particlealignedtousernormal", "textureview", "texturename", "textureanimation",
                             "shadername"})
        expected << word << "\n";
    expected.close();
    // 35 is the line count of expected.txt: 20 domain lines, 7 number and vector lines and 8 bare
    // keys.
    EXPECT_EQ("ok 35\n", imgtest::commandOutput(ZO_PYTHON3 " " + zotest::treePath(ZO_HGR_EXT_DIR) +
                                                "/particle_check.py " + file + " " + folder.path("expected.txt")));
}

namespace {

using hgr::ParticleSystem;
using particletest::describe;
using particletest::still;
using particletest::with;

/** Runs the checker on lines and expects "ok <lines>". */
void expectPythonAgrees(const char* mode, const std::string& lines, int count) {
    // mode selects what the script replays; count is the number of lines it must accept, and it
    // appears in the expected "ok" line.
    TempFolder folder;
    const std::string file = folder.write("observed.txt", lines);
    EXPECT_EQ("ok " + std::to_string(count) + "\n",
              imgtest::commandOutput(ZO_PYTHON3 " " + zotest::treePath(ZO_HGR_EXT_DIR) + "/particle_random_check.py " +
                                     std::string(mode) + " " + file));
}

} // namespace

// The C library's own generator, seeded alike, predicts which emission the
// RANDOM kill reuses and which frames RANDOM animation shows.
TEST(HgrParticleSystemExt, RandomChoicesFollowTheCLibraryGenerator) {
    // Three slots with a RANDOM kill; emissionRate 0 leaves each emission empty, so the only thing
    // recorded is which slot gets reused.
    lang::Ptr<ParticleSystem> kill = new ParticleSystem(describe(
        with(still(), {{"systemMaxEmissions", "3"}, {"systemLimitKill", "RANDOM"}, {"emissionRate", "CONSTANT 0"},
                       {"systemLifeTime", "CONSTANT 0"}})));
    // Seeded just before the updates so that the system's rand() draws are the sequence the script
    // recreates from the same seed.
    std::srand(7);
    std::string reused;
    for (int i = 0; i < 20; ++i) {
        kill->update(0.1f);
        if (i < 3)
            continue; // filling up
        int fresh = 0;
        for (int e = 0; e < 3; ++e) {
            // Every update ages each emission by 0.1 s, so only the one restarted during this
            // update is younger than 0.15 s; the others are at least 0.2 s old.
            if (kill->emissions()[e].age < 0.15f) {
                reused += std::to_string(e) + " ";
                ++fresh;
            }
        }
        // Once the slots are full, exactly one reuse per update is required; a second young
        // emission would make the recorded slot ambiguous.
        ASSERT_EQ(1, fresh);
    }
    reused += "\n";

    // At most one emission holding at most one particle, so emissions()[0].particles[0] is the
    // particle whose RANDOM frame is recorded.
    lang::Ptr<ParticleSystem> frames = new ParticleSystem(describe(
        with(still(), {{"textureAnimation", "RANDOM"}, {"textureFrames", "16"}, {"textureFrameRate", "10"},
                       {"emissionMaxParticles", "1"}, {"systemMaxEmissions", "1"}, {"systemLimitKill", "NONE"},
                       {"systemLifeTime", "CONSTANT 0"}})));
    std::srand(7);
    std::string shown;
    for (int i = 0; i < 20; ++i) {
        frames->update(0.1f);
        shown += std::to_string(frames->emissions()[0].particles[0].frame) + " ";
    }
    // Two lines, kill and frames, give the count of 2.
    expectPythonAgrees("random", "kill " + reused + "frames " + shown + "\n", 2);
}

// A replay of the launch counter in numpy.float32 predicts how many emissions
// each update launches.
TEST(HgrParticleSystemExt, LaunchesFollowASinglePrecisionCounter) {
    // Among these, 7 at 0.1 s, 9 at 1/60 s and 60 at 0.033 s launch differently in double precision.
    const float rates[] = {3, 0.7f, 7, 9, 33.3f, 60};
    // Six rates times five steps make 30 systems, each stepped 60 times; each line holds the rate,
    // the step and the 60 launch counts.
    const float steps[] = {0.1f, 1.f / 60, 0.033f, 0.05f, 0.2f};
    std::string lines;
    int count = 0;
    for (float rate : rates) {
        for (float dt : steps) {
            char rateText[32];
            // %.9g hands the script exactly the float the system reads from the text.
            std::snprintf(rateText, sizeof(rateText), "CONSTANT %.9g", rate);
            lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(
                with(still(), {{"systemMaxEmissions", "10000"}, {"systemRate", rateText},
                               {"emissionRate", "CONSTANT 0"}})));
            char head[64];
            std::snprintf(head, sizeof(head), "%.9g %.9g", rate, dt);
            lines += head;
            for (int i = 0; i < 60; ++i) {
                // The rise in emission count is the number launched. The limit of 10000 stays
                // above the 720 that the fastest pair, 60 per second with 0.2 s steps, can launch
                // in 60 updates, so no kill interferes.
                const int before = s->emissions().size();
                s->update(dt);
                lines += " " + std::to_string(s->emissions().size() - before);
            }
            lines += "\n";
            ++count;
        }
    }
    expectPythonAgrees("launches", lines, count);
}
