/*
 * Tests the random samplers and Domain, a type that stores a sampling shape as a numbered
 * parameter list. The samplers read the C library generator, so each test reseeds with srand and
 * recomputes the expected point from the raw draws. This pins down the order in which a sampler
 * consumes values, not just its range. The draws helper reproduces those values through
 * toUnitFloat(rand()), and diskPoint and flat build the expected points. The Domain tests cover
 * the name and parameter-count tables, the setters, index bounds, and whether each type's
 * getRandom calls use the matching RandomUtil sampler with identical draws.
 */
#include "MathTestUtil.h"
#include <math/Domain.h>
#include <math/RandomUtil.h>
#include <lang/String.h>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace math;
using mathtest::near3;

namespace {

// 2pi as a float, used for angles in the expected formulas.
const float TWO_PI = 6.2831855f;

/** The first n values of random() after srand(seed), read through rand() itself. */
std::vector<float> draws(unsigned seed, int n)
{
    // Reseeding makes the stream repeat, so callers reseed with the same value before running the
    // real sampler and get these same values.
    std::srand(seed);
    std::vector<float> u;
    for (int i = 0; i < n; ++i)
        u.push_back(RandomUtil::toUnitFloat(std::rand()));
    return u;
}

float3 diskPoint(float u1, float u2, float rIn, float rOut)
{
    // The radius runs from rOut at u1 = 0 towards rIn as u1 approaches 1, through u1 squared; for
    // u1 = 0.5, rIn = 0.5 and rOut = 2 it gives 2 + 0.25·(-1.5) = 1.625.
    const float r = rOut + u1 * u1 * (rIn - rOut);
    // The second draw picks the angle, and the point lies in the xy plane around the origin.
    return float3(std::cos(u2 * TWO_PI) * r, std::sin(u2 * TWO_PI) * r, 0);
}

// Lifts a 2D result to z = 0 so that 2D and 3D cases share near3.
float3 flat(const float2& v) { return float3(v, 0); }

} // namespace

TEST(MathRandom, RawValuesMapBelowOne)
{
    const float belowOne = 0x1.fffffep-1f;
    struct Case {
        int raw;
        float expected;
    };
    // The expected values show scaling by 2^-31: raw 1 gives 2^-31 and 2^30 gives 0.5, and even
    // the largest int stays below 1.
    const Case cases[] = {
        {0, 0.f},
        {1, 0x1p-31f},
        {1 << 30, 0.5f},
        {2147483647 - 64, belowOne},  // 2^31 - 65 rounds down to the largest float below 1
        {2147483647 - 63, belowOne},  // 2^31 - 64 would round up to 1
        {2147483647, belowOne},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RandomUtil::toUnitFloat(c.raw)) << c.raw;
}

