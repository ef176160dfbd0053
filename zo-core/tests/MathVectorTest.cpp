/*
 * Tests for float2, float3 and float4: finiteness, normalize0, axis-angle rotation, plane setup,
 * leading-component extraction and memory layout, component-wise arithmetic and toString output.
 * Cases are compared exactly where the result is exact, and with near3 where rounding enters.
 */
#include "MathTestUtil.h"
#include <math/float4.h>
#include <lang/String.h>
#include <cfloat>
#include <cstring>
#include <limits>

using namespace math;
using mathtest::near3;
using mathtest::PI;

namespace {
// Non-finite inputs for the finite() checks; FLT_MAX appears in the checks as the largest value
// that must still count as finite.
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();
}

TEST(MathVectors, FiniteRejectsNaNAndInfinityInEveryComponent)
{
    EXPECT_TRUE(float2(FLT_MAX, -FLT_MAX).finite());
    EXPECT_FALSE(float2(1, NaN).finite());
    EXPECT_FALSE(float2(INF, 0).finite());
    EXPECT_TRUE(float3(FLT_MAX, 0, -FLT_MAX).finite());
    EXPECT_FALSE(float3(0, 0, -INF).finite());
    EXPECT_FALSE(float3(0, NaN, 0).finite());
    EXPECT_TRUE(float4(1, 2, 3, -FLT_MAX).finite());
    EXPECT_FALSE(float4(1, 2, 3, NaN).finite());
    EXPECT_FALSE(float4(INF, 2, 3, 4).finite());
}

TEST(MathVectors, Normalize0ScalesToUnitLengthOrGivesZero)
{
    const float2 a = normalize0(float2(3, 4));
    EXPECT_FLOAT_EQ(0.6f, a.x);
    EXPECT_FLOAT_EQ(0.8f, a.y);

    // Zero, a denormal length and a length whose square underflows to zero in float must all
    // normalise to exactly zero.
    const float3 zeros[] = {float3(0, 0, 0), float3(1e-39f, 0, 0), float3(0, -1e-30f, 0)};
    for (const float3& v : zeros) {
        const float3 n = normalize0(v);
        EXPECT_EQ(0.f, n.x);
        EXPECT_EQ(0.f, n.y);
        EXPECT_EQ(0.f, n.z);
    }
    EXPECT_TRUE(near3(float3(0, 0.6f, -0.8f), normalize0(float3(0, 3, -4))));

    // The 4D form normalises w together with x, y, z.
    const float4 b = normalize0(float4(0, 0, 3, 4));
    EXPECT_FLOAT_EQ(0.6f, b.z);
    EXPECT_FLOAT_EQ(0.8f, b.w);
    // The 4D form likewise gives zero when the only nonzero component is a denormal w.
    EXPECT_EQ(0.f, normalize0(float4(0, 0, 0, 1e-39f)).w);
}

