// The mixer's clip operations, limits and fixed-point arithmetic. Whole
// mixes are checked byte for byte against a python reference by AudioMixExt.

#include "AudioTestUtil.h"

#include <audio/AudioMixer.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace audiotest;

namespace {

// Only channels and bits vary; the rate is fixed at 22050.
audio::AudioConfiguration output(int channels, int bits = 16) {
    audio::AudioConfiguration config;
    config.channels = channels;
    config.bitsPerSample = bits;
    config.samplesPerSecond = 22050;
    return config;
}

std::vector<int16_t> mix16(audio::AudioMixer& mixer, int channels, int samples) {
    // Two extra samples are filled with 0x5555 as a guard. mixUnlimited16 takes its size in bytes,
    // hence samples × 2. Any change to the first guard means the mix wrote past the end.
    std::vector<int16_t> out(samples + 2, 0x5555);
    mixer.mixUnlimited16(output(channels), out.data(), samples * 2);
    EXPECT_EQ(0x5555, out[samples]) << "wrote past the end";
    out.resize(samples);
    return out;
}

class AudioMixerOps : public ::testing::Test {
protected:
    audio::AudioMixer mixer;
    // Both clips are mono 16-bit with 100 samples: clip holds 1000 and other holds 10, so a mixed
    // value shows which instances took part.
    lang::Ptr<audio::AudioClip> clip = memoryClip(pcm16(std::vector<int16_t>(100, 1000)), 1, 16);
    lang::Ptr<audio::AudioClip> other = memoryClip(pcm16(std::vector<int16_t>(100, 10)), 1, 16);
};

TEST_F(AudioMixerOps, IdsAndRefusals) {
    EXPECT_EQ(-1, mixer.playClip(clip, 1.f, false, 0)) << "not started";
    mixer.start();
    // Ids start at 0. The refusal before start used none.
    EXPECT_EQ(0, mixer.playClip(clip, 1.f, false, 0)) << "a refusal uses no id";
    EXPECT_EQ(1, mixer.playClip(clip, 1.f, false, 7));
    // A null clip is refused without using an id, so the next id is 2.
    EXPECT_EQ(-1, mixer.playClip(nullptr, 1.f, false, 0));
    // Only tracks 0 to 7 are accepted. Each track argument of these calls must throw for 8, -1 and
    // 100.
    for (int track : {8, -1, 100}) {
        EXPECT_EQ("Exception: Invalid audio track: " + std::to_string(track),
                  failure([&] { mixer.playClip(clip, 1.f, false, track); }));
        EXPECT_NE("<nothing thrown>", failure([&] { mixer.setTrackVolume(0.5f, track); }));
        EXPECT_NE("<nothing thrown>", failure([&] { mixer.getTrackVolume(track); }));
        EXPECT_NE("<nothing thrown>", failure([&] { mixer.setClipCountLimit(track, 1); }));
    }
    EXPECT_NE("<nothing thrown>", failure([&] { mixer.getPlayingClipCount(INT_MIN); }));
    EXPECT_EQ(2, mixer.playClip(clip, 1.f, false, 0));
    mixer.stop();
    EXPECT_EQ(-1, mixer.playClip(clip, 1.f, false, 0));
    EXPECT_EQ(2, mixer.getPlayingClipCount(0)) << "instances survive a stop";
}

TEST_F(AudioMixerOps, TrackLimits) {
    mixer.start();
    mixer.setClipCountLimit(3, 2);
    const int a = mixer.playClip(clip, 1.f, false, 3);
    EXPECT_EQ(1, mixer.playClip(clip, 1.f, false, 3));
    EXPECT_EQ(-1, mixer.playClip(clip, 1.f, false, 3));
    EXPECT_EQ(2, mixer.playClip(clip, 1.f, false, 4)) << "other tracks are free";
    mixer.stopClip(a);
    EXPECT_EQ(3, mixer.playClip(clip, 1.f, false, 3)) << "an ended instance frees its place before the mix";
    mixer.setClipCountLimit(3, 0);
    EXPECT_EQ(-1, mixer.playClip(clip, 1.f, false, 3));
    mixer.setClipCountLimit(3, -7);
    // A negative limit is expected to lift the limit, so a third instance on track 3 plays. The
    // ids skip the two refusals: 0, 1, 2, 3, then 4.
    EXPECT_EQ(4, mixer.playClip(clip, 1.f, false, 3));
}

TEST_F(AudioMixerOps, OperationsReachQueuedAndPlayingInstances) {
    mixer.start();
    const int playing = mixer.playClip(clip, 1.f, true, 0);
    // One mix moves playing from queued to playing. The next two plays are still queued, which
    // lets the test reach both states.
    mix16(mixer, 1, 4);
    const int queued = mixer.playClip(clip, 1.f, true, 1);
    const int elsewhere = mixer.playClip(other, 1.f, true, 1);
    EXPECT_TRUE(mixer.isClipPlaying(queued));

    // Pausing by clip affects every instance of it, playing or queued, so only other's 10 is
    // heard.
    mixer.pauseClip(clip);
    EXPECT_TRUE(mixer.isClipPlaying(playing)) << "paused instances count";
    EXPECT_EQ(std::vector<int16_t>(4, 10), mix16(mixer, 1, 4));
    // Resuming by id wakes only that one instance: 1000 + 10.
    mixer.resumeClip(queued);
    EXPECT_EQ(std::vector<int16_t>(4, 1010), mix16(mixer, 1, 4));
    mixer.resumeClips();
    mixer.setClipVolume(clip, 0.5f);
    mixer.setClipVolume(elsewhere, 0.f);
    // Both instances of clip at 0.5 give 500 + 500, and other at volume 0 adds nothing.
    EXPECT_EQ(std::vector<int16_t>(4, 1000), mix16(mixer, 1, 4));

    // Stopping by clip ends every instance of it. isClipPlaying accepts a clip as well as an id.
    mixer.stopClip(clip);
    EXPECT_FALSE(mixer.isClipPlaying(clip));
    EXPECT_FALSE(mixer.isClipPlaying(playing));
    EXPECT_TRUE(mixer.isClipPlaying(other));
    EXPECT_EQ(1, mixer.getPlayingClipCount(1));
    mixer.pauseClips();
    EXPECT_EQ(std::vector<int16_t>(4, 0), mix16(mixer, 1, 4));
    mixer.stopClips();
    EXPECT_FALSE(mixer.isClipPlaying(other));
    EXPECT_EQ(0, mixer.getPlayingClipCount(1));

    const int late = mixer.playClip(clip, 1.f, false, 2);
    mixer.stopClip(late);
    EXPECT_EQ(std::vector<int16_t>(4, 0), mix16(mixer, 1, 4)) << "stopped before its first mix";
}

TEST_F(AudioMixerOps, TrackVolumeIsClamped) {
    const struct {
        float set, expected;
    } cases[] = {{0.25f, 0.25f}, {2.f, 1.f}, {-1.f, 0.f}, {std::nanf(""), 0.f}, {INFINITY, 1.f}};
    for (const auto& c : cases) {
        mixer.setTrackVolume(c.set, 5);
        EXPECT_EQ(c.expected, mixer.getTrackVolume(5)) << c.set;
    }
    // Track 0 was never set and keeps 1.
    EXPECT_EQ(1.f, mixer.getTrackVolume(0));
}

// One instance of a one-sample clip on a track, mixed once into mono.
int16_t mixedSample(int16_t sample, float volume, float trackVolume) {
    audio::AudioMixer mixer;
    mixer.start();
    mixer.setTrackVolume(trackVolume, 2);
    mixer.playClip(memoryClip(pcm16({sample}), 1, 16), volume, false, 2);
    return mix16(mixer, 1, 1)[0];
}

TEST(AudioMixerGain, SinglePrecisionAndArithmeticShift) {
    const struct {
        int16_t sample;
        float volume, trackVolume;
        int16_t expected;
    } cases[] = {
        {1000, 0.5f, 0.5f, 250},            // gain 1024
        {32767, 0.35f, 0.625f, 7167},       // float gain 896; a double product would give 895
        {-3, 0.25f, 1.f, -1},               // the shift rounds towards minus infinity
        {1000, 0.0002f, 1.f, 0},            // gain truncates to 0
        {-32768, 100.f, 1.f, -32768},       // clamped
        {1000, std::nanf(""), 1.f, 0},
        {1000, -2.f, 1.f, 0},
        {1000, INFINITY, 1.f, 32767},
        {1000, 1e30f, 1.f, 32767},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, mixedSample(c.sample, c.volume, c.trackVolume)) << c.volume;
}

TEST(AudioMixer, ManyLoudInstancesDoNotOverflow) {
    audio::AudioMixer mixer;
    mixer.start();
    lang::Ptr<audio::AudioClip> clip = memoryClip(pcm16({32767, -32768}), 1, 16);
    // 64 instances at a huge volume, spread over tracks 0 to 7. The sum must saturate at the
    // 16-bit limits instead of wrapping around.
    for (int i = 0; i < 64; ++i)
        mixer.playClip(clip, 1e30f, false, i % 8);
    EXPECT_EQ((std::vector<int16_t>{32767, -32768}), mix16(mixer, 1, 2));
}

TEST(AudioMixer, MonoIntoStereoLastsAsLong) {
    audio::AudioMixer mixer;
    mixer.start();
    const int id = mixer.playClip(memoryClip(pcm16({1, 2, 3, 4}), 1, 16), 1.f, false, 0);
    // Each mono sample is written to both stereo channels, so 4 clip samples fill 8 output
    // samples.
    EXPECT_EQ((std::vector<int16_t>{1, 1, 2, 2, 3, 3}), mix16(mixer, 2, 6));
    EXPECT_EQ((std::vector<int16_t>{4, 4, 0, 0, 0, 0}), mix16(mixer, 2, 6));
    // The data is used up, but the instance still counts as playing until a mix reads 0 bytes from
    // it.
    EXPECT_TRUE(mixer.isClipPlaying(id));
    EXPECT_EQ((std::vector<int16_t>{0, 0}), mix16(mixer, 2, 2));
    EXPECT_FALSE(mixer.isClipPlaying(id)) << "a 0 read ends it";
}

TEST(AudioMixer, LoopingFillsTheBufferAndEmptyLoopsEnd) {
    audio::AudioMixer mixer;
    mixer.start();
    mixer.playClip(memoryClip(pcm16({1, 2, 3}), 1, 16), 1.f, true, 0);
    const int empty = mixer.playClip(memoryClip({}, 1, 16), 1.f, true, 1);
    EXPECT_EQ((std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1, 2}), mix16(mixer, 1, 8));
    // The loop position carries over between mixes: the first mix stopped after sample 2, so the
    // next starts at 3.
    EXPECT_EQ((std::vector<int16_t>{3, 1}), mix16(mixer, 1, 2));
    // A looping clip with no data ends instead of looping forever.
    EXPECT_FALSE(mixer.isClipPlaying(empty));
}

