/*
 * Checks how KeyframeSequence stores keys in a vertex data format and decodes them as stored value
 * times scale plus bias. It covers the single-key and strided block forms of setKeyframe and
 * getKeyframe, dropping redundant keys, bounds of decoded keys, and packing into smaller formats
 * within one scale step. It also covers resizing with setKeys and half-float conversion checked
 * against reference tables. sequenceOf builds a sequence from a list of float4 keys, and bitsFloat
 * turns a hex bit pattern from the tables into a float.
 */
#include <hgr/KeyframeSequence.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TreePath.h"

using gr::VertexFormat;
using hgr::KeyframeSequence;
using math::float4;

namespace {

// With the default tolerance of 0, each component must equal exactly, and a NaN component fails.
void expectKey(const float4& expected, const float4& got, float tolerance = 0) {
    EXPECT_NEAR(expected.x, got.x, tolerance);
    EXPECT_NEAR(expected.y, got.y, tolerance);
    EXPECT_NEAR(expected.z, got.z, tolerance);
    EXPECT_NEAR(expected.w, got.w, tolerance);
}

// Scale and bias are left as the constructor sets them.
lang::Ptr<KeyframeSequence> sequenceOf(const std::vector<float4>& keys, VertexFormat::DataFormat format) {
    lang::Ptr<KeyframeSequence> s = new KeyframeSequence(int(keys.size()), format);
    for (size_t i = 0; i < keys.size(); ++i)
        s->setKeyframe(int(i), keys[i]);
    return s;
}

// memcpy reinterprets the 32 bits as a float without breaking aliasing rules.
float bitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace

TEST(HgrKeyframe, KeysDecodeAsStoredTimesScalePlusBias) {
    const float4 zero(0, 0, 0, 0);
    const struct {
        const char* what;
        VertexFormat::DataFormat format;
        float scale;
        float4 bias;
        float4 stored;
        float4 decoded;
    } cases[] = {
        {"fresh", VertexFormat::V3_16, 1, zero, zero, zero},
        {"w of three components is the bias", VertexFormat::V3_32, 1, float4(1, 2, 3, 4), zero, float4(1, 2, 3, 4)},
        {"stored unchanged, scaled on reading", VertexFormat::V4_32, 2, zero, float4(5, 5, 5, 5),
         float4(10, 10, 10, 10)},
        {"bytes truncate and wrap", VertexFormat::V3_8, 0.5f, float4(1, 1, 1, 1), float4(4.9f, -6, 200, 9),
         float4(3, -2, -27, 1)},
    };
    // The last case traces as follows, with scale 0.5 and bias 1. 4.9 is stored as 4, giving 4*0.5
    // + 1 = 3. −6 gives −3 + 1 = −2. 200 wraps to −56 in a byte, giving −28 + 1 = −27. The
    // three-component format has no stored w, so w is the bias alone, 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyframeSequence s(3, c.format);
        s.setScale(c.scale);
        s.setBias(c.bias);
        // Cases whose stored x is 0 skip the write, so they read a never-written key: zero times
        // scale, plus bias.
        if (c.stored.x != 0)
            s.setKeyframe(1, c.stored);
        expectKey(c.decoded, s.getKeyframe(1));
        EXPECT_EQ(3, s.keys());
    }
    // Three fresh "V3_16" keys are 18 bytes of zeros.
    KeyframeSequence fresh(3, VertexFormat::V3_16);
    // The 0xAA fill makes any byte the call leaves unwritten show as non-zero. 18 = 3 keys × 3
    // components × 2 bytes, read with a 6-byte stride.
    unsigned char raw[18];
    std::memset(raw, 0xAA, sizeof(raw));
    fresh.getKeyframe(0, raw, 6, VertexFormat::V3_16, 3);
    EXPECT_EQ(std::vector<unsigned char>(18, 0), std::vector<unsigned char>(raw, raw + 18));
}

