// Streaming MP3 decoding through the clip reader in 4096-byte pieces,
// beside plain mpg123_open and mpg123_read of the same file.
// x_realtime: seconds of sound per CPU second.

#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <vector>

#include "TreePath.h"

namespace {

// Both decoders are read in pieces of this size, so they make the same number of read calls for
// the same file.
const int PIECE = 4096;

// The bytes divided by the bytes per second gives the seconds of sound decoded over the whole run,
// and kIsRate then divides that by CPU time. For example, 44100 Hz stereo at two bytes a sample is
// 176400 bytes per second, so 1764000 bytes is 10 s of sound, and 0.5 CPU s gives x_realtime 20.
void countRealtime(benchmark::State& state, long long bytes, int bytesPerSecond) {
    state.counters["x_realtime"] =
        benchmark::Counter(double(bytes) / bytesPerSecond, benchmark::Counter::kIsRate);
}

void AudioDecodeBench_readData(benchmark::State& state) {
    lang::Ptr<audio::AudioClip> clip =
        new audio::AudioClip(nullptr, lang::String(zotest::treePath(ZO_BENCH_MP3).c_str()));
    lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
    std::vector<char> out(PIECE);
    long long bytes = 0;
    for (auto _ : state) {
        // Rewinding the cursor makes each iteration decode the whole file again; the inner loop
        // stops once getData returns zero or less.
        cursor->position = 0;
        for (int n; (n = clip->getData(out.data(), PIECE, cursor)) > 0;)
            bytes += n;
    }
    // The factor 2 counts each sample as two bytes.
    countRealtime(state, bytes, clip->sampleRate() * clip->channels() * 2);
}

void AudioDecodeBench_mpg123_read(benchmark::State& state) {
    mpg123_init();
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    std::vector<unsigned char> out(PIECE);
    long long bytes = 0;
    long rate = 0;
    int channels = 0, encoding = 0;
    for (auto _ : state) {
        // The open and the format query fall inside each iteration, so they are timed along with
        // the reads.
        mpg123_open(handle, zotest::treePath(ZO_BENCH_MP3).c_str());
        mpg123_getformat(handle, &rate, &channels, &encoding);
        // The loop goes on through MPG123_NEW_FORMAT, the status a read reports when the output
        // format becomes known, and stops on MPG123_DONE or any other status. Bytes a read reports
        // are counted whatever it returned.
        for (int r = MPG123_OK; r == MPG123_OK || r == MPG123_NEW_FORMAT;) {
            size_t done = 0;
            r = mpg123_read(handle, out.data(), out.size(), &done);
            bytes += static_cast<long long>(done);
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    mpg123_exit();
    // The rate and channels are the ones mpg123_getformat gave for the last opened file.
    countRealtime(state, bytes, int(rate) * channels * 2);
}

BENCHMARK(AudioDecodeBench_readData);
BENCHMARK(AudioDecodeBench_mpg123_read);

} // namespace

BENCHMARK_MAIN();
