#include "SurfaceFormatTestUtil.h"

#include <gr/SurfaceFormat.h>

#include <gtest/gtest.h>

#include <vector>

using gr::SurfaceFormat;
using namespace sftest;

namespace {

typedef SurfaceFormat SF;

/** A DXT colour block whose four rows all hold the indices 0, 1, 2, 3. */
Bytes colourBlock(uint16_t c0, uint16_t c1) {
    Bytes b = le(c0, 2);
    b.push_back(uint8_t(c1));
    b.push_back(uint8_t(c1 >> 8));
    for (int row = 0; row < 4; ++row)
        b.push_back(0xE4);
    return b;
}

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/** Row 0 of a one-block surface decoded to A8R8G8B8. */
std::vector<uint32_t> firstRow(SF::SurfaceFormatType type, const Bytes& block) {
    Bytes dst(64, 0);
    SurfaceFormat(SF::A8R8G8B8)
        .copyPixels(dst.data(), 16, SurfaceFormat(), nullptr, SurfaceFormat(type), block.data(), int(block.size()),
                    SurfaceFormat(), nullptr, 4, 4);
    std::vector<uint32_t> row;
    for (int x = 0; x < 4; ++x)
        row.push_back(readLE(&dst[size_t(4 * x)], 4));
    return row;
}

/** DXT5 alpha block: a0, a1 and pixel p holding code codes[p]. */
Bytes dxt5AlphaBlock(uint8_t a0, uint8_t a1, const int* codes) {
    uint64_t bits = 0;
    for (int p = 0; p < 16; ++p)
        bits |= uint64_t(codes[p]) << (3 * p);
    return cat({a0, a1}, le(bits, 6));
}

// (255, 255, 0) and (16, 1, 1) in 565, which expand to (131, 4, 8): 16 x 255 / 31, not bit replication's 132.
const uint16_t YELLOW = 0xFFE0;
const uint16_t DARK = 0x8021;

} // namespace

TEST(SurfaceFormatBlocks, DXT1FourAndThreeColourModes) {
    // colour 0 > colour 1: interpolants (2a + b + 1) / 3 and (a + 2b + 1) / 3.
    EXPECT_EQ(firstRow(SF::DXT1, colourBlock(YELLOW, DARK)),
              (std::vector<uint32_t>{0xFFFFFF00, 0xFF830408, 0xFFD6AB03, 0xFFAC5805}));
    // colour 0 <= colour 1: the average, then transparent black.
    EXPECT_EQ(firstRow(SF::DXT1, colourBlock(DARK, YELLOW)),
              (std::vector<uint32_t>{0xFF830408, 0xFFFFFF00, 0xFFC18104, 0x00000000}));
    EXPECT_EQ(firstRow(SF::DXT1, colourBlock(DARK, DARK))[3], 0u);
}

TEST(SurfaceFormatBlocks, DXT3AlphaTimes17AndAlwaysFourColours) {
    // Row 0 nibbles 15, 5, 10, 1; the colour block would be three-colour mode in DXT1.
    Bytes alpha = cat(le(0x1A5F, 2), Bytes(6, 0));
    EXPECT_EQ(firstRow(SF::DXT3, cat(alpha, colourBlock(DARK, YELLOW))),
              (std::vector<uint32_t>{0xFF830408, 0x55FFFF00, 0xAAAC5805, 0x11D6AB03}));
}

TEST(SurfaceFormatBlocks, DXT5AlphaModes) {
    const int codes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        uint8_t a0, a1;
        int expected[8];
    } cases[] = {
        // a0 > a1: ((7 - i) a0 + i a1 + 3) / 7.
        {200, 100, {200, 100, 186, 171, 157, 143, 129, 114}},
        // a0 <= a1: ((5 - i) a0 + i a1 + 2) / 5, then 0 and 255.
        {0, 9, {0, 9, 2, 4, 5, 7, 0, 255}},
    };
    for (const auto& c : cases) {
        Bytes block = cat(dxt5AlphaBlock(c.a0, c.a1, codes), colourBlock(YELLOW, YELLOW));
        Bytes dst(64, 0);
        SurfaceFormat(SF::A8R8G8B8)
            .copyPixels(dst.data(), 16, SurfaceFormat(), nullptr, SurfaceFormat(SF::DXT5), block.data(), 16,
                        SurfaceFormat(), nullptr, 4, 4);
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(dst[size_t(4 * p + 3)], c.expected[p]) << int(c.a0) << " " << int(c.a1) << " code " << p;
    }
}

