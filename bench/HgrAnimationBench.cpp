// Evaluating transform animations beside the same key fetches done with glm's
// slerp and Catmull-Rom: a lower bound that decodes no packing and handles no
// end behaviour. Then the same animations after optimize(), as key lists.

#include <hgr/TransformAnimation.h>

#include <benchmark/benchmark.h>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/spline.hpp>

#include <cmath>
#include <vector>

namespace {

// 1000 animations, each with 300 keys per track at 30 keys per second: ten seconds of keys.
const int ANIMATIONS = 1000;
const int KEYS = 300;
const int RATE = 30;

// Smooth key values that move with k and are offset by the animation index a, so the animations
// differ.
math::float3 positionAt(int a, int k) {
    return math::float3(std::sin(k * 0.05f + a), std::cos(k * 0.03f), k * 0.01f);
}

math::quaternion rotationAt(int a, int k) {
    // Unit length for every k, since sin² + cos² = 1.
    const float half = (k * 0.02f + a) * 0.5f;
    return math::quaternion(0, std::sin(half), 0, std::cos(half));
}

/** The animations and a flat copy of their keys for the peer. */
struct Animations {
    std::vector<lang::Ptr<hgr::TransformAnimation>> animations;
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;
    std::vector<glm::vec3> scales;

    Animations() {
        for (int a = 0; a < ANIMATIONS; ++a) {
            // REPEAT, with 300 keys and a rate of 30 on each of the three tracks.
            lang::Ptr<hgr::TransformAnimation> anim =
                new hgr::TransformAnimation(hgr::TransformAnimation::REPEAT, KEYS, KEYS, KEYS, RATE, RATE, RATE);
            for (int k = 0; k < KEYS; ++k) {
                const math::float3 p = positionAt(a, k);
                const math::quaternion q = rotationAt(a, k);
                const math::float3 s(1 + 0.1f * std::sin(k * 0.1f), 1, 1);
                anim->setPositionKey(k, p);
                anim->setRotationKey(k, q);
                anim->setScaleKey(k, s);
                // The glm copies go animation by animation, so key k of animation n sits at n ×
                // 300 + k, which the glm peer indexes by.
                positions.emplace_back(p.x, p.y, p.z);
                // glm::quat takes w first, so the components are passed in that order.
                rotations.emplace_back(q.w, q.x, q.y, q.z);
                scales.emplace_back(s.x, s.y, s.z);
            }
            animations.push_back(anim);
        }
    }
};

// Built on the first call, which comes before the first timed loop, and shared by every row, so
// all rows evaluate the same keys.
Animations& shared() {
    static Animations animations;
    return animations;
}

/** A time inside the keys that moves each iteration. */
float timeOf(int64_t iteration) { return float(iteration % 8000) * (float(KEYS - 4) / RATE / 8000); }

void evalAll(benchmark::State& state, const std::vector<lang::Ptr<hgr::TransformAnimation>>& animations) {
    int64_t iteration = 0;
    for (auto _ : state) {
        // t moves every iteration and wraps after 8000 iterations, so passes sample different
        // spans of the keys.
        const float t = timeOf(iteration++);
        for (const auto& anim : animations) {
            math::float3 p, s;
            math::quaternion q;
            anim->eval(t, &p, &q, &s);
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(q);
            benchmark::DoNotOptimize(s);
        }
    }
    // Items are animation evaluations, 1000 per iteration.
    state.SetItemsProcessed(state.iterations() * ANIMATIONS);
}

void AnimationEvalTracks(benchmark::State& state) { evalAll(state, shared().animations); }
BENCHMARK(AnimationEvalTracks)->Unit(benchmark::kMicrosecond);

void AnimationEvalGlmPeer(benchmark::State& state) {
    const Animations& a = shared();
    int64_t iteration = 0;
    for (auto _ : state) {
        // frame stays below 296: iteration 7999 gives t ≈ 9.8655 s and frame ≈ 295.96, so i = 295
        // and i + 2 = 297 is still a key.
        const float frame = timeOf(iteration++) * RATE;
        const int i = int(frame);
        const float u = frame - float(i);
        // Catmull-Rom needs the key before i; at i = 0 key 0 stands in for it.
        const int before = i > 0 ? i - 1 : 0;
        for (size_t n = 0; n < a.animations.size(); ++n) {
            const size_t base = n * KEYS;
            // Position and scale use the four keys before, i, i + 1 and i + 2 at fraction u;
            // rotation only slerps from key i to i + 1.
            const auto at = [&](const std::vector<glm::vec3>& keys) {
                return glm::catmullRom(keys[base + size_t(before)], keys[base + size_t(i)],
                                       keys[base + size_t(i + 1)], keys[base + size_t(i + 2)], u);
            };
            const glm::vec3 p = at(a.positions), s = at(a.scales);
            const glm::quat q = glm::slerp(a.rotations[base + size_t(i)], a.rotations[base + size_t(i + 1)], u);
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(q);
            benchmark::DoNotOptimize(s);
        }
    }
    state.SetItemsProcessed(state.iterations() * ANIMATIONS);
}
BENCHMARK(AnimationEvalGlmPeer)->Unit(benchmark::kMicrosecond);

void AnimationEvalOptimized(benchmark::State& state) {
    // Built once, on the first run and before its timed loop: copies of the shared keys, optimized
    // with 0.1, so the shared animations that the other rows use are left as they are.
    static const std::vector<lang::Ptr<hgr::TransformAnimation>> optimized = [] {
        std::vector<lang::Ptr<hgr::TransformAnimation>> copies;
        for (int a = 0; a < ANIMATIONS; ++a) {
            lang::Ptr<hgr::TransformAnimation> anim =
                new hgr::TransformAnimation(hgr::TransformAnimation::REPEAT, KEYS, KEYS, KEYS, RATE, RATE, RATE);
            for (int k = 0; k < KEYS; ++k) {
                anim->setPositionKey(k, shared().animations[size_t(a)]->getPositionKey(k));
                anim->setRotationKey(k, shared().animations[size_t(a)]->getRotationKey(k));
                anim->setScaleKey(k, shared().animations[size_t(a)]->getScaleKey(k));
            }
            anim->optimize(0.1f);
            copies.push_back(anim);
        }
        return copies;
    }();
    evalAll(state, optimized);
    // Reports the first optimized animation's position key count, beside the 300 it was given.
    state.counters["positionKeys"] = optimized.front()->positionKeys();
}
BENCHMARK(AnimationEvalOptimized)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
