// ByteTempBuffer take and release beside malloc/free of the same sizes.
#include <lang/ByteTempBuffer.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Three sizes taken together, nested, on each iteration.
const int SIZES[] = {64, 1024, 4096};

void BM_ByteTempBufferNested(benchmark::State& state) {
    for (auto _ : state) {
        lang::ByteTempBuffer a(SIZES[0]);
        lang::ByteTempBuffer b(SIZES[1]);
        // The three buffers are taken in order and released in reverse at the end of each
        // iteration's scope.
        lang::ByteTempBuffer c(SIZES[2]);
        benchmark::DoNotOptimize(a.ptr());
        benchmark::DoNotOptimize(b.ptr());
        benchmark::DoNotOptimize(c.ptr());
    }
    state.SetItemsProcessed(state.iterations() * 3);
}

void BM_MallocFreeNested(benchmark::State& state) {
    for (auto _ : state) {
        void* a = std::malloc(SIZES[0]);
        void* b = std::malloc(SIZES[1]);
        void* c = std::malloc(SIZES[2]);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
        // Freed in reverse order of allocation, matching the release order of the three
        // ByteTempBuffer objects.
        std::free(c);
        std::free(b);
        std::free(a);
    }
    // Each iteration counts as three allocations, as in the ByteTempBuffer run.
    state.SetItemsProcessed(state.iterations() * 3);
}

} // namespace

BENCHMARK(BM_ByteTempBufferNested);
BENCHMARK(BM_MallocFreeNested);
