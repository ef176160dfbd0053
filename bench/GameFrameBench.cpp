// The host's frame over a 300-box pyramid hit by a ball, beside Box2D stepping
// the same scene with the same settings and reading every pose: what the
// scripts' bookkeeping costs on top of the physics.
#include "../source/tests/support/GameLuaFixture.h"
#include "TowerScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_HostFrame(benchmark::State& state) {
    GameLuaFixture f(true);
    f.run("objects.world = {} function update() end function removeBlocks() end "
          "scoreTable = {blocks = {}} function blockCollision() end " + towerscene::script());
    for (auto _ : state)
        f.host->update(towerscene::STEP);
    state.counters["awake"] = towerscene::awake(f.host->world());
}

void BM_RawBox2DFrame(benchmark::State& state) {
    b2World world(b2Vec2(0, 20));
    const std::vector<b2Body*> bodies = towerscene::build(world);
    float sum = 0;
    for (auto _ : state) {
        world.Step(towerscene::STEP, 10, 10);
        world.ClearForces();
        for (const b2Body* body : bodies)
            sum += body->GetPosition().x + body->GetPosition().y + body->GetAngle();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["awake"] = towerscene::awake(&world);
}

// The scene changes from frame to frame: both sides run the same ten seconds of it.
const int FRAMES = 300;
BENCHMARK(BM_HostFrame)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES)->Repetitions(3);
BENCHMARK(BM_RawBox2DFrame)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