TEST(HgrKeyframe, BlockFormsMapThroughTheCallersScaleAndTheirOwn) {
    KeyframeSequence s(3, VertexFormat::V4_16);
    // Two source values of two floats, 12 bytes apart: stored as 2c + 1, missing components giving 1.
    const float src[] = {1, -2, 99, 3, 4, 99};
    s.setScale(3); // plays no part in storing
    s.setKeyframe(1, src, 12, VertexFormat::V2_32, 2, float4(1, 1, 1, 1), 2);
    s.setScale(0.5f);
    s.setBias(float4(0, 0, 10, 0));
    float out[2][4];
    // Reads two keys as four floats each, one 16-byte row per key.
    s.getKeyframe(1, out, 16, VertexFormat::V4_32, 2);
    // The stored keys are (2*1 + 1, 2*(−2) + 1, 1, 1) = (3, −3, 1, 1) and (7, 9, 1, 1). Decoding
    // with scale 0.5 and bias (0, 0, 10, 0) gives (1.5, −1.5, 10.5, 0.5) and (3.5, 4.5, 10.5,
    // 0.5).
    const float expected[2][4] = {{1.5f, -1.5f, 10.5f, 0.5f}, {3.5f, 4.5f, 10.5f, 0.5f}};
    for (int k = 0; k < 2; ++k) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(expected[k][c], out[k][c]) << k << c;
    }
    // Key 0 was never written, so it decodes to the bias alone.
    expectKey(float4(0, 0, 10, 0), s.getKeyframe(0));
}

TEST(HgrKeyframe, RedundantKeysGoOnlyWhenEveryKeyRepeatsTheFirst) {
    const float nan = std::nanf("");
    const float4 k(1, 2, 3, 4);
    const struct {
        const char* what;
        std::vector<float4> keys;
        int left;
    } cases[] = {
        {"five equal", {k, k, k, k, k}, 1},
        {"last w differs", {k, k, k, k, float4(1, 2, 3, 5)}, 5},
        {"one key", {k}, 1},
        {"NaN never equals", {float4(nan, 0, 0, 0), float4(nan, 0, 0, 0)}, 2},
        {"no keys", {}, 0},
    };
    // Removal is all or nothing: five keys with one differing w keep all five. Exact comparison
    // keeps both NaN keys, and an empty sequence stays empty.
    for (const auto& c : cases) {
        lang::Ptr<KeyframeSequence> s = sequenceOf(c.keys, VertexFormat::V4_32);
        s->removeRedundantKeys();
        EXPECT_EQ(c.left, s->keys()) << c.what;
        // When one key remains, it is the first key.
        if (c.left == 1)
            expectKey(k, s->getKeyframe(0));
    }
}

TEST(HgrKeyframe, BoundsOfDecodedKeys) {
    float4 lo(9, 9, 9, 9), hi(9, 9, 9, 9);
    // An empty sequence reports zero bounds and overwrites the 9s.
    KeyframeSequence(0, VertexFormat::V3_32).getBound(&lo, &hi);
    expectKey(float4(0, 0, 0, 0), lo);
    expectKey(float4(0, 0, 0, 0), hi);

    lang::Ptr<KeyframeSequence> s = sequenceOf({float4(1, -5, 2, 0), float4(-3, 4, 2, 0)}, VertexFormat::V3_32);
    s->setScale(2);
    s->setBias(float4(0, 0, 0, 7));
    // Bounds are taken over decoded values. x keys 1 and −3 times 2 give 2 and −6, y keys −5 and 4
    // give −10 and 8, and z keys 2 give 4. w is the bias 7 because V3_32 stores no w.
    s->getBound(&lo, &hi);
    expectKey(float4(-6, -10, 4, 7), lo);
    expectKey(float4(2, 8, 4, 7), hi);
}

