/*
 * Checks triangle sorting and bone-palette handling on primitives built by small helpers.
 * trianglesAt gives each requested centre its own triangle, with vertices and indices numbered
 * consecutively, so triangleOrder can read the sorted order back as triangle numbers. The sort
 * tests cover distance from a point under a world transform, distance from the box centre,
 * leftover and out-of-range indices, skinned centres and a reference data file, reusing one
 * SortBuffer across sorts. The bone tests build skinned-only vertices with skinned and check
 * packBones and findSplit against palettes traced by hand.
 */
#include "TestPrimitive.h"
#include "TreePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

using gr::VertexFormat;
using math::float3;
using math::float4;
using math::float4x4;
using namespace primtest;

namespace {

typedef VertexFormat VF;

const float NaN = std::numeric_limits<float>::quiet_NaN();

VF positionFormat() {
    VF f;
    f.addPosition(VF::V3_32);
    return f;
}

VF skinnedFormat() {
    VF f = positionFormat();
    f.addWeights(VF::V4_32, VF::V4_32);
    return f;
}

/**
 * Triangle t has its centre at (x, 1/3, z) of the given points, vertices 3t..3t+2 and indices 3t..3t+2
 * (plus any extra indices, all 0).
 */
PrimitivePtr trianglesAt(const VF& format, const std::vector<float3>& centres, int extraIndices = 0) {
    const int t = int(centres.size());
    PrimitivePtr p = makePrimitive(format, 3 * t, 3 * t + extraIndices);
    for (int i = 0; i < t; ++i) {
        const float x = centres[size_t(i)].x, z = centres[size_t(i)].z;
        // Corners at x-1, x+1 and x over y 0..1 put each triangle's vertex average at (x, 1/3, z)
        // and its box at x±1, y 0..1.
        const float4 corners[3] = {float4(x - 1, 0, z, 0), float4(x + 1, 0, z, 0), float4(x, 1, z, 0)};
        p->setVertexPositions(3 * i, corners, 3);
        // Each triangle indexes its own three vertices in order, which triangleOrder relies on.
        const int index[3] = {3 * i, 3 * i + 1, 3 * i + 2};
        p->setIndices(3 * i, index, 3);
    }
    return p;
}

// Recovers triangle numbers from trianglesAt's layout: each triple must still be consecutive, and
// its first index divided by 3 is the triangle, so the triple 3, 4, 5 reads as triangle 1.
std::vector<int> triangleOrder(const gr::DIPrimitive& p) {
    std::vector<int> order;
    const std::vector<int> index = indicesOf(p);
    // Integer division by 3 skips any leftover indices that make no whole triangle.
    for (int t = 0; t < p.indices() / 3; ++t) {
        EXPECT_EQ(index[size_t(3 * t)] + 1, index[size_t(3 * t + 1)]);
        order.push_back(index[size_t(3 * t)] / 3);
    }
    return order;
}

float4x4 translation(float x, float y, float z) {
    float4x4 m(1.f);
    m.setTranslation(float3(x, y, z));
    return m;
}

/** A bone matrix as bones are stored: transposed, translation in the last row. */
float4x4 boneTranslation(float z) {
    float4x4 m(1.f);
    // The last row's third column holds the move along z, so a bone read this way shifts a vertex
    // by z.
    m.m[3][2] = z;
    // The column a row-major reading would take as translation: never read.
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 1000;
    return m;
}

} // namespace

