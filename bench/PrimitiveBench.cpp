// Primitive storage beside the plain copies and sorts it competes with.
// Each pair is registered together so the report shows it side by side.

#include "TestPrimitive.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using gr::VertexFormat;
using math::float4;
using primtest::PrimitivePtr;
using primtest::makePrimitive;

namespace {

typedef VertexFormat VF;

// 60000 is also the largest index count used, and it stays within the 65535 that an unsigned short
// index can hold.
const int VERTICES = 60000;

// A linear congruential generator with a fixed seed, so every run gets the same data. seed >> 8
// keeps the top 24 bits, and dividing by 2^24 maps them into [0, 1) before scaling, giving values
// in [0, scale).
std::vector<float> noise(size_t n, float scale) {
    std::vector<float> v(n);
    uint32_t seed = 1;
    for (float& f : v) {
        seed = seed * 1664525 + 1013904223;
        f = float(seed >> 8) / float(1 << 24) * scale;
    }
    return v;
}

VF meshFormat() {
    VF f;
    f.addPosition(VF::V3_32).addDiffuse(VF::V4_8).addTextureCoordinate(VF::V2_32);
    f.setAlignEach(4);
    return f;
}

// Colours are passed as V4_32 floats while meshFormat stores diffuse as V4_8, so this call also
// converts that channel.
void SetVertexData(benchmark::State& state) {
    PrimitivePtr p = makePrimitive(meshFormat(), VERTICES, 0);
    const std::vector<float> positions = noise(3 * VERTICES, 100), uv = noise(2 * VERTICES, 1),
                             colours = noise(4 * VERTICES, 127);
    for (auto _ : state) {
        p->setVertexData(VF::DT_POSITION, 0, positions.data(), VF::V3_32, VERTICES);
        p->setVertexData(VF::DT_TEX0, 0, uv.data(), VF::V2_32, VERTICES);
        p->setVertexData(VF::DT_DIFFUSE, 0, colours.data(), VF::V4_32, VERTICES);
        benchmark::DoNotOptimize(p->block());
    }
    state.SetItemsProcessed(state.iterations() * VERTICES);
}

// The plain peer copies the float channels with memcpy and casts each colour float to int8_t;
// scale 127 keeps them in [0, 127), within int8_t's range.
void SetVertexDataPlain(benchmark::State& state) {
    std::vector<float> outPositions(3 * VERTICES), outUv(2 * VERTICES);
    std::vector<int8_t> outColours(4 * VERTICES);
    const std::vector<float> positions = noise(3 * VERTICES, 100), uv = noise(2 * VERTICES, 1),
                             colours = noise(4 * VERTICES, 127);
    for (auto _ : state) {
        std::memcpy(outPositions.data(), positions.data(), positions.size() * sizeof(float));
        std::memcpy(outUv.data(), uv.data(), uv.size() * sizeof(float));
        for (size_t i = 0; i < colours.size(); ++i)
            outColours[i] = int8_t(colours[i]);
        benchmark::DoNotOptimize(outPositions.data());
        benchmark::DoNotOptimize(outUv.data());
        benchmark::DoNotOptimize(outColours.data());
    }
    state.SetItemsProcessed(state.iterations() * VERTICES);
}

/** Unconnected triangles at random places, indices in order. */
PrimitivePtr randomTriangles(int indices, std::vector<unsigned short>* order) {
    VF f;
    f.addPosition(VF::V3_32);
    PrimitivePtr p = makePrimitive(f, indices, indices);
    const std::vector<float> positions = noise(size_t(3 * indices), 100);
    p->setVertexData(VF::DT_POSITION, 0, positions.data(), VF::V3_32, indices);
    order->resize(size_t(indices));
    for (int i = 0; i < indices; ++i)
        (*order)[size_t(i)] = uint16_t(i);
    p->setIndexData(0, order->data(), 2, indices);
    return p;
}

void SortBackToFront(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<unsigned short> original;
    PrimitivePtr p = randomTriangles(n, &original);
    unsigned short* index;
    int size;
    // index points into the primitive's own index storage; the memcpy below rewrites the in-order
    // indices (2 bytes each) before every sort, so each iteration starts from the same input.
    p->getIndexDataPtr(&index, &size);
    gr::SortBuffer buffer;
    const math::float4x4 identity(1.f);
    for (auto _ : state) {
        std::memcpy(index, original.data(), original.size() * 2);
        p->sortBackToFront(math::float3(10, 20, 30), identity, nullptr, 0, buffer);
        benchmark::DoNotOptimize(index);
    }
    // Items are triangles: for example 10000 / 3 = 3333.
    state.SetItemsProcessed(state.iterations() * (n / 3));
}

// Squared distances are computed before timing, so the timed part is only the copy, the sort and
// the index rewrite.
void SortPrecomputedPairs(benchmark::State& state) {
    const int n = int(state.range(0));
    const int t = n / 3;
    std::vector<unsigned short> original;
    PrimitivePtr p = randomTriangles(n, &original);
    std::vector<std::pair<float, int>> pairs(static_cast<size_t>(t)), work;
    for (int i = 0; i < t; ++i) {
        float4 corner[3];
        p->getVertexPositions(3 * i, corner, 3);
        // The centroid (0.33333334f is the float nearest 1/3) minus the eye point (10, 20, 30)
        // used by SortBackToFront; its squared length is the sort key.
        const float4 c = (corner[0] + corner[1] + corner[2]) * 0.33333334f - float4(10, 20, 30, 0);
        pairs[size_t(i)] = std::make_pair(c.x * c.x + c.y * c.y + c.z * c.z, i);
    }
    std::vector<unsigned short> index(static_cast<size_t>(n));
    for (auto _ : state) {
        work = pairs;
        // std::greater puts the farthest triangle first, and equal distances fall back to the
        // higher triangle number first.
        std::sort(work.begin(), work.end(), std::greater<std::pair<float, int>>());
        for (int i = 0; i < t; ++i)
            for (int k = 0; k < 3; ++k)
                index[size_t(3 * i + k)] = original[size_t(3 * work[size_t(i)].second + k)];
        benchmark::DoNotOptimize(index.data());
    }
    state.SetItemsProcessed(state.iterations() * t);
}

BENCHMARK(SetVertexData);
BENCHMARK(SetVertexDataPlain);
BENCHMARK(SortBackToFront)->Arg(10000)->Arg(60000);
BENCHMARK(SortPrecomputedPairs)->Arg(10000)->Arg(60000);

} // namespace

BENCHMARK_MAIN();