TEST(AudioMixer, TinyVolumeStillAdvances) {
    audio::AudioMixer mixer;
    mixer.start();
    const int id = mixer.playClip(memoryClip(pcm16({1000, 1000}), 1, 16), 1e-6f, false, 0);
    // The gain rounds to 0, yet the samples are still used, so after 3 samples the 2-sample clip
    // has ended.
    EXPECT_EQ((std::vector<int16_t>{0, 0}), mix16(mixer, 1, 2));
    EXPECT_EQ((std::vector<int16_t>{0}), mix16(mixer, 1, 1));
    EXPECT_FALSE(mixer.isClipPlaying(id));
}

TEST(AudioMixer, NegativeSizeWritesNothing) {
    audio::AudioMixer mixer;
    mixer.start();
    mixer.playClip(memoryClip(pcm16({1000}), 1, 16), 1.f, true, 0);
    int16_t guard = 77;
    // Each mix function must treat a negative size as nothing to write and leave the guard at 77.
    mixer.mixUnlimited16(output(1), &guard, -4);
    mixer.mixUnlimited8(output(1), &guard, -4);
    mixer.mixUnlimited8to16(output(1), &guard, -2);
    EXPECT_EQ(77, guard);
}

// A clip whose reads fail, as a stream error would.
class FailingClip : public audio::AudioClip {
public:
    FailingClip() : audio::AudioClip(nullptr, "\0\0", 2, output(1)) {}
    // Every read throws.
    int getData(void*, int, audio::AudioClipCursor*) override {
        lang::throwError(lang::Exception(lang::Format("read failed")));
    }
};