TEST(TriangleSort, DistanceOrder) {
    const float3 origin(0, 0, 0);
    const float4x4 identity(1.f);
    gr::SortBuffer buffer;
    PrimitivePtr p = trianglesAt(positionFormat(), {{0, 0, 10}, {0, 0, 2}});
    // From the origin, triangle 0 at z 10 is farther than triangle 1 at z 2, so back to front
    // keeps 0 first.
    p->sortBackToFront(origin, identity, nullptr, 0, buffer);
    EXPECT_EQ(std::vector<int>({0, 1}), triangleOrder(*p));
    p->sortFrontToBack(origin, identity, nullptr, 0, buffer);
    EXPECT_EQ(std::vector<int>({1, 0}), triangleOrder(*p));
    // The world transform moves the centres before measuring: both behind the point, the far one now second.
    p->sortBackToFront(origin, translation(0, 0, -100), nullptr, 0, buffer);
    // The centres land at z -90 and -98, so triangle 1 at distance 98 is now the farther.
    EXPECT_EQ(std::vector<int>({1, 0}), triangleOrder(*p));

    // Outside in measures from the box centre, (2, 0.5, 6.5) here.
    PrimitivePtr q = trianglesAt(positionFormat(), {{4, 0, 7}, {0, 0, 12}, {1, 0, 1}, {0, 0, 5}});
    q->sortOutsideIn(buffer);
    // Squared distances from (2, 0.5, 6.5) are about 34.3 for triangle 1, 31.3 for 2, 6.3 for 3
    // and 4.3 for 0, taken farthest first.
    EXPECT_EQ(std::vector<int>({1, 2, 3, 0}), triangleOrder(*q));
    q->sortInsideOut(buffer);
    EXPECT_EQ(std::vector<int>({0, 3, 2, 1}), triangleOrder(*q));
}

TEST(TriangleSort, LeftoverIndicesAndEmptyLists) {
    gr::SortBuffer buffer;
    // One extra index makes seven, leaving a tail that is not a whole triangle.
    PrimitivePtr p = trianglesAt(positionFormat(), {{0, 0, 2}, {0, 0, 10}}, 1);
    const int seventh = 5;
    p->setIndices(6, &seventh, 1);
    p->sortBackToFront(float3(0, 0, 0), float4x4(1.f), nullptr, 0, buffer);
    // The two triples swap whole, and the seventh index stays last.
    EXPECT_EQ(std::vector<int>({3, 4, 5, 0, 1, 2, 5}), indicesOf(*p));

    // No indices: nothing to reorder.
    PrimitivePtr q = makePrimitive(positionFormat(), 6, 0);
    q->sortFrontToBack(float3(0, 0, 0), float4x4(1.f), nullptr, 0, buffer);
    q->sortOutsideIn(buffer);
    EXPECT_EQ(0, q->indices());

    // Two indices are no triangle.
    PrimitivePtr r = makePrimitive(positionFormat(), 3, 2);
    const int two[2] = {2, 1};
    r->setIndices(0, two, 2);
    r->sortInsideOut(buffer);
    // A list shorter than three indices comes back unchanged.
    EXPECT_EQ(std::vector<int>({2, 1}), indicesOf(*r));
}

TEST(TriangleSort, IndicesPastTheVerticesReadZeros) {
    // Index values come from files; one naming no vertex counts as the origin.
    gr::SortBuffer buffer;
    PrimitivePtr p = trianglesAt(positionFormat(), {{0, 0, 4}, {0, 0, 3}});
    // The second triangle is pointed at vertices that do not exist among the six.
    const int far[3] = {60000, 60001, 65535};
    p->setIndices(3, far, 3);
    p->sortFrontToBack(float3(0, 0, 0), float4x4(1.f), nullptr, 0, buffer);
    // Read as the origin, the out-of-range triple is nearer than triangle 0 at z 4, so front to
    // back puts it first.
    EXPECT_EQ(std::vector<int>({60000, 60001, 65535, 0, 1, 2}), indicesOf(*p));
}

TEST(TriangleSort, Center) {
    PrimitivePtr p = makePrimitive(positionFormat(), 3, 0);
    const float4 v[3] = {float4(-1, 0, 0, 0), float4(3, 2, 0, 0), float4(0, 0, 4, 0)};
    p->setVertexPositions(0, v, 3);
    // The result is the middle of the bounding box, not the vertex average: x -1..3 gives 1, y
    // 0..2 gives 1, z 0..4 gives 2, where the average would be (2/3, 2/3, 4/3).
    const float3 c = p->center();
    EXPECT_EQ(1, c.x);
    EXPECT_EQ(1, c.y);
    EXPECT_EQ(2, c.z);
    // With no vertices the centre is the origin.
    const float3 none = makePrimitive(positionFormat(), 0, 0)->center();
    EXPECT_TRUE(none.x == 0 && none.y == 0 && none.z == 0);
}

