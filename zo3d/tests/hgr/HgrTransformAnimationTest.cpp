/*
 * Tests TransformAnimation, which evaluates position, rotation and scale over time from two kinds
 * of key data. Fixed-rate keyframe tracks (KeyframeSequence) are spaced by 1 / rate seconds, while
 * timed key lists carry each key's time in w. The helpers at the top build both kinds and sample
 * eval. The tests cover construction and end times, interpolation under each end behaviour,
 * short-arc rotation, and neutral or non-finite results. They also cover curved tracks, velocity,
 * cutting to an end time, behaviour names, packed keys, transforming keys, and optimize, which
 * replaces a track with a reduced key list.
 */
#include "../ImageTestUtil.h"

#include <gr/GraphicsException.h>
#include <hgr/TransformAnimation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using gr::VertexFormat;
using hgr::KeyframeSequence;
using hgr::TransformAnimation;
using math::float3;
using math::float3x3;
using math::float3x4;
using math::float4;
using math::quaternion;

namespace {

typedef TransformAnimation TA;

// Each component is compared against an absolute tolerance; a tolerance of 0 asks for exact
// equality.
void expectNear(const float3& expected, const float3& got, float tolerance = 1e-5f) {
    EXPECT_NEAR(expected.x, got.x, tolerance);
    EXPECT_NEAR(expected.y, got.y, tolerance);
    EXPECT_NEAR(expected.z, got.z, tolerance);
}

/** The same rotation: q or -q. */
void expectRotation(const quaternion& expected, const quaternion& got, float tolerance = 1e-6f) {
    // The absolute dot product of two unit quaternions is 1 for the same rotation, whichever sign
    // either has, and smaller for any other rotation.
    const float d = expected.x * got.x + expected.y * got.y + expected.z * got.z + expected.w * got.w;
    EXPECT_NEAR(1.f, std::fabs(d), tolerance) << got.x << " " << got.y << " " << got.z << " " << got.w;
}

// Key-list keys are float4 with the key time in w.
lang::Ptr<TA::Float3Anim> keyList(const std::vector<float4>& keys) {
    lang::Ptr<TA::Float3Anim> list = new TA::Float3Anim;
    for (const float4& k : keys)
        list->keys.add(k);
    return list;
}

// Keyframe i is set from keys[i]; a track's timing comes from the rate given to the animation, not
// from w.
lang::Ptr<KeyframeSequence> track(const std::vector<float4>& keys, VertexFormat::DataFormat format) {
    lang::Ptr<KeyframeSequence> s = new KeyframeSequence(int(keys.size()), format);
    for (size_t i = 0; i < keys.size(); ++i)
        s->setKeyframe(int(i), keys[i]);
    return s;
}

/** A position-only animation over a key list. */
lang::Ptr<TA> listAnimation(const std::vector<float4>& keys, TA::BehaviourType end, int rate = 10) {
    // Rotation and scale are null and their rates 0; the last argument is an explicit end time, 0
    // here.
    return new TA(end, keyList(keys), nullptr, nullptr, rate, 0, 0, 0.f);
}

/** A position-only animation over a track of 32-bit keys. */
lang::Ptr<TA> trackAnimation(const std::vector<float4>& keys, int rate, TA::BehaviourType end = TA::REPEAT) {
    // No explicit end time is passed, so the animation works it out from the track.
    return new TA(end, track(keys, VertexFormat::V3_32), nullptr, nullptr, rate, 0, 0);
}

// eval fills all three outputs; only the one asked for is returned.
float3 positionAt(const TA& a, float time) {
    float3 p, s;
    quaternion q;
    a.eval(time, &p, &q, &s);
    return p;
}

quaternion rotationAt(const TA& a, float time) {
    float3 p, s;
    quaternion q;
    a.eval(time, &p, &q, &s);
    return q;
}

// sin 45 degrees, which is both the z and the w part of a 90 degree turn about z.
const float SQRT_HALF = std::sqrt(0.5f);

} // namespace

