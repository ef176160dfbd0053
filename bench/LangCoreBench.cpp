/*
 * Times lang::String appending and substring search and lang::Array growth, each beside
 * std::string or std::vector doing the same work on the same input. Each case runs at the sizes
 * Range(8, 8 << 10) produces with the default multiplier of 8, namely 8, 64, 512, 4096 and 8192,
 * read through state.range(0).
 */
#include <lang/Array.h>
#include <lang/String.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// sizeof(WORD) - 1 leaves out the terminator, so each append adds 6 characters.
const char WORD[] = "sprite";

void BM_StringAppend(benchmark::State& state) {
    for (auto _ : state) {
        lang::String s;
        for (int i = 0; i < state.range(0); ++i)
            s.append(WORD, sizeof(WORD) - 1);
        benchmark::DoNotOptimize(s.c_str());
    }
}

void BM_StdStringAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < state.range(0); ++i)
            s.append(WORD, sizeof(WORD) - 1);
        benchmark::DoNotOptimize(s.c_str());
    }
}

// Builds n copies of abcab and then needle, so the only match is at the very end, at index 5 * n:
// 40 for n = 8.
lang::String haystack(int n) {
    lang::String s;
    for (int i = 0; i < n; ++i)
        s += "abcab";
    return s + "needle";
}

void BM_StringFind(benchmark::State& state) {
    const lang::String s = haystack(state.range(0));
    const lang::String needle("needle");
    for (auto _ : state)
        benchmark::DoNotOptimize(s.indexOf(needle));
}

void BM_StdStringFind(benchmark::State& state) {
    // Converted from the same haystack so both searches scan identical text.
    const std::string s = haystack(state.range(0)).c_str();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.find("needle"));
}

void BM_ArrayPush(benchmark::State& state) {
    for (auto _ : state) {
        lang::Array<int> a;
        for (int i = 0; i < state.range(0); ++i)
            a.add(i);
        benchmark::DoNotOptimize(a.begin());
    }
}

void BM_StdVectorPush(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> v;
        for (int i = 0; i < state.range(0); ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
}

} // namespace

BENCHMARK(BM_StringAppend)->Range(8, 8 << 10);
BENCHMARK(BM_StdStringAppend)->Range(8, 8 << 10);
BENCHMARK(BM_StringFind)->Range(8, 8 << 10);
BENCHMARK(BM_StdStringFind)->Range(8, 8 << 10);
BENCHMARK(BM_ArrayPush)->Range(8, 8 << 10);
BENCHMARK(BM_StdVectorPush)->Range(8, 8 << 10);

BENCHMARK_MAIN();
