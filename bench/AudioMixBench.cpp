// The 16-bit mix of looping memory clips into 44100 Hz stereo buffers of
// 8192 bytes, beside SDL_MixAudioFormat of the same bytes, fetched the same
// way into the same buffer. x_realtime: seconds of sound per CPU second.

#include <audio/AudioClip.h>
#include <audio/AudioClipInstance.h>
#include <audio/AudioMixer.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// At 16-bit stereo, 8192 bytes are 2048 frames, about 46.4 ms of sound at 44100 Hz.
const int BUFFER_BYTES = 8192;
const int RATE = 44100;
// Each clip holds one second of frames.
const int CLIP_FRAMES = RATE;

audio::AudioConfiguration layout(int channels) {
    audio::AudioConfiguration config;
    config.channels = channels;
    config.bitsPerSample = 16;
    config.samplesPerSecond = RATE;
    return config;
}

// Each clip is filled from one shared linear congruential sequence, so the clips differ from one
// another. Shifting right by 18 keeps the top 14 bits, so every sample lies in 0..16383. The byte
// size passed is two per sample.
std::vector<lang::Ptr<audio::AudioClip> > clips(int count, int channels) {
    std::vector<lang::Ptr<audio::AudioClip> > out;
    uint32_t noise = 1;
    for (int c = 0; c < count; ++c) {
        std::vector<int16_t> samples(size_t(CLIP_FRAMES) * size_t(channels));
        for (int16_t& s : samples) {
            noise = noise * 1664525u + 1013904223u;
            s = int16_t(noise >> 18);
        }
        out.push_back(new audio::AudioClip(nullptr, samples.data(), int(samples.size() * 2), layout(channels)));
    }
    return out;
}

void countRealtime(benchmark::State& state) {
    // One buffer lasts 8192 / (4 × 44100) ≈ 0.0464 s, where 4 is two channels of two bytes. The
    // output is always stereo, including in the mono run.
    const double seconds = double(BUFFER_BYTES) / (4.0 * RATE);
    // The iterations times one buffer's seconds, as a rate, gives seconds of sound per CPU second.
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) * seconds, benchmark::Counter::kIsRate);
}

void mixer(benchmark::State& state, int channels) {
    audio::AudioMixer mixer;
    mixer.start();
    const int count = int(state.range(0));
    const std::vector<lang::Ptr<audio::AudioClip> > sources = clips(count, channels);
    for (int i = 0; i < count; ++i)
        mixer.playClip(sources[size_t(i)], 0.7f, true, i % audio::AudioMixer::TRACKS);
    std::vector<char> out(BUFFER_BYTES);
    for (auto _ : state) {
        // The destination is always stereo, so the mono-source run also times the mono-to-stereo
        // widening.
        mixer.mixUnlimited16(layout(2), out.data(), BUFFER_BYTES);
        benchmark::DoNotOptimize(out.data());
    }
    countRealtime(state);
}

void AudioMixBench_mixUnlimited16(benchmark::State& state) { mixer(state, 2); }
void AudioMixBench_mixUnlimited16MonoIntoStereo(benchmark::State& state) { mixer(state, 1); }

void AudioMixBench_SDL_MixAudioFormat(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::vector<lang::Ptr<audio::AudioClip> > sources = clips(count, 2);
    std::vector<audio::AudioClipInstance> instances;
    for (int i = 0; i < count; ++i)
        instances.emplace_back(sources[size_t(i)], 0.7f, i, i % audio::AudioMixer::TRACKS, true);
    std::vector<Uint8> fetched(BUFFER_BYTES);
    std::vector<Uint8> out(BUFFER_BYTES);
    // 0.7 of SDL_MIX_MAXVOLUME (128) truncates to 89.
    const int volume = int(0.7f * SDL_MIX_MAXVOLUME);
    for (auto _ : state) {
        // SDL_MixAudioFormat adds into its destination, so the buffer is cleared before each
        // frame's mix.
        std::memset(out.data(), 0, BUFFER_BYTES);
        for (audio::AudioClipInstance& instance : instances) {
            const int n = instance.fetchData(fetched.data(), BUFFER_BYTES);
            // Only the n bytes the instance actually fetched are mixed in.
            SDL_MixAudioFormat(out.data(), fetched.data(), AUDIO_S16SYS, Uint32(n), volume);
        }
        benchmark::DoNotOptimize(out.data());
    }
    countRealtime(state);
}

// Each variant runs with 1, 8 and 32 clips.
BENCHMARK(AudioMixBench_mixUnlimited16)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(AudioMixBench_SDL_MixAudioFormat)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(AudioMixBench_mixUnlimited16MonoIntoStereo)->Arg(8);

} // namespace

BENCHMARK_MAIN();
