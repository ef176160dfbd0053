// A particle system's update of 10,000 live particles beside a plain
// struct-of-arrays loop doing the same per-particle arithmetic: a lower bound
// that launches nothing, kills nothing and keeps no emissions.

#include "ParticleTestUtil.h"

#include <hgr/ParticleSystem.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <unistd.h>
#include <vector>

using hgr::ParticleSystem;
using particletest::describe;
using particletest::still;
using particletest::with;

namespace {

// Ten emissions of 1000 particles give the 10,000 particles the peer loops over.
const int EMISSIONS = 10;
const int PER_EMISSION = 1000;
// One 60 Hz frame, about 0.0167 seconds.
const float STEP = 1.f / 60;

/** Moving, turning, growing and animated particles that never die; all born in the first update. */
particletest::Values moving() {
    // Each value is a string in the description's syntax, layered over still() by with(). Ten
    // emissions of 1000 particles are allowed, and a texture animation of 16 frames at 10 frames
    // per second loops.
    return with(still(), {{"systemMaxEmissions", std::to_string(EMISSIONS)},
                          {"systemRate", "CONSTANT 1000"},
                          {"systemLimitKill", "NONE"},
                          {"emissionMaxParticles", std::to_string(PER_EMISSION)},
                          {"emissionRate", "CONSTANT 100000"},
                          {"emissionStopTime", "CONSTANT 0.5"},
                          {"particleStartVelocity", "BOX -1 -1 -1 1 1 1"},
                          {"particleSpriteStartRotationSpeed", "RANGE -90 90"},
                          {"particleEndSize", "CONSTANT 3"},
                          {"particleLifeTime", "CONSTANT 0"},
                          {"particleUpdateAlways", "TRUE"},
                          {"gravity", "-9.8"},
                          {"textureFrames", "16"},
                          {"textureFrameRate", "10"},
                          {"textureAnimation", "LOOP"}});
}

void ParticleUpdate(benchmark::State& state) {
    lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(moving()));
    // The first, longer step is when every particle is born.
    s->update(0.1f);
    // Past the emissions' stop time, so that the timed updates only move particles.
    for (int i = 0; i < 40; ++i)
        s->update(STEP);
    for (auto _ : state)
        s->update(STEP);
    // Both figures read the live count after the last timed update.
    state.counters["particles"] = s->particles();
    state.SetItemsProcessed(state.iterations() * s->particles());
}
BENCHMARK(ParticleUpdate)->Unit(benchmark::kMicrosecond);

/** The live particles' fields, one array each. */
struct Particles {
    std::vector<float> age, rotation, size, sizeSpeed, rotationSpeed, rotationAcceleration;
    std::vector<float> r, g, b, alpha, dr, dg, db, alphaSpeed;
    std::vector<float> vx, vy, vz, x, y, z;
    std::vector<int> frame;

    // Most rates start at zero and vy starts at 0, so gravity alone changes the vertical velocity.
    // Age starts at 0.1 so frames advance on a pattern like the real run's.
    explicit Particles(size_t n)
        : age(n, 0.1f), rotation(n), size(n, 2), sizeSpeed(n), rotationSpeed(n, 1), rotationAcceleration(n),
          r(n, 1), g(n, 1), b(n, 1), alpha(n, 1), dr(n), dg(n), db(n), alphaSpeed(n), vx(n, 0.5f), vy(n),
          vz(n, -0.5f), x(n), y(n), z(n, 10), frame(n) {}
};

void ParticleUpdateArraysPeer(benchmark::State& state) {
    const size_t n = EMISSIONS * PER_EMISSION;
    Particles p(n);
    // period is one frame at 10 frames per second. gravityStep is -9.8 / 60, about -0.163 per
    // step.
    const float period = 1.f / 10, gravityStep = -9.8f * STEP;
    for (auto _ : state) {
        // The bounds are reset every pass; the ±1e30 sentinels yield to the first particle.
        float minX = 1e30f, minY = 1e30f, minZ = 1e30f, maxX = -1e30f, maxY = -1e30f, maxZ = -1e30f;
        for (size_t i = 0; i < n; ++i) {
            // A frame advances when this step crosses a multiple of period. For example, age 0.09
            // gives 0.09 + 0.0167 ≥ 0.1, so the frame moves on, and % 16 wraps it over the 16
            // frames.
            if (std::fmod(p.age[i], period) + STEP >= period)
                p.frame[i] = (p.frame[i] + 1) % 16;
            p.age[i] += STEP;
            p.rotation[i] += p.rotationSpeed[i] * STEP;
            p.size[i] += p.sizeSpeed[i] * STEP;
            p.rotationSpeed[i] += p.rotationAcceleration[i] * STEP;
            p.r[i] += p.dr[i] * STEP;
            p.g[i] += p.dg[i] * STEP;
            p.b[i] += p.db[i] * STEP;
            p.alpha[i] += p.alphaSpeed[i] * STEP;
            // Velocity is stepped before position, so this step's gravity already moves y.
            p.vy[i] += gravityStep;
            p.x[i] += p.vx[i] * STEP;
            p.y[i] += p.vy[i] * STEP;
            p.z[i] += p.vz[i] * STEP;
            const float size = p.size[i];
            // The box grows by each particle's size on every side.
            minX = std::min(minX, p.x[i] - size);
            minY = std::min(minY, p.y[i] - size);
            minZ = std::min(minZ, p.z[i] - size);
            maxX = std::max(maxX, p.x[i] + size);
            maxY = std::max(maxY, p.y[i] + size);
            maxZ = std::max(maxZ, p.z[i] + size);
        }
        // Using the six bounds keeps the whole loop observable.
        benchmark::DoNotOptimize(minX + minY + minZ + maxX + maxY + maxZ);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(ParticleUpdateArraysPeer)->Unit(benchmark::kMicrosecond);

/** Resident bytes of this process. */
double residentBytes() {
    // This reads the first two numbers of the file, total and resident pages. If the file cannot
    // be read, both stay 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    // Resident pages times the page size gives bytes.
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// The largest description a system accepts: how much memory loading it takes
// before any particle is born.
void ParticleLargestDescriptionLoad(benchmark::State& state) {
    // Taken before any system is loaded, so the growth counter covers only what loading added.
    const double before = residentBytes();
    lang::Ptr<ParticleSystem> kept;
    for (auto _ : state) {
        lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(
            with(still(), {{"systemMaxEmissions", "10922"}, {"emissionMaxParticles", "10922"}})));
        benchmark::DoNotOptimize(s.ptr());
        // Keeps the latest system alive past the loop, so the readings after it still include one
        // loaded system.
        kept = s;
    }
    // Dividing by 1 << 20 (1,048,576) converts bytes to MiB.
    state.counters["residentMiB"] = residentBytes() / (1 << 20);
    state.counters["residentGrowthMiB"] = (residentBytes() - before) / (1 << 20);
}
BENCHMARK(ParticleLargestDescriptionLoad)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