TEST(HgrTransformAnimation, ConstructorsSetTracksRatesAndEndTime) {
    // The counted constructor takes the behaviour, then the position, rotation and scale key
    // counts, then their rates. The end time here is position keys over position rate: 10 / 5 = 2,
    // and 3 / 4 = 0.75 for scaled.
    TA counted(TA::STOP, 10, 4, 0, 5, 300, 7);
    EXPECT_EQ(10, counted.positionKeys());
    EXPECT_EQ(4, counted.rotationKeys());
    EXPECT_EQ(0, counted.scaleKeys()); // no scale track without scale keys
    EXPECT_EQ(5, counted.positionKeyRate());
    EXPECT_EQ(300 % 256, counted.rotationKeyRate()); // rates are bytes
    EXPECT_FLOAT_EQ(2.f, counted.endTime());
    // New keys are neutral: zero positions, identity rotations and unit scales.
    expectNear(float3(0, 0, 0), counted.getPositionKey(9), 0);
    expectRotation(quaternion(0, 0, 0, 1), counted.getRotationKey(3), 0);

    TA scaled(TA::REPEAT, 3, 1, 2, 4, 1, 1);
    expectNear(float3(1, 1, 1), scaled.getScaleKey(1), 0);
    EXPECT_FLOAT_EQ(0.75f, scaled.endTime());

    // A rate of 0 gives no end time rather than an infinite or NaN one.
    EXPECT_EQ(0.f, TA(TA::REPEAT, 3, 1, 0, 0, 1, 1).endTime());
    // One key at rate 0 gives 0; two keys at rate 4 last 2 / 4 = 0.5; a null position track gives
    // 0.
    EXPECT_EQ(0.f, TA(TA::REPEAT, track({float4(1, 2, 3, 0)}, VertexFormat::V3_32), nullptr, nullptr, 0, 0, 0).endTime());
    EXPECT_EQ(0.5f, TA(TA::REPEAT, track({float4(), float4()}, VertexFormat::V3_32), nullptr, nullptr, 4, 0, 0).endTime());
    EXPECT_EQ(0.f, TA(TA::REPEAT, (KeyframeSequence*)nullptr, nullptr, nullptr, 4, 0, 0).endTime());
    // An explicit end time of 9 is kept even over an empty key list.
    EXPECT_EQ(9.f, TA(TA::STOP, keyList({}), nullptr, nullptr, 1, 1, 1, 9.f).endTime());
}

TEST(HgrTransformAnimation, KeyListsInterpolateLinearlyAndWrapUnlessStopped) {
    const std::vector<float4> keys = {float4(0, 0, 0, 0), float4(10, 20, 30, 1), float4(40, 0, -10, 2)};
    // Keys at 0, 1 and 2 seconds span 2 seconds. REPEAT, OSCILLATE and RESET all wrap 2.5 to 0.5,
    // halfway between the first two keys, and REPEAT wraps 2.0 to the first key. STOP holds the
    // last key after the end, and at 1.5 it gives halfway between keys 1 and 2: (25, 10, 10).
    const struct {
        TA::BehaviourType end;
        float time;
        float3 expected;
    } cases[] = {
        {TA::REPEAT, 2.5f, float3(5, 10, 15)},      {TA::OSCILLATE, 2.5f, float3(5, 10, 15)},
        {TA::RESET, 2.5f, float3(5, 10, 15)},       {TA::STOP, 2.5f, float3(40, 0, -10)},
        {TA::STOP, 1.5f, float3(25, 10, 10)},       {TA::REPEAT, 2.f, float3(0, 0, 0)},
        {TA::STOP, -0.5f, float3(40, 0, -10)},      // before the first key: the last value
    };
    for (const auto& c : cases) {
        // The behaviour and time tag each failure, since all cases share one assertion line.
        SCOPED_TRACE(testing::Message() << c.end << " at " << c.time);
        expectNear(c.expected, positionAt(*listAnimation(keys, c.end), c.time));
    }
    // A first key at 0.5 sampled at 0.2 gives the last key.
    expectNear(float3(7, 8, 9), positionAt(*listAnimation({float4(1, 2, 3, 0.5f), float4(7, 8, 9, 1)}, TA::REPEAT), 0.2f));
    // A single key answers its own value at any time.
    expectNear(float3(1, 2, 3), positionAt(*listAnimation({float4(1, 2, 3, 5)}, TA::REPEAT), 0.2f));
}

TEST(HgrTransformAnimation, RotationsTakeTheShortArc) {
    // The 90 degree turn about z, stored negated: the long way would pass 180 degrees.
    const quaternion quarter(0, 0, SQRT_HALF, SQRT_HALF);
    lang::Ptr<KeyframeSequence> rotations =
        track({float4(0, 0, 0, 1), float4(-quarter.x, -quarter.y, -quarter.z, -quarter.w)}, VertexFormat::V4_32);
    // With two keys at rotation rate 1, time 0.5 is halfway. The short arc from identity to the
    // quarter turn gives a 45 degree turn, whose quaternion is (0, 0, sin 22.5, cos 22.5).
    TA a(TA::STOP, nullptr, rotations, nullptr, 0, 1, 0);
    const float half = std::sin(float(M_PI) / 8);
    expectRotation(quaternion(0, 0, half, std::cos(float(M_PI) / 8)), rotationAt(a, 0.5f));
    // Past the end under STOP the last key holds, equal to quarter up to sign.
    expectRotation(quarter, rotationAt(a, 5.f));
}

