// The host's frame over a 300-box pyramid hit by a ball, beside Box2D stepping
// the same scene with the same settings and reading every pose: what the
// scripts' bookkeeping costs on top of the physics.
#include "../source/tests/support/GameLuaFixture.h"
#include "../source/tests/support/RawBox2D.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const float STEP = 1.0f / 30.0f;
const int ROWS = 24;  // 24 + 23 + ... + 1 = 300 boxes

/** The scene as script text: ground, pyramid, and a ball thrown at it. */
std::string sceneScript() {
    std::string text = "objects.world = {} function update() end function removeBlocks() end "
                       "scoreTable = {blocks = {}} function blockCollision() end "
                       "createBox('ground', '', 0, 10.5, 80, 1, 0, 0.6, 0, true, false, 0) ";
    int n = 0;
    for (int row = 0; row < ROWS; ++row) {
        for (int i = 0; i < ROWS - row; ++i) {
            const float x = -ROWS * 0.5f + row * 0.5f + i * 1.0f;
            const float y = 9.5f - row * 1.0f;
            text += "createBox('b" + std::to_string(n++) + "', '', " + std::to_string(x) + ", " + std::to_string(y) +
                    ", 0.9, 0.9, 1, 0.6, 0, true, false, 1) ";
        }
    }
    return text + "createCircle('ball', '', -30, 0, 1, 4, 0.5, 0.2, true, false, 1) setVelocity('ball', 25, 0) "
                  "setPhysicsEnabled(true)";
}

/** Bodies still awake when the run ends: both sides should have settled alike. */
int awake(const b2World* world) {
    int n = 0;
    for (const b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        n += body->IsAwake() ? 1 : 0;
    return n;
}

void BM_HostFrame(benchmark::State& state) {
    GameLuaFixture f(true);
    f.run(sceneScript());
    for (auto _ : state)
        f.host->update(STEP);
    state.counters["awake"] = awake(f.host->world());
}

void BM_RawBox2DFrame(benchmark::State& state) {
    b2World world(b2Vec2(0, 20));
    rawbox2d::setUp(world);
    std::vector<b2Body*> bodies;
    const auto make = [&](b2BodyType type, float x, float y, const b2Shape& shape, float density,
                          float friction = 0.6f, float restitution = 0.0f) {
        bodies.push_back(rawbox2d::body(world, type, x, y, shape, density, friction, restitution));
        return bodies.back();
    };
    b2PolygonShape ground, box;
    ground.SetAsBox(40, 0.5f);
    box.SetAsBox(0.45f, 0.45f);
    make(b2_staticBody, 0, 10.5f, ground, 0);
    for (int row = 0; row < ROWS; ++row) {
        for (int i = 0; i < ROWS - row; ++i)
            make(b2_dynamicBody, -ROWS * 0.5f + row * 0.5f + i * 1.0f, 9.5f - row * 1.0f, box, 1);
    }
    b2CircleShape ball;
    ball.m_radius = 1;
    make(b2_dynamicBody, -30, 0, ball, 4, 0.5f, 0.2f)->SetLinearVelocity(b2Vec2(25, 0));
    float sum = 0;
    for (auto _ : state) {
        world.Step(STEP, 10, 10);
        world.ClearForces();
        for (const b2Body* body : bodies)
            sum += body->GetPosition().x + body->GetPosition().y + body->GetAngle();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["awake"] = awake(&world);
}

// The scene changes from frame to frame: both sides run the same ten seconds of it.
const int FRAMES = 300;
BENCHMARK(BM_HostFrame)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES)->Repetitions(3);
BENCHMARK(BM_RawBox2DFrame)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
