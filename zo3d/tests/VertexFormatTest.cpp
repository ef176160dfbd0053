/*
 * Exercises VertexFormat's static name, size and conversion functions and its per-instance layout.
 * TYPE_NAMES and FORMATS list each enumeration value in order, with its name and, for formats, its
 * component count and byte size; their row counts are asserted against the enumeration counts, so
 * a new enumerator needs a row. Conversion tests write into buffers prefilled with 0xAB or read
 * into float4s prefilled with 9, so any byte or component a call should leave alone is checked.
 * Out-of-range enumeration values are passed throughout to check that lookups give empty results.
 */
#include <gr/VertexFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using gr::VertexFormat;
using math::float4;

namespace {

typedef VertexFormat VF;
typedef std::vector<uint8_t> Bytes;

::testing::AssertionResult equals(const float4& v, float x, float y, float z, float w) {
    if (v.x == x && v.y == y && v.z == z && v.w == w)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

Bytes written(VF::DataFormat f, const float4& v) {
    // 20 bytes exceed the largest format's 16, so the byte after the written ones can always be
    // checked.
    Bytes b(20, 0xAB);
    VF::setData(f, b.data(), v);
    return b;
}

// Concatenates the values' in-memory bytes, so expected buffers follow the host byte order.
template <class T> Bytes raw(std::initializer_list<T> values) {
    Bytes b;
    for (T v : values) {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof v);
        b.insert(b.end(), bytes, bytes + sizeof v);
    }
    return b;
}

Bytes prefix(const Bytes& b, size_t n) {
    return Bytes(b.begin(), b.begin() + ptrdiff_t(n));
}

#define ROW(name) {VF::name, #name}
const struct {
    VF::DataType type;
    const char* name;
} TYPE_NAMES[] = {
    ROW(DT_POSITION), ROW(DT_POSITIONT), ROW(DT_BONEWEIGHTS), ROW(DT_BONEINDICES), ROW(DT_NORMAL), ROW(DT_DIFFUSE),
    ROW(DT_SPECULAR), ROW(DT_TEX0),      ROW(DT_TEX1),        ROW(DT_TEX2),        ROW(DT_TEX3),   ROW(DT_TANGENT),
};
const struct {
    VF::DataFormat format;
    const char* name;
    int dim;
    int bytes;
} FORMATS[] = {
    {VF::NONE, "NONE", 0, 0},     {VF::S_32, "S_32", 1, 4},     {VF::S_16, "S_16", 1, 2},
    {VF::S_8, "S_8", 1, 1},       {VF::V2_32, "V2_32", 2, 8},   {VF::V2_16, "V2_16", 2, 4},
    {VF::V2_8, "V2_8", 2, 2},     {VF::V3_32, "V3_32", 3, 12},  {VF::V3_16, "V3_16", 3, 6},
    {VF::V3_8, "V3_8", 3, 3},     {VF::V4_32, "V4_32", 4, 16},  {VF::V4_16, "V4_16", 4, 8},
    {VF::V4_8, "V4_8", 4, 4},     {VF::V4_5, "V4_5", 4, 2},     {VF::V2_16F, "V2_16F", 2, 4},
    {VF::V3_16F, "V3_16F", 3, 6}, {VF::V4_16F, "V4_16F", 4, 8},
};
#undef ROW

} // namespace