TEST(SurfaceFormatBlocks, DXTBlockAddressingUsesThePitch) {
    // 8 x 8 pixels, 2 x 2 blocks, a block row pitch of 24 bytes (8 bytes of padding).
    Bytes data(48, 0);
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (int b = 0; b < 4; ++b) {
        Bytes block = colourBlock(colours[b], 0);
        std::copy(block.begin(), block.end(), data.begin() + (b / 2) * 24 + (b % 2) * 8);
    }
    for (int i = 0; i < 4; ++i)
        data[size_t(4 + i)] = data[size_t(12 + i)] = data[size_t(28 + i)] = data[size_t(36 + i)] = 0;
    Bytes dst(8 * 8 * 3, 0);
    SurfaceFormat(SF::R8G8B8)
        .copyPixels(dst.data(), 24, SurfaceFormat(), nullptr, SurfaceFormat(SF::DXT1), data.data(), 24,
                    SurfaceFormat(), nullptr, 8, 8);
    const uint32_t expected[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(readLE(&dst[size_t(24 * y + 3 * x)], 3), expected[(y / 4) * 2 + x / 4]) << x << "," << y;

    float rgba[4];
    SurfaceFormat(SF::DXT1).getPixel(5, 6, data.data(), 24, SurfaceFormat(), nullptr, rgba);
    EXPECT_EQ(rgba[0], 255.0f * (1.0f / 255.0f));
    EXPECT_EQ(rgba[1], 255.0f * (1.0f / 255.0f));
}

TEST(SurfaceFormatBlocks, ETC1HandBlock) {
    // Differential mode, not flipped: base (16 << 3) red, delta -1 for the right half; codewords 0 and 7.
    // Pixel indices: all 0 except pixel (0, 0) index 3 (msb and lsb set) and pixel (3, 1) index 1.
    Bytes block = {0x87, 0x00, 0x00, 0x1E, 0x00, 0x01, 0x20, 0x01};
    Bytes dst(4 * 4 * 4, 0);
    SurfaceFormat(SF::A8B8G8R8)
        .copyPixels(dst.data(), 16, SurfaceFormat(), nullptr, SurfaceFormat(SF::ETC1_RGB_4BPP), block.data(), 0,
                    SurfaceFormat(), nullptr, 4, 4);
    // Left base red: 16 -> 132; right: 15 -> 123. Modifiers: table 0 {2, 8, -2, -8}, table 7 {47, 183, -47, -183}.
    EXPECT_EQ(readLE(&dst[0], 4), 0xFF00007Cu);          // (0,0): -8, red 124, green/blue clamp to 0
    EXPECT_EQ(readLE(&dst[4], 4), 0xFF020286u);          // (1,0): +2
    EXPECT_EQ(readLE(&dst[16 + 12], 4), 0xFFB7B7FFu);    // (3,1): +183, red clamps to 255
    EXPECT_EQ(readLE(&dst[8], 4), 0xFF2F2FAAu);          // (2,0): +47

    float rgba[4];
    SurfaceFormat(SF::ETC1_RGB_4BPP).getPixel(3, 1, block.data(), 2, SurfaceFormat(), nullptr, rgba);
    EXPECT_EQ(rgba[0], 255.0f * (1.0f / 255.0f));
    EXPECT_EQ(rgba[1], 183.0f * (1.0f / 255.0f));
    EXPECT_EQ(rgba[3], 255.0f * (1.0f / 255.0f));
}

TEST(SurfaceFormatBlocks, ETC1SurfacesNarrowerThanEightPixels) {
    // Two blocks stacked: individual mode, grey 0x11 over grey 0xEE, every modifier +2.
    Bytes blocks = {0x11, 0x11, 0x11, 0x00, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0x00, 0, 0, 0, 0};
    const struct {
        int width;
        int pitch;
    } cases[] = {{2, 1}, {4, 2}};
    for (const auto& c : cases) {
        Bytes dst(size_t(c.width) * 8, 0);
        SurfaceFormat(SF::L8).copyPixels(dst.data(), c.width, SurfaceFormat(), nullptr,
                                         SurfaceFormat(SF::ETC1_RGB_4BPP), blocks.data(), 0, SurfaceFormat(), nullptr,
                                         c.width, 8);
        EXPECT_EQ(dst[0], 0x13) << c.width;
        EXPECT_EQ(dst[size_t(c.width * 5 + 1)], 0xF0) << c.width;

        float rgba[4];
        SurfaceFormat(SF::ETC1_RGB_4BPP).getPixel(1, 6, blocks.data(), c.pitch, SurfaceFormat(), nullptr, rgba);
        EXPECT_EQ(rgba[2], 240.0f * (1.0f / 255.0f)) << c.width;
    }
}

TEST(SurfaceFormatBlocks, PVRTCSourcesWriteNothing) {
    Bytes src(64, 0x55);
    Bytes dst(64, 0xAB);
    SurfaceFormat(SF::A8R8G8B8)
        .copyPixels(dst.data(), 16, SurfaceFormat(), nullptr, SurfaceFormat(SF::RGB_PVRTC_GL_4BPP), src.data(), 4,
                    SurfaceFormat(), nullptr, 4, 4);
    EXPECT_EQ(dst, Bytes(64, 0xAB));
}
