/*
 * Checks that DIPrimitive lays out each vertex stream and then the 16-bit indices one after
 * another in one block, starting 64 bytes in. The tests cover conversion between stored and given
 * formats, size and range refusals that leave the primitive as it was, and truncation of counts
 * and ranges to their stored widths. They also check which fields reset keeps. The helpers measure
 * stream offsets against block() and scan the used bytes for anything nonzero. Failures are
 * compared as the text that thrownMessage returns.
 */
#include "TestPrimitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using gr::VertexFormat;
using math::float4;
using namespace primtest;

namespace {

// This is the text expected when a call throws nothing. The sizes test tells accepted cases apart
// by comparing against this same pointer.
const char* const NOTHING = "<nothing thrown>";

typedef VertexFormat VF;

// The format has 12-byte positions and 8-byte texture coordinates, 20 bytes a vertex.
VF quadFormat(int alignEach) {
    VF f;
    f.addPosition(VF::V3_32).addTextureCoordinate(VF::V2_32);
    f.setAlignEach(alignEach);
    return f;
}

// Gives a stream's byte offset from block(), or -1 when the format has no such stream; the pitch
// is written either way.
int offsetOf(gr::DIPrimitive& p, VF::DataType type, int* pitch) {
    unsigned char* data;
    p.getVertexDataPtr(type, &data, pitch);
    return data ? int(data - p.block()) : -1;
}

// The scan covers memoryUsed() bytes: header, streams and indices.
bool blockIsZero(const gr::DIPrimitive& p) {
    for (int i = 0; i < p.memoryUsed(); ++i) {
        if (p.block()[i] != 0)
            return false;
    }
    return true;
}

} // namespace

TEST(DIPrimitive, BlockLayout) {
    PrimitivePtr p = makePrimitive(quadFormat(4), 4, 6);
    int pitch = 0;
    // Streams follow each other rather than interleave. Positions start at 64, texture coordinates
    // at 64 + 4 x 12 = 112, and indices at 112 + 4 x 8 = 144. Six 2-byte indices end the block at
    // 156.
    EXPECT_EQ(64, offsetOf(*p, VF::DT_POSITION, &pitch));
    EXPECT_EQ(12, pitch);
    EXPECT_EQ(112, offsetOf(*p, VF::DT_TEX0, &pitch));
    EXPECT_EQ(8, pitch);
    EXPECT_EQ(-1, offsetOf(*p, VF::DT_NORMAL, &pitch));
    EXPECT_EQ(0, pitch);
    unsigned short* index;
    int indexSize;
    p->getIndexDataPtr(&index, &indexSize);
    EXPECT_EQ(144, reinterpret_cast<unsigned char*>(index) - p->block());
    EXPECT_EQ(2, indexSize);
    EXPECT_EQ(156, p->memoryUsed());
    EXPECT_EQ(80, p->vertexDataSize());
    EXPECT_EQ(20, p->vertexSize());
    // A new block starts zeroed, and the vertex and index ranges cover all vertices and indices.
    EXPECT_TRUE(blockIsZero(*p));
    EXPECT_EQ(0, p->vertexRangeBegin());
    EXPECT_EQ(4, p->vertexRangeEnd());
    EXPECT_EQ(6, p->indexRangeEnd());

    // Without indices there is no index pointer.
    PrimitivePtr q = makePrimitive(quadFormat(4), 4, 0);
    q->getIndexDataPtr(&index, &indexSize);
    EXPECT_EQ(nullptr, index);
}