TEST(VertexFormat, NamesSizesAndLookups) {
    // Row order must equal the enumeration values, which the index comparison below checks.
    ASSERT_EQ(sizeof TYPE_NAMES / sizeof TYPE_NAMES[0], size_t(VF::DATATYPE_COUNT));
    for (const auto& row : TYPE_NAMES) {
        EXPECT_EQ(int(row.type), &row - TYPE_NAMES);
        EXPECT_STREQ(gr::DATATYPE_NAMES[row.type], row.name);
        EXPECT_EQ(VF::toString(row.type), gr::DATATYPE_NAMES[row.type]);
        EXPECT_EQ(VF::toDataType(row.name), row.type);
    }
    ASSERT_EQ(sizeof FORMATS / sizeof FORMATS[0], size_t(VF::DATAFORMAT_COUNT));
    for (const auto& row : FORMATS) {
        EXPECT_EQ(int(row.format), &row - FORMATS);
        EXPECT_STREQ(gr::DATAFORMAT_NAMES[row.format], row.name);
        EXPECT_EQ(VF::toString(row.format), gr::DATAFORMAT_NAMES[row.format]);
        EXPECT_EQ(VF::toDataFormat(row.name), row.format);
        EXPECT_EQ(VF::getDataDim(row.format), row.dim) << row.name;
        EXPECT_EQ(VF::getDataSize(row.format), row.bytes) << row.name;
    }
    EXPECT_EQ(VF::toDataType("DT_TEX2"), 9);
    // Lookups are exact and case-sensitive, as the lower-case names and the trailing space show. A
    // miss returns the count: 12 for types, 17 for formats.
    EXPECT_EQ(VF::toDataType("dt_tex2"), 12);
    EXPECT_EQ(VF::toDataType(""), 12);
    EXPECT_EQ(VF::toDataFormat("NONE"), 0);
    EXPECT_EQ(VF::toDataFormat("V3_32 "), 17);
    EXPECT_EQ(VF::toDataFormat("v3_32"), 17);

    // Values outside the enumerations never reach past the tables.
    EXPECT_EQ(VF::getDataSize(VF::DataFormat(17)), 0);
    EXPECT_EQ(VF::getDataSize(VF::DataFormat(-1)), 0);
    // Out-of-range formats print as NONE and out-of-range types as an empty string.
    EXPECT_STREQ(VF::toString(VF::DataFormat(17)), "NONE");
    EXPECT_STREQ(VF::toString(VF::DataType(12)), "");
}

TEST(VertexFormat, DataSizesOfRuns) {
    const struct {
        VF::DataFormat f;
        int count;
        int bytes;
    } cases[] = {
        {VF::V3_8, 5, 16}, {VF::V2_16F, 3, 12}, {VF::V3_16, 3, 20}, {VF::V4_32, 2, 32},
        {VF::S_8, 1, 4},   {VF::NONE, 9, 0},    {VF::DataFormat(17), 9, 0},
    };
    // Runs round up to whole 4-byte words: 5 × V3_8 is 15 bytes, giving 16; 3 × V3_16 is 18,
    // giving 20; one S_8 takes 4.
    for (const auto& c : cases)
        EXPECT_EQ(VF::getDataSize(c.f, c.count), c.bytes) << VF::toString(c.f) << " x " << c.count;
    // One element rounds up to the given alignment: 3 to 4, 6 to 8, while 16 already fits.
    EXPECT_EQ(VF::getDataSizeAligned(VF::V3_8, 4), 4);
    EXPECT_EQ(VF::getDataSizeAligned(VF::V3_16, 8), 8);
    EXPECT_EQ(VF::getDataSizeAligned(VF::V4_32, 4), 16);
}

