/*
 * Checks the software blitter and rectangle fill on one-pixel and small buffers. Each source
 * format is blended onto an R5G6B5 pixel under the copy, add, alpha and premultiplied factor
 * pairs, and any other pair must leave the target as it was. Further tests pin per-channel
 * clamping for add and its absence for premultiplied sums, plain conversion for format pairs that
 * ignore the state, byte pitches, zero or negative sizes, and fills with alpha. Expected pixels
 * are built with rgb565, which packs the channels without masking.
 */
#include <gr/RenderState2D.h>
#include <gr/SurfaceFormat.h>
#include <gr/bitBlt.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

typedef gr::SurfaceFormat SF;

namespace {

uint16_t rgb565(int r, int g, int b) {
    // Red takes bits 11 and up, so red values above 31 spill past bit 15 and are cut by the cast,
    // and green above 63 spills into the red field.
    return uint16_t(r << 11 | g << 5 | b);
}

gr::RenderState2D blendState(int src, int dst) {
    gr::RenderState2D state;
    state.srcBlend = src;
    state.dstBlend = dst;
    return state;
}

/** One pixel of each source format blitted onto one R5G6B5 pixel. */
uint16_t blitOne(const gr::RenderState2D& state, SF srcFormat, std::vector<uint8_t> src, uint16_t dst) {
    // Pitches are in bytes: 2 for the single 16-bit target pixel, and the vector size for the one
    // source row.
    gr::bitBlt(state, SF::R5G6B5, &dst, 2, srcFormat, src.data(), int(src.size()), 1, 1);
    return dst;
}

} // namespace

TEST(SoftBlit, DefaultStateIsOneAndOneMinusSourceAlpha) {
    const gr::RenderState2D state;
    EXPECT_EQ(1, state.srcBlend);
    EXPECT_EQ(5, state.dstBlend);
    EXPECT_EQ(gr::Rect(-32000, -32000, 32000, 32000), state.clipRect);
    EXPECT_EQ(1.f, state.matrix[0]);
    EXPECT_EQ(0.f, state.matrix[1]);
    EXPECT_EQ(1.f, state.scale.x);
    EXPECT_TRUE(state.keyFlag1);
    EXPECT_FALSE(state.keyFlag2);
    EXPECT_EQ(1.f, state.alphaFactor);
}