// A null track overwrites each output with its neutral value, replacing the 9s.
TEST(HgrTransformAnimation, EvalGivesNeutralValuesAndNeverANonFiniteMatrix) {
    TA empty(TA::REPEAT, (KeyframeSequence*)nullptr, nullptr, nullptr, 1, 1, 1);
    float3 p(9, 9, 9), s(9, 9, 9);
    quaternion q(9, 9, 9, 9);
    empty.eval(1.f, &p, &q, &s);
    expectNear(float3(0, 0, 0), p, 0);
    expectRotation(quaternion(0, 0, 0, 1), q, 0);
    expectNear(float3(1, 1, 1), s, 0);

    // Tracks with zero keys give an identity rotation and scale, with no translation.
    TA counted(TA::REPEAT, 0, 0, 0, 1, 1, 1); // tracks without keys
    float3x4 m;
    counted.eval(0.5f, &m);
    EXPECT_EQ(1.f, m.m[0][0]);
    EXPECT_EQ(1.f, m.m[2][2]);
    EXPECT_EQ(0.f, m.m[0][3]);

    // An infinite position key would make the matrix non-finite; eval answers all zeros instead,
    // and the loop checks every element.
    TA broken(TA::REPEAT, 2, 1, 0, 1, 1, 1);
    broken.setPositionKey(0, float3(std::numeric_limits<float>::infinity(), 0, 0));
    broken.eval(0.f, &m);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(0.f, m.m[r][c]);
    }
}

TEST(HgrTransformAnimation, TracksAreCatmullRomBetweenTheMiddleKeys) {
    lang::Ptr<TA> a = trackAnimation({float4(0, 0, 0, 0), float4(1, 2, 0, 0), float4(4, 2, 0, 0), float4(9, 0, 1, 0)}, 2,
                                     TA::STOP);
    // At rate 2 the keys fall at 0, 0.5, 1 and 1.5 seconds, and the curve passes through each key.
    // At 0.75, halfway between keys 1 and 2, the formula below gives x = (-0 + 9 + 36 - 9) / 16 =
    // 2.25.
    expectNear(float3(1, 2, 0), positionAt(*a, 0.5f));
    expectNear(float3(4, 2, 0), positionAt(*a, 1.f));
    // Halfway between keys 1 and 2: (-p0 + 9 p1 + 9 p2 - p3) / 16.
    expectNear(float3((9 + 36 - 9) / 16.f, (18 + 18) / 16.f, -1 / 16.f), positionAt(*a, 0.75f));
}

TEST(HgrTransformAnimation, LinearVelocity) {
    const std::vector<float4> keys = {float4(0, 0, 0, 0), float4(1, 0, 0, 0), float4(3, 0, 0, 0), float4(6, 1, 0, 0)};
    lang::Ptr<TA> tracked = trackAnimation(keys, 2);
    // At rate 2 the keys are 0.5 s apart, so velocity is the step to the next key times 2. At time
    // 0 it is (1 - 0) * 2 = 2, and 0.6 falls in key 1, giving (3 - 1) * 2 = 4. 1.9 falls in the
    // last key, which uses the step from key 2: (6 - 3, 1 - 0) * 2. 2.2 wraps past the 2 second
    // end to 0.2, in key 0.
    const struct {
        float time;
        float3 expected;
    } cases[] = {
        {0.f, float3(2, 0, 0)},    {0.6f, float3(4, 0, 0)},  {1.9f, float3(6, 2, 0)}, // the last key looks back
        {2.2f, float3(2, 0, 0)},   {-0.2f, float3(2, 0, 0)}, // a negative time wraps into the track: -0.4 -> key 0
        {-1.9f, float3(4, 0, 0)},  // -3 -> key 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        expectNear(c.expected, tracked->getLinearVelocity(c.time));
    }
    // The same values as a key list at times 0 to 3: at time 1 the step to the next key is 2 over
    // 1 second, while a position rate of 0 or a single key gives no velocity.
    std::vector<float4> timed = keys;
    for (size_t i = 0; i < timed.size(); ++i)
        timed[i].w = float(i);
    expectNear(float3(2, 0, 0), listAnimation(timed, TA::STOP, 2)->getLinearVelocity(1.f));
    expectNear(float3(0, 0, 0), listAnimation(timed, TA::STOP, 0)->getLinearVelocity(1.f));
    expectNear(float3(0, 0, 0), trackAnimation({float4(5, 5, 5, 0)}, 2)->getLinearVelocity(1.f));
}

