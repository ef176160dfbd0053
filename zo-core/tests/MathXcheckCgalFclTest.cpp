// Cross-checks of the intersection tests against CGAL's exact predicates and
// FCL. Pairs whose reference answer flips when one shape is scaled by
// 1 +- 1e-4 about its centre are near-touching and are skipped when ours differs.

#include <math/IntersectionUtil.h>
#include <math/quaternion.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <fcl/geometry/shape/box.h>
#include <fcl/narrowphase/collision.h>
#include <gtest/gtest.h>
#include <functional>
#include <random>
#include <sstream>

using namespace math;
using IU = IntersectionUtil;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;

namespace {

// Random pairs drawn per test; the coplanar test draws a fifth of this.
const int PAIRS = 100000;
// Relative size change used to detect near-touching pairs: one shape is shrunk or grown by 1e-4
// about its centre.
const double NEAR = 1e-4;

class Random {
public:
    // Each call builds a fresh distribution over the shared engine, so the values drawn depend on
    // the order of calls within a test.
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(m_engine); }
    /** A multiple of 1/8 in [-1, 1]: exact products keep grid triangles exactly coplanar. */
    float grid() { return std::uniform_int_distribution<int>(-8, 8)(m_engine) / 8.f; }
    // Uniform point in the cube [-r, r]^3.
    float3 point(float r) { return float3(uniform(-r, r), uniform(-r, r), uniform(-r, r)); }

    float3x3 rotation()
    {
        std::normal_distribution<float> g;
        // Four Gaussian components normalised give a uniformly distributed unit quaternion, and so
        // a uniform random rotation.
        return float3x3(quaternion(g(m_engine), g(m_engine), g(m_engine), g(m_engine)).normalize());
    }

private:
    // A fixed seed makes every run draw the same shapes, so a failure can be reproduced from its
    // index.
    std::mt19937 m_engine{2024};
};

/** Counts of one comparison; a disagreement that is not near-touching fails the test. */
struct Tally {
    // compared counts agreements with the reference; skipped counts disagreements where the
    // reference itself is unstable.
    int compared = 0;
    int skipped = 0;

    /** reference(sa, sb) answers for the first shape scaled by sa and the second by sb. */
    testing::AssertionResult check(bool ours, const std::function<bool(double, double)>& reference)
    {
        // The unscaled reference answer is the one ours must match.
        const bool exact = reference(1, 1);
        if (ours == exact) {
            ++compared;
            return testing::AssertionSuccess();
        }
        // A disagreement is excused only if scaling one shape at a time by 1 - NEAR or 1 + NEAR
        // changes the reference answer, which costs up to four extra reference calls.
        if (reference(1 - NEAR, 1) != exact || reference(1 + NEAR, 1) != exact || reference(1, 1 - NEAR) != exact ||
            reference(1, 1 + NEAR) != exact) {
            ++skipped;
            return testing::AssertionSuccess();
        }
        // Otherwise the disagreement is real, and the caller's ASSERT stops the test.
        return testing::AssertionFailure() << "ours " << ours << ", reference " << exact;
    }

    // Fewer than 1% of the compared pairs may be skipped; for example, 90000 compared allows at
    // most 899 skipped.
    void expectMostlyCompared() const { EXPECT_LT(skipped, compared / 100) << compared << " compared"; }
};

K::Point_2 cgal(const float2& p) { return K::Point_2(p.x, p.y); }
K::Point_3 cgal(const float3& p) { return K::Point_3(p.x, p.y, p.z); }

K::Triangle_2 triangle(const float2* t, double s)
{
    // Scale 1 uses the input points directly, so the exact check is not disturbed by a round trip
    // through the centroid.
    if (s == 1)
        return K::Triangle_2(cgal(t[0]), cgal(t[1]), cgal(t[2]));
    // Other scales move each vertex away from the centroid (s > 1) or toward it (s < 1).
    const K::Point_2 c = CGAL::centroid(cgal(t[0]), cgal(t[1]), cgal(t[2]));
    auto at = [&](int i) { return c + (cgal(t[i]) - c) * s; };
    return K::Triangle_2(at(0), at(1), at(2));
}

K::Triangle_3 triangle(const float3* t, double s)
{
    if (s == 1)
        return K::Triangle_3(cgal(t[0]), cgal(t[1]), cgal(t[2]));
    const K::Point_3 c = CGAL::centroid(cgal(t[0]), cgal(t[1]), cgal(t[2]));
    auto at = [&](int i) { return c + (cgal(t[i]) - c) * s; };
    return K::Triangle_3(at(0), at(1), at(2));
}

/** The segment start + [0, 1] delta scaled about its midpoint. */
K::Segment_3 segment(const K::Point_3& start, const K::Vector_3& delta, double s)
{
    if (s == 1)
        return K::Segment_3(start, start + delta);
    const K::Point_3 mid = start + delta * 0.5;
    // Example: start 0, delta 2 and s = 1.1 give [-0.1, 2.1] about the midpoint 1.
    return K::Segment_3(mid - delta * (0.5 * s), mid + delta * (0.5 * s));
}