TEST(MathRandom, SamplersDrawInTheirDocumentedOrder)
{
    struct Case {
        const char* name;
        std::function<float3()> sample;
        std::function<float3(const std::vector<float>&)> expected;
    };
    // Every axis has a different extent, so a mix-up in draw order shows in the result.
    const float3 a(1, 2, 3), b(-2, 6, 11), e1(4, 0, 1), e2(0, 3, -1);
    const float2 a2(1, 2), b2(-3, 8), f1(4, 1), f2(-1, 3);
    // Expected lambdas index u in draw order; for example, the box case draws z from u[0], y from
    // u[1] and x from u[2], and the rectangle case uses e2 before e1.
    const Case cases[] = {
        {"getRandom", [] { return float3(RandomUtil::getRandom(2, 6), 0, 0); },
         [](auto& u) { return float3(2 + u[0] * 4, 0, 0); }},
        {"line", [&] { return RandomUtil::getPointOnLine(a, b); }, [&](auto& u) { return a + (b - a) * u[0]; }},
        {"line 2D", [&] { return flat(RandomUtil::getPointOnLine(a2, b2)); },
         [&](auto& u) { return flat(a2 + (b2 - a2) * u[0]); }},
        {"box", [&] { return RandomUtil::getPointInBox(a, b); },
         [&](auto& u) { return float3(1 - 3 * u[2], 2 + 4 * u[1], 3 + 8 * u[0]); }},
        {"box 2D", [&] { return flat(RandomUtil::getPointInBox(a2, b2)); },
         [&](auto& u) { return float3(1 - 4 * u[1], 2 + 6 * u[0], 0); }},
        {"rectangle", [&] { return RandomUtil::getPointOnRectangle(a, e1, e2); },
         [&](auto& u) { return a + e1 * u[1] + e2 * u[0]; }},
        {"rectangle 2D", [&] { return flat(RandomUtil::getPointOnRectangle(a2, f1, f2)); },
         [&](auto& u) { return flat(a2 + f1 * u[1] + f2 * u[0]); }},
        {"triangle", [&] { return RandomUtil::getPointOnTriangle(a, e1, e2); },
         [&](auto& u) {
             // When the two draws sum to at least 1, both are reflected to 1 - u, folding the
             // parallelogram's far half back onto the triangle.
             const bool flip = u[0] + u[1] >= 1;
             return a + e1 * (flip ? 1 - u[0] : u[0]) + e2 * (flip ? 1 - u[1] : u[1]);
         }},
        {"triangle 2D", [&] { return flat(RandomUtil::getPointOnTriangle(a2, f1, f2)); },
         [&](auto& u) {
             const bool flip = u[0] + u[1] >= 1;
             return flat(a2 + f1 * (flip ? 1 - u[0] : u[0]) + f2 * (flip ? 1 - u[1] : u[1]));
         }},
        {"disk", [] { return RandomUtil::getPointOnDisk(0.5f, 2); },
         [](auto& u) { return diskPoint(u[0], u[1], 0.5f, 2); }},
        {"disk xy", [] {
             // Overload that writes x and y through output pointers.
             float x, y;
             RandomUtil::getPointOnDisk(1, 3, &x, &y);
             return float3(x, y, 0);
         },
         [](auto& u) { return diskPoint(u[0], u[1], 1, 3); }},
        {"disk 2D", [&] { return flat(RandomUtil::getPointOnDisk(a2, 0.5f, 2)); },
         [&](auto& u) { return float3(a2, 0) + diskPoint(u[0], u[1], 0.5f, 2); }},
        {"disk 3D", [&] { return RandomUtil::getPointOnDisk(a, float3(0, 0, 5), 0.5f, 2); },
         [&](auto& u) { return a + diskPoint(u[0], u[1], 0.5f, 2); }},  // basis of z is the identity
        {"cylinder", [&] { return RandomUtil::getPointInCylinder(a, a + float3(0, 0, 4), 0.5f, 2); },
         [&](auto& u) { return a + float3(0, 0, 4 * u[2]) + diskPoint(u[0], u[1], 0.5f, 2); }},
        {"cylinder height", [] { return RandomUtil::getPointInCylinder(3, 0.5f, 2); },
         [](auto& u) { return diskPoint(u[0], u[1], 0.5f, 2) + float3(0, 0, 3 * u[2]); }},
        {"sphere", [] { return RandomUtil::getPointInSphere(0.5f, 2); },
         [](auto& u) {
             // The first draw sets z in [-1, 1) and the second sets longitude; the third, cubed,
             // moves the radius from outer 2 towards inner 0.5.
             const float z = 2 * (u[0] - 0.5f);
             const float r = 2 + u[2] * u[2] * u[2] * (0.5f - 2);
             const float s = std::sqrt(1 - z * z);
             return float3(std::cos(u[1] * TWO_PI) * s * r, std::sin(u[1] * TWO_PI) * s * r, z * r);
         }},
    };
    for (const Case& c : cases) {
        // Three precomputed draws cover every case; at most u[2] is read.
        for (unsigned seed = 1; seed <= 8; ++seed) {
            const std::vector<float> u = draws(seed, 3);
            // Reseeding replays the same draws for the real sampler.
            std::srand(seed);
            EXPECT_TRUE(near3(c.expected(u), c.sample())) << c.name << ", seed " << seed;
        }
    }
}

TEST(MathRandom, TriangleSamplesStayInside)
{
    // Both branches must occur across the 200 seeds, so the reflected path is really tested.
    bool reflected = false, direct = false;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        const std::vector<float> u = draws(seed, 2);
        (u[0] + u[1] >= 1 ? reflected : direct) = true;
        std::srand(seed);
        const float2 p = RandomUtil::getPointOnTriangle(float2(0, 0), float2(1, 0), float2(0, 1));
        // The small slack allows for rounding in the reflection.
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.y <= 1.f + 1e-6f) << seed;
    }
    EXPECT_TRUE(reflected && direct);
}

TEST(MathRandom, SphereRadiiRunFromOuterToInner)
{
    std::srand(7);
    for (int i = 0; i < 200; ++i) {
        // With inner radius 0 and outer radius 1, every point must lie within the unit ball.
        const float3 p = RandomUtil::getPointInSphere(0, 1);
        EXPECT_LE(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.f + 1e-6f);
        // Equal radii pin every point to the unit shell.
        const float3 q = RandomUtil::getPointInSphere(1, 1);
        EXPECT_NEAR(1.f, std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), 1e-5f);
    }
}