TEST(TriangleSort, SkinnedCentres) {
    // Triangle 0 sits at z 10, triangle 1 at z 2, skinned by two bones: 0 stays, 1 moves by 20.
    // The world transform (a move by -100) would reverse the order if it were applied.
    const float4x4 bones[2] = {float4x4(1.f), boneTranslation(20)};
    // Each case binds the three vertices of triangle 1. Moved means its skinned centre ends beyond
    // triangle 0's z 10, so back to front puts triangle 1 first.
    const struct {
        float4 boneIndices, weights;
        bool moved;
    } cases[] = {
        {float4(1, 0, 0, 0), float4(1, 0, 0, 0), true},       // z 22
        {float4(0, 1, 0, 0), float4(0.5f, 0.9f, 0, 0), true},  // z 12: w.y is not read
        {float4(0, 1, 0, 0), float4(0.75f, 0, 0, 0), false},   // z 7
        {float4(1, 1, 0, 0), float4(0, 0, 0, 0), true},
        {float4(-1, 1, 0, 0), float4(1, 0, 0, 0), false},      // outside: untransformed
        {float4(2, 1, 0, 0), float4(1, 0, 0, 0), false},
        {float4(255, 1, 0, 0), float4(1, 0, 0, 0), false},
        {float4(NaN, 1, 0, 0), float4(1, 0, 0, 0), false},
        {float4(1.5f, 0, 0, 0), float4(1, 0, 0, 0), true},
    };
    gr::SortBuffer buffer;
    // In the second case bone 1 gets 1 - 0.5, giving 0.5 × 2 + 0.5 × 22 = 12. In the third, 0.75 ×
    // 2 + 0.25 × 22 = 7, short of 10. The last case moves, so index 1.5 selects bone 1.
    for (const auto& c : cases) {
        PrimitivePtr p = trianglesAt(skinnedFormat(), {{0, 0, 10}, {0, 0, 2}});
        const float4 i[3] = {c.boneIndices, c.boneIndices, c.boneIndices};
        const float4 w[3] = {c.weights, c.weights, c.weights};
        // Vertices 3..5 are triangle 1, while triangle 0 is bound fully to the identity bone 0
        // below.
        p->setVertexBoneIndices(3, i, 3);
        p->setVertexBoneWeights(3, w, 3);
        const float4 rest[3] = {float4(0, 0, 0, 0), float4(0, 0, 0, 0), float4(0, 0, 0, 0)};
        const float4 full[3] = {float4(1, 0, 0, 0), float4(1, 0, 0, 0), float4(1, 0, 0, 0)};
        p->setVertexBoneIndices(0, rest, 3);
        p->setVertexBoneWeights(0, full, 3);
        // Bones are passed, so the world move of -100 is not applied: the unmoved cases keep {0,
        // 1}, which the move would have reversed.
        p->sortBackToFront(float3(0, 0, 0), translation(0, 0, -100), bones, 2, buffer);
        EXPECT_EQ(c.moved ? std::vector<int>({1, 0}) : std::vector<int>({0, 1}), triangleOrder(*p))
            << toString(c.boneIndices).c_str() << " " << toString(c.weights).c_str();
    }
}

