/*
 * Tests IntersectionUtil's queries against planes, triangles, spheres, cylinders and oriented
 * boxes. Ray variants take a direction and report t as a multiple of it; Line variants take a
 * segment delta and hit only within the segment. Result pointers may be null, and misses leave
 * them unwritten except where noted: cylinder misses write FLT_MAX, and a too-short line-box query
 * writes 1. Boxes are float4x4 transforms that box() builds from rotation columns and a centre. A
 * seeded random sweep checks that cylinder hits lie on the surface and carry the right normal.
 */
#include "MathTestUtil.h"
#include <math/IntersectionUtil.h>
#include <math/quaternion.h>
#include <cfloat>
#include <random>

using namespace math;
using mathtest::near3;
using mathtest::PI;
using IU = IntersectionUtil;

namespace {

float dot3(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/** A box with rotation r (axes as columns) and centre c. */
float4x4 box(const float3x3& r, const float3& c) { return float4x4(r, c); }

} // namespace

TEST(MathIntersection, RayAndLinePlane)
{
    const float4 plane(0, 0, 1, -2);  // z = 2, facing +z
    struct Case {
        float3 origin, dir;
        bool ray;
        float t;
        bool line;  // dir used as the segment delta
    };
    // From z = 5, direction (0, 0, -1) meets z = 2 at t = 3. Direction (1, 0, -6) meets it at t =
    // 0.5, and as a delta it reaches z = -1, so the segment crosses too; the first case's delta
    // stops at z = 4. Starting behind or on the plane is no hit, and t keeps its -7 on every miss.
    const Case cases[] = {
        {float3(0, 0, 5), float3(0, 0, -1), true, 3, false},
        {float3(0, 0, 5), float3(1, 0, -6), true, 0.5f, true},
        {float3(0, 0, 1), float3(0, 0, 1), false, 0, false},   // behind the plane
        {float3(0, 0, 2), float3(0, 0, -1), false, 0, false},  // on the plane
        {float3(0, 0, 5), float3(1, 0, 0), false, 0, false},   // parallel
        {float3(0, 0, 5), float3(0, 0, 1), false, 0, false},   // moving away
    };
    for (const Case& c : cases) {
        float t = -7;
        EXPECT_EQ(c.ray, IU::findRayPlaneIntersection(c.origin, c.dir, plane, &t));
        if (c.ray)
            EXPECT_FLOAT_EQ(c.t, t);
        else
            EXPECT_EQ(-7.f, t);
        EXPECT_EQ(c.line, IU::findLinePlaneIntersection(c.origin, c.dir, plane, nullptr));
        EXPECT_EQ(c.ray, IU::findRayPlaneIntersection(c.origin, c.dir, plane, nullptr));
    }
    // The delta of -4 from z = 5 ends at z = 1, and crosses z = 2 after 3 of its 4 units.
    float t;
    EXPECT_TRUE(IU::findLinePlaneIntersection(float3(0, 0, 5), float3(0, 0, -4), plane, &t));
    EXPECT_FLOAT_EQ(0.75f, t);
}

TEST(MathIntersection, RayAndLineTriangle)
{
    // A right triangle in z = 0 with legs of 2, so a hit needs x, y >= 0 and x + y <= 2.
    const float3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    struct Case {
        float3 origin, dir;
        bool hit;
        float t;
    };
    // t is in units of dir, so the ray from z = -3 with a direction of length 2 hits at 1.5.
    const Case cases[] = {
        {float3(0.5f, 0.5f, 3), float3(0, 0, -1), true, 3},
        {float3(0.5f, 0.5f, -3), float3(0, 0, 2), true, 1.5f},  // from behind: two-sided
        {float3(0, 0.5f, 3), float3(0, 0, -1), true, 3},        // on edge a-c: u = 0
        {float3(1, 1, 3), float3(0, 0, -1), true, 3},           // on edge b-c: u + v = 1
        {float3(1.5f, 1.5f, 3), float3(0, 0, -1), false, 0},
        {float3(-0.1f, 0.5f, 3), float3(0, 0, -1), false, 0},
        {float3(0.5f, 0.5f, 3), float3(0, 0, 1), false, 0},     // t < 0
        {float3(0.5f, 0.5f, 0), float3(1, 0, 0), false, 0},     // in the plane: det = 0
    };
    for (const Case& k : cases) {
        float t = -7;
        EXPECT_EQ(k.hit, IU::findRayTriangleIntersection(k.origin, k.dir, a, b, c, &t)) << k.origin.x;
        EXPECT_FLOAT_EQ(k.hit ? k.t : -7.f, t);
        EXPECT_EQ(k.hit, IU::findRayTriangleIntersection(k.origin, k.dir, a, b, c, nullptr));
    }
    // From z = 3, a delta of -2 stops short and -4 crosses at 3/4. A delta of -3 ends exactly on
    // the triangle at t = 1, which is not a hit.
    float t;
    EXPECT_FALSE(IU::findLineTriangleIntersection(float3(0.5f, 0.5f, 3), float3(0, 0, -2), a, b, c, &t));
    EXPECT_TRUE(IU::findLineTriangleIntersection(float3(0.5f, 0.5f, 3), float3(0, 0, -4), a, b, c, &t));
    EXPECT_FLOAT_EQ(0.75f, t);
    EXPECT_FALSE(IU::findLineTriangleIntersection(float3(0.5f, 0.5f, 3), float3(0, 0, -3), a, b, c, nullptr));
}

TEST(MathIntersection, RayAndLineSphere)
{
    // A unit sphere at the origin. From z = -5 the near surface is 4 away, so t is 4 for a unit
    // direction and 2 for a direction of length 2. A start inside or on the surface gives t = 0.
    const float3 centre(0, 0, 0);
    float t = -7;
    EXPECT_TRUE(IU::findRaySphereIntersection(float3(0, 0, -5), float3(0, 0, 1), centre, 1, &t));
    EXPECT_FLOAT_EQ(4.f, t);
    EXPECT_TRUE(IU::findRaySphereIntersection(float3(0, 0, -5), float3(0, 0, 2), centre, 1, &t));
    EXPECT_FLOAT_EQ(2.f, t);
    EXPECT_TRUE(IU::findRaySphereIntersection(float3(0.2f, 0, 0.3f), float3(0, 0, 1), centre, 1, &t));
    EXPECT_EQ(0.f, t);  // inside
    EXPECT_TRUE(IU::findRaySphereIntersection(float3(0, 0, 1), float3(0, 0, 1), centre, 1, &t));
    EXPECT_EQ(0.f, t);  // on the surface counts as inside
    // Reset so the check below shows that all three misses, including the zero direction, leave t
    // unwritten.
    t = -7;
    EXPECT_FALSE(IU::findRaySphereIntersection(float3(0, 0, -5), float3(0, 0, -1), centre, 1, &t));
    EXPECT_FALSE(IU::findRaySphereIntersection(float3(0, 2, -5), float3(0, 0, 1), centre, 1, &t));
    EXPECT_FALSE(IU::findRaySphereIntersection(float3(0, 0, -5), float3(0, 0, 0), centre, 1, &t));
    EXPECT_EQ(-7.f, t);
    EXPECT_TRUE(IU::findRaySphereIntersection(float3(0, 0, -5), float3(0, 0, 1), centre, 1, nullptr));

    // A delta of 3 from z = -5 ends at z = -2, short of the surface at -1. A delta of 10 reaches
    // the surface after 4 units, so t = 0.4. A segment starting at the centre of a 0.5 sphere
    // hits.
    EXPECT_FALSE(IU::findLineSphereIntersection(float3(0, 0, -5), float3(0, 0, 3), centre, 1, &t));
    EXPECT_TRUE(IU::findLineSphereIntersection(float3(0, 0, -5), float3(0, 0, 10), centre, 1, &t));
    EXPECT_FLOAT_EQ(0.4f, t);
    EXPECT_TRUE(IU::findLineSphereIntersection(float3(3, 2, 1), float3(0, 0, 1), float3(3, 2, 1), 0.5f, nullptr));
}

// Radius 1 and half-height 2 around (1, 2, 3) put the side at x = 0 and x = 2 and the caps at z =
// 1 and z = 5. From z = -2 with a direction of length 2, the near cap is 3 away, so t = 1.5; from
// x = -4 the side is 4 away. A start inside gives t = 0 and the normal of the nearest surface. At
// x = 1.9 the side is 0.1 away against 2 for the caps; at z = 1.1 the near cap is 0.1 away against
// 0.8 for the side.
TEST(MathIntersection, CylinderCases)
{
    const float3 centre(1, 2, 3), axis(0, 0, 1);
    struct Case {
        const char* name;
        float3 origin, dir;
        bool hit;
        float t;
        float3 normal;
    };
    const Case cases[] = {
        {"along the axis onto the near cap", float3(1, 2, -2), float3(0, 0, 2), true, 1.5f, float3(0, 0, -1)},
        {"down onto the top cap", float3(1.5f, 2, 9), float3(0, 0, -1), true, 4, float3(0, 0, 1)},
        {"parallel outside the radius", float3(4, 2, -2), float3(0, 0, 1), false, FLT_MAX, float3()},
        {"perpendicular onto the side", float3(-4, 2, 3.5f), float3(1, 0, 0), true, 4, float3(-1, 0, 0)},
        {"perpendicular above the top", float3(-4, 2, 6), float3(1, 0, 0), false, FLT_MAX, float3()},
        {"slanted onto the side", float3(-3, 2, 3), float3(1, 0, 0.25f), true, 3, float3(-1, 0, 0)},
        {"slanted onto the cap", float3(1, 2, 7), float3(0.1f, 0, -1), true, 2, float3(0, 0, 1)},
        {"slanted past", float3(-3, 5, 3), float3(1, 0, 0.1f), false, FLT_MAX, float3()},
        {"pointing away", float3(1, 2, 9), float3(0, 0, 1), false, FLT_MAX, float3()},
        {"no direction", float3(1, 2, 9), float3(0, 0, 0), false, FLT_MAX, float3()},
        {"inside near the side", float3(1.9f, 2, 3), float3(0, 0, 1), true, 0, float3(1, 0, 0)},
        {"inside near the cap", float3(1.2f, 2, 3 - 1.9f), float3(1, 0, 0), true, 0, float3(0, 0, -1)},
    };
    for (const Case& c : cases) {
        float t = -7;
        float3 n(9, 9, 9);
        EXPECT_EQ(c.hit, IU::findRayCylinderIntersection(c.origin, c.dir, centre, axis, 1, 2, &t, &n)) << c.name;
        EXPECT_FLOAT_EQ(c.t, t) << c.name;
        if (c.hit)
            EXPECT_TRUE(near3(c.normal, n)) << c.name;
        else
            EXPECT_TRUE(near3(float3(9, 9, 9), n)) << c.name;
        EXPECT_EQ(c.hit, IU::findRayCylinderIntersection(c.origin, c.dir, centre, axis, 1, 2, nullptr, nullptr));
    }
    // The delta of 4 from z = -2 hits the cap at z = 1 after 3 units, so t = 0.75. A delta of 2
    // ends at z = 0, short of the cap, and the miss writes FLT_MAX.
    float t;
    EXPECT_TRUE(IU::findLineCylinderIntersection(float3(1, 2, -2), float3(0, 0, 4), centre, axis, 1, 2, &t, nullptr));
    EXPECT_FLOAT_EQ(0.75f, t);
    EXPECT_FALSE(IU::findLineCylinderIntersection(float3(1, 2, -2), float3(0, 0, 2), centre, axis, 1, 2, &t, nullptr));
    EXPECT_FALSE(IU::findLineCylinderIntersection(float3(5, 2, -2), float3(0, 0, 2), centre, axis, 1, 2, &t, nullptr));
    EXPECT_EQ(FLT_MAX, t);
}

TEST(MathIntersection, CylinderHitsLieOnTheSurface)
{
    // A fixed seed keeps the 20000 draws the same on every run.
    std::mt19937 engine(99);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(engine); };
    int hits = 0, misses = 0;
    for (int n = 0; n < 20000; ++n) {
        const float3 centre(uniform(-2, 2), uniform(-2, 2), uniform(-2, 2));
        const float3 axis = normalize0(float3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)));
        // Skips axes that normalize0 did not return at about unit length.
        if (dot3(axis, axis) < 0.5f)
            continue;
        const float r = uniform(0.2f, 2), h = uniform(0.2f, 2);
        const float3 origin(uniform(-6, 6), uniform(-6, 6), uniform(-6, 6));
        float3 dir = (centre + float3(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3))) - origin;
        // Every fifth ray runs parallel to the axis, with a length that may be negative or near
        // zero.
        if (n % 5 == 0)
            dir = axis * uniform(-2, 2);  // parallel to the axis
        // Axial and radial coordinates of a point.
        auto axial = [&](const float3& p) { return dot3(p - centre, axis); };
        auto radial = [&](const float3& p) {
            const float3 d = p - centre - axis * axial(p);
            return std::sqrt(dot3(d, d));
        };
        auto inside = [&](const float3& p, float margin) {
            return std::fabs(axial(p)) < h - margin && radial(p) < r - margin;
        };
        // A margin of -1e-3 grows the cylinder, so origins on or just outside the surface are
        // skipped as well.
        if (inside(origin, -1e-3f))
            continue;  // origins on or in the cylinder are covered by the case table

        float t;
        float3 normal;
        const bool hit = IU::findRayCylinderIntersection(origin, dir, centre, axis, r, h, &t, &normal);
        // Errors in t scale with the direction's length, so the margin does too.
        const float margin = 1e-4f * (1 + std::sqrt(dot3(dir, dir)));
        const float end = hit ? t : 10.f;
        // 200 samples from the origin up to the hit, or up to t = 10 on a miss, must all lie
        // outside the slightly shrunk cylinder, which shows that no earlier part of the ray is
        // inside.
        for (int i = 0; i < 200; ++i)
            ASSERT_FALSE(inside(origin + dir * (end * i / 200), margin)) << n << " before the hit";
        if (!hit) {
            ++misses;
            ASSERT_EQ(FLT_MAX, t);
            continue;
        }
        ++hits;
        const float3 p = origin + dir * t;
        // The hit point must lie within 1e-3 of a cap or of the side.
        const float tol = 1e-4f * 10;
        const bool onCap = std::fabs(std::fabs(axial(p)) - h) <= tol && radial(p) <= r + tol;
        const bool onSide = std::fabs(radial(p) - r) <= tol && std::fabs(axial(p)) <= h + tol;
        ASSERT_TRUE(onCap || onSide) << n;
        // The cap normal follows the sign of the axial coordinate, and the side normal points
        // straight out from the axis. The reported normal must match the surface the point lies
        // on.
        const float3 capNormal = axial(p) >= 0 ? axis : -axis;
        const float3 sideNormal = normalize0(p - centre - axis * axial(p));
        ASSERT_TRUE((onCap && near3(capNormal, normal, 1e-3f)) || (onSide && near3(sideNormal, normal, 1e-3f)))
            << n;
    }
    // Both counts must be large, so the sweep exercises hits and misses alike.
    EXPECT_GT(hits, 2000);
    EXPECT_GT(misses, 2000);
}