TEST(MathDomain, DefaultIsNoneWithZeroParameters)
{
    const Domain d;
    EXPECT_STREQ("NONE", d.toString().c_str());
    for (int i = 0; i < Domain::PARAMETER_COUNT; ++i)
        EXPECT_EQ(0.f, d.getParameter(i));
    // A NONE domain samples zero.
    EXPECT_TRUE(near3(float3(0, 0, 0), d.getRandomFloat3()));
    EXPECT_EQ(0.f, d.getRandomFloat());
}

TEST(MathDomain, NamesAndParameterCountsFollowTheTable)
{
    const char* names[] = {"NONE",      "CONSTANT", "RANGE",    "POINT",     "SPHERE",  "LINE",
                           "BOX",       "CYLINDER", "DISK",     "RECTANGLE", "TRIANGLE", "POINT_2D",
                           "CIRCLE_2D", "LINE_2D",  "BOX_2D",   "RECTANGLE_2D", "TRIANGLE_2D"};
    // Counts follow the setters; for example, SPHERE stores a centre and two radii (5), and
    // CYLINDER stores two endpoints and two radii (8).
    const int counts[] = {0, 1, 2, 3, 5, 6, 6, 8, 8, 9, 9, 2, 4, 4, 4, 6, 6};
    for (int i = 0; i < Domain::DOMAINTYPE_COUNT; ++i) {
        const auto type = static_cast<Domain::DomainType>(i);
        // DOMAIN_NAMES is indexed by type value.
        EXPECT_STREQ(names[i], DOMAIN_NAMES[i]);
        EXPECT_EQ(type, Domain::toDomainType(names[i]));
        EXPECT_EQ(counts[i], Domain::getParameterCount(type)) << names[i];
        Domain d;
        d.setType(type);
        EXPECT_STREQ(names[i], d.toString().c_str());
    }
    // Lookup is exact and case-sensitive; an unmatched, empty or null name gives 17, the value
    // after the last type.
    EXPECT_EQ(12, Domain::toDomainType("CIRCLE_2D"));
    EXPECT_EQ(17, Domain::toDomainType("circle_2d"));
    EXPECT_EQ(17, Domain::toDomainType("CIRCLE"));
    EXPECT_EQ(17, Domain::toDomainType(""));
    EXPECT_EQ(17, Domain::toDomainType(nullptr));
    EXPECT_EQ(5, Domain::getParameterCount(Domain::SPHERE));
    // Types outside the table have no parameters.
    EXPECT_EQ(0, Domain::getParameterCount(static_cast<Domain::DomainType>(17)));
    EXPECT_EQ(0, Domain::getParameterCount(static_cast<Domain::DomainType>(-1)));

    Domain bad;
    // setType accepts out-of-range values; toString then reports INVALID and sampling yields zero.
    for (int type : {17, 99, -1}) {
        bad.setType(static_cast<Domain::DomainType>(type));
        EXPECT_STREQ("INVALID", bad.toString().c_str());
        EXPECT_TRUE(near3(float3(0, 0, 0), bad.getRandomFloat3()));
    }
}

