// Pixel and vertex conversion beside the plain loops and library calls they compete with.
// Each pair is registered together so the report shows it side by side.

#include <gr/SurfaceFormat.h>
#include <gr/VertexFormat.h>

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using gr::SurfaceFormat;
using gr::VertexFormat;

namespace {

const int SIDE = 1024;
const int PIXELS = SIDE * SIDE;
const int ELEMENTS = 1 << 20;

// The fixed seed gives every run the same bytes. Each byte comes from the top of the state because
// the low bits of a power-of-two linear congruential generator repeat with short periods.
std::vector<uint8_t> noise(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t seed = 1;
    for (uint8_t& b : v) {
        seed = seed * 1664525 + 1013904223;
        b = uint8_t(seed >> 24);
    }
    return v;
}

void runPixels(benchmark::State& state, SurfaceFormat::SurfaceFormatType dst, SurfaceFormat::SurfaceFormatType src,
               const void* srcPalette) {
    SurfaceFormat d(dst);
    SurfaceFormat s(src);
    // Four bytes per pixel is enough for the widest format used here, so one buffer size serves
    // every pairing.
    std::vector<uint8_t> in = noise(size_t(PIXELS) * 4);
    std::vector<uint8_t> out(size_t(PIXELS) * 4);
    for (auto _ : state) {
        // Only the P8 case passes a palette. The source and destination formats are built once,
        // outside the timed loop.
        d.copyPixels(out.data(), SurfaceFormat(), nullptr, s, in.data(), SurfaceFormat(SurfaceFormat::A8R8G8B8),
                     srcPalette, PIXELS);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are pixels, so the rate can be compared directly with the pixman and lookup runs.
    state.SetItemsProcessed(state.iterations() * PIXELS);
}

pixman_image_t* pixmanImage(pixman_format_code_t format, std::vector<uint8_t>& bits, int bytesPerPixel) {
    // Rows are SIDE * bytesPerPixel apart: 2048, 3072 or 4096 bytes. Each is a multiple of four
    // bytes, as pixman requires of a row stride. The bits stay owned by the vector.
    return pixman_image_create_bits(format, SIDE, SIDE, reinterpret_cast<uint32_t*>(bits.data()), SIDE * bytesPerPixel);
}

void runPixman(benchmark::State& state, pixman_format_code_t dst, pixman_format_code_t src, int dstBytes,
               int srcBytes) {
    std::vector<uint8_t> in = noise(size_t(PIXELS) * 4);
    std::vector<uint8_t> out(size_t(PIXELS) * 4);
    pixman_image_t* s = pixmanImage(src, in, srcBytes);
    pixman_image_t* d = pixmanImage(dst, out, dstBytes);
    for (auto _ : state) {
        // PIXMAN_OP_SRC replaces the destination with the converted source and does no blending,
        // which matches the work copyPixels does.
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, SIDE, SIDE);
        benchmark::DoNotOptimize(out.data());
    }
    // The images are released after the loop; the vectors still own the pixel memory.
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetItemsProcessed(state.iterations() * PIXELS);
}

void BM_CopyPixels_A8R8G8B8_to_R5G6B5(benchmark::State& state) {
    runPixels(state, SurfaceFormat::R5G6B5, SurfaceFormat::A8R8G8B8, nullptr);
}

void BM_Pixman_a8r8g8b8_to_r5g6b5(benchmark::State& state) {
    runPixman(state, PIXMAN_r5g6b5, PIXMAN_a8r8g8b8, 2, 4);
}

void BM_CopyPixels_R8G8B8_to_A8R8G8B8(benchmark::State& state) {
    runPixels(state, SurfaceFormat::A8R8G8B8, SurfaceFormat::R8G8B8, nullptr);
}

void BM_Pixman_r8g8b8_to_a8r8g8b8(benchmark::State& state) {
    runPixman(state, PIXMAN_a8r8g8b8, PIXMAN_r8g8b8, 4, 3);
}

void BM_CopyPixels_P8_to_A8R8G8B8(benchmark::State& state) {
    std::vector<uint8_t> palette = noise(256 * 4);
    runPixels(state, SurfaceFormat::A8R8G8B8, SurfaceFormat::P8, palette.data());
}

void BM_Lookup_P8_to_A8R8G8B8(benchmark::State& state) {
    std::vector<uint8_t> paletteBytes = noise(256 * 4);
    uint32_t palette[256];
    // The copy into uint32_t entries avoids reading the byte vector through another type. The byte
    // order of each entry follows the host.
    std::memcpy(palette, paletteBytes.data(), sizeof palette);
    // One byte per pixel. Any byte is a valid index into the 256 entries, so no bounds check is
    // needed.
    std::vector<uint8_t> in = noise(static_cast<size_t>(PIXELS));
    std::vector<uint32_t> out(static_cast<size_t>(PIXELS));
    for (auto _ : state) {
        for (int i = 0; i < PIXELS; ++i)
            out[size_t(i)] = palette[in[size_t(i)]];
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * PIXELS);
}

void BM_CopyPixels_SameType(benchmark::State& state) {
    runPixels(state, SurfaceFormat::A8R8G8B8, SurfaceFormat::A8R8G8B8, nullptr);
}

// The items count is passed separately so the memcpy rate is reported in the same units as its
// partner: pixels or vertices, not bytes.
void runMemcpy(benchmark::State& state, size_t bytes, int items) {
    std::vector<uint8_t> in = noise(bytes);
    std::vector<uint8_t> out(bytes);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), bytes);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_Memcpy_SameType(benchmark::State& state) {
    runMemcpy(state, size_t(PIXELS) * 4, PIXELS);
}

