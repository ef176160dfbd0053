// Without a sound device (the environment asks for OpenAL Soft's wave back
// end and names no file), the output plays silently at a device's pace.
#include "AudioOutputTestUtil.h"
#include "AudioTestUtil.h"

#include <audio/AudioOutput.h>

#include <gtest/gtest.h>

#include <thread>

using audiotest::audioConfig;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// 22050 × seconds mono 16-bit samples of zeros, 2 bytes each.
lang::Ptr<audio::AudioClip> silence(double seconds) {
    return audiotest::memoryClip(audiotest::Bytes(static_cast<size_t>(22050 * seconds) * 2, 0), 1, 16);
}

TEST(AudioOutputNoDevice, ClipsPlayOutInRealTime) {
    audio::AudioOutput output(audioConfig(1, 16, 22050));
    EXPECT_FALSE(output.hasDevice());
    // Before output starts the master volume reads -1; after startOutput it reads 1.
    EXPECT_EQ(output.getMasterVolume(), -1.f);
    EXPECT_TRUE(output.startOutput());
    EXPECT_EQ(output.getMasterVolume(), 1.f);

    const lang::Ptr<audio::AudioClip> clip = silence(0.5);
    const steady_clock::time_point played = steady_clock::now();
    const int id = output.playClip(clip, 1.f, false, 0);
    EXPECT_GE(id, 0);
    EXPECT_TRUE(output.isClipPlaying(id));
    ASSERT_TRUE(audiotest::waitFor([&] { return !output.isClipPlaying(id); }, milliseconds(3000)));
    // The 0.5 s clip must take at least 250 ms, showing playback follows the clock rather than
    // ending at once.
    EXPECT_GE(steady_clock::now() - played, milliseconds(250));
}

TEST(AudioOutputNoDevice, ManyShortClipsAllEnd) {
    audio::AudioOutput output(audioConfig(1, 16, 22050));
    output.startOutput();
    const lang::Ptr<audio::AudioClip> clip = silence(0.05);
    // Each 50 ms clip starts 10 ms after the last, so several overlap on track 0.
    for (int i = 0; i < 100; ++i) {
        EXPECT_GE(output.playClip(clip, 1.f, false, 0), 0);
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_TRUE(audiotest::waitFor([&] { return output.getPlayingClipCount(0) == 0; }, milliseconds(3000)));
}

TEST(AudioOutputNoDevice, StartPlayStopCyclesFinish) {
    const int threads = audiotest::threadCount();
    lang::Ptr<audio::AudioOutput> output = new audio::AudioOutput(audioConfig(2, 16, 44100));
    const lang::Ptr<audio::AudioClip> clip = silence(0.5);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(output->startOutput());
        // A looping clip on tracks 0 to 7 in turn, stopped right after it starts, twenty times.
        EXPECT_GE(output->playClip(clip, 1.f, true, i % 8), 0);
        output->stopOutput();
    }
    // A volume set while stopped is expected to hold after the next start.
    output->setMasterVolume(0.5f);
    output->startOutput();
    EXPECT_EQ(output->getMasterVolume(), 0.5f);
    // Releasing the output must leave as many threads as existed before it was created, so no
    // mixing thread outlives it.
    output = nullptr;
    EXPECT_EQ(audiotest::threadCount(), threads);
}

} // namespace
