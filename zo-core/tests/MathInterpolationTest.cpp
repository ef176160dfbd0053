/*
 * Tests InterpolationUtil::getFrame, which turns a time, a behaviour, a key count n and a frame
 * rate into four consecutive key indices and the fraction u between the middle two. It also covers
 * Catmull-Rom interpolation of float vectors and the behaviour names. frame() fills its outputs
 * with -9 first, so any output getFrame leaves unwritten stays visible.
 */
#include <math/InterpolationUtil.h>
#include <lang/String.h>
#include <gtest/gtest.h>
#include <array>

using math::InterpolationUtil;
using Behaviour = InterpolationUtil::BehaviourType;

namespace {

struct Frame {
    std::array<int, 4> keys;
    float u;
};

Frame frame(float time, int behaviour, int n, float fps = 1)
{
    Frame f{{{-9, -9, -9, -9}}, -9.f};
    InterpolationUtil::getFrame(time, static_cast<Behaviour>(behaviour), n, fps, f.keys.data(), &f.u);
    return f;
}

} // namespace

TEST(MathInterpolation, FramesForEachBehaviour)
{
    struct Case {
        float time;
        int behaviour, n;
        float fps;
        std::array<int, 4> keys;
        float u;
    };
    // REPEAT wraps. At 5.25 with n = 4, frame 5.25 wraps to 1.25, giving keys 0 to 3 around key 1
    // and u = 0.25. At 3.5 the keys wrap past the end to 2, 3, 0, 1. At time 0 with n = 3, the key
    // before 0 wraps to 2. STOP past the end holds every key at the last one with u = 1.
    const Case cases[] = {
        {5.25f, InterpolationUtil::REPEAT, 4, 1, {{0, 1, 2, 3}}, 0.25f},
        {3.5f, InterpolationUtil::REPEAT, 4, 1, {{2, 3, 0, 1}}, 0.5f},
        {1.75f, InterpolationUtil::REPEAT, 4, 2, {{2, 3, 0, 1}}, 0.5f},  // f = time * fps
        {0.f, InterpolationUtil::REPEAT, 3, 1, {{2, 0, 1, 2}}, 0.f},
        {4.5f, InterpolationUtil::OSCILLATE, 3, 1, {{2, 1, 0, 0}}, 0.5f},
        {1.25f, InterpolationUtil::OSCILLATE, 3, 1, {{0, 1, 2, 2}}, 0.25f},
        {7.5f, InterpolationUtil::OSCILLATE, 3, 1, {{0, 1, 2, 2}}, 0.5f},  // second period
        {3.2f, InterpolationUtil::RESET, 3, 1, {{2, 0, 0, 0}}, 0.f},
        {1.5f, InterpolationUtil::RESET, 3, 1, {{0, 1, 2, 0}}, 0.5f},
        {0.5f, InterpolationUtil::RESET, 3, 1, {{0, 0, 1, 2}}, 0.5f},
        {7.f, InterpolationUtil::STOP, 3, 1, {{2, 2, 2, 2}}, 1.f},
        {1.5f, InterpolationUtil::STOP, 3, 1, {{0, 1, 2, 2}}, 0.5f},
        {0.25f, InterpolationUtil::STOP, 3, 1, {{0, 0, 1, 2}}, 0.25f},
    };
    for (const Case& c : cases) {
        const Frame f = frame(c.time, c.behaviour, c.n, c.fps);
        EXPECT_EQ(c.keys, f.keys) << InterpolationUtil::toString(static_cast<Behaviour>(c.behaviour)).c_str()
                                  << " at " << c.time;
        EXPECT_FLOAT_EQ(c.u, f.u) << c.time;
    }
}

// With n below 2, every known behaviour gives all keys 0 and u = 0. n is checked before the
// behaviour, so 7 with n = 0 still yields u = 0. An unknown behaviour with real keys returns u =
// -1 and leaves the keys at the -9 fill.
TEST(MathInterpolation, FewKeysAndUnknownBehaviours)
{
    for (int b = 0; b < 4; ++b) {
        const Frame f = frame(2.5f, b, 1);
        EXPECT_EQ((std::array<int, 4>{{0, 0, 0, 0}}), f.keys);
        EXPECT_EQ(0.f, f.u);
    }
    EXPECT_EQ(0.f, frame(2.5f, 7, 0).u);  // n < 2 is tested first

    const Frame bad = frame(2.5f, 4, 5);
    EXPECT_EQ(-1.f, bad.u);
    EXPECT_EQ((std::array<int, 4>{{-9, -9, -9, -9}}), bad.keys);

    // u is optional.
    int keys[4];
    InterpolationUtil::getFrame(5.25f, InterpolationUtil::REPEAT, 4, 1, keys, nullptr);
    // Key 1 matches the table's REPEAT case at 5.25.
    EXPECT_EQ(1, keys[1]);
}