TEST(MathDomain, SettersStoreTheirArgumentsAndKeepTheRest)
{
    struct Case {
        std::function<void(Domain&)> set;
        const char* type;
        std::vector<float> stored;
    };
    // Triangles store a vertex and two edges: (4, 5, 6) - (1, 2, 3) = (3, 3, 3) and (0, 0, 0) -
    // (1, 2, 3) = (-1, -2, -3); in 2D, (4, 4) - (1, 2) = (3, 2) and (0, 7) - (1, 2) = (-1, 5).
    const Case cases[] = {
        {[](Domain& d) { d.setConstant(4); }, "CONSTANT", {4}},
        {[](Domain& d) { d.setRange(1, 2); }, "RANGE", {1, 2}},
        {[](Domain& d) { d.setPoint(float3(1, 2, 3)); }, "POINT", {1, 2, 3}},
        {[](Domain& d) { d.setSphere(float3(1, 2, 3), 4, 5); }, "SPHERE", {1, 2, 3, 4, 5}},
        {[](Domain& d) { d.setLine(float3(1, 2, 3), float3(4, 5, 6)); }, "LINE", {1, 2, 3, 4, 5, 6}},
        {[](Domain& d) { d.setBox(float3(1, 2, 3), float3(4, 5, 6)); }, "BOX", {1, 2, 3, 4, 5, 6}},
        {[](Domain& d) { d.setCylinder(float3(1, 2, 3), float3(4, 5, 6), 7, 8); }, "CYLINDER", {1, 2, 3, 4, 5, 6, 7, 8}},
        {[](Domain& d) { d.setDisk(float3(1, 2, 3), float3(4, 5, 6), 7, 8); }, "DISK", {1, 2, 3, 4, 5, 6, 7, 8}},
        {[](Domain& d) { d.setRectangle(float3(1, 2, 3), float3(4, 5, 6), float3(7, 8, 0)); }, "RECTANGLE",
         {1, 2, 3, 4, 5, 6, 7, 8, 0}},
        {[](Domain& d) { d.setTriangle(float3(1, 2, 3), float3(4, 5, 6), float3(0, 0, 0)); }, "TRIANGLE",
         {1, 2, 3, 3, 3, 3, -1, -2, -3}},
        {[](Domain& d) { d.setPoint2D(float2(1, 2)); }, "POINT_2D", {1, 2}},
        {[](Domain& d) { d.setCircle2D(float2(1, 2), 3, 4); }, "CIRCLE_2D", {1, 2, 3, 4}},
        {[](Domain& d) { d.setLine2D(float2(1, 2), float2(3, 4)); }, "LINE_2D", {1, 2, 3, 4}},
        {[](Domain& d) { d.setBox2D(float2(1, 2), float2(3, 4)); }, "BOX_2D", {1, 2, 3, 4}},
        {[](Domain& d) { d.setRectangle2D(float2(1, 2), float2(3, 4), float2(5, 6)); }, "RECTANGLE_2D",
         {1, 2, 3, 4, 5, 6}},
        {[](Domain& d) { d.setTriangle2D(float2(1, 2), float2(4, 4), float2(0, 7)); }, "TRIANGLE_2D",
         {1, 2, 3, 2, -1, 5}},
    };
    for (const Case& c : cases) {
        Domain d;
        // Filling every slot with 99 first reveals which slots the setter leaves untouched.
        for (int i = 0; i < Domain::PARAMETER_COUNT; ++i)
            d.setParameter(i, 99);
        c.set(d);
        EXPECT_STREQ(c.type, d.toString().c_str());
        for (int i = 0; i < Domain::PARAMETER_COUNT; ++i) {
            const float expected = i < static_cast<int>(c.stored.size()) ? c.stored[i] : 99.f;
            EXPECT_EQ(expected, d.getParameter(i)) << c.type << " p" << i;
        }
    }
}

TEST(MathDomain, ParameterIndexOutsideTheDomainIsIgnored)
{
    Domain d;
    d.setConstant(3);
    // Out-of-range writes are dropped and reads return 0; index 9 is one past the largest
    // parameter count.
    for (int index : {-1, 9, 1000, -1000}) {
        d.setParameter(index, 42);
        EXPECT_EQ(0.f, d.getParameter(index));
    }
    EXPECT_EQ(3.f, d.getParameter(0));
    EXPECT_STREQ("CONSTANT", d.toString().c_str());
    // The other slots keep the default zero and are not disturbed by the ignored writes.
    for (int i = 1; i < Domain::PARAMETER_COUNT; ++i)
        EXPECT_EQ(0.f, d.getParameter(i));
}