TEST(MathIntersection, PointInBox)
{
    // The box is turned 90 degrees about z, centred at (10, 0, 0), with half sizes (3, 1, 1). The
    // point (12, 0, 0) is 2 along local y, past that half size of 1. With corners (0, -1, -1) to
    // (1, 1, 1) the box covers world y from 0 to 1, so y = -0.5 is outside.
    const float4x4 m = box(float3x3(float3(0, 0, 1), PI / 2), float3(10, 0, 0));
    // Local x runs along world y.
    EXPECT_TRUE(IU::testPointBox(float3(10, 2.9f, 0.5f), m, float3(3, 1, 1)));
    EXPECT_FALSE(IU::testPointBox(float3(12, 0, 0), m, float3(3, 1, 1)));
    EXPECT_TRUE(IU::testPointBox(float3(10, 3, 1), m, float3(3, 1, 1)));  // inclusive
    EXPECT_TRUE(IU::testPointBox(float3(10, 0.5f, 0), m, float3(0, -1, -1), float3(1, 1, 1)));
    EXPECT_FALSE(IU::testPointBox(float3(10, -0.5f, 0), m, float3(0, -1, -1), float3(1, 1, 1)));
}

TEST(MathIntersection, BoxBoxWithoutTolerance)
{
    // Unit cubes: centres 0.9 apart overlap, centres 1.1 apart on any axis do not, and centres
    // exactly 1 apart touch, which counts. After a 45 degree turn, the second cube's corner
    // reaches 0.707 toward the first, so at 1.25 the gap is 1.25 - 0.707 - 0.5 = 0.043.
    const float3 half(0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(IU::testBoxBox(half, box(float3x3(1.f), float3(0.9f, 0, 0)), half));
    EXPECT_FALSE(IU::testBoxBox(half, box(float3x3(1.f), float3(1.1f, 0, 0)), half));
    EXPECT_FALSE(IU::testBoxBox(half, box(float3x3(1.f), float3(0, 0, -1.1f)), half));
    EXPECT_TRUE(IU::testBoxBox(half, box(float3x3(1.f), float3(0, 1, 0)), half));  // touching
    const float3x3 turned(float3(0, 0, 1), PI / 4);
    EXPECT_TRUE(IU::testBoxBox(half, box(turned, float3(1.1f, 0, 0)), half));  // the corner reaches 1.207
    EXPECT_FALSE(IU::testBoxBox(half, box(turned, float3(1.25f, 0, 0)), half));
}

TEST(MathIntersection, LineBoxFirstFace)
{
    // t is the fraction of the delta at which the first face is crossed, and n is that face's
    // outward normal. From -3 to +3 along x, the segment meets x = -1 after 2 of 6 units. Falling
    // from y = 5 by 10, it meets y = 1 after 4. Rising from z = -4 by 8, it meets z = -1 after 3.
    const float4x4 m = box(float3x3(1.f), float3(0, 0, 0));
    const float3 half(1, 1, 1);
    float t = -7;
    float3 n;
    EXPECT_TRUE(IU::findLineBoxIntersection(float3(-3, 0.2f, 0.1f), float3(6, 0, 0), m, half, &t, &n));
    EXPECT_FLOAT_EQ(1.f / 3, t);
    EXPECT_TRUE(near3(float3(-1, 0, 0), n));
    EXPECT_TRUE(IU::findLineBoxIntersection(float3(0.3f, 5, -0.2f), float3(0, -10, 0), m, half, &t, &n));
    EXPECT_FLOAT_EQ(0.4f, t);
    EXPECT_TRUE(near3(float3(0, 1, 0), n));
    EXPECT_TRUE(IU::findLineBoxIntersection(float3(0.3f, 0.1f, -4), float3(0, 0, 8), m, half, &t, &n));
    EXPECT_FLOAT_EQ(3.f / 8, t);
    EXPECT_TRUE(near3(float3(0, 0, -1), n));

    // Through the edge shared by the -z and -x faces: both hit at t = 0.5, and only a strictly
    // smaller t replaces the first face in order, -z.
    const float3 edgeStart(-3, 0.25f, -3), edgeDelta(4, 0, 4);
    // Two triangles on the -z and -x faces confirm that both faces are crossed at the same t, so
    // the tie rule alone picks the normal.
    float tz, tx;
    ASSERT_TRUE(IU::findRayTriangleIntersection(edgeStart, edgeDelta, float3(-1, -1, -1), float3(1, 1, -1),
                                                float3(-1, 1, -1), &tz));
    ASSERT_TRUE(IU::findRayTriangleIntersection(edgeStart, edgeDelta, float3(-1, -1, -1), float3(-1, 1, -1),
                                                float3(-1, 1, 1), &tx));
    ASSERT_EQ(tz, tx);
    EXPECT_TRUE(IU::findLineBoxIntersection(edgeStart, edgeDelta, m, half, &t, &n));
    EXPECT_EQ(0.5f, t);
    EXPECT_TRUE(near3(float3(0, 0, -1), n));

    // A start inside: t = 0 and a zero normal.
    EXPECT_TRUE(IU::findLineBoxIntersection(float3(0.5f, 0, 0), float3(6, 0, 0), m, half, &t, &n));
    EXPECT_EQ(0.f, t);
    EXPECT_TRUE(near3(float3(0, 0, 0), n));

    // Too short, and a miss: t is 1 and the normal is untouched.
    n = float3(9, 9, 9);
    // A delta of 1.5 from x = -3 stops at -1.5, before the face at -1. The segment at y = 2 passes
    // above the box.
    EXPECT_FALSE(IU::findLineBoxIntersection(float3(-3, 0, 0), float3(1.5f, 0, 0), m, half, &t, &n));
    EXPECT_EQ(1.f, t);
    EXPECT_FALSE(IU::findLineBoxIntersection(float3(-3, 2, 0), float3(6, 0, 0), m, half, &t, &n));
    EXPECT_TRUE(near3(float3(9, 9, 9), n));

    // Normals are the axis columns as given, not normalised; min/max corners are in box units.
    const float4x4 scaled = box(float3x3(2.f), float3(10, 0, 0));
    // Axis columns of length 2 around (10, 0, 0), with corners (-1, 0, 0) and (1, 1, 1), span
    // world x from 8 to 12. The ray from x = 0 with delta 20 therefore enters after 8 units, so t
    // = 0.4, and the normal is the negated column (-2, 0, 0).
    EXPECT_TRUE(IU::findLineBoxIntersection(float3(0, 0.5f, 0.5f), float3(20, 0, 0), scaled, float3(-1, 0, 0),
                                            float3(1, 1, 1), &t, &n));
    EXPECT_FLOAT_EQ(0.4f, t);
    EXPECT_TRUE(near3(float3(-2, 0, 0), n));
    // Null result pointers are accepted for a start inside the box.
    EXPECT_TRUE(IU::findLineBoxIntersection(float3(0, 0, 0), float3(1, 0, 0), m, half, nullptr, nullptr));
}

TEST(MathIntersection, LineBoxSeparatingAxes)
{
    const float4x4 m = box(float3x3(1.f), float3(0, 0, 0));
    const float3 half(1, 1, 1);
    // Past the corner (1, 1): only the cross-product axes separate.
    EXPECT_FALSE(IU::testLineBox(float3(-1, 3.5f, 0), float3(4.5f, -4.5f, 0), m, half));
    EXPECT_TRUE(IU::testLineBox(float3(-1, 2.5f, 0), float3(3.5f, -3.5f, 0), m, half));
    EXPECT_TRUE(IU::testLineBox(float3(-3, 0, 0), float3(6, 0, 0), m, half));
    EXPECT_FALSE(IU::testLineBox(float3(-3, 0, 0), float3(1.5f, 0, 0), m, half));
    EXPECT_TRUE(IU::testLineBox(float3(0.5f, 0, 0), float3(0.1f, 0, 0), m, half));  // inside

    // The 45 degree turn puts a corner at 5 + 1.414 along x. Growing the half size by 1.2 moves
    // that corner to 5 + 1.697, past the line at x = 6.5.
    const float4x4 turned = box(float3x3(float3(0, 0, 1), PI / 4), float3(5, 5, 0));
    EXPECT_TRUE(IU::testLineBox(float3(5, 3, 0), float3(0, 4, 0), turned, half));
    EXPECT_FALSE(IU::testLineBox(float3(6.5f, 3, 0), float3(0, 4, 0), turned, half));  // corner at 6.414
    EXPECT_TRUE(IU::testLineBox(float3(6.5f, 3, 0), float3(0, 4, 0), turned, float3(1, 1, 1) * 1.2f));
}

TEST(MathIntersection, TriangleTriangleSmallCases)
{
    const float2 a[3] = {float2(0, 0), float2(2, 0), float2(0, 2)};
    const float2 cw[3] = {float2(1, 1.5f), float2(1, -1), float2(3, 1)};  // clockwise, through edge b-c of a
    const float2 far[3] = {float2(5, 5), float2(6, 5), float2(5, 6)};
    const float2 inner[3] = {float2(0.2f, 0.2f), float2(0.5f, 0.2f), float2(0.2f, 0.5f)};
    // Overlap is checked in both argument orders. Winding does not matter, and a triangle wholly
    // inside the other counts.
    EXPECT_TRUE(IU::testTriangleTriangleOverlap(a, cw));
    EXPECT_TRUE(IU::testTriangleTriangleOverlap(cw, a));
    EXPECT_FALSE(IU::testTriangleTriangleOverlap(a, far));
    EXPECT_TRUE(IU::testTriangleTriangleOverlap(a, inner));
    EXPECT_TRUE(IU::testTriangleTriangleOverlap(inner, a));

    const float3 t[3] = {float3(0, 0, 0), float3(2, 0, 0), float3(0, 2, 0)};
    const float3 piercing[3] = {float3(0.5f, 0.5f, -1), float3(0.5f, 0.5f, 1), float3(3, 3, 0.5f)};
    const float3 above[3] = {float3(0, 0, 1), float3(2, 0, 1), float3(0, 2, 1)};
    const float3 coplanar[3] = {float3(1, 1, 0), float3(3, 1, 0), float3(1, 3, 0)};
    const float3 apart[3] = {float3(1.5f, 1.5f, 0), float3(3, 1.5f, 0), float3(1.5f, 3, 0)};
    // piercing crosses z = 0 at (0.5, 0.5), inside t, and above lies 1 unit up in a parallel
    // plane. apart starts at (1.5, 1.5), where x + y = 3 is past t's hypotenuse x + y = 2.
    // coplanar meets t only at the point (1, 1) on that hypotenuse.
    EXPECT_TRUE(IU::testTriangleTriangleOverlap(t, piercing));
    EXPECT_TRUE(IU::testTriangleTriangleOverlap(piercing, t));
    EXPECT_FALSE(IU::testTriangleTriangleOverlap(t, above));
    EXPECT_TRUE(IU::testTriangleTriangleOverlap(t, coplanar));  // touching at (1, 1)
    EXPECT_FALSE(IU::testTriangleTriangleOverlap(t, apart));
}