TEST(VertexFormat, LayoutAndText) {
    VertexFormat empty;
    EXPECT_EQ(empty.align(), 1);
    EXPECT_EQ(empty.alignEach(), 1);
    EXPECT_EQ(empty.vertexSize(), 0);
    EXPECT_STREQ(empty.toString().c_str(), "()");
    for (int t = 0; t < VF::DATATYPE_COUNT; ++t)
        EXPECT_EQ(empty.getDataFormat(VF::DataType(t)), VF::NONE);

    VertexFormat f;
    f.addPosition(VF::V3_32).addDiffuse(VF::V4_8).addTextureCoordinate(VF::V2_32);
    // 12 + 4 + 8, with no padding at the default alignment of 1.
    EXPECT_EQ(f.vertexSize(), 24);
    EXPECT_STREQ(f.toString().c_str(), "(DT_POSITION=V3_32, DT_DIFFUSE=V4_8, DT_TEX0=V2_32)");

    VertexFormat packed;
    packed.addPosition(VF::V3_8).addDiffuse(VF::V4_8);
    EXPECT_EQ(packed.vertexSize(), 7);
    VertexFormat aligned = packed;
    // setAlign pads the whole vertex, 7 to 8, while setAlignEach pads each element, 3 + 1 + 4 = 8.
    aligned.setAlign(4);
    EXPECT_EQ(aligned.vertexSize(), 8);
    VertexFormat each = packed;
    each.setAlignEach(4);
    EXPECT_EQ(each.vertexSize(), 8);
    EXPECT_TRUE(aligned == packed) << "alignments are not compared";
    EXPECT_FALSE(packed == f);

    VertexFormat all;
    // addWeights sets both the weight and the index format.
    all.addPosition(VF::V3_32).addTransformedPosition(VF::V4_32).addWeights(VF::V4_8, VF::V4_8).addNormal(VF::V3_16F);
    all.addSpecular(VF::V4_5).addTangent(VF::S_16);
    EXPECT_EQ(all.getDataFormat(VF::DT_BONEWEIGHTS), VF::V4_8);
    EXPECT_EQ(all.getDataFormat(VF::DT_BONEINDICES), VF::V4_8);
    EXPECT_EQ(all.getDataFormat(VF::DT_SPECULAR), VF::V4_5);
    EXPECT_EQ(all.vertexSize(), 12 + 16 + 4 + 4 + 6 + 2 + 2);
    EXPECT_STREQ(all.toString().c_str(), "(DT_POSITION=V3_32, DT_POSITIONT=V4_32, DT_BONEWEIGHTS=V4_8, "
                                         "DT_BONEINDICES=V4_8, DT_NORMAL=V3_16F, DT_SPECULAR=V4_5, DT_TANGENT=S_16)");

    // A data type outside the enumeration changes nothing.
    VertexFormat before = all;
    all.setDataFormat(VF::DataType(12), VF::V4_32);
    all.setDataFormat(VF::DataType(-1), VF::V4_32);
    EXPECT_TRUE(all == before);
    EXPECT_EQ(all.align(), 1);
}

TEST(VertexFormat, TextureCoordinateSets) {
    VertexFormat f;
    const VF::DataFormat formats[] = {VF::V2_32, VF::V2_16, VF::V3_32, VF::V4_8, VF::V2_16F};
    for (VF::DataFormat t : formats)
        f.addTextureCoordinate(t);
    EXPECT_EQ(f.textureCoordinates(), 4);
    for (int set = 0; set < 4; ++set)
        EXPECT_EQ(f.getTextureCoordinateFormat(set), formats[set]);
    EXPECT_EQ(f.getTextureCoordinateFormat(4), VF::NONE);
    EXPECT_EQ(f.getDataFormat(VF::DT_TANGENT), VF::NONE) << "the fifth set spills nowhere";

    VertexFormat gap;
    // With only TEX1 set the count is 0. The next add fills TEX0, and the count becomes 2.
    gap.setDataFormat(VF::DT_TEX1, VF::V2_32);
    EXPECT_EQ(gap.textureCoordinates(), 0);
    gap.addTextureCoordinate(VF::V2_16);
    EXPECT_EQ(gap.getDataFormat(VF::DT_TEX0), VF::V2_16);
    EXPECT_EQ(gap.textureCoordinates(), 2);
}

