// One refill of the sound output, an 8-track mix uploaded with alBufferData
// as the output does, beside the mix alone: the difference is the upload.
// Runs on OpenAL Soft's null back end unless ALSOFT_DRIVERS says otherwise.
#include <audio/AudioClip.h>
#include <audio/AudioMixer.h>

#include <benchmark/benchmark.h>

#include "al.h"
#include "alc.h"

#include <cstdlib>
#include <vector>

namespace {

const int BYTES = 8192;

// Eight looping stereo 16-bit clips of a second each, one a track.
struct EightTracks {
    audio::AudioConfiguration config{2, 16, 44100};
    audio::AudioMixer mixer;
    std::vector<char> samples = std::vector<char>(BYTES);

    EightTracks() {
        std::vector<int16_t> pcm(44100 * 2);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(i * 7919);
        mixer.start();
        for (int track = 0; track < audio::AudioMixer::TRACKS; ++track) {
            const lang::Ptr<audio::AudioClip> clip =
                new audio::AudioClip(nullptr, pcm.data(), static_cast<int>(pcm.size() * 2), config);
            mixer.playClip(clip, 0.5f, true, track);
        }
    }
};

void BM_Mix8Tracks(benchmark::State& state) {
    EightTracks mix;
    for (auto _ : state) {
        mix.mixer.mixUnlimited16(mix.config, mix.samples.data(), BYTES);
        benchmark::DoNotOptimize(mix.samples.data());
    }
    state.SetBytesProcessed(state.iterations() * BYTES);
}

void BM_Fill8Tracks(benchmark::State& state) {
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!context || !alcMakeContextCurrent(context)) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    EightTracks mix;
    for (auto _ : state) {
        mix.mixer.mixUnlimited16(mix.config, mix.samples.data(), BYTES);
        alBufferData(buffer, AL_FORMAT_STEREO16, mix.samples.data(), BYTES, mix.config.samplesPerSecond);
    }
    state.SetBytesProcessed(state.iterations() * BYTES);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

BENCHMARK(BM_Mix8Tracks);
BENCHMARK(BM_Fill8Tracks);

} // namespace

int main(int argc, char** argv) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