TEST(MathVectors, RotateIsRightHandedAndIgnoresAxisLength)
{
    struct Case {
        float3 v, axis;
        float angle;
        float3 expected;
    };
    // Right-handed means +pi/2 about +z sends x to y. Axis lengths 2, 5 and 0.5 show the axis is
    // normalised. The last case, 2pi/3 about (1, 1, 1), cycles (1, 2, 3) to (3, 1, 2).
    const Case cases[] = {
        {float3(1, 0, 0), float3(0, 0, 2), PI / 2, float3(0, 1, 0)},
        {float3(1, 0, 0), float3(0, 0, 1), -PI / 2, float3(0, -1, 0)},
        {float3(0, 1, 0), float3(5, 0, 0), PI / 2, float3(0, 0, 1)},
        {float3(0, 0, 1), float3(0, 0.5f, 0), PI / 2, float3(1, 0, 0)},
        {float3(1, 2, 3), float3(1, 1, 1), 2 * PI / 3, float3(3, 1, 2)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near3(c.expected, c.v.rotate(c.axis, c.angle)));
}

TEST(MathVectors, RotateAboutZeroAxisKeepsTheVector)
{
    const float3 v(1, -2, 3);
    // A zero axis leaves v exactly unchanged, and a tiny axis must not produce NaN or infinity.
    const float3 r = v.rotate(float3(0, 0, 0), 1.f);
    EXPECT_EQ(v.x, r.x);
    EXPECT_EQ(v.y, r.y);
    EXPECT_EQ(v.z, r.z);
    EXPECT_TRUE(v.rotate(float3(1e-30f, 0, 0), 1.f).finite());
}

TEST(MathVectors, SetPlaneStoresNegatedDistance)
{
    float4 p;
    // setPlane stores the normal in x, y, z and -(n . p) in w: with n = (0, 1, 0) and p = (5, 2,
    // 7), w = -2.
    p.setPlane(float3(0, 1, 0), float3(5, 2, 7));
    EXPECT_EQ(0.f, p.x);
    EXPECT_EQ(1.f, p.y);
    EXPECT_EQ(0.f, p.z);
    EXPECT_EQ(-2.f, p.w);

    p.setPlane(float3(0, 0, 2), float3(1, 1, 3));  // the normal is kept as given
    EXPECT_EQ(2.f, p.z);
    // With n = (0, 0, 2) and p = (1, 1, 3), w = -(2 * 3) = -6.
    EXPECT_EQ(-6.f, p.w);
}

TEST(MathVectors, LeadingComponentsAreCopies)
{
    const float4 v(1, 2, 3, 4);
    const float3 xyz = v.xyz();
    const float2 xy = v.xy();
    EXPECT_EQ(1.f, xyz.x);
    EXPECT_EQ(2.f, xyz.y);
    EXPECT_EQ(3.f, xyz.z);
    EXPECT_EQ(1.f, xy.x);
    EXPECT_EQ(2.f, xy.y);
    const float2 uv = float3(5, 6, 7).xy();
    EXPECT_EQ(5.f, uv.x);
    EXPECT_EQ(6.f, uv.y);

    // Arrays of vectors are arrays of floats.
    const float3 a[2] = {float3(1, 2, 3), float3(4, 5, 6)};
    float f[6];
    static_assert(sizeof(a) == sizeof(f), "float3 is three packed floats");
    // Copying two float3 values into six floats puts the second vector's x at index 3.
    std::memcpy(f, a, sizeof(f));
    EXPECT_EQ(4.f, f[3]);
}

// Kept out of line so that an optimising build sees only the pointer.
static __attribute__((noinline)) float3 storeThenRead(float4* v)
{
    // Writing 5 before xyz() and 7 after it checks that the read sees the earlier write, and that
    // the returned float3 keeps that value after the later write.
    v->z = 5;
    const float3 read = v->xyz();
    v->z = 7;
    return read;
}

TEST(MathVectors, LeadingComponentsSeeEarlierWritesOnly)
{
    float4 v(1, 2, 3, 4);
    // The returned z is the 5 written before the read, while v itself ends with 7.
    EXPECT_EQ(5.f, storeThenRead(&v).z);
    EXPECT_EQ(7.f, v.z);
}

TEST(MathVectors, ArithmeticIsComponentWise)
{
    const float2 a = float2(1, 2) + float2(3, -4);
    const float2 b = float2(1, 2) - float2(3, -4);
    const float2 c = float2(1, -2) * 3.f;
    EXPECT_TRUE(a.x == 4 && a.y == -2);
    EXPECT_TRUE(b.x == -2 && b.y == 6);
    EXPECT_TRUE(c.x == 3 && c.y == -6);
    EXPECT_TRUE(near3(float3(5, 7, 9), float3(1, 2, 3) + float3(4, 5, 6)));
    // Covers building a float4 from a float3 plus w, a float4 from a float2 plus two floats, and a
    // float3 from a float2 plus z.
    const float4 d = float4(1, 2, 3, 4) + float4(float3(1, 1, 1), 1);
    EXPECT_TRUE(d.x == 2 && d.y == 3 && d.z == 4 && d.w == 5);
    const float4 e(float2(7, 8), 9, 10);
    EXPECT_TRUE(e.x == 7 && e.y == 8 && e.z == 9 && e.w == 10);
    const float3 f(float2(1, 2), 3);
    EXPECT_TRUE(f.x == 1 && f.y == 2 && f.z == 3);
}

TEST(MathVectors, ToStringUsesPercentG)
{
    struct Case {
        lang::String text;
        const char* expected;
    };
    // Output follows printf %g: six significant digits, exponent form for 1e-07 and 1e+06, and no
    // trailing zeros.
    const Case cases[] = {
        {toString(float3(1.5f, -2, 0.25f)), "(1.5, -2, 0.25)"},
        {toString(float3(1e-7f, 0, 1e6f)), "(1e-07, 0, 1e+06)"},
        {toString(float2(0.5f, 100)), "(0.5, 100)"},
        {toString(float4(1, 2, 3, -4.125f)), "(1, 2, 3, -4.125)"},
        {toString(float3(1.f / 3, 0, 0)), "(0.333333, 0, 0)"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, c.text.c_str());
}
