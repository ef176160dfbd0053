// Scene-graph textures: a cache hit of the resource manager beside a
// std::unordered_map lookup on the same 1,000 keys.

#include "FakeContext.h"

#include <hgr/DefaultResourceManager.h>

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

const int TEXTURES = 1000;

// Because 7919 shares no factor with 100,000, i * 7919 % 100000 differs for every i below 100,000,
// so all 1000 names are distinct. For example, i = 13 gives levels/theme6/texture_2947.png.
std::vector<std::string> textureNames() {
    std::vector<std::string> names;
    for (int i = 0; i < TEXTURES; ++i)
        names.push_back("levels/theme" + std::to_string(i % 7) + "/texture_" + std::to_string(i * 7919 % 100000) +
                        ".png");
    return names;
}

void BM_ManagerGetTextureHit(benchmark::State& state) {
    const std::vector<std::string> names = textureNames();
    lang::Ptr<FakeContext> context = new FakeContext;
    for (const std::string& name : names)
        context->textureFiles[name] = {16, 16, "A8R8G8B8"};
    lang::Ptr<hgr::DefaultResourceManager> manager = new hgr::DefaultResourceManager(context);
    std::vector<lang::String> keys;
    for (const std::string& name : names) {
        // The lang::String keys are built once, so the timed loop does no string conversion.
        keys.push_back(name.c_str());
        // The first lookup of each key happens here, outside the timing, so every timed call
        // repeats a lookup already made.
        manager->getTexture(keys.back());
    }
    for (auto _ : state) {
        for (const lang::String& key : keys)
            benchmark::DoNotOptimize(manager->getTexture(key));
    }
    state.SetItemsProcessed(state.iterations() * TEXTURES);
}
BENCHMARK(BM_ManagerGetTextureHit);

void BM_UnorderedMapFind(benchmark::State& state) {
    const std::vector<std::string> names = textureNames();
    lang::Ptr<FakeContext> context = new FakeContext;
    std::unordered_map<std::string, lang::Ptr<gr::Texture>> cache;
    for (const std::string& name : names)
        cache[name] = context->createTexture(16, 16, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
    for (auto _ : state) {
        for (const std::string& name : names)
            benchmark::DoNotOptimize(cache.find(name));
    }
    state.SetItemsProcessed(state.iterations() * TEXTURES);
}
BENCHMARK(BM_UnorderedMapFind);

} // namespace

BENCHMARK_MAIN();