std::vector<float> vertexFloats(size_t n) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = float(int(i % 511) - 255) * 1.37f;
    return v;
}

void BM_VertexCopy_V4_32_to_V4_8(benchmark::State& state) {
    std::vector<float> in = vertexFloats(size_t(ELEMENTS) * 4);
    std::vector<uint8_t> out(size_t(ELEMENTS) * 4);
    for (auto _ : state) {
        // Strides are 4 bytes per output element and 16 bytes per input element, because each
        // element is four floats narrowed to four bytes.
        VertexFormat::copyData(out.data(), 4, VertexFormat::V4_8, in.data(), 16, VertexFormat::V4_32, ELEMENTS);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * ELEMENTS);
}

void BM_Transform_V4_32_to_V4_8(benchmark::State& state) {
    std::vector<float> in = vertexFloats(size_t(ELEMENTS) * 4);
    std::vector<uint8_t> out(size_t(ELEMENTS) * 4);
    for (auto _ : state) {
        // Truncating toward zero and then keeping the low 8 bits gives, for example, -1.37 → -1 →
        // 255 and 349.35 → 349 → 93. The loop walks all 4 * ELEMENTS floats but reports ELEMENTS
        // items, as copyData does.
        std::transform(in.begin(), in.end(), out.begin(), [](float f) { return uint8_t(uint64_t(int64_t(f))); });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * ELEMENTS);
}

void BM_VertexCopy_V3_32_packed(benchmark::State& state) {
    std::vector<float> in = vertexFloats(size_t(ELEMENTS) * 3);
    std::vector<float> out(in.size());
    for (auto _ : state) {
        // Same format and same 12-byte stride on both sides, so this is compared with a memcpy of
        // the same 12 bytes per vertex.
        VertexFormat::copyData(out.data(), 12, VertexFormat::V3_32, in.data(), 12, VertexFormat::V3_32, ELEMENTS);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * ELEMENTS);
}

void BM_Memcpy_V3_32_packed(benchmark::State& state) {
    runMemcpy(state, size_t(ELEMENTS) * 12, ELEMENTS);
}

} // namespace

BENCHMARK(BM_CopyPixels_A8R8G8B8_to_R5G6B5);
BENCHMARK(BM_Pixman_a8r8g8b8_to_r5g6b5);
BENCHMARK(BM_CopyPixels_R8G8B8_to_A8R8G8B8);
BENCHMARK(BM_Pixman_r8g8b8_to_a8r8g8b8);
BENCHMARK(BM_CopyPixels_P8_to_A8R8G8B8);
BENCHMARK(BM_Lookup_P8_to_A8R8G8B8);
BENCHMARK(BM_CopyPixels_SameType);
BENCHMARK(BM_Memcpy_SameType);
BENCHMARK(BM_VertexCopy_V4_32_to_V4_8);
BENCHMARK(BM_Transform_V4_32_to_V4_8);
BENCHMARK(BM_VertexCopy_V3_32_packed);
BENCHMARK(BM_Memcpy_V3_32_packed);

BENCHMARK_MAIN();
