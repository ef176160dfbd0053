// Hashtable<String, Ptr<...>> beside std::unordered_map<std::string, std::shared_ptr<...>>.
#include <lang/Hashtable.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// An empty object type, so both containers time only key handling and pointer copies.
class Resource : public lang::Object {};

typedef lang::Hashtable<lang::String, lang::Ptr<Resource>> Table;
typedef std::unordered_map<std::string, std::shared_ptr<Resource>> StdMap;

// Distinct keys from the prefix and an index: for "images/sprite_" and n = 3, images/sprite_0.png,
// images/sprite_1.png and images/sprite_2.png.
std::vector<std::string> names(const char* prefix, int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back(prefix + std::to_string(i) + ".png");
    return keys;
}

// Converted once, outside the timed loops, so building lang::String keys is never timed.
std::vector<lang::String> langNames(const std::vector<std::string>& keys) {
    std::vector<lang::String> out;
    for (const auto& k : keys)
        out.push_back(k.c_str());
    return out;
}

// Fills both containers with the same n hit keys; the miss keys use another prefix, so none of
// them is ever found.
struct Fixture {
    // langHits and langMisses are built from hits and misses, which works only because members are
    // initialised in declaration order: those four must stay declared in this order.
    explicit Fixture(int n)
        : hits(names("images/sprite_", n)), misses(names("sounds/missing_", n)), langHits(langNames(hits)),
          langMisses(langNames(misses)) {
        for (int i = 0; i < n; ++i) {
            table.put(langHits[i], new Resource);
            map[hits[i]] = std::make_shared<Resource>();
        }
    }

    std::vector<std::string> hits, misses;
    std::vector<lang::String> langHits, langMisses;
    Table table;
    StdMap map;
};

void BM_HashtablePut(benchmark::State& state) {
    const std::vector<lang::String> keys = langNames(names("images/sprite_", state.range(0)));
    const lang::Ptr<Resource> value = new Resource;
    for (auto _ : state) {
        // A new table each iteration, so the time covers growing from empty, one insert per key
        // and destruction.
        Table t;
        for (const auto& k : keys)
            t.put(k, value);
        benchmark::DoNotOptimize(t.size());
    }
    // Items are key operations, iterations × n.
    state.SetItemsProcessed(state.iterations() * keys.size());
}

void BM_UnorderedMapPut(benchmark::State& state) {
    const std::vector<std::string> keys = names("images/sprite_", state.range(0));
    const std::shared_ptr<Resource> value = std::make_shared<Resource>();
    for (auto _ : state) {
        StdMap m;
        for (const auto& k : keys)
            m[k] = value;
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

void BM_HashtableGet(benchmark::State& state, bool hit) {
    Fixture f(state.range(0));
    // hit keys are all in the table, miss keys are all absent, so each row measures only one
    // outcome.
    const std::vector<lang::String>& keys = hit ? f.langHits : f.langMisses;
    for (auto _ : state) {
        for (const auto& k : keys)
            benchmark::DoNotOptimize(f.table.get(k).ptr());
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

void BM_UnorderedMapGet(benchmark::State& state, bool hit) {
    Fixture f(state.range(0));
    const std::vector<std::string>& keys = hit ? f.hits : f.misses;
    for (auto _ : state) {
        for (const auto& k : keys) {
            auto found = f.map.find(k);
            // A miss yields nullptr, so both sides hand the same kind of result to DoNotOptimize.
            benchmark::DoNotOptimize(found == f.map.end() ? nullptr : found->second.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

void BM_HashtableIterate(benchmark::State& state) {
    Fixture f(state.range(0));
    for (auto _ : state) {
        for (auto it = f.table.begin(); it != f.table.end(); ++it)
            benchmark::DoNotOptimize(it.value().ptr());
    }
    // Both containers hold exactly n entries, so hits.size() counts the entries visited per pass.
    state.SetItemsProcessed(state.iterations() * f.hits.size());
}

void BM_UnorderedMapIterate(benchmark::State& state) {
    Fixture f(state.range(0));
    for (auto _ : state) {
        for (const auto& entry : f.map)
            benchmark::DoNotOptimize(entry.second.get());
    }
    state.SetItemsProcessed(state.iterations() * f.hits.size());
}

} // namespace

// Each row runs at 1000 and 100000 keys; the get rows are captured twice, once for hits and once
// for misses.
BENCHMARK(BM_HashtablePut)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMapPut)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(BM_HashtableGet, hit, true)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(BM_UnorderedMapGet, hit, true)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(BM_HashtableGet, miss, false)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(BM_UnorderedMapGet, miss, false)->Arg(1000)->Arg(100000);
BENCHMARK(BM_HashtableIterate)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMapIterate)->Arg(1000)->Arg(100000);
