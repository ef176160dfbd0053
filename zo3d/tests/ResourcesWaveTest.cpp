// Sound through "res" end to end: a sox-made WAV file played at half volume
// comes out of OpenAL Soft's wave back end bit for bit, and a session without
// a sound device starts, plays and ends. OpenAL reads its configuration once
// per process, so each case sets its own before the first output (ctest runs
// every case in a process of its own).
#include "../../zo-core/tests/TempFolder.h"
#include "AudioOutputTestUtil.h"
#include "LuaTestSupport.h"
#include "NullContext.h"
#include "TreePath.h"

#include <game/LuaResources.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

using std::chrono::milliseconds;

namespace {

/** The 16-bit samples of a raw file. */
std::vector<int> samplesOf(const std::string& raw) {
    const std::string bytes = TempFolder::read(raw);
    std::vector<int> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int16_t v;
        std::memcpy(&v, &bytes[2 * i], 2);
        out[i] = v;
    }
    return out;
}

void run(const std::string& command) {
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

/** Plays t.wav through "res" and waits until it has ended and left the device. */
void playThroughRes(const TempFolder& dir, float volume) {
    NullContext ctx;
    lua::LuaState lua;
    game::LuaResources res(&lua, &ctx);
    res.setPath(dir.path().c_str());
    const std::string script = "res.createAudioOutput(1, 16, 22050) res.startAudioOutput() "
                               "res.createAudio('t.wav', 't', false) res.playAudio('t', " +
                               std::to_string(volume) + ")";
    runScript(lua, script.c_str());
    ASSERT_TRUE(audiotest::waitFor([&] { return !res.getResources().isAudioPlaying("t"); }, milliseconds(5000)));
    // Six buffers of the device's queue, then the output goes with the registry.
    audio::AudioOutput* output = res.getResources().getAudioOutput();
    std::this_thread::sleep_for(milliseconds(6 * 1000 * output->bufferBytes() / (22050 * 2) + 100));
}

} // namespace

TEST(ResourcesWave, HalfVolumeShiftsEverySampleRightByOne) {
    const TempFolder dir;
    const std::string wave = dir.path("out.wav");
    const std::string conf = dir.write("alsoft.conf", "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                                                      "frequency = 22050\nresampler = point\ndither = false\n"
                                                      "output-limiter = false\n[wave]\nfile = " + wave + "\n");
    setenv("ALSOFT_DRIVERS", "wave", 1); // the exported null would win over the file's drivers line
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    // A sine that starts at a quarter period, so its first sample is not zero.
    run("sox -n -r 22050 -c 1 -b 16 '" + dir.path("t.wav") + "' synth 0.2 sine 440 0 25 vol 0.9");
    run("sox '" + dir.path("t.wav") + "' -t raw -e signed -b 16 '" + dir.path("t.raw") + "'");
    playThroughRes(dir, 0.5f);
    if (testing::Test::HasFatalFailure())
        return;

    run("sox '" + wave + "' -t raw -e signed -b 16 '" + dir.path("out.raw") + "'");
    const std::vector<int> clip = samplesOf(dir.path("t.raw"));
    const std::vector<int> out = samplesOf(dir.path("out.raw"));
    ASSERT_NE(0, clip.front());
    const size_t start =
        static_cast<size_t>(std::find_if(out.begin(), out.end(), [](int s) { return s != 0; }) - out.begin());
    ASSERT_GE(out.size(), start + clip.size());
    // The mixer's gain (int)(0.5 x 1.0 x 4096) = 2048, then >> 12.
    size_t mismatches = 0;
    for (size_t i = 0; i < clip.size(); ++i) {
        if (out[start + i] != clip[i] >> 1 && mismatches++ < 5)
            ADD_FAILURE() << "sample " << i << ": " << out[start + i] << " instead of " << (clip[i] >> 1);
    }
    EXPECT_EQ(0u, mismatches);
}

TEST(ResourcesWave, WithoutADeviceASessionStillEnds) {
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", zotest::treePath(ZO_TEST_DATA_DIR "/audio/alsoft-wave-nofile.conf").c_str(), 1);
    const TempFolder dir;
    run("sox -n -r 22050 -c 1 -b 16 '" + dir.path("t.wav") + "' synth 0.1 sine 440");
    NullContext ctx;
    lua::LuaState lua;
    game::LuaResources res(&lua, &ctx);
    res.setPath(dir.path().c_str());
    runScript(lua, "res.createAudioOutput(1, 16, 22050) res.startAudioOutput() res.createAudio('t.wav', 't') "
                   "id = res.playAudio('t', 1, true)");
    ASSERT_FALSE(res.getResources().getAudioOutput()->hasDevice());
    EXPECT_EQ("true", evalGlobal(lua, "r", "tostring(res.isAudioPlaying(id))"));
    runScript(lua, "res.stopAudio('t') res.stopAudioOutput()");
    EXPECT_EQ("false", evalGlobal(lua, "r", "tostring(res.isAudioPlaying(id))"));
}
