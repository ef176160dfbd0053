#include "ParticleTestUtil.h"
#include "../ImageTestUtil.h"
#include "../../../zo-core/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

using math::Domain;
using particletest::Description;

namespace {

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
    d.gravity = 1.f / 3;
    d.textureFrameRate = 12345678.f;
    d.particleStartSize.setRange(1e-7f, -2.5e12f);
    d.particleSpriteRotation.setTriangle(math::float3(0.1f, 2, 3), math::float3(4, 5, 6.25f), math::float3(7, 8, 9));
    TempFolder folder;
    const std::string file = folder.write("written.prs", particletest::written(d));
    std::ofstream expected(folder.path("expected.txt"));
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
    expected << "systemmaxemissions " << d.systemMaxEmissions << "\nemissionmaxparticles " << d.emissionMaxParticles
             << "\ntextureframes " << d.textureFrames << "\ngravity 0.333333333\ntextureframerate 12345678\n"
             << "wind 0.5 0 -1.5\nparticleusernormal 0 1 0\n";
    for (const char* word : {"systemlimitkill", "emissionlimitkill", "particleupdatealways",
                             "particlealignedtousernormal", "textureview", "texturename", "textureanimation",
                             "shadername"})
        expected << word << "\n";
    expected.close();
    EXPECT_EQ("ok 35\n", imgtest::commandOutput(ZO_PYTHON3 " " ZO_HGR_EXT_DIR "/particle_check.py " + file + " " +
                                                folder.path("expected.txt")));
}