TEST(HgrKeyframe, PackedKeysDecodeWithinOneStep) {
    const struct {
        const char* what;
        std::vector<float4> keys;
        VertexFormat::DataFormat format;
        float range;
    } cases[] = {
        {"positions in shorts", {float4(-10, 0.5f, 3, 0), float4(250, -7, 3.25f, 0), float4(1, 2, 3, 0)},
         VertexFormat::V3_16, 32767},
        {"positions in bytes", {float4(-1, 0, 0, 0), float4(1, 0.25f, -0.5f, 0)}, VertexFormat::V3_8, 127},
        // The w extent is the largest: it must count, or stored w values wrap.
        {"rotations in shorts", {float4(0, 0, 0.05f, 1), float4(0.01f, 0, -0.05f, -0.99f), float4(0, 0.02f, 0, 0.2f)},
         VertexFormat::V4_16, 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lang::Ptr<KeyframeSequence> s = sequenceOf(c.keys, VertexFormat::V4_32);
        // The second argument is the largest stored magnitude for the format: 32767 for shorts,
        // 127 for bytes. The test takes packed->scale() as one step and requires each decoded
        // component within it.
        lang::Ptr<KeyframeSequence> packed = s->getPacked(c.format, c.range);
        EXPECT_EQ(c.format, packed->format());
        ASSERT_EQ(s->keys(), packed->keys());
        const float step = packed->scale();
        EXPECT_GT(step, 0);
        for (int i = 0; i < s->keys(); ++i) {
            const float4 want = s->getKeyframe(i);
            const float4 got = packed->getKeyframe(i);
            EXPECT_NEAR(want.x, got.x, step);
            EXPECT_NEAR(want.y, got.y, step);
            EXPECT_NEAR(want.z, got.z, step);
            // w is compared only for four-component formats; three-component ones store no w.
            if (VertexFormat::getDataDim(c.format) == 4) {
                EXPECT_NEAR(want.w, got.w, step);
            }
        }
    }
}

TEST(HgrKeyframe, PackingEqualKeysIsExact) {
    lang::Ptr<KeyframeSequence> s = sequenceOf({float4(1, 2, 3, 0), float4(1, 2, 3, 0)}, VertexFormat::V3_32);
    lang::Ptr<KeyframeSequence> packed = s->getPacked(VertexFormat::V3_16, 32767);
    // Equal keys have no extent, so the scale is 0. Exact read-back then means the decoded value
    // comes from the bias alone.
    EXPECT_EQ(0.f, packed->scale());
    for (int i = 0; i < 2; ++i)
        expectKey(float4(1, 2, 3, 0), packed->getKeyframe(i));
}

TEST(HgrKeyframe, SetKeysSizesToExactlyTheKeys) {
    lang::Ptr<KeyframeSequence> s = sequenceOf({float4(1, 2, 3, 0), float4(4, 5, 6, 0), float4(7, 8, 9, 0)},
                                               VertexFormat::V3_16);
    // Shrinking to one key and growing back keeps key 0 and gives the new keys zero bytes.
    s->setKeys(1);
    s->setKeys(3);
    EXPECT_EQ(3, s->keys());
    expectKey(float4(1, 2, 3, 0), s->getKeyframe(0));
    expectKey(float4(0, 0, 0, 0), s->getKeyframe(2)); // grown again with zeros, not the old bytes
}

// The reference tables come from tests/ext/half_floats.py (Python's struct 'e' codec); ties are pinned apart.
TEST(HgrKeyframe, HalfKeysFollowTheReferenceTables) {
    // The read table has one line per half bit pattern, 0x10000 in all, each a float bit pattern
    // in hex or "nan". The write table pairs input float bits with the half bits they should
    // become.
    std::ifstream readTable(zotest::treePath(ZO3D_TEST_DATA_DIR "/half_read.txt"));
    std::ifstream writeTable(zotest::treePath(ZO3D_TEST_DATA_DIR "/half_write.txt"));
    ASSERT_TRUE(readTable && writeTable);
    std::vector<std::string> halfToFloat;
    for (std::string bits; readTable >> bits;)
        halfToFloat.push_back(bits);
    ASSERT_EQ(0x10000u, halfToFloat.size());

    KeyframeSequence s(1, VertexFormat::V3_16F);
    // Writes value into x and z and −value into y. It then compares the decoded x with the table's
    // float for the expected half, and z with x.
    auto readsBack = [&](float value, uint32_t half) {
        s.setKeyframe(0, float4(value, -value, value, 0));
        const float4 k = s.getKeyframe(0);
        const std::string& expected = halfToFloat[half];
        if (expected == "nan") {
            EXPECT_TRUE(std::isnan(k.x)) << value;
            return;
        }
        // EXPECT_EQ on floats compares values, so +0 and −0 would both pass.
        EXPECT_EQ(bitsFloat(uint32_t(std::stoul(expected, nullptr, 16))), k.x) << value;
        EXPECT_EQ(k.x, k.z);
    };
    int rows = 0;
    for (std::string in, out; writeTable >> in >> out; ++rows)
        readsBack(bitsFloat(uint32_t(std::stoul(in, nullptr, 16))), uint32_t(std::stoul(out, nullptr, 16)));
    // Requires over 1000 rows, so an empty or truncated write table cannot pass.
    EXPECT_GT(rows, 1000);
    readsBack(1.0f + 0x1p-11f, 0x3C01); // a tie rounds away from zero
    // y holds −value, so its tie also goes away from zero, to −(1 + 2^-10).
    EXPECT_EQ(-(1.0f + 0x1p-10f), s.getKeyframe(0).y);
}