K::Vector_3 cgalVector(const float3& v) { return K::Vector_3(v.x, v.y, v.z); }

template <class P>
std::string describe(const P* a, const P* b)
{
    std::ostringstream out;
    out << "triangles";
    // Prints both triangles' vertices through CGAL's point output, so a failing pair can be
    // rebuilt.
    for (const P* t : {a, b}) {
        out << " (" << cgal(t[0]) << "), (" << cgal(t[1]) << "), (" << cgal(t[2]) << ");";
    }
    return out.str();
}

// Collinear vertices give a zero-area triangle; such pairs are dropped before comparison.
bool degenerate(const float2* t) { return CGAL::collinear(cgal(t[0]), cgal(t[1]), cgal(t[2])); }
bool degenerate(const float3* t) { return CGAL::collinear(cgal(t[0]), cgal(t[1]), cgal(t[2])); }

/** Random triangle pairs, the second shifted by offset, against CGAL. */
template <class P>
void crossCheckTriangles(const std::function<P()>& point, const P& offset)
{
    Tally tally;
    for (int n = 0; n < PAIRS; ++n) {
        P a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = point();
            // Shifting the second triangle changes the mix of overlapping and separate pairs.
            b[i] = point() + offset;
        }
        if (degenerate(a) || degenerate(b))
            continue;
        // The reference scales the first triangle by sa and the second by sb, each about its own
        // centroid.
        ASSERT_TRUE(tally.check(IU::testTriangleTriangleOverlap(a, b), [&](double sa, double sb) {
            return CGAL::do_intersect(triangle(a, sa), triangle(b, sb));
        })) << describe(a, b);
    }
    tally.expectMostlyCompared();
}

} // namespace

TEST(MathXcheckCgalFcl, TriangleTriangle2D)
{
    Random rnd;
    // Offset (0.5, 0) applied to points in [-1, 1]^2.
    crossCheckTriangles<float2>([&] { return float2(rnd.uniform(-1, 1), rnd.uniform(-1, 1)); }, float2(0.5f, 0));
}

TEST(MathXcheckCgalFcl, TriangleTriangle3D)
{
    Random rnd;
    crossCheckTriangles<float3>([&] { return rnd.point(1); }, float3(0.3f, 0, 0));
}

TEST(MathXcheckCgalFcl, CoplanarTriangles)
{
    // Planes that select each projection: x = c, y = c, z = c, x + y = c, x + y + z = c,
    // with the two coordinates that map each plane one to one onto a coordinate plane.
    struct Plane {
        std::function<float3(float, float, float)> point;
        std::function<float2(const float3&)> chart;
    };
    const Plane planes[] = {
        {[](float u, float v, float c) { return float3(c, u, v); }, [](const float3& p) { return float2(p.y, p.z); }},
        {[](float u, float v, float c) { return float3(u, c, v); }, [](const float3& p) { return float2(p.x, p.z); }},
        {[](float u, float v, float c) { return float3(u, v, c); }, [](const float3& p) { return p.xy(); }},
        {[](float u, float v, float c) { return float3(u, c - u, v); }, [](const float3& p) { return float2(p.y, p.z); }},
        {[](float u, float v, float c) { return float3(u, v, c - u - v); }, [](const float3& p) { return p.xy(); }},
    };
    Random rnd;
    Tally tally;
    for (int n = 0; n < PAIRS / 5; ++n) {
        const Plane& plane = planes[n % 5];
        // The plane constant and all in-plane coordinates are multiples of 1/8, so both triangles
        // lie exactly on one shared plane.
        const float c = rnd.grid();
        float3 a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = plane.point(rnd.grid(), rnd.grid(), c);
            b[i] = plane.point(rnd.grid(), rnd.grid(), c);
        }
        if (degenerate(a) || degenerate(b))
            continue;
        // Exact predicates confirm that every vertex of b lies in a's plane, so this test truly
        // exercises the coplanar case.
        ASSERT_TRUE(CGAL::coplanar(cgal(a[0]), cgal(a[1]), cgal(a[2]), cgal(b[0])));
        ASSERT_TRUE(CGAL::coplanar(cgal(a[0]), cgal(a[1]), cgal(a[2]), cgal(b[1])));
        ASSERT_TRUE(CGAL::coplanar(cgal(a[0]), cgal(a[1]), cgal(a[2]), cgal(b[2])));
        // Scaling in space would lift the triangles off their plane: the
        // near-touching check scales them in the plane's chart instead.
        const float2 a2[3] = {plane.chart(a[0]), plane.chart(a[1]), plane.chart(a[2])};
        const float2 b2[3] = {plane.chart(b[0]), plane.chart(b[1]), plane.chart(b[2])};
        ASSERT_TRUE(tally.check(IU::testTriangleTriangleOverlap(a, b), [&](double sa, double sb) {
            if (sa == 1 && sb == 1)
                return CGAL::do_intersect(triangle(a, 1), triangle(b, 1));
            // The chart maps the plane one to one onto a coordinate plane, so overlap in 2D
            // matches overlap in 3D for the scaled variants.
            return CGAL::do_intersect(triangle(a2, sa), triangle(b2, sb));
        })) << describe(a, b);
    }
    tally.expectMostlyCompared();
}

