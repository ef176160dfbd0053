// Contacts through the host's damage model (every block has strength, defence
// and damage factors; an empty "blockCollision") beside Box2D with an empty
// listener over the same tower; and a ray across the tower from a script beside
// Box2D's ray cast with a counting callback.
#include "../source/tests/support/GameLuaFixture.h"
#include "TowerScene.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

/** The tower with damage data too strong to break any block, so every frame keeps the same objects. */
void buildHostTower(GameLuaFixture& f) {
    f.run("objects.world = {} function update() end function removeBlocks() end function blockCollision() end "
          "scoreTable = {blocks = {score = 0}} " + towerscene::script() + " "
          "for name, record in _G.pairs(objects.world) do "
          "  record.strength, record.defence, record.material, record.damageFactors = 1e9, 1, 'wood', 'wood' "
          "end "
          "rayFound = 0 function ray() rayFound = #getRayCastedObjects({x1 = -20, y1 = 7.3, x2 = 20, y2 = 7.3}) end "
          "damage = {wood = {damageMultiplier = {wood = 1.5}, velocityMultiplier = {wood = 0.5}}}");
    lua::LuaTable blocks = f.host->blockTable();
    blocks.setTable("damageFactors", f.host->getTable("damage"));
}

class EmptyListener : public b2ContactListener {
public:
    void BeginContact(b2Contact*) override {}
};

class CountingRay : public b2RayCastCallback {
public:
    int count = 0;
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override {
        if (fixture->GetBody()->GetType() != b2_staticBody)
            ++count;
        return 1.0f;
    }
};

void BM_HostContacts(benchmark::State& state) {
    GameLuaFixture f(true);
    buildHostTower(f);
    for (auto _ : state)
        f.host->update(towerscene::STEP);
    state.counters["awake"] = towerscene::awake(f.host->world());
    state.counters["blocks"] = f.host->getTable("scoreTable").getTable("blocks").getNumber("score");
}

void BM_RawBox2DContacts(benchmark::State& state) {
    b2World world(b2Vec2(0, 20));
    EmptyListener listener;
    world.SetContactListener(&listener);
    towerscene::build(world);
    for (auto _ : state) {
        world.Step(towerscene::STEP, 10, 10);
        world.ClearForces();
    }
    state.counters["awake"] = towerscene::awake(&world);
}

void BM_HostRayAcrossTower(benchmark::State& state) {
    GameLuaFixture f(true);
    buildHostTower(f);
    for (auto _ : state)
        f.host->call("ray");
    state.counters["found"] = f.host->getNumber("rayFound");
}

void BM_RawBox2DRayAcrossTower(benchmark::State& state) {
    b2World world(b2Vec2(0, 20));
    towerscene::build(world);
    int found = 0;
    for (auto _ : state) {
        CountingRay ray;
        world.RayCast(&ray, b2Vec2(-20, 7.3f), b2Vec2(20, 7.3f));
        found = ray.count;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}

// Both sides run the same ten seconds of the falling tower.
const int FRAMES = 300;
BENCHMARK(BM_HostContacts)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES)->Repetitions(3);
BENCHMARK(BM_RawBox2DContacts)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES)->Repetitions(3);
BENCHMARK(BM_HostRayAcrossTower)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBox2DRayAcrossTower)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