TEST(SoftBlit, BlendPairs) {
    // With dst 10, 20, 10 and a source of 16, 32, 16, copy gives the source and add gives 26, 52,
    // 26. Sources without alpha count as opaque under both alpha pairs.
    const uint16_t dst = rgb565(10, 20, 10);
    const std::vector<uint8_t> opaque565 = {uint8_t(rgb565(16, 32, 16)), uint8_t(rgb565(16, 32, 16) >> 8)};
    const std::vector<uint8_t> bgr = {0x80, 0x80, 0x80}; // bytes red, green, blue: narrowed 16, 32, 16
    auto abgr = [](int a) { return std::vector<uint8_t>{0x80, 0x80, 0x80, uint8_t(a)}; };
    struct Case {
        const char* name;
        int srcBlend, dstBlend;
        SF srcFormat;
        std::vector<uint8_t> src;
        uint16_t expected;
    } cases[] = {
        {"565 copy", 1, 0, SF::R5G6B5, opaque565, rgb565(16, 32, 16)},
        {"565 add", 1, 1, SF::R5G6B5, opaque565, rgb565(26, 52, 26)},
        {"565 alpha", 4, 5, SF::R5G6B5, opaque565, rgb565(16, 32, 16)},
        {"565 premultiplied", 1, 5, SF::R5G6B5, opaque565, rgb565(16, 32, 16)},
        {"565 unknown pair", 0, 1, SF::R5G6B5, opaque565, dst},
        {"bgr copy", 1, 0, SF::B8G8R8, bgr, rgb565(16, 32, 16)},
        {"bgr add", 1, 1, SF::B8G8R8, bgr, rgb565(26, 52, 26)},
        {"bgr alpha", 4, 5, SF::B8G8R8, bgr, rgb565(16, 32, 16)},
        {"bgr premultiplied", 1, 5, SF::B8G8R8, bgr, rgb565(16, 32, 16)},
        {"bgr unknown pair", 5, 4, SF::B8G8R8, bgr, dst},
        {"abgr copy ignores alpha", 1, 0, SF::A8B8G8R8, abgr(0), rgb565(16, 32, 16)},
        {"abgr add", 1, 1, SF::A8B8G8R8, abgr(0), rgb565(26, 52, 26)},
        {"abgr alpha 0", 4, 5, SF::A8B8G8R8, abgr(0), dst},
        {"abgr alpha 255", 4, 5, SF::A8B8G8R8, abgr(255), rgb565(16, 32, 16)},
        // (10 x 127 + 16 x 128) / 256 = 12, (20 x 127 + 32 x 128) / 256 = 25
        {"abgr alpha 128", 4, 5, SF::A8B8G8R8, abgr(128), rgb565(12, 25, 12)},
        {"abgr premultiplied 0", 1, 5, SF::A8B8G8R8, abgr(0), dst},
        {"abgr premultiplied 255", 1, 5, SF::A8B8G8R8, abgr(255), rgb565(16, 32, 16)},
        // 16 + 10 x 127 / 256 = 20, 32 + 20 x 127 / 256 = 41
        {"abgr premultiplied 128", 1, 5, SF::A8B8G8R8, abgr(128), rgb565(20, 41, 20)},
        {"abgr unknown pair", 4, 1, SF::A8B8G8R8, abgr(255), dst},
    };
    // Each case blits onto a fresh copy of dst, and the case name tags any failure.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, blitOne(blendState(c.srcBlend, c.dstBlend), c.srcFormat, c.src, dst)) << c.name;
}

TEST(SoftBlit, AddClampsEachChannel) {
    const uint16_t p = rgb565(16, 32, 16);
    // 16 + 16 = 32 exceeds 31 and 32 + 32 = 64 exceeds 63, so each channel stops at its maximum
    // and the pixel is 0xFFFF.
    EXPECT_EQ(0xFFFF, blitOne(blendState(1, 1), SF::R5G6B5, {uint8_t(p), uint8_t(p >> 8)}, p));
}

TEST(SoftBlit, PremultipliedSumIsNotClamped) {
    // 31 + 31 x 127 / 256 = 46 spills out of the 5 red bits.
    const uint16_t white = 0xFFFF;
    const uint16_t got = blitOne(blendState(1, 5), SF::A8B8G8R8, {0xFF, 0xFF, 0xFF, 128}, white);
    // The expectation also uses the unclamped sums: 46 << 11 loses its top bit to the cast, and 94
    // << 5 overlaps the red field, so the test pins that exact overlap.
    EXPECT_EQ(uint16_t(46 << 11 | 94 << 5 | 46), got);
}

TEST(SoftBlit, OtherPairsConvertWithoutBlending) {
    // A8R8G8B8 onto R5G6B5 ignores the state; R5G6B5 onto A8B8G8R8 too.
    uint16_t dst = 0x1234;
    const uint8_t argbPixel[4] = {64, 128, 255, 0}; // blue 64, green 128, red 255, alpha 0
    // Even under an alpha pair and with alpha 0, the source lands unchanged: red 255 becomes 31,
    // green 128 becomes 32, blue 64 becomes 8.
    gr::bitBlt(blendState(4, 5), SF::R5G6B5, &dst, 2, SF::A8R8G8B8, argbPixel, 4, 1, 1);
    EXPECT_EQ(rgb565(31, 32, 8), dst);

    uint8_t abgr[4] = {};
    const uint16_t white = 0xFFFF;
    // Widening shifts left and leaves the low bits clear, 31 to 248 and 63 to 252, with alpha set
    // to 255.
    gr::bitBlt(blendState(0, 0), SF::A8B8G8R8, abgr, 4, SF::R5G6B5, &white, 2, 1, 1);
    EXPECT_EQ(std::vector<uint8_t>({248, 252, 248, 255}), std::vector<uint8_t>(abgr, abgr + 4));
}