TEST(HgrTransformAnimation, SetEndTimeCutsLongTracksOnly) {
    const struct {
        int keys;
        int rate;
        float seconds;
        int left;
    } cases[] = {
        {100, 30, 2.f, 61}, {40, 30, 2.f, 40}, {10, 10, 0.f, 1}, {10, 10, -3.f, 1}, {10, 10, 0.44f, 5},
    };
    // Each track is cut only when longer than the kept count: 2 s at 30 keeps 2 * 30 + 1 = 61, and
    // 0.44 s at 10 keeps 5. Zero or negative seconds keep one key, and 40 keys are under 61 so
    // stay. The given end time is stored as passed, even when negative.
    for (const auto& c : cases) {
        TA a(TA::REPEAT, c.keys, c.keys, c.keys, c.rate, c.rate, c.rate);
        a.setEndTime(c.seconds);
        EXPECT_EQ(c.left, a.positionKeys()) << c.keys << " at " << c.seconds;
        EXPECT_EQ(c.left, a.rotationKeys());
        EXPECT_EQ(c.left, a.scaleKeys());
        EXPECT_EQ(c.seconds, a.endTime());
    }
}

TEST(HgrTransformAnimation, BehaviourNames) {
    const struct {
        const char* name;
        TA::BehaviourType type;
    } cases[] = {{"stop", TA::STOP}, {"Repeat", TA::REPEAT}, {"OSCILLATE", TA::OSCILLATE}, {"reSet", TA::RESET}};
    // Names match without regard to case but otherwise exactly, so a leading space, a longer word
    // or an empty name throws, with the name appended to the message.
    for (const auto& c : cases)
        EXPECT_EQ(c.type, TA::toBehaviour(c.name)) << c.name;
    for (const char* bad : {"loop", " stop", "STOPPED", ""}) {
        EXPECT_EQ(std::string("Invalid animation end behavior: ") + bad,
                  imgtest::thrownMessage<gr::GraphicsException>([&] { TA::toBehaviour(bad); }));
    }
}

TEST(HgrTransformAnimation, KeysStoreThroughThePacking) {
    lang::Ptr<KeyframeSequence> positions =
        track({float4(-100, 0, 0, 0), float4(100, 50, -20, 0), float4(0, 1, 2, 0)}, VertexFormat::V3_32)
            ->getPacked(VertexFormat::V3_16, 32767);
    // Packing into V3_16 quantises the keys, so setPositionKey writes through the packing and the
    // read-back is compared within the packed track's scale().
    TA a(TA::REPEAT, positions, nullptr, nullptr, 1, 1, 1);
    a.setPositionKey(2, float3(12.5f, -3, 7));
    expectNear(float3(12.5f, -3, 7), a.getPositionKey(2), positions->scale());
}

TEST(HgrTransformAnimation, ScaleAndRotateTracksAndKeyLists) {
    const float3x3 quarterTurn(float3(0, 0, 1), float(M_PI) / 2);
    const float3 p(1, 2, 3);
    const float3 turned = quarterTurn.rotate(p);

    // Two keys per track. scale(3) multiplies positions and scale keys (2 becomes 6). rotate turns
    // the positions and applies the turn to the rotation keys, so the identity key becomes the
    // quarter turn.
    TA tracked(TA::REPEAT, 2, 2, 2, 1, 1, 1);
    tracked.setPositionKey(1, p);
    tracked.setScaleKey(1, float3(2, 2, 2));
    tracked.scale(3);
    expectNear(p * 3, tracked.getPositionKey(1));
    expectNear(float3(6, 6, 6), tracked.getScaleKey(1));
    tracked.rotate(quarterTurn);
    expectNear(turned * 3, tracked.getPositionKey(1));
    expectRotation(quaternion(quarterTurn), tracked.getRotationKey(0));

    // After optimising, the key lists answer the same way, times unchanged.
    TA listed(TA::REPEAT, keyList({float4(0, 0, 0, 0), float4(p, 1)}), nullptr, keyList({float4(2, 2, 2, 0.5f)}), 1,
              1, 1, 1.f);
    listed.scale(3);
    listed.rotate(quarterTurn);
    expectNear(turned * 3, listed.getPositionKey(1));
    expectNear(float3(6, 6, 6), listed.getScaleKey(0));
    // 0.5 lies halfway between the keys at 0 and 1, so the turned, tripled position comes out
    // halved: turned * 1.5.
    expectNear(turned * 1.5f, positionAt(listed, 0.5f));
}