TEST(TriangleSort, MatchesPythonReference) {
    // Made by tests/ext/triangle_sort.py.
    std::ifstream in(zotest::treePath(ZO_TEST_DATA_DIR "/triangle_sort.txt"));
    ASSERT_TRUE(in.good());
    float3 point;
    in >> point.x >> point.y >> point.z;
    float4x4 world;
    // The file holds the point, then 16 matrix entries row by row, then the triangle count, 3t
    // vertex positions and t expected triangle numbers.
    for (int i = 0; i < 16; ++i)
        in >> world.m[i / 4][i % 4];
    int t = 0;
    in >> t;
    // Indices run 0..3t-1 in order so that triangleOrder can read triangle numbers back.
    PrimitivePtr p = makePrimitive(positionFormat(), 3 * t, 3 * t);
    for (int i = 0; i < 3 * t; ++i) {
        float4 v(0, 0, 0, 0);
        in >> v.x >> v.y >> v.z;
        p->setVertexPositions(i, &v, 1);
        p->setIndices(i, &i, 1);
    }
    std::vector<int> expected(static_cast<size_t>(t));
    for (int& e : expected)
        in >> e;
    // A short or malformed file leaves the stream failed and stops the test here.
    ASSERT_TRUE(in.good());

    gr::SortBuffer buffer;
    p->sortBackToFront(point, world, nullptr, 0, buffer);
    EXPECT_EQ(expected, triangleOrder(*p));
    // Sorting again starts from the new order and ends in the same one.
    p->sortFrontToBack(point, world, nullptr, 0, buffer);
    EXPECT_EQ(std::vector<int>(expected.rbegin(), expected.rend()), triangleOrder(*p));
}

TEST(TriangleSort, BufferKeepsItsLargestSize) {
    gr::SortBuffer buffer;
    // After reset(300, 100) the short area starts 400 bytes past the floats, four bytes per unit
    // of the second argument; reset(3, 1) gives 4.
    buffer.reset(300, 100);
    float* floats = buffer.floats();
    EXPECT_EQ(reinterpret_cast<unsigned char*>(floats) + 400, reinterpret_cast<unsigned char*>(buffer.shorts()));
    // Shrinking keeps the same float storage.
    buffer.reset(3, 1);
    EXPECT_EQ(floats, buffer.floats());
    EXPECT_EQ(reinterpret_cast<unsigned char*>(floats) + 4, reinterpret_cast<unsigned char*>(buffer.shorts()));
}

namespace {

struct BoneVertex {
    float4 indices, weights;
};

// Only bone indices and weights are set per vertex, and indices run 0..3t-1 in order; positions
// stay as makePrimitive leaves them.
PrimitivePtr skinned(const std::vector<BoneVertex>& vertices, int triangles) {
    PrimitivePtr p = makePrimitive(skinnedFormat(), int(vertices.size()), 3 * triangles);
    for (int v = 0; v < int(vertices.size()); ++v) {
        p->setVertexBoneIndices(v, &vertices[size_t(v)].indices, 1);
        p->setVertexBoneWeights(v, &vertices[size_t(v)].weights, 1);
    }
    for (int i = 0; i < 3 * triangles; ++i)
        p->setIndices(i, &i, 1);
    return p;
}

std::vector<float4> boneIndicesOf(const gr::DIPrimitive& p) {
    std::vector<float4> out(size_t(p.vertices()));
    p.getVertexBoneIndices(0, out.data(), p.vertices());
    return out;
}

::testing::AssertionResult equals(const float4& v, float x, float y, float z, float w) {
    if (v.x == x && v.y == y && v.z == z && v.w == w)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << toString(v).c_str();
}

std::vector<int> toVector(const lang::Array<int>& a) { return std::vector<int>(a.begin(), a.end()); }

} // namespace