// Negative times map into the same cycle. REPEAT adds whole periods of n, so -0.75 with n = 4
// equals 3.25. OSCILLATE repeats every 2n frames, so -2.5 equals 5.5. The sweep then checks every
// behaviour at fps 3, from -40 upward in steps of 0.37, for keys in [0, 4) and u in [0, 1].
TEST(MathInterpolation, NegativeTimesGiveValidKeys)
{
    struct Case {
        float time;
        int behaviour;
        std::array<int, 4> keys;
        float u;
    };
    const Case cases[] = {
        {-0.75f, InterpolationUtil::REPEAT, {{2, 3, 0, 1}}, 0.25f},  // the same as time 3.25
        {-5.f, InterpolationUtil::REPEAT, {{2, 3, 0, 1}}, 0.f},
        {-1e-9f, InterpolationUtil::REPEAT, {{3, 0, 1, 2}}, 0.f},    // -tiny + 4 rounds to 4
        {-2.5f, InterpolationUtil::OSCILLATE, {{3, 2, 1, 0}}, 0.5f},  // the same as time 5.5
        {-9.f, InterpolationUtil::OSCILLATE, {{1, 0, 0, 1}}, 0.f},   // the same as time 7
    };
    for (const Case& c : cases) {
        const Frame f = frame(c.time, c.behaviour, 4);
        EXPECT_EQ(c.keys, f.keys) << c.time;
        EXPECT_FLOAT_EQ(c.u, f.u) << c.time;
    }
    for (float t = -40.f; t < 0.f; t += 0.37f) {
        for (int b = 0; b < 4; ++b) {
            const Frame f = frame(t, b, 4, 3);
            for (int k : f.keys)
                EXPECT_TRUE(k >= 0 && k < 4) << t << " behaviour " << b;
            EXPECT_TRUE(f.u >= 0.f && f.u <= 1.f);
        }
    }
}

// EXPECT_EQ, not a tolerance: at u = 0 and u = 1 the curve must return p1 and p2 bit for bit.
TEST(MathInterpolation, CatmullRomHitsTheMiddleKeysExactly)
{
    const float p0[] = {0.1f, -3.3f, 7.f}, p1[] = {1.3f, 2.2f, -5.7f}, p2[] = {-0.9f, 4.1f, 1e-3f},
                p3[] = {2.f, 0.f, 8.8f};
    float out[3];
    InterpolationUtil::interpolateVectorCatmullRom(3, 0.f, p0, p1, p2, p3, out);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p1[i], out[i]);
    InterpolationUtil::interpolateVectorCatmullRom(3, 1.f, p0, p1, p2, p3, out);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p2[i], out[i]);

    // Hermite basis with tangents (p2 - p0) / 2 and (p3 - p1) / 2 at u = 0.5.
    InterpolationUtil::interpolateVectorCatmullRom(3, 0.5f, p0, p1, p2, p3, out);
    // At u = 0.5 the Hermite weights are 0.5, 0.5, 0.125 and -0.125, which gives the expected sum.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(0.5f * (p1[i] + p2[i]) + 0.125f * ((p2[i] - p0[i]) / 2 - (p3[i] - p1[i]) / 2), out[i]);
}

// Four equally spaced collinear points make both tangents equal p2 - p1, so the curve is the
// straight line; for example, u = 0.25 gives 0.25 on the x component.
TEST(MathInterpolation, CatmullRomOnEquallySpacedLineIsLinear)
{
    const float p0[] = {-1, 2, 0}, p1[] = {0, 3, 1}, p2[] = {1, 4, 2}, p3[] = {2, 5, 3};
    for (float u : {0.1f, 0.25f, 0.5f, 0.9f}) {
        float out[3];
        InterpolationUtil::interpolateVectorCatmullRom(3, u, p0, p1, p2, p3, out);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p1[i] + u * (p2[i] - p1[i]), out[i], 1e-6f);
    }
}

// Component i of point k is i + k, so u = 0.5 lies midway between p1 and p2, at i + 1.5. out[n] =
// 123 is a guard that must survive, and counts of 0 and -3 must write nothing.
TEST(MathInterpolation, CatmullRomAnyComponentCount)
{
    const int n = 40;  // more than a fixed tangent buffer would hold
    float p[4][n], out[n + 1];
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 4; ++k)
            p[k][i] = static_cast<float>(i + k);
    }
    out[n] = 123.f;
    InterpolationUtil::interpolateVectorCatmullRom(n, 0.5f, p[0], p[1], p[2], p[3], out);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(i + 1.5f, out[i], 1e-5f);
    EXPECT_EQ(123.f, out[n]);

    out[0] = 7.f;
    InterpolationUtil::interpolateVectorCatmullRom(0, 0.5f, p[0], p[1], p[2], p[3], out);
    InterpolationUtil::interpolateVectorCatmullRom(-3, 0.5f, p[0], p[1], p[2], p[3], out);
    EXPECT_EQ(7.f, out[0]);
}

// Every value outside 0 to 3, negative ones included, is named INVALID.
TEST(MathInterpolation, BehaviourNames)
{
    const char* names[] = {"REPEAT", "OSCILLATE", "RESET", "STOP", "INVALID", "INVALID"};
    const int values[] = {0, 1, 2, 3, 4, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(names[i], InterpolationUtil::toString(static_cast<Behaviour>(values[i])).c_str());
}
