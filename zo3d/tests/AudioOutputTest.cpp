// The output on OpenAL Soft's null back end (ALSOFT_DRIVERS=null, set by
// the test's environment): a device that uses up buffers in real time.
#include "AudioOutputTestUtil.h"
#include "AudioTestUtil.h"

#include <audio/AudioInput.h>
#include <audio/AudioOutput.h>

#include <gtest/gtest.h>

#include <thread>

using audiotest::audioConfig;
using audiotest::CountingClip;
using std::chrono::milliseconds;

namespace {

// failure holds the expected message prefix. The test appends the class name, AudioOutput or
// AudioInput.
struct CheckCase {
    int channels, bits, rate;
    const char* failure;
};

// Channels are checked before bits, bits before the rate.
const CheckCase CHECKS[] = {
    {3, 16, 44000, "Unsupported count of channels while creating "},
    {0, 16, 44100, "Unsupported count of channels while creating "},
    {1, 24, 44000, "Unsupported bits per sample while creating "},
    {2, 32, 44100, "Unsupported bits per sample while creating "},
    {1, 16, 44000, "Unsupported samples per second while creating "},
    {2, 8, 0, "Unsupported samples per second while creating "},
};

// These rates pass the shared check. 44000 is not among them, and CHECKS expects it to be refused.
const int RATES[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};

TEST(AudioOutput, RefusesUnsupportedConfigurationsInOrder) {
    for (const CheckCase& c : CHECKS) {
        const audio::AudioConfiguration config = audioConfig(c.channels, c.bits, c.rate);
        // The check throws from the constructor, so the object is never used.
        EXPECT_EQ(audiotest::failure([&] { audio::AudioOutput output(config); }),
                  std::string("Exception: ") + c.failure + "AudioOutput")
            << c.channels << " " << c.bits << " " << c.rate;
        EXPECT_EQ(audiotest::failure([&] { audio::AudioInput input(config); }),
                  std::string("Exception: ") + c.failure + "AudioInput");
    }
    // Both share the check; the input opens no device.
    for (int rate : RATES)
        EXPECT_EQ(audiotest::failure([&] { audio::AudioInput input(audioConfig(1, 16, rate)); }), "<nothing thrown>");
}

TEST(AudioOutput, BuffersHoldQuarterOfTenthSecondRaisedToPowerOfTwo) {
    const struct {
        int channels, bits, rate, bytes;
    } cases[] = {
        {2, 16, 44100, 8192}, {1, 16, 22050, 2048}, {1, 8, 8000, 256}, {2, 16, 48000, 8192},
        {1, 8, 11025, 512},   {2, 16, 96000, 16384}, {2, 8, 8000, 512},
    };
    // The expected sizes follow the test's name. For 2, 16, 44100: 176400 bytes a second, a tenth
    // is 17640, a quarter of that is 4410, and the next power of two is 8192. For 1, 8, 8000: 8000
    // / 40 = 200, which becomes 256.
    for (const auto& c : cases) {
        const audio::AudioOutput output(audioConfig(c.channels, c.bits, c.rate));
        EXPECT_EQ(output.bufferBytes(), c.bytes) << c.channels << " " << c.bits << " " << c.rate;
    }
}

TEST(AudioOutput, StartAndStopAreIdempotent) {
    // withoutOutput is counted before the device opens. threads is counted after, so any threads
    // the device adds are included in it.
    const int withoutOutput = audiotest::threadCount();
    lang::Ptr<audio::AudioOutput> output = new audio::AudioOutput(audioConfig(1, 16, 22050));
    ASSERT_TRUE(output->hasDevice());
    const int threads = audiotest::threadCount();
    output->stopOutput();
    EXPECT_FALSE(output->isStarted());

    EXPECT_TRUE(output->startOutput());
    EXPECT_TRUE(output->isStarted());
    // A start adds exactly one thread, and a second start adds none.
    EXPECT_EQ(audiotest::threadCount(), threads + 1);
    EXPECT_TRUE(output->startOutput());
    EXPECT_EQ(audiotest::threadCount(), threads + 1);

    output->stopOutput();
    EXPECT_FALSE(output->isStarted());
    EXPECT_EQ(audiotest::threadCount(), threads);
    output->stopOutput();
    EXPECT_EQ(audiotest::threadCount(), threads);

    EXPECT_TRUE(output->startOutput());
    EXPECT_EQ(audiotest::threadCount(), threads + 1);
    // Releasing the last Ptr destroys the output. The count must drop back to withoutOutput, so
    // both the feeder and the device's threads are gone.
    output = nullptr;
    EXPECT_EQ(audiotest::threadCount(), withoutOutput);
}

TEST(AudioOutput, MasterVolumeSurvivesStopAndStart) {
    audio::AudioOutput output(audioConfig(2, 16, 44100));
    // The master volume reads -1 before the first start and 1 after it.
    EXPECT_EQ(output.getMasterVolume(), -1.f);
    output.startOutput();
    EXPECT_EQ(output.getMasterVolume(), 1.f);
    output.stopOutput();
    // A volume set while stopped takes effect at the next start. A value of 2 is returned
    // unchanged.
    output.setMasterVolume(0.5f);
    output.startOutput();
    EXPECT_EQ(output.getMasterVolume(), 0.5f);
    output.setMasterVolume(2.f);
    EXPECT_EQ(output.getMasterVolume(), 2.f);
    output.stopOutput();
    output.startOutput();
    EXPECT_EQ(output.getMasterVolume(), 2.f);

    audio::AudioOutput preset(audioConfig(1, 8, 22050));
    // preset gets its volume before it has ever been started.
    preset.setMasterVolume(0.25f);
    output.stopOutput();
    preset.startOutput();
    EXPECT_EQ(preset.getMasterVolume(), 0.25f);
}

TEST(AudioOutput, InstancesSurviveStopAndStart) {
    audio::AudioOutput output(audioConfig(1, 16, 22050));
    const lang::Ptr<CountingClip> clip = new CountingClip;
    // playClip returns -1 while the output is not started.
    EXPECT_EQ(output.playClip(clip, 1.f, false, 0), -1);

    output.startOutput();
    const int id = output.playClip(clip, 1.f, false, 0);
    EXPECT_GE(id, 0);
    output.setTrackVolume(0.5f, 0);
    output.setClipCountLimit(0, 1);
    // The track limit is 1 and one clip is already playing, so a second play is refused with -1.
    EXPECT_EQ(output.playClip(clip, 1.f, false, 0), -1);
    ASSERT_TRUE(audiotest::waitFor([&] { return clip->reads() > 0; }, milliseconds(2000)));
    output.stopOutput();

    // After a stop the feeder reads nothing more. The clip still counts as playing, and the track
    // keeps its volume.
    const int readsWhenStopped = clip->reads();
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(clip->reads(), readsWhenStopped);
    EXPECT_TRUE(output.isClipPlaying(id));
    EXPECT_EQ(output.getPlayingClipCount(0), 1);
    EXPECT_EQ(output.getTrackVolume(0), 0.5f);

    output.startOutput();
    // More than six reads after the restart show that refills resumed.
    EXPECT_TRUE(audiotest::waitFor([&] { return clip->reads() > readsWhenStopped + 6; }, milliseconds(2000)));
    output.stopClip(id);
    EXPECT_FALSE(output.isClipPlaying(id));
}

// Refills, one read of the clip each, over a window of the feeder's work:
// 22050 Hz mono 16-bit takes 2048-byte buffers, 21.5 of them a second.
void expectDevicePace(const CountingClip& clip, milliseconds window) {
    const int before = clip.reads();
    std::this_thread::sleep_for(window);
    // For 2000 ms this is 2 * 22050 * 2 / 2048 = 43.07 refills. Within 20%, that is 35 to 51.
    const double expected = window.count() / 1000.0 * 22050 * 2 / 2048;
    const int refills = clip.reads() - before;
    EXPECT_GE(refills, expected * 0.8) << window.count() << " ms";
    EXPECT_LE(refills, expected * 1.2) << window.count() << " ms";
}

TEST(AudioOutputTiming, RefillsKeepDevicePace) {
    audio::AudioOutput output(audioConfig(1, 16, 22050));
    const lang::Ptr<CountingClip> clip = new CountingClip;
    output.startOutput();
    output.playClip(clip, 1.f, false, 0);
    // The 100 ms wait lets the first queue of buffers fill before the window starts. Those reads
    // would otherwise be counted at once, outside the device's pace.
    std::this_thread::sleep_for(milliseconds(100));
    expectDevicePace(*clip, milliseconds(2000));
}

// A 400 ms stall on the feeder thread drains the six queued buffers; the
// pace afterwards shows that the stopped source was played again.
TEST(AudioOutputTiming, StarvedSourcePlaysAgain) {
    audio::AudioOutput output(audioConfig(1, 16, 22050));
    // The clip sleeps 400 ms inside its 10th read, on the feeder thread.
    const lang::Ptr<CountingClip> clip = new CountingClip(10, 400);
    output.startOutput();
    output.playClip(clip, 1.f, false, 0);
    // stalled() becomes true only after the sleep. The extra 300 ms lets the queue refill before
    // the pace is measured.
    ASSERT_TRUE(audiotest::waitFor([&] { return clip->stalled(); }, milliseconds(3000)));
    std::this_thread::sleep_for(milliseconds(300));
    expectDevicePace(*clip, milliseconds(1500));
}

} // namespace