TEST(DIPrimitive, UnalignedStreamsRoundTrip) {
    // alignEach 1 puts the V3_32 stream at an odd offset; every format still reads back what it stored.
    VF f;
    f.addPosition(VF::V3_8).addNormal(VF::V3_32).addDiffuse(VF::V4_8).addTangent(VF::S_16);
    f.addTextureCoordinate(VF::V2_16F).addTextureCoordinate(VF::V3_8);
    f.setAlignEach(1);
    PrimitivePtr p = makePrimitive(f, 3, 0);
    int pitch;
    // With alignEach 1 nothing is padded: three 3-byte positions put the normals at 64 + 9 = 73.
    EXPECT_EQ(64 + 3 * 3, offsetOf(*p, VF::DT_NORMAL, &pitch));
    EXPECT_EQ(3 + 12 + 4 + 4 + 3 + 2, p->vertexSize());

    // Components a format lacks read back as 0. The 8-bit formats store signed bytes, so 200 wraps
    // to -56 while -128 and 127 survive. The half-float V2_16F holds 0.5 and 2048 exactly, and
    // S_16 keeps only x.
    const struct {
        VF::DataType type;
        float4 in, out;
    } cases[] = {
        {VF::DT_POSITION, float4(1, -2, 3, 9), float4(1, -2, 3, 0)},
        {VF::DT_NORMAL, float4(0.25f, -1e6f, 7.5f, 9), float4(0.25f, -1e6f, 7.5f, 0)},
        {VF::DT_DIFFUSE, float4(200, 1, -3, 127), float4(-56, 1, -3, 127)},
        {VF::DT_TEX0, float4(0.5f, 2048, 1, 1), float4(0.5f, 2048, 0, 0)},
        {VF::DT_TEX1, float4(-128, 127, 5, 5), float4(-128, 127, 5, 0)},
        {VF::DT_TANGENT, float4(-300, 4, 4, 4), float4(-300, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const float4 in[3] = {float4(0, 0, 0, 0), c.in, float4(0, 0, 0, 0)};
        // Three vertices are written with zero neighbours, and only the middle one is checked.
        // memcmp compares bit patterns, so a -0 read back where 0 is expected would fail.
        p->setVertexData(c.type, 0, in, 3);
        float4 out[3];
        p->getVertexData(c.type, 0, out, 3);
        EXPECT_EQ(0, std::memcmp(&c.out, &out[1], sizeof c.out)) << VF::toString(c.type);
    }
    // Data given in another format is converted on the way in.
    const int16_t shorts[2] = {-7, 300};
    // Source data in V2_16 is converted into the stream's V2_16F on the way in; -7 and 300 are
    // exact as half floats.
    p->setVertexData(VF::DT_TEX0, 2, shorts, VF::V2_16, 1);
    float4 out;
    p->getVertexTextureCoordinates(2, 0, &out, 1);
    EXPECT_EQ(-7, out.x);
    EXPECT_EQ(300, out.y);
}

TEST(DIPrimitive, SizesAndRefusals) {
    VF big;
    big.addPosition(VF::V4_32);
    // The largest index count accepted is 65535, while 65536 and negative counts are refused.
    const struct {
        int vertices, indices;
        const char* message;
    } cases[] = {
        {4, 65535, NOTHING},
        {0, 0, NOTHING},
        {4, 65536, "Invalid primitive size: 4 vertices, 65536 indices"},
        {4, 70000, "Invalid primitive size: 4 vertices, 70000 indices"},
        {-1, 0, "Invalid primitive size: -1 vertices, 0 indices"},
        {4, -3, "Invalid primitive size: 4 vertices, -3 indices"},
        // 16 x 2^27 + 64 bytes passes 2^31 - 1.
        {1 << 27, 0, "Invalid primitive size: 1.34218e+08 vertices, 0 indices"},
    };
    // Each case starts from a fresh primitive holding a position with z 7 and 3 indices, so a
    // refusal can be seen to change nothing.
    for (const auto& c : cases) {
        PrimitivePtr p = makePrimitive(quadFormat(4), 2, 3);
        const float4 v(5, 6, 7, 0);
        p->setVertexPositions(1, &v, 1);
        EXPECT_EQ(c.message, thrownMessage([&] { p->setFormat(big, c.vertices, c.indices); }))
            << c.vertices << " " << c.indices;
        if (c.message != NOTHING) {
            // A refused size changes nothing.
            float4 out;
            p->getVertexPositions(1, &out, 1);
            EXPECT_EQ(7, out.z);
            EXPECT_EQ(3, p->indices());
        } else {
            // An accepted size sets the index count and index range end to the new count, and
            // leaves a zeroed block.
            EXPECT_EQ(c.indices, p->indices());
            EXPECT_EQ(c.indices, p->indexRangeEnd());
            EXPECT_TRUE(blockIsZero(*p));
        }
    }
}

TEST(DIPrimitive, IndexSizes) {
    const uint8_t bytes[3] = {200, 1, 255};
    const uint16_t shorts[3] = {65535, 0, 1234};
    // Indices are stored in 16 bits. Four-byte sources keep their low half, so 65537 becomes 1 and
    // 0x12345678 becomes 0x5678. Element sizes other than 1, 2 and 4 are ignored without throwing,
    // which leaves the nines.
    const uint32_t words[3] = {65537, 65535, 0x12345678};
    const int ints[3] = {65537, -1, 7};
    const struct {
        const void* data;
        int size;
        std::vector<int> stored;
    } cases[] = {
        {bytes, 1, {200, 1, 255}},
        {shorts, 2, {65535, 0, 1234}},
        {words, 4, {1, 65535, 0x5678}},
        {words, 3, {9, 9, 9}},
        {words, 8, {9, 9, 9}},
    };
    for (const auto& c : cases) {
        PrimitivePtr p = makePrimitive(quadFormat(4), 4, 4);
        const int nines[3] = {9, 9, 9};
        p->setIndices(1, nines, 3);
        p->setIndexData(1, c.data, c.size, 3);
        // Index 0 is never written and stays 0 from the zeroed block.
        EXPECT_EQ(std::vector<int>({0, c.stored[0], c.stored[1], c.stored[2]}), indicesOf(*p)) << c.size;
    }
    PrimitivePtr p = makePrimitive(quadFormat(4), 4, 3);
    // Ints go through the same truncation: 65537 becomes 1 and -1 becomes 65535.
    p->setIndices(0, ints, 3);
    EXPECT_EQ(std::vector<int>({1, 65535, 7}), indicesOf(*p));
}

TEST(DIPrimitive, RangeRefusals) {
    PrimitivePtr p = makePrimitive(quadFormat(4), 4, 6);
    float4 v[8] = {};
    int ints[8] = {};
    // A range is refused when first or count is negative, or first + count passes the size (4
    // vertices, 6 indices). First 4 with count 0 is allowed, and a first of 0x7FFFFFFF is refused.
    // Texture sets 4, 5 and -1 are refused with the same message naming first and count, while set
    // 3 is accepted in AbsentTypes.
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { p->setVertexPositions(0, v, 4); }, NOTHING},
        {[&] { p->getVertexNormals(4, v, 0); }, NOTHING},
        {[&] { p->setIndices(2, ints, 4); }, NOTHING},
        {[&] { p->setVertexPositions(3, v, 2); }, "Primitive data out of range: first 3, count 2, size 4"},
        {[&] { p->setVertexPositions(-1, v, 1); }, "Primitive data out of range: first -1, count 1, size 4"},
        {[&] { p->getVertexPositions(0, v, -1); }, "Primitive data out of range: first 0, count -1, size 4"},
        {[&] { p->getVertexData(VF::DT_NORMAL, 2, v, 3); }, "Primitive data out of range: first 2, count 3, size 4"},
        {[&] { p->setVertexData(VF::DT_TEX0, 0x7FFFFFFF, v, VF::V4_32, 2); },
         "Primitive data out of range: first 2.14748e+09, count 2, size 4"},
        {[&] { p->setVertexTextureCoordinates(0, 4, v, 1); }, "Primitive data out of range: first 0, count 1, size 4"},
        {[&] { p->getVertexTextureCoordinates(0, 5, v, 1); }, "Primitive data out of range: first 0, count 1, size 4"},
        {[&] { p->getVertexTextureCoordinates(1, -1, v, 1); }, "Primitive data out of range: first 1, count 1, size 4"},
        {[&] { p->setIndices(5, ints, 2); }, "Primitive data out of range: first 5, count 2, size 6"},
        {[&] { p->setIndexData(-2, ints, 2, 1); }, "Primitive data out of range: first -2, count 1, size 6"},
        {[&] { p->getIndices(0, ints, 7); }, "Primitive data out of range: first 0, count 7, size 6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message, thrownMessage(c.call));
}

TEST(DIPrimitive, AbsentTypes) {
    PrimitivePtr p = makePrimitive(quadFormat(4), 4, 0);
    const float4 ones[4] = {float4(1, 1, 1, 1), float4(1, 1, 1, 1), float4(1, 1, 1, 1), float4(1, 1, 1, 1)};
    p->setVertexNormals(0, ones, 4);
    p->setVertexTextureCoordinates(0, 3, ones, 4);
    // Writes to an absent stream, to absent set 3 and to an undefined type are all ignored. Reads
    // of an absent stream fill the output with zeros.
    p->setVertexData(VF::DataType(40), 0, ones, 4);
    EXPECT_TRUE(blockIsZero(*p));
    float4 out[4];
    std::fill(out, out + 4, float4(9, 9, 9, 9));
    p->getVertexNormals(0, out, 4);
    for (const float4& v : out)
        EXPECT_TRUE(v.x == 0 && v.y == 0 && v.z == 0 && v.w == 0);
}

TEST(DIPrimitive, StoredFields) {
    PrimitivePtr p = makePrimitive(quadFormat(4), 4, 6);
    EXPECT_TRUE(p->vertexTextureCoordinateScaleBiasIsIdentity());
    // Identity means (1, 0, 0, 0) compared as floats, so a -0 in y still counts.
    const struct {
        float4 v;
        bool identity;
    } scaleBias[] = {
        {float4(2, 0, 0, 0), false}, {float4(1, 0, 0, 0), true},  {float4(1, 0.5f, 0, 0), false},
        {float4(1, 0, 0, 1), false}, {float4(-0.f, 0, 0, 0), false}, {float4(1, -0.f, 0, 0), true},
    };
    for (const auto& c : scaleBias) {
        p->setVertexTextureCoordinateScaleBias(c.v);
        EXPECT_EQ(c.identity, p->vertexTextureCoordinateScaleBiasIsIdentity()) << toString(c.v).c_str();
    }

    // Index range values keep their low 16 bits, so 65538 gives 2 and 70000 gives 70000 - 65536 =
    // 4464. The vertex range end keeps 70000.
    p->setIndexRangeBegin(65536 + 2);
    p->setIndexRangeEnd(70000);
    p->setVertexRangeEnd(70000);
    EXPECT_EQ(2, p->indexRangeBegin());
    EXPECT_EQ(4464, p->indexRangeEnd());
    EXPECT_EQ(70000, p->vertexRangeEnd());

    const unsigned char bones[300] = {4, 2};
    // The bone count keeps its low 8 bits, so 300 gives 44; a count of 0 drops the array.
    p->setUsedBones(bones, 300);
    EXPECT_EQ(44, p->usedBones());
    EXPECT_EQ(2, p->usedBoneArray()[1]);
    p->setUsedBones(bones, 0);
    EXPECT_EQ(nullptr, p->usedBoneArray());

    // Bounds, scale and bias outlive the data; reset drops the rest.
    p->setBound(math::float3(-1, -2, -3), math::float3(1, 2, 3), 4);
    p->setVertexPositionScaleBias(float4(3, 1, 1, 1));
    p->setVertexTextureCoordinateScaleBias(float4(2, 1, 0, 0));
    p->setUsedBones(bones, 2);
    // reset frees the block and drops the vertex count, index range, bones and format. It keeps
    // the bounds and both scale-bias values.
    p->reset();
    EXPECT_EQ(nullptr, p->block());
    EXPECT_EQ(0, p->vertices());
    EXPECT_EQ(0, p->indexRangeEnd());
    EXPECT_EQ(0, p->usedBones());
    EXPECT_EQ(nullptr, p->usedBoneArray());
    EXPECT_EQ(-2, p->boundMin().y);
    EXPECT_EQ(4, p->boundRadius());
    EXPECT_EQ(3, p->vertexPositionScaleBias().x);
    EXPECT_EQ(1, p->vertexTextureCoordinateScaleBias().y);
    EXPECT_FALSE(p->vertexTextureCoordinateScaleBiasIsIdentity());
    EXPECT_EQ(VF(), p->vertexFormat());
}