TEST(HgrTransformAnimation, OptimizeKeepsTheShapeOfTheMotion) {
    // 100 samples at rate 8. optimize replaces the position track with a key list whose w holds
    // sample index / rate.
    const int n = 100;
    const int rate = 8;
    std::vector<float4> linear, wave;
    for (int i = 0; i < n; ++i) {
        linear.push_back(float4(0.5f * i, 0, 0, 0));
        wave.push_back(float4(0, std::sin(float(2 * M_PI) * i / 40), 1, 0));
    }
    // x rising linearly: samples 0, 1 and 99 and the end key, no refinement key.
    lang::Ptr<TA> a = trackAnimation(linear, rate);
    a->optimize(0.05f);
    ASSERT_EQ(nullptr, a->positionTrack());
    const lang::Array<float4>& keys = a->positionAnim()->keys;
    const std::vector<float4> expected = {float4(0, 0, 0, 0), float4(0.5f, 0, 0, 1.f / rate),
                                          float4(49.5f, 0, 0, 99.f / rate), float4(49.5f, 0, 0, 100.f / rate)};
    ASSERT_EQ(int(expected.size()), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(expected[i].x, keys[i].x) << i;
        EXPECT_EQ(expected[i].w, keys[i].w) << i;
    }
    // Between the kept keys the list interpolates linearly: sample 40 gives 0.5 * 40 = 20.
    expectNear(float3(20, 0, 0), positionAt(*a, 40.f / rate));

    // A sine keeps its peaks (samples 10, 30, ...) and its zero crossings (20, 40, ...).
    lang::Ptr<TA> w = trackAnimation(wave, rate);
    w->optimize(0);
    const lang::Array<float4>& waveKeys = w->positionAnim()->keys;
    for (int s : {10, 20, 30, 40, 50, 60, 70, 80, 90}) {
        bool found = false;
        for (const float4& k : waveKeys)
            found = found || (k.w == float(s) / rate && k.y == wave[s].y);
        EXPECT_TRUE(found) << "sample " << s;
    }
    EXPECT_LT(waveKeys.size(), n / 2);
    for (const float4& k : waveKeys)
        EXPECT_EQ(1.f, k.z);
    // Straight lines between peaks and crossings stray most at 54 degrees, by sin(54) - 0.6; refinement keys narrow that.
    auto worstError = [&](const TA& a) {
        float worst = 0;
        for (int s = 0; s < n; ++s)
            worst = std::max(worst, std::fabs(wave[s].y - positionAt(a, float(s) / rate).y));
        return worst;
    };
    const float coarse = worstError(*w);
    // Sample 6 is at 54 degrees, where the line from 0 to the peak at sample 10 gives 0.6 against
    // sin 54 degrees, the largest gap.
    EXPECT_NEAR(std::sin(float(M_PI) * 0.3f) - 0.6f, coarse, 1e-5f);
    lang::Ptr<TA> refined = trackAnimation(wave, rate);
    refined->optimize(0.05f);
    // A tolerance of 0.05 adds exactly 5 refinement keys over the tolerance-0 result and lowers
    // the worst error.
    EXPECT_EQ(waveKeys.size() + 5, refined->positionKeys());
    EXPECT_LT(worstError(*refined), coarse);
}

TEST(HgrTransformAnimation, BezierAndFiniteKeyLists) {
    const float p[] = {2, -1, 5, 7};
    EXPECT_EQ(2.f, hgr::evalBezier4(0, p));
    EXPECT_EQ(7.f, hgr::evalBezier4(1, p));
    // evalBezier4 takes four control values, with the endpoints at 0 and 1; at 0.5 the weights 1,
    // 3, 3, 1 over 8 give (2 - 3 + 15 + 7) / 8.
    EXPECT_FLOAT_EQ((2 - 3 + 15 + 7) / 8.f, hgr::evalBezier4(0.5f, p));

    EXPECT_TRUE(TA::isFinite(keyList({float4(1, 2, 3, 4)})));
    // A NaN in any key, here in the time, makes the list not finite.
    EXPECT_FALSE(TA::isFinite(keyList({float4(1, 2, 3, 4), float4(0, 0, 0, std::nanf(""))})));
}
