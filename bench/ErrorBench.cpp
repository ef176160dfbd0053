// A benchmark that always ends with an error: its run must fail the tests.
#include <benchmark/benchmark.h>

namespace {

void BM_EndsWithAnError(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
    state.SkipWithError("ended with an error on purpose");
}

} // namespace

BENCHMARK(BM_EndsWithAnError);
BENCHMARK_MAIN();