TEST(AudioMixer, FailingClipEndsItsInstanceOnly) {
    audio::AudioMixer mixer;
    mixer.start();
    const int failing = mixer.playClip(new FailingClip, 1.f, true, 0);
    mixer.playClip(memoryClip(pcm16({5, 6}), 1, 16), 1.f, false, 1);
    // The throwing instance is dropped while the other clip on track 1 mixes normally.
    EXPECT_EQ((std::vector<int16_t>{5, 6}), mix16(mixer, 1, 2));
    EXPECT_FALSE(mixer.isClipPlaying(failing));
}

TEST(AudioMixer, EightBitOutput) {
    const struct {
        std::vector<uint8_t> clip;
        int copies;
        std::vector<uint8_t> expected;
    } cases[] = {{{128, 128}, 3, {128, 128}}, {{255, 200}, 2, {255, 255}}, {{0, 60}, 2, {0, 0}}, {{138, 118}, 1, {138, 118}}};
    for (const auto& c : cases) {
        audio::AudioMixer mixer;
        mixer.start();
        for (int i = 0; i < c.copies; ++i)
            mixer.playClip(memoryClip(Bytes(c.clip.begin(), c.clip.end()), 1, 8), 1.f, false, i);
        std::vector<uint8_t> out(2);
        mixer.mixUnlimited8(output(1, 8), out.data(), 2);
        EXPECT_EQ(c.expected, out);
    }
    audio::AudioMixer mixer;
    mixer.start();
    mixer.playClip(memoryClip({0, 129}, 1, 8), 1.f, false, 0);
    std::vector<int16_t> out(4);
    mixer.mixUnlimited8to16(output(2), out.data(), 8);
    // The conversion gives (v - 128) × 256: 0 becomes -32768 and 129 becomes 256. Each value is
    // duplicated for stereo, and the size of 8 bytes is 4 samples.
    EXPECT_EQ((std::vector<int16_t>{-32768, -32768, 256, 256}), out);
}

} // namespace