TEST(MathXcheckCgalFcl, SegmentTriangle)
{
    Random rnd;
    Tally tally;
    for (int n = 0; n < PAIRS; ++n) {
        float3 t[3];
        for (float3& p : t)
            p = rnd.point(1);
        const float3 start = rnd.point(1.5f);
        // Segment endpoints reach beyond the triangle's [-1, 1] cube, so many segments miss it or
        // end short of it.
        const float3 delta = rnd.point(1.5f) - start;
        if (degenerate(t))
            continue;
        const K::Point_3 s0 = cgal(start);
        const K::Vector_3 d = cgalVector(delta);
        ASSERT_TRUE(tally.check(IU::findLineTriangleIntersection(start, delta, t[0], t[1], t[2], nullptr),
                                [&](double sa, double sb) {
                                    // sa scales the segment about its midpoint and sb scales the
                                    // triangle about its centroid.
                                    return CGAL::do_intersect(segment(s0, d, sa), triangle(t, sb));
                                }))
            << n;
    }
    tally.expectMostlyCompared();
}

TEST(MathXcheckCgalFcl, SegmentOrientedBox)
{
    Random rnd;
    Tally lineBox, firstHit;
    for (int n = 0; n < PAIRS; ++n) {
        const float3x3 r = rnd.rotation();
        const float3 centre = rnd.point(0.5f);
        const float3 half(rnd.uniform(0.1f, 1), rnd.uniform(0.1f, 1), rnd.uniform(0.1f, 1));
        // The rotation r and the translation centre place a box with half extents half in space.
        const float4x4 m(r, centre);
        const float3 start = rnd.point(2);
        const float3 delta = rnd.point(2) - start;

        // The segment in the box frame: dot products with the axis columns.
        auto local = [&](const K::Point_3& p) {
            // Dotting with r's columns applies r transposed, which for a rotation is its inverse.
            // This maps into the frame where the box is axis-aligned at the origin.
            const K::Vector_3 d = p - cgal(centre);
            return K::Point_3(d * cgalVector(r.getColumn(0)), d * cgalVector(r.getColumn(1)),
                              d * cgalVector(r.getColumn(2)));
        };
        const K::Point_3 s0 = local(cgal(start));
        // The direction is mapped as the difference of two mapped points, which cancels the centre
        // offset.
        const K::Vector_3 d = local(cgal(start) + cgalVector(delta)) - s0;
        auto reference = [&](double sa, double sb) {
            // The box grows about its centre by sb, matching half extents times sb.
            const K::Iso_cuboid_3 box(K::Point_3(-half.x * sb, -half.y * sb, -half.z * sb),
                                      K::Point_3(half.x * sb, half.y * sb, half.z * sb));
            return CGAL::do_intersect(segment(s0, d, sa), box);
        };
        ASSERT_TRUE(lineBox.check(IU::testLineBox(start, delta, m, half), reference)) << n;
        // Both functions are checked against the same reference with separate tallies, so each
        // must keep its own skip rate under 1%.
        ASSERT_TRUE(firstHit.check(IU::findLineBoxIntersection(start, delta, m, half, nullptr, nullptr), reference))
            << n;
    }
    lineBox.expectMostlyCompared();
    firstHit.expectMostlyCompared();
}

TEST(MathXcheckCgalFcl, BoxBoxAgainstFcl)
{
    Random rnd;
    Tally tally;
    for (int n = 0; n < PAIRS; ++n) {
        const float3 halfA(rnd.uniform(0.1f, 1), rnd.uniform(0.1f, 1), rnd.uniform(0.1f, 1));
        const float3 halfB(rnd.uniform(0.1f, 1), rnd.uniform(0.1f, 1), rnd.uniform(0.1f, 1));
        const float3x3 r = rnd.rotation();
        const float3 centre = rnd.point(2);

        // Box B gets rotation r and translation centre, and box A stays at the origin unrotated,
        // matching the float4x4(r, centre) passed to testBoxBox.
        fcl::Transform3d pose = fcl::Transform3d::Identity();
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                pose.linear()(i, j) = r.m[i][j];
        }
        pose.translation() = fcl::Vector3d(centre.x, centre.y, centre.z);
        auto reference = [&](double sa, double sb) {
            // FCL boxes take full side lengths, hence twice the scaled half extents.
            fcl::CollisionObjectd a(std::make_shared<fcl::Boxd>(2 * sa * halfA.x, 2 * sa * halfA.y, 2 * sa * halfA.z));
            fcl::CollisionObjectd b(std::make_shared<fcl::Boxd>(2 * sb * halfB.x, 2 * sb * halfB.y, 2 * sb * halfB.z),
                                    pose);
            fcl::CollisionRequestd request;
            fcl::CollisionResultd result;
            fcl::collide(&a, &b, request, result);
            return result.isCollision();
        };
        ASSERT_TRUE(tally.check(IU::testBoxBox(halfA, float4x4(r, centre), halfB), reference)) << n;
    }
    tally.expectMostlyCompared();
}
