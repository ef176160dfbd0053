// Starts, stops, plays and changes volumes from the test thread while the
// feeder mixes, for about two seconds on OpenAL Soft's null back end; run
// under AddressSanitizer and ThreadSanitizer.
#include "AudioOutputTestUtil.h"
#include "AudioTestUtil.h"

#include <audio/AudioMixer.h>
#include <audio/AudioOutput.h>

#include <gtest/gtest.h>

#include <thread>

using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// Nothing is checked while the loop runs. Some calls use ids that may be stale, or -1 from a
// refused play, and their results are ignored. Only the final drain check can fail the test.
TEST(AudioOutputStress, ControlWhileFeeding) {
    audio::AudioOutput output(audiotest::audioConfig(2, 16, 44100));
    const lang::Ptr<audio::AudioClip> clips[] = {
        audiotest::memoryClip(audiotest::Bytes(4410 * 2, 1), 1, 16, 44100),
        audiotest::memoryClip(audiotest::Bytes(8820 * 4, 2), 2, 16, 44100),
        new audiotest::CountingClip,
    };
    const steady_clock::time_point end = steady_clock::now() + milliseconds(2000);
    // Each round runs twenty control steps of about 2 ms each, so one round lasts at least 40 ms.
    for (int round = 0; steady_clock::now() < end; ++round) {
        output.startOutput();
        for (int k = 0; k < 20; ++k) {
            // Adding round shifts the starting track each round. The result is taken modulo the
            // mixer's track count, so it is always a valid track.
            const int track = (round + k) % audio::AudioMixer::TRACKS;
            const int id = output.playClip(clips[k % 3], 0.5f, k % 4 == 0, track);
            output.setMasterVolume(k / 20.f);
            output.setTrackVolume(1.f - k / 20.f, track);
            output.setClipVolume(id, 0.25f);
            // Only k of 6 and 13 set a limit of 2. Every other step passes -1.
            output.setClipCountLimit(track, k % 7 == 6 ? 2 : -1);
            if (k % 5 == 0)
                output.pauseClip(id);
            if (k % 5 == 2)
                output.resumeClip(id - 2);
            if (k % 3 == 1)
                output.stopClip(id);
            output.isClipPlaying(clips[k % 3]);
            output.getPlayingClipCount(track);
            std::this_thread::sleep_for(milliseconds(2));
        }
        // Every third round stops all clips. Every even round stops the output, so the next
        // round's startOutput alternates between a stopped output and one that is already running.
        if (round % 3 == 0)
            output.stopClips();
        if (round % 2 == 0)
            output.stopOutput();
    }
    // The last round may have left the output stopped. It is started again before the clips are
    // stopped and the tracks are polled for up to a second.
    output.startOutput();
    output.stopClips();
    EXPECT_TRUE(audiotest::waitFor(
        [&] {
            int playing = 0;
            for (int track = 0; track < audio::AudioMixer::TRACKS; ++track)
                playing += output.getPlayingClipCount(track);
            return playing == 0;
        },
        milliseconds(1000)));
}

} // namespace