TEST(VertexFormat, GetDataDoesNotNormalise) {
    // 8- and 16-bit formats read as signed integers without scaling, so 0xFF is -1. V4_5 holds
    // five bits each for x (lowest), y and z and one top bit for w, so 0x0421 is 1, 1, 1, 0. Half
    // floats include the subnormal 0x0001 = 2^-24, the largest finite 65504 and negative zero.
    const struct {
        VF::DataFormat f;
        Bytes in;
        float4 out;
    } cases[] = {
        {VF::V4_8, {0xFF, 0x80, 0x7F, 0x00}, {-1, -128, 127, 0}},
        {VF::S_8, {0x80}, {-128, 0, 0, 0}},
        {VF::V2_16, raw<int16_t>({-32768, 1234}), {-32768, 1234, 0, 0}},
        {VF::V3_16, raw<int16_t>({-1, 0, 32767}), {-1, 0, 32767, 0}},
        {VF::S_32, raw<float>({2.5f}), {2.5f, 0, 0, 0}},
        {VF::V3_32, raw<float>({1, -2, 3}), {1, -2, 3, 0}},
        {VF::V4_5, raw<uint16_t>({0xFFFF}), {31, 31, 31, 1}},
        {VF::V4_5, raw<uint16_t>({0x0421}), {1, 1, 1, 0}},
        {VF::V2_16F, raw<uint16_t>({0x3C00, 0xC200}), {1, -3, 0, 0}},
        {VF::V4_16F, raw<uint16_t>({0x0001, 0x7BFF, 0x8000, 0x3555}), {0x1p-24f, 65504, -0.0f, 0.333251953125f}},
    };
    for (const auto& c : cases) {
        // Prefilled with 9, so components a format lacks are seen being set to 0, as S_8 shows.
        float4 out(9, 9, 9, 9);
        VF::getData(c.f, c.in.data(), &out);
        EXPECT_TRUE(equals(out, c.out.x, c.out.y, c.out.z, c.out.w)) << VF::toString(c.f);
    }
    float4 untouched(9, 9, 9, 9);
    uint8_t zero[16] = {};
    // NONE and an out-of-range format leave the output as it was.
    VF::getData(VF::NONE, zero, &untouched);
    VF::getData(VF::DataFormat(17), zero, &untouched);
    EXPECT_TRUE(equals(untouched, 9, 9, 9, 9));
}

TEST(VertexFormat, SetDataTruncatesAndWraps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Values truncate toward zero, then wrap to the field: 200 stores 0xC8, 127.9 stores 127, 300
    // wraps to 44, -129 to 127 and 40000 to -25536. NaN and -inf store 0, +inf 0xFF. In V4_5, 40
    // keeps its low five bits as 8 and -1 becomes 31; w = -2 sets the top bit, 0.5 does not. For
    // half floats, 1 + 2^-11, half a step above 1, rounds up to 0x3C01, 65520 becomes infinity and
    // -1e-8 becomes +0.
    const struct {
        VF::DataFormat f;
        float4 in;
        Bytes out;
    } cases[] = {
        {VF::V4_8, {200, -1, 127.9f, -128.9f}, {0xC8, 0xFF, 0x7F, 0x80}},
        {VF::V4_8, {255, 256, 300, -129}, {0xFF, 0x00, 0x2C, 0x7F}},
        {VF::S_16, {-1.7f, 5, 5, 5}, raw<int16_t>({-1})},
        {VF::V2_16, {40000, -40000.5f, 0, 0}, raw<int16_t>({-25536, 25536})},
        {VF::V3_8, {nan, inf, -inf, 0}, {0x00, 0xFF, 0x00}},
        {VF::S_32, {1.25f, 7, 7, 7}, raw<float>({1.25f})},
        {VF::V4_5, {31.9f, 40, -1, 0.5f}, raw<uint16_t>({31 | 8 << 5 | 31 << 10})},
        {VF::V4_5, {0, 0, 0, -2}, raw<uint16_t>({0x8000})},
        {VF::V3_16F, {1.0f + 0x1p-11f, 65520, -1e-8f, 0}, raw<uint16_t>({0x3C01, 0x7C00, 0x0000})},
    };
    for (const auto& c : cases) {
        Bytes b = written(c.f, c.in);
        EXPECT_EQ(prefix(b, c.out.size()), c.out) << VF::toString(c.f) << " " << c.in.x;
        EXPECT_EQ(b[c.out.size()], 0xAB) << "only the format's own components are written";
    }
    // NONE writes no byte at all.
    EXPECT_EQ(written(VF::NONE, {1, 2, 3, 4}), Bytes(20, 0xAB));
}