TEST(SoftBlit, RectanglesHonourPitchesAndSizes) {
    // 3 x 2 from a 4-pixel-wide source into a 5-pixel-wide target.
    std::vector<uint16_t> src(8), dst(10, 0);
    for (int i = 0; i < 8; ++i)
        src[size_t(i)] = uint16_t(i + 1);
    for (int pair : {0, 1}) {
        std::fill(dst.begin(), dst.end(), 0);
        // A pitch of 10 bytes is 5 pixels and a pitch of 8 is 4, so source row 1 starts at value 5
        // and lands at target index 5. Adding onto zeros gives the same result as copying.
        gr::bitBlt(blendState(1, pair), SF::R5G6B5, dst.data(), 10, SF::R5G6B5, src.data(), 8, 3, 2);
        EXPECT_EQ(std::vector<uint16_t>({1, 2, 3, 0, 0, 5, 6, 7, 0, 0}), dst) << pair;
    }
    // Packed pitches: one block.
    std::fill(dst.begin(), dst.end(), 0);
    // Width times 2 equals both pitches, so rows are contiguous and all eight values arrive in
    // order.
    gr::bitBlt(blendState(1, 0), SF::R5G6B5, dst.data(), 8, SF::R5G6B5, src.data(), 8, 4, 2);
    EXPECT_EQ(std::vector<uint16_t>({1, 2, 3, 4, 5, 6, 7, 8, 0, 0}), dst);

    for (int w : {0, -1}) {
        std::fill(dst.begin(), dst.end(), 7);
        // Zero or negative widths and heights must leave every pixel at 7, for same-format blits,
        // a mixed-format blit and the fill alike.
        gr::bitBlt(blendState(1, 0), SF::R5G6B5, dst.data(), 10, SF::R5G6B5, src.data(), 8, w, 2);
        gr::bitBlt(blendState(1, 0), SF::R5G6B5, dst.data(), 10, SF::R5G6B5, src.data(), 8, 2, w);
        gr::bitBlt(blendState(1, 0), SF::A8R8G8B8, dst.data(), 10, SF::R5G6B5, src.data(), 8, w, 1);
        gr::fillRect(gr::RenderState2D(), SF::R5G6B5, dst.data(), 10, 0xFFFFFFFF, w, 2);
        EXPECT_EQ(std::vector<uint16_t>(10, 7), dst) << w;
    }
}

TEST(SoftBlit, FillRect) {
    struct Case {
        uint32_t colour;
        uint16_t before;
        uint16_t after;
    } cases[] = {
        {0xFFFF8040, 0, rgb565(31, 32, 8)},
        {0x80FF0000, 0, rgb565(15, 0, 0)}, // red (31 x 128) / 256
        {0x00FFFFFF, 0x1234, 0x1234},
        {0x01000000, rgb565(31, 63, 31), rgb565(30, 62, 30)},
    };
    // Colours are read as alpha, red, green and blue bytes: 0xFFFF8040 narrows to 31, 32, 8. Alpha
    // 0 leaves the pixel alone, and black at alpha 1 takes one step off white, 31, 63, 31 to 30,
    // 62, 30. Only the first 3 of the 6 pixels are in the rectangle.
    for (const Case& c : cases) {
        std::vector<uint16_t> pixels(6, c.before);
        gr::fillRect(gr::RenderState2D(), SF::R5G6B5, pixels.data(), 6, c.colour, 3, 1);
        EXPECT_EQ(std::vector<uint16_t>({c.after, c.after, c.after, c.before, c.before, c.before}), pixels)
            << std::hex << c.colour;
    }
    // Other targets are left alone.
    std::vector<uint8_t> argbPixels(8, 3);
    // An A8R8G8B8 target is not filled at all, not even with opaque white.
    gr::fillRect(gr::RenderState2D(), SF::A8R8G8B8, argbPixels.data(), 8, 0xFFFFFFFF, 2, 1);
    EXPECT_EQ(std::vector<uint8_t>(8, 3), argbPixels);
}