TEST(BonePalette, PackBones) {
    PrimitivePtr p = skinned({{float4(7, 3, 0, 0), float4(0.5f, 0.5f, 0, 0)}, {float4(3, 9, 0, 0), float4(1, 0, 0, 0)}},
                             0);
    // Only slots with nonzero weight count, so bones 3 and 7 are used, listed ascending, and 9
    // with weight 0 is dropped. Slots then hold palette positions: 7 becomes 1, 3 becomes 0, and
    // unweighted slots become 0.
    p->packBones();
    ASSERT_EQ(2, p->usedBones());
    EXPECT_EQ(3, p->usedBoneArray()[0]);
    EXPECT_EQ(7, p->usedBoneArray()[1]);
    const std::vector<float4> i = boneIndicesOf(*p);
    EXPECT_TRUE(equals(i[0], 1, 0, 0, 0));
    EXPECT_TRUE(equals(i[1], 0, 0, 0, 0));

    // Numbers outside 0..254 (NaN too) are no bones and map to 0; 254 is the last one.
    PrimitivePtr q = skinned({{float4(255, -1, NaN, 12), float4(1, 1, 1, 1)}, {float4(254, 300, 0, 0), float4(1, 1, 0, 0)}},
                             0);
    // Vertex 0 keeps only 12, at position 0, and vertex 1 keeps 254, at position 1; 255, -1, NaN
    // and 300 all map to 0.
    q->packBones();
    ASSERT_EQ(2, q->usedBones());
    EXPECT_EQ(12, q->usedBoneArray()[0]);
    EXPECT_EQ(254, q->usedBoneArray()[1]);
    const std::vector<float4> j = boneIndicesOf(*q);
    EXPECT_TRUE(equals(j[0], 0, 0, 0, 0));
    EXPECT_TRUE(equals(j[1], 1, 0, 0, 0));

    // Without bone indices nothing changes.
    PrimitivePtr r = makePrimitive(positionFormat(), 3, 0);
    const unsigned char old[1] = {5};
    // The format has no bone indices, so the palette set here stays as it is.
    r->setUsedBones(old, 1);
    r->packBones();
    EXPECT_EQ(1, r->usedBones());
}

TEST(BonePalette, FindSplit) {
    // Triangles 0: positions 0 and 1; 1: 2; 2: 0; 3: 3 and 5 (past the palette of 4, ignored).
    // Unweighted slots name 3 and never count.
    const BoneVertex b0 = {float4(0, 3, 3, 3), float4(1, 0, 0, 0)};
    const BoneVertex b01 = {float4(0, 1, 3, 3), float4(0.5f, 0.5f, 0, 0)};
    const BoneVertex b2 = {float4(2, 3, 3, 3), float4(1, 0, 0, 0)};
    const BoneVertex b35 = {float4(3, 5, 0, 0), float4(0.5f, 0.5f, 0, 0)};
    const unsigned char palette[4] = {10, 11, 12, 13};
    const struct {
        int maxBones;
        std::vector<int> taken, remaining;
    } cases[] = {
        {4, {1, 2, 0, 3}, {}},
        {3, {1, 2, 0}, {3}},
        {1, {1}, {0, 2, 3}},
        {0, {}, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        // Vertices come in threes per triangle: triangle 0 is b01, b0, b0; triangle 1 is all b2;
        // triangle 2 is all b0; triangle 3 is all b35.
        PrimitivePtr p = skinned({b01, b0, b0, b2, b2, b2, b0, b0, b0, b35, b35, b35}, 4);
        p->setUsedBones(palette, 4);
        lang::Array<int> taken, remaining;
        taken.add(99);
        // Both lists receive triangle numbers, and the 99 put in taken beforehand is gone, so
        // taken is cleared first. With 3 bones, triangles 0..2 fit in positions 0..2, and triangle
        // 3, which needs position 3, remains.
        p->findSplit(c.maxBones, taken, remaining);
        EXPECT_EQ(c.taken, toVector(taken)) << c.maxBones;
        EXPECT_EQ(c.remaining, toVector(remaining)) << c.maxBones;
    }

    // One bone shared by every triangle: one bone takes them all, none takes nothing.
    for (int maxBones : {0, 1, 2}) {
        PrimitivePtr p = skinned(std::vector<BoneVertex>(9, b0), 3);
        p->setUsedBones(palette, 1);
        lang::Array<int> taken, remaining;
        p->findSplit(maxBones, taken, remaining);
        EXPECT_EQ(maxBones ? 3 : 0, taken.size());
        EXPECT_EQ(maxBones ? 0 : 3, remaining.size());
    }
}
