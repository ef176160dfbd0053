// The rolling sound end to end: a wooden ball rolling on the ground for two
// seconds, heard through OpenAL Soft's wave back end and measured by sox.
// OpenAL reads its configuration once per process, so each case runs alone
// (ctest runs every case in a process of its own).
#include "support/GameLuaFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

/** sox's RMS amplitude of the wave file the frames wrote, physics on or off. */
double rollingRms(bool physics) {
    static int casesInProcess = 0;
    if (casesInProcess++ > 0) {
        ADD_FAILURE() << "OpenAL reads its configuration once per process: run each case on its own (ctest does)";
        return -1;
    }
    const TempFolder dir;
    const std::string wave = dir.path("out.wav");
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF",
           dir.write("alsoft.conf", "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                                    "frequency = 22050\ndither = false\n[wave]\nfile = " + wave + "\n")
               .c_str(),
           1);
    {
        GameLuaFixture f(true);
        const std::string clip = dir.path("wood.wav");
        const std::string synth = "sox -n -r 22050 -c 1 -b 16 '" + clip + "' synth 1 sine 440";
        EXPECT_EQ(0, std::system(synth.c_str())) << synth;
        f.resources->setPath(dir.path().c_str());
        f.resources->createAudio("wood.wav", "wood_rolling", false);
        f.run(std::string("objects.world = {} function update() end function removeBlocks() end "
                          "scoreTable = {blocks = {}} function blockCollision() end "
                          "createBox('ground', '', 0, 10.5, 400, 1, 0, 0.9, 0, true, false, 0) "
                          "createCircle('ball', '', 0, 9.4, 0.5, 50, 0.9, 0, true, false, 0) "
                          "setMaterial('ball', 'wood') setVelocity('ball', 8, 0) setAngularVelocity('ball', 16) "
                          "setPhysicsEnabled(") + (physics ? "true" : "false") + ")");
        for (int frame = 0; frame < 60; ++frame) {
            f.host->update(1.0f / 30.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const std::string stat = "sox '" + wave + "' -n stat 2>&1";
    FILE* pipe = popen(stat.c_str(), "r");
    std::string text;
    char line[256];
    while (pipe && fgets(line, sizeof(line), pipe))
        text += line;
    EXPECT_TRUE(pipe && pclose(pipe) == 0) << text;
    const size_t at = text.find("RMS     amplitude:");
    EXPECT_NE(std::string::npos, at) << text;
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + 18);
}

TEST(GameLuaFrameWave, RollingWoodIsHeard) {
    const double rms = rollingRms(true);
    EXPECT_GT(rms, 0.001);
}

TEST(GameLuaFrameWave, PhysicsOffIsSilent) {
    const double rms = rollingRms(false);
    EXPECT_EQ(0.0, rms);
}

} // namespace