TEST(VertexFormat, CopyData) {
    // Equal formats with packed pitches: one block copy.
    Bytes src = raw<float>({1, 2, 3, 4, 5, 6});
    Bytes dst(24, 0);
    VF::copyData(dst.data(), 12, VF::V3_32, src.data(), 12, VF::V3_32, 2);
    EXPECT_EQ(dst, src);

    // Equal formats with a padded destination: element by element.
    Bytes padded(32, 0xAB);
    VF::copyData(padded.data(), 16, VF::V3_32, src.data(), 12, VF::V3_32, 2);
    EXPECT_EQ(prefix(padded, 12), prefix(src, 12));
    EXPECT_EQ(padded[12], 0xAB);
    EXPECT_EQ(Bytes(padded.begin() + 16, padded.begin() + 28), Bytes(src.begin() + 12, src.end()));

    // Different formats: read into a cleared float4, then written; missing components are 0.
    Bytes colours = raw<float>({200, 100, 50, 0, 1, 2});
    Bytes bytes(8, 0xAB);
    VF::copyData(bytes.data(), 4, VF::V4_8, colours.data(), 12, VF::V3_32, 2);
    // 200, 100 and 50 become the bytes 0xC8, 100 and 50. The absent fourth component becomes 0,
    // and the next element starts at the 4-byte pitch.
    EXPECT_EQ(bytes, (Bytes{0xC8, 100, 50, 0, 0, 1, 2, 0}));

    // Scale and bias always convert, equal formats included.
    Bytes uv = raw<float>({1, 2, 3, 4});
    Bytes scaled(16, 0);
    // Each component becomes value × scale + bias: 1 × 2 + 0.5 = 2.5 and 2 × 10 - 1 = 19.
    VF::copyData(scaled.data(), 8, VF::V2_32, uv.data(), 8, VF::V2_32, float4(2, 10, 0, 0), float4(0.5f, -1, 0, 0), 2);
    EXPECT_EQ(scaled, raw<float>({2.5f, 19, 6.5f, 39}));
    Bytes shorts(8, 0);
    // Scaling by 1000 before the 16-bit write shows that scale and bias are applied in float.
    VF::copyData(shorts.data(), 4, VF::V2_16, uv.data(), 8, VF::V2_32, float4(1000, 1000, 1, 1), float4(0, 0, 0, 0), 2);
    EXPECT_EQ(shorts, raw<int16_t>({1000, 2000, 3000, 4000}));
}

