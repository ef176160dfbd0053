// The mixer shared by two threads: one mixes while the other plays, stops,
// pauses, resumes, changes volumes and drops its clips, so that streaming
// clips die on the mixing thread. Bounded; run under ASan and TSan.

#include <audio/AudioClip.h>
#include <audio/AudioMixer.h>
#include <audio/AudioWriter.h>
#include <lang/Thread.h>

#include "../../zo-core/tests/TempFolder.h"
#include "TreePath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <vector>

namespace {

// Mixes on its own lang::Thread from construction until stop(), as an audio device would pull
// samples; m_mixes lets the test thread wait for whole mixes to pass after a change.
class MixingThread {
public:
    explicit MixingThread(audio::AudioMixer& mixer)
        : m_mixer(mixer), m_stop(false), m_mixes(0), m_thread(new lang::Thread(lang::Functor(&MixingThread::run, this), true)) {}
    ~MixingThread() { stop(); }

    // The flag is raised before the thread reference is released, so the loop in run() sees it at
    // its next check and returns.
    void stop() {
        m_stop = true;
        m_thread = nullptr;
    }
    int mixes() const { return m_mixes; }

private:
    audio::AudioMixer& m_mixer;
    std::atomic<bool> m_stop;
    std::atomic<int> m_mixes;
    lang::Ptr<lang::Thread> m_thread;

    // 2048 bytes of 16-bit stereo is 512 frames per mix; the output is never looked at, since only
    // races and memory errors are sought.
    void run() {
        audio::AudioConfiguration config;
        config.channels = 2;
        config.bitsPerSample = 16;
        config.samplesPerSecond = 22050;
        std::vector<char> out(2048);
        while (!m_stop) {
            m_mixer.mixUnlimited16(config, out.data(), int(out.size()));
            ++m_mixes;
        }
    }
};

TEST(AudioMixerThreads, GameThreadAgainstMixingThread) {
    const TempFolder folder;
    const std::string wav = folder.path("tone.wav");
    std::vector<int16_t> samples(4000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((i * 97) % 20000 - 10000);
    audio::AudioConfiguration mono;
    mono.channels = 1;
    mono.bitsPerSample = 16;
    mono.samplesPerSecond = 22050;
    audio::AudioWriter::writeWav(wav.c_str(), mono, samples.data(), int(samples.size() * 2));
    const std::string mp3 = zotest::treePath(ZO_TEST_DATA_DIR) + "/../fuzz/corpus/audio_mp3/tone.mp3";

    audio::AudioMixer mixer;
    mixer.start();
    // Track 7 may hold at most 3 clips; the check after every round holds the mixer to that while
    // clips start and stop on both threads.
    mixer.setClipCountLimit(7, 3);
    lang::Ptr<audio::AudioClip> memory = new audio::AudioClip(nullptr, samples.data(), 800, mono);
    std::mt19937 rng(5);
    std::vector<int> ids;
    {
        MixingThread mixing(mixer);
        for (int round = 0; round < 300; ++round) {
            // Rounds cycle through the WAV file, the MP3 file and the shared memory clip; a file
            // clip's reference in the test ends with its round.
            lang::Ptr<audio::AudioClip> clip = round % 3 == 0   ? new audio::AudioClip(nullptr, wav.c_str())
                                               : round % 3 == 1 ? new audio::AudioClip(nullptr, mp3.c_str())
                                                                : memory.ptr();
            // Volume 0 to 1.98 in steps of 0.02, looping one time in four, on any of tracks 0 to
            // 7.
            const int id = mixer.playClip(clip, float(rng() % 100) / 50.f, rng() % 4 == 0, int(rng() % 8));
            ids.push_back(id);
            // Any id played so far, also ones already stopped or finished.
            const int other = ids[rng() % ids.size()];
            switch (rng() % 8) {
            case 0:
                mixer.stopClip(other);
                break;
            case 1:
                mixer.pauseClip(other);
                break;
            case 2:
                mixer.resumeClip(other);
                break;
            case 3:
                mixer.setClipVolume(memory, 0.3f);
                break;
            case 4:
                mixer.setTrackVolume(float(rng() % 10) / 9.f, int(rng() % 8));
                break;
            case 5:
                mixer.pauseClips();
                mixer.resumeClips();
                break;
            case 6:
                mixer.isClipPlaying(memory);
                break;
            default:
                mixer.stopClip(memory);
            }
            EXPECT_TRUE(mixer.getPlayingClipCount(7) <= 3);
            if (round % 50 == 49)
                lang::Thread::sleep(5);
        }
        // A mix may already be running when seen is read; waiting for two more means at least one
        // whole mix began after the stop.
        mixer.stopClips();
        const int seen = mixing.mixes();
        while (mixing.mixes() < seen + 2)
            lang::Thread::yield();
    }
    // The block's end destroyed the MixingThread, so no mix runs while every track is counted.
    for (int track = 0; track < audio::AudioMixer::TRACKS; ++track)
        EXPECT_EQ(0, mixer.getPlayingClipCount(track));
}

} // namespace