TEST(MathDomain, EachTypeSamplesWithItsSampler)
{
    const float3 a(1, 2, 3), b(-2, 6, 11), c(4, 0, 1);
    const float2 a2(1, 2), b2(-3, 8), c2(4, 1);
    Domain d;
    struct Case {
        std::function<void()> set;
        std::function<float3()> expected;
    };
    // Single-value domains put their value in x; triangle cases pass edge vectors because Domain
    // stores them that way.
    const Case cases[] = {
        {[&] { d.setConstant(5); }, [] { return float3(5, 0, 0); }},
        {[&] { d.setRange(2, 6); }, [] { return float3(RandomUtil::getRandom(2, 6), 0, 0); }},
        {[&] { d.setPoint(a); }, [&] { return a; }},
        {[&] { d.setSphere(a, 1, 2); }, [&] { return a + RandomUtil::getPointInSphere(1, 2); }},
        {[&] { d.setLine(a, b); }, [&] { return RandomUtil::getPointOnLine(a, b); }},
        {[&] { d.setBox(a, b); }, [&] { return RandomUtil::getPointInBox(a, b); }},
        {[&] { d.setCylinder(a, b, 1, 2); }, [&] { return RandomUtil::getPointInCylinder(a, b, 1, 2); }},
        {[&] { d.setDisk(a, b, 1, 2); }, [&] { return RandomUtil::getPointOnDisk(a, b, 1, 2); }},
        {[&] { d.setRectangle(a, b, c); }, [&] { return RandomUtil::getPointOnRectangle(a, b, c); }},
        {[&] { d.setTriangle(a, b, c); }, [&] { return RandomUtil::getPointOnTriangle(a, b - a, c - a); }},
        {[&] { d.setPoint2D(a2); }, [&] { return flat(a2); }},
        {[&] { d.setCircle2D(a2, 1, 2); }, [&] { return flat(RandomUtil::getPointOnDisk(a2, 1, 2)); }},
        {[&] { d.setLine2D(a2, b2); }, [&] { return flat(RandomUtil::getPointOnLine(a2, b2)); }},
        {[&] { d.setBox2D(a2, b2); }, [&] { return flat(RandomUtil::getPointInBox(a2, b2)); }},
        {[&] { d.setRectangle2D(a2, b2, c2); }, [&] { return flat(RandomUtil::getPointOnRectangle(a2, b2, c2)); }},
        {[&] { d.setTriangle2D(a2, b2, c2); },
         [&] { return flat(RandomUtil::getPointOnTriangle(a2, b2 - a2, c2 - a2)); }},
    };
    for (const Case& k : cases) {
        k.set();
        // Recovers the type name through toString and the name table for failure messages.
        const char* name = DOMAIN_NAMES[Domain::toDomainType(d.toString().c_str())];
        // The same seed before the expected call and the actual call gives both the same draws.
        std::srand(3);
        const float3 expected = k.expected();
        std::srand(3);
        EXPECT_TRUE(near3(expected, d.getRandomFloat3())) << name;
        // getRandomFloat2 makes the same draws and keeps x and y.
        std::srand(3);
        const float2 xy = d.getRandomFloat2();
        EXPECT_TRUE(near3(float3(expected.x, expected.y, 0), flat(xy))) << name;
        std::srand(3);
        // getRandomFloat returns the x component of the same sample.
        EXPECT_FLOAT_EQ(expected.x, d.getRandomFloat()) << name;
        // The draws consumed are the sampler's: the next value agrees too.
        std::srand(3);
        // Replays the expected sampler only to advance the stream, then reads the value that
        // follows.
        k.expected();
        const float next = RandomUtil::random();
        std::srand(3);
        d.getRandomFloat3();
        EXPECT_EQ(next, RandomUtil::random()) << name;
    }
}

TEST(MathDomain, BoxDrawsZFirst)
{
    Domain box;
    box.setBox(float3(0, 0, 0), float3(1, 2, 4));
    std::srand(11);
    const float first = RandomUtil::random();
    std::srand(11);
    const float3 p = box.getRandomFloat3();
    // The first draw goes to z, scaled by the box's z extent of 4.
    EXPECT_FLOAT_EQ(4 * first, p.z);
    std::srand(11);
    EXPECT_TRUE(near3(RandomUtil::getPointInBox(float3(0, 0, 0), float3(1, 2, 4)), p));
}

TEST(MathDomain, RangesAndTrianglesFromRawParameters)
{
    Domain d;
    std::srand(5);
    // Equal bounds give a constant 2.
    d.setRange(2, 2);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(2.f, d.getRandomFloat());
    // With reversed bounds, 5 + u(1 - 5) for u in [0, 1) gives values in (1, 5].
    d.setRange(5, 1);
    for (int i = 0; i < 200; ++i) {
        const float v = d.getRandomFloat();
        EXPECT_TRUE(v > 1 && v <= 5) << v;
    }

    // Nine coordinates set directly are a vertex and two edge vectors.
    Domain t;
    t.setType(Domain::TRIANGLE);
    // Vertex (1, 1, 1), with edges (2, 0, 0) and (0, 3, 0) lying in the plane z = 1.
    const float raw[] = {1, 1, 1, 2, 0, 0, 0, 3, 0};
    for (int i = 0; i < 9; ++i)
        t.setParameter(i, raw[i]);
    for (int i = 0; i < 200; ++i) {
        const float3 p = t.getRandomFloat3();
        EXPECT_FLOAT_EQ(1.f, p.z);
        // Dividing the offsets by the edge lengths recovers the two weights, which must lie inside
        // the unit triangle.
        const float s = (p.x - 1) / 2, u = (p.y - 1) / 3;
        EXPECT_TRUE(s >= 0 && u >= 0 && s + u <= 1 + 1e-6f) << s << " " << u;
    }
}
