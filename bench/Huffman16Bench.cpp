// Huffman16 decompress of a skewed 1024x1024 16-bit image beside zlib inflate of the same raw bytes.
#include <lang/Array.h>
#include <lang/Huffman16.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

const int SIDE = 1024;

/** A few flat colours with sparse noise, like a sprite sheet in R5G6B5. */
const std::vector<unsigned short>& image() {
    // Built once on first use and shared by both benchmarks.
    static std::vector<unsigned short> pixels = [] {
        std::vector<unsigned short> p(SIDE * SIDE);
        std::mt19937 random(5);
        // Noise is 0 with probability 0.4, 1 with 0.24, and so on, with a mean of 1.5. It keeps
        // most pixels at their stripe's colour.
        std::geometric_distribution<int> noise(0.4);
        const unsigned short palette[] = {0x0000, 0xffff, 0xf800, 0x07e0, 0x001f, 0x8410};
        for (int y = 0; y < SIDE; ++y) {
            for (int x = 0; x < SIDE; ++x)
                p[y * SIDE + x] = static_cast<unsigned short>(palette[(x / 64 + y / 128) % 6] + noise(random));
        }
        return p;
    }();
    return pixels;
}

void BM_Huffman16Decompress(benchmark::State& state) {
    const std::vector<unsigned short>& pixels = image();
    lang::Huffman16 codec;
    lang::Array<unsigned char> stream;
    // Compressed once, outside the timing; only decompression is measured.
    codec.compress(pixels.data(), static_cast<int>(pixels.size()), &stream);
    std::vector<unsigned short> out(pixels.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(codec.decompress(stream.begin(), stream.size(), out.data(), static_cast<int>(out.size())));
    // Checked after the timing, from the last decompress, so a wrong decoder marks the run as an
    // error instead of reporting a time.
    if (out != pixels)
        state.SkipWithError("round trip differs");
    // 1024 × 1024 pixels of 2 bytes: 2,097,152 raw bytes per pass.
    state.SetBytesProcessed(state.iterations() * pixels.size() * 2);
    state.counters["ratio"] = static_cast<double>(pixels.size() * 2) / stream.size();
}

void BM_ZlibInflate(benchmark::State& state) {
    const std::vector<unsigned short>& pixels = image();
    const uLong rawSize = static_cast<uLong>(pixels.size() * 2);
    // compressBound sizes the buffer for the worst case, and compress2 lowers packedSize to the
    // bytes actually written.
    std::vector<Bytef> packed(compressBound(rawSize));
    uLongf packedSize = packed.size();
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(pixels.data()), rawSize, Z_DEFAULT_COMPRESSION);
    std::vector<unsigned short> out(pixels.size());
    for (auto _ : state) {
        // Reset each pass because uncompress overwrites outSize with the length it produced.
        uLongf outSize = rawSize;
        benchmark::DoNotOptimize(uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize, packed.data(), packedSize));
    }
    state.SetBytesProcessed(state.iterations() * rawSize);
    // Raw bytes over compressed bytes, comparable to the Huffman16 ratio above.
    state.counters["ratio"] = static_cast<double>(rawSize) / packedSize;
}

} // namespace

BENCHMARK(BM_Huffman16Decompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