TEST(VertexFormat, Bounds) {
    float4 lo(9, 9, 9, 9);
    float4 hi(9, 9, 9, 9);
    float radius = 9;

    Bytes two = raw<float>({0, 0, 0, 2, 4, 4});
    // The fourth argument holds a uniform scale in x and per-axis biases in y, z and w, so (1, 0,
    // 0, 0) leaves points as they are. The radius is the largest distance from the box centre (1,
    // 2, 2) to a point: 3.
    VF::getBound(two.data(), VF::V3_32, 2, float4(1, 0, 0, 0), &lo, &hi, &radius);
    EXPECT_TRUE(equals(lo, 0, 0, 0, 0));
    EXPECT_TRUE(equals(hi, 2, 4, 4, 0));
    EXPECT_EQ(radius, 3.0f);

    // Scale and bias; the radius comes from the centre of the scaled box.
    Bytes shorts = raw<int16_t>({-1, 0, 2, 3, 4, -2, 1, 1, 1});
    // Points (-1,0,2), (3,4,-2) and (1,1,1) scale by 2 and shift by (10, 20, 30), so x -2..6
    // becomes 8..16. The box centre is (12, 24, 30); the first two points lie sqrt(48) from it,
    // the third sqrt(8).
    VF::getBound(shorts.data(), VF::V3_16, 3, float4(2, 10, 20, 30), &lo, &hi, &radius);
    EXPECT_TRUE(equals(lo, 8, 20, 26, 0));
    EXPECT_TRUE(equals(hi, 16, 28, 34, 0));
    EXPECT_EQ(radius, std::sqrt(16.0f + 16.0f + 16.0f));

    Bytes halves = raw<uint16_t>({0x3C00, 0xBC00, 0x4000});
    // A single point gives a box of zero size and radius 0.
    VF::getBound(halves.data(), VF::V3_16F, 1, float4(1, 0, 0, 0), &lo, &hi, &radius);
    EXPECT_TRUE(equals(lo, 1, -1, 2, 0));
    EXPECT_TRUE(equals(hi, 1, -1, 2, 0));
    EXPECT_EQ(radius, 0.0f);

    // Count 0 clears the outputs whatever the format; other formats leave them untouched.
    VF::getBound(nullptr, VF::V4_8, 0, float4(1, 0, 0, 0), &lo, &hi, &radius);
    EXPECT_TRUE(equals(lo, 0, 0, 0, 0));
    EXPECT_TRUE(equals(hi, 0, 0, 0, 0));
    EXPECT_EQ(radius, 0.0f);
    lo = hi = float4(9, 9, 9, 9);
    radius = 9;
    Bytes v4 = raw<float>({1, 2, 3, 4});
    VF::getBound(v4.data(), VF::V4_32, 1, float4(1, 0, 0, 0), &lo, &hi, &radius);
    EXPECT_TRUE(equals(lo, 9, 9, 9, 9));
    EXPECT_EQ(radius, 9.0f);
}

TEST(VertexFormat, PackedFloatRunsTruncateLikeSetData) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Edges of 32-bit truncation among ordinary values; odd counts leave a tail after each group of sixteen.
    std::vector<float> values = {0.0f, -0.0f, 0.99f, -0.99f, 255.5f, 256.0f, -129.0f, 65535.9f, 65536.0f,
                                 -32769.5f, 0x1p31f, -0x1p31f, 0x1p31f - 128, 0x1p40f + 0x1p20f, -0x1p40f, 0x1p63f,
                                 -0x1p63f, 0x1p64f, -0x1p64f, nan, inf, -inf, 1e30f, -1e30f};
    // Fills up to 331 values; i·7919 mod 70001 - 35000, scaled by 1.37, reaches about ±47950,
    // beyond the 16-bit range, so wrapping is exercised.
    for (int i = 0; values.size() < 331; ++i)
        values.push_back(float(i * 7919 % 70001 - 35000) * 1.37f);
    const struct {
        VF::DataFormat from;
        VF::DataFormat to;
    } pairs[] = {{VF::V4_32, VF::V4_8}, {VF::V3_32, VF::V3_8}, {VF::S_32, VF::S_8},
                 {VF::V4_32, VF::V4_16}, {VF::V2_32, VF::V2_16}, {VF::V3_32, VF::V3_16}};
    for (const auto& pair : pairs) {
        const int dim = VF::getDataDim(pair.from);
        const int size = VF::getDataSize(pair.to);
        // Counts 0, 1, 3 and as many whole elements as the values hold, such as 331 / 4 = 82 for
        // V4_32.
        for (int count : {0, 1, 3, int(values.size()) / dim}) {
            // One spare 0xAB byte catches a run that writes past its last element.
            Bytes run(size_t(count * size) + 1, 0xAB);
            VF::copyData(run.data(), size, pair.to, values.data(), 4 * dim, pair.from, count);
            Bytes each(run.size(), 0xAB);
            for (int i = 0; i < count; ++i) {
                float c[4] = {};
                std::memcpy(c, &values[size_t(i * dim)], sizeof(float) * size_t(dim));
                // Each element is written on its own with setData, and the run must match this
                // byte for byte.
                VF::setData(pair.to, &each[size_t(i * size)], float4(c[0], c[1], c[2], c[3]));
            }
            EXPECT_EQ(each, run) << VF::toString(pair.to) << " x " << count;
        }
    }
}
