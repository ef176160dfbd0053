/*
 * Pins the pixel conversion rules of gr::SurfaceFormat. The shared helper convert copies count
 * pixels from a little-endian byte run in one format into an output buffer in another, with an
 * optional palette format and palette for each side and a byte the output starts filled with.
 * Results are read back with readLE. Integer layouts widen by shifting and narrow by truncating,
 * and palettized sides map through their palettes or search them. Same-type runs copy raw bytes
 * and compressed types write nothing, while float layouts clamp and truncate when narrowed to
 * integers. copyPixels with pitches and getPixel apply the same rules to a rectangle or a single
 * pixel.
 */
#include "SurfaceFormatTestUtil.h"

#include <gr/SurfaceFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using gr::SurfaceFormat;
using namespace sftest;

namespace {

typedef SurfaceFormat SF;

/** One pixel between integer layouts: value in, value out. */
struct PixelCase {
    const char* src;
    uint32_t in;
    const char* dst;
    uint32_t out;
};

// Byte counts come from bitsPerPixel / 8, so this only fits formats with a whole number of bytes
// per pixel.
uint32_t convertOne(const char* dst, const char* src, uint32_t value) {
    SurfaceFormat d(dst);
    SurfaceFormat s(src);
    Bytes out = convert(d, s, le(value, s.bitsPerPixel() / 8), 1);
    return readLE(out.data(), d.bitsPerPixel() / 8);
}

// Puts byte in the red channel of an A8R8G8B8 pixel, converts it to R32F and returns that float,
// exposing exactly how an 8-bit channel becomes a float.
float channelAfterIntegerToFloat(uint32_t byte) {
    Bytes out = convert(SurfaceFormat(SF::R32F), SurfaceFormat(SF::A8R8G8B8), le(byte << 16, 4), 1);
    return bitsFloat(readLE(out.data(), 4));
}

/** A 256-entry A8R8G8B8 palette of distinct colours. */
Bytes distinctPalette() {
    Bytes palette;
    for (uint32_t i = 0; i < 256; ++i) {
        // Alpha of entry i is i, so all 256 entries differ and a nearest-entry search finds each
        // entry's own index; red is 255 - i, and green and blue are i x 7 and i x 13 modulo 256.
        Bytes e = le(i << 24 | ((255 - i) << 16) | ((i * 7 & 255) << 8) | (i * 13 & 255), 4);
        palette.insert(palette.end(), e.begin(), e.end());
    }
    return palette;
}

} // namespace

TEST(SurfaceFormatConversion, IntegerPixels) {
    // Worked: R5G6B5 0xFFFF widens red 31 << 3 = 0xF8 and green 63 << 2 = 0xFC; narrowing
    // 0x80FF8040 to R5G6B5 keeps 0xFF >> 3 = 31, 0x80 >> 2 = 32 and 0x40 >> 3 = 8, giving 0xF800 |
    // 0x400 | 8 = 0xFC08; R4G4B4A4 0x1234 widens its nibbles to 0x10, 0x20, 0x30 and alpha 0x40.
    const PixelCase cases[] = {
        // Widening shifts with zero low bits; a channel absent in the source is full.
        {"R5G6B5", 0xFFFF, "A8R8G8B8", 0xFFF8FCF8},
        {"A1R5G5B5", 0x8000, "A8R8G8B8", 0x80000000},
        {"A8", 0x80, "A8R8G8B8", 0x80FFFFFF},
        {"R4G4B4A4", 0x1234, "A8R8G8B8", 0x40102030},
        {"R3G2B3", 0xFF, "A8R8G8B8", 0xFFE0C0E0},
        {"R6G6B6", 0x3FFFF, "A8R8G8B8", 0xFFFCFCFC},
        {"B8G8R8", 0x0A141E, "A8R8G8B8", 0xFF1E140A},
        {"D16", 0x1234, "A8R8G8B8", 0xFFFFFFFF},
        // Narrowing truncates.
        {"A8R8G8B8", 0x80FF8040, "R5G6B5", 0xFC08},
        {"A8R8G8B8", 0x80FF8040, "A1R5G5B5", 0xFE08},
        {"A8R8G8B8", 0x7FFF8040, "A1R5G5B5", 0x7E08},
        {"A8R8G8B8", 0x80FF8040, "R5G5B5A1", 0xFC11},
        {"A8R8G8B8", 0x12345678, "A4B4G4R4", 0x1753},
        // Bits outside every mask stay set.
        {"R5G6B5", 0xFFFF, "X8R8G8B8", 0xFFF8FCF8},
        {"A8R8G8B8", 0x00000000, "R5G5B5", 0x8000},
        {"A8R8G8B8", 0x00000000, "X4R4G4B4", 0xF000},
        {"A8R8G8B8", 0x00000000, "R6G6B6", 0xFFFC0000},
        {"A8R8G8B8", 0x00000000, "D24", 0xFFFFFF},
        // Overlapping masks: the later channel wins.
        {"A8R8G8B8", 0xFF102030, "L8", 0x30},
        {"A8R8G8B8", 0x80102030, "A8L8", 0x8030},
        {"L8", 0x55, "A8R8G8B8", 0xFF555555},
        // A source without alpha gives full alpha.
        {"R8G8B8", 0x102030, "A4R4G4B4", 0xF123},
    };
    for (const PixelCase& c : cases)
        EXPECT_EQ(convertOne(c.dst, c.src, c.in), c.out) << c.src << " " << std::hex << c.in << " -> " << c.dst;
}

TEST(SurfaceFormatConversion, SixteenBitRoundTripsAreTheIdentity) {
    const char* formats[] = {"R5G6B5", "A1R5G5B5", "R4G4B4A4"};
    Bytes all;
    // Every 16-bit value goes up to A8R8G8B8 and back; the identity holds because widening puts
    // zeros under each channel and narrowing drops exactly those bits.
    for (uint32_t v = 0; v < 0x10000; ++v) {
        all.push_back(uint8_t(v));
        all.push_back(uint8_t(v >> 8));
    }
    for (const char* name : formats) {
        SurfaceFormat f(name);
        Bytes argb = convert(SurfaceFormat(SF::A8R8G8B8), f, all, 0x10000);
        Bytes back = convert(f, SurfaceFormat(SF::A8R8G8B8), argb, 0x10000);
        // Only the first two bytes per pixel take part in the comparison.
        back.resize(all.size());
        EXPECT_TRUE(back == all) << name;
    }
}

TEST(SurfaceFormatConversion, P8ThroughA8R8G8B8AndBackIsTheIdentity) {
    Bytes palette = distinctPalette();
    SurfaceFormat pf(SF::A8R8G8B8);
    Bytes indices;
    // Indices run from 255 down to 0, so output pixel 3 holds index 252.
    for (int i = 0; i < 256; ++i)
        indices.push_back(uint8_t(255 - i));
    Bytes argb = convert(SurfaceFormat(SF::A8R8G8B8), SurfaceFormat(SF::P8), indices, 256, pf, palette.data());
    EXPECT_EQ(readLE(&argb[4 * 3], 4), readLE(&palette[4 * 252], 4));
    // Converting back searches the palette for each colour; because the entries are distinct,
    // every colour matches only its own entry and each index returns.
    Bytes back = convert(SurfaceFormat(SF::P8), SurfaceFormat(SF::A8R8G8B8), argb, 256, SurfaceFormat(), nullptr, pf,
                         palette.data());
    back.resize(256);
    EXPECT_TRUE(back == indices);
}

TEST(SurfaceFormatConversion, PaletteSources) {
    // X8B8G8R8 entry 2 is the bytes 10, 20, 30, 0: the palette's empty alpha mask gives full alpha.
    Bytes palette = {0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 0};
    Bytes out = convert(SurfaceFormat(SF::A8R8G8B8), SurfaceFormat(SF::P8), {2}, 1, SurfaceFormat(SF::X8B8G8R8),
                        palette.data());
    EXPECT_EQ(readLE(out.data(), 4), 0xFF0A141Eu);

    // The source advances by its own width (one index byte), not the palette's.
    Bytes argbPalette = distinctPalette();
    out = convert(SurfaceFormat(SF::A8R8G8B8), SurfaceFormat(SF::P8), {0, 1, 2}, 3, SurfaceFormat(SF::A8R8G8B8),
                  argbPalette.data());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readLE(&out[size_t(4 * i)], 4), readLE(&argbPalette[size_t(4 * i)], 4)) << i;

    // P4: high nibble first.
    out = convert(SurfaceFormat(SF::A8R8G8B8), SurfaceFormat(SF::P4), {0x21, 0x0F}, 3, SurfaceFormat(SF::A8R8G8B8),
                  argbPalette.data());
    // Bytes 0x21, 0x0F give indices 2, 1, 0 for three pixels, the entries at byte offsets 8, 4 and
    // 0.
    EXPECT_EQ(readLE(&out[0], 4), readLE(&argbPalette[8], 4));
    EXPECT_EQ(readLE(&out[4], 4), readLE(&argbPalette[4], 4));
    EXPECT_EQ(readLE(&out[8], 4), readLE(&argbPalette[0], 4));

    // A palettized source without a palette reads as full channels.
    out = convert(SurfaceFormat(SF::A8R8G8B8), SurfaceFormat(SF::P8), {7}, 1);
    EXPECT_EQ(readLE(out.data(), 4), 0xFFFFFFFFu);
    // A P4 index with no palette also reads as full channels, here 0xFFFF in R5G6B5.
    out = convert(SurfaceFormat(SF::R5G6B5), SurfaceFormat(SF::P4), {0x70}, 1);
    EXPECT_EQ(readLE(out.data(), 2), 0xFFFFu);

    // A palette on a side that is not palettized is ignored.
    out = convert(SurfaceFormat(SF::A8R8G8B8), SurfaceFormat(SF::R8G8B8), le(0x102030, 3), 1,
                  SurfaceFormat(SF::A8R8G8B8), argbPalette.data());
    EXPECT_EQ(readLE(out.data(), 4), 0xFF102030u);
}

TEST(SurfaceFormatConversion, NearestPaletteEntry) {
    SurfaceFormat xrgb(SF::X8R8G8B8);
    SurfaceFormat argb(SF::A8R8G8B8);
    // Worked: red 10 is 10 away from entries 1, 2 and 3 in the tie case and the first of them
    // wins; 0x707070 is 16 per channel from 0x808080 but 112 from black; in the alpha case an
    // alpha 255 away outweighs three colour channels each 20 away.
    const struct {
        const char* what;
        std::vector<uint32_t> palette;
        SurfaceFormat paletteFormat;
        uint32_t colour;
        int index;
    } cases[] = {
        // X8R8G8B8 entries have alpha 0; the A8R8G8B8 source's alpha 0 matches them.
        {"tie: first wins", {0x646464, 0x000000, 0x140000, 0x000000}, xrgb, 0x000A0000, 1},
        {"exact match", {0x050505, 0x0A0000, 0x0A0000}, xrgb, 0x000A0000, 1},
        {"nearest", {0x000000, 0x808080, 0xFFFFFF}, xrgb, 0x00707070, 1},
        {"alpha counts", {0x000A0A0A, 0xFF1E1E1E}, argb, 0xFF0A0A0A, 1},
    };
    for (const auto& c : cases) {
        Bytes palette;
        for (uint32_t e : c.palette) {
            Bytes b = le(e, 4);
            palette.insert(palette.end(), b.begin(), b.end());
        }
        // Pad to 256 entries far from every test colour, as a real P8 palette would be.
        while (palette.size() < 1024) {
            Bytes b = le(0x00FF00FF, 4);
            palette.insert(palette.end(), b.begin(), b.end());
        }
        Bytes out = convert(SurfaceFormat(SF::P8), argb, le(c.colour, 4), 1, SurfaceFormat(), nullptr, c.paletteFormat,
                            palette.data());
        EXPECT_EQ(out[0], c.index) << c.what;
    }
}

TEST(SurfaceFormatConversion, P4Destinations) {
    // Entry i repeats i in each colour byte, so grey 0x33 is entry 3 and 0xCC is entry 12.
    Bytes palette;
    for (uint32_t i = 0; i < 16; ++i) {
        Bytes b = le(i * 0x111111, 4);
        palette.insert(palette.end(), b.begin(), b.end());
    }
    SurfaceFormat p4(SF::P4);
    SurfaceFormat xrgb(SF::X8R8G8B8);
    // Little-endian, the first pixel is 0xCCCCCC (index 12) and the second 0x333333 (index 3); the
    // first pixel takes the high nibble, giving 0xC3.
    Bytes src = le(0x333333CCCCCCull, 6);
    Bytes out = convert(p4, SurfaceFormat(SF::R8G8B8), src, 2, SurfaceFormat(), nullptr, xrgb, palette.data(), 0);
    EXPECT_EQ(out[0], 0xC3);

    // Three pixels: the last one writes the high nibble and keeps the low one.
    Bytes three = {0x33, 0x33, 0x33, 0x44, 0x44, 0x44, 0x55, 0x55, 0x55};
    // The last argument is the byte the output starts filled with: here 0x07 survives in the low
    // nibble of the second byte, giving 0x57.
    out = convert(p4, SurfaceFormat(SF::R8G8B8), three, 3, SurfaceFormat(), nullptr, xrgb, palette.data(), 0x07);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0x57);

    // Without a palette every index is all ones.
    out = convert(p4, SurfaceFormat(SF::R8G8B8), three, 3, SurfaceFormat(), nullptr, SurfaceFormat(), nullptr, 0);
    // With no palette each index is all ones: the first byte holds two 0xF nibbles, the third
    // pixel writes 0xF over the fill 0 to give 0xF0, and P8 writes three 0xFF bytes while the
    // fourth keeps the fill 0.
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xF0);
    out = convert(SurfaceFormat(SF::P8), SurfaceFormat(SF::R8G8B8), three, 3, SurfaceFormat(), nullptr,
                  SurfaceFormat(), nullptr, 0);
    EXPECT_EQ(readLE(out.data(), 4), 0x00FFFFFFu);
}

TEST(SurfaceFormatConversion, SameTypeCopiesBytesAndCompressedWritesNothing) {
    // Indices are copied even though the palettes differ.
    Bytes a = distinctPalette();
    // Bytes past the copied run keep the default fill 0xAB, as out[3] shows.
    Bytes b(1024, 0);
    Bytes out = convert(SurfaceFormat(SF::P8), SurfaceFormat(SF::P8), {9, 8, 7}, 3, SurfaceFormat(SF::A8R8G8B8),
                        a.data(), SurfaceFormat(SF::X8R8G8B8), b.data());
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[2], 7);
    EXPECT_EQ(out[3], 0xAB);

    // Same-type P4 and PVRTC runs copy count x bits / 8 bytes.
    out = convert(SurfaceFormat(SF::P4), SurfaceFormat(SF::P4), {0x12, 0x34}, 3);
    // Three P4 pixels copy 3 x 4 / 8 = 1 byte after truncation, so the second byte keeps 0xAB;
    // eight PVRTC 2bpp pixels copy 8 x 2 / 8 = 2 bytes.
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0xAB);
    out = convert(SurfaceFormat(SF::RGB_PVRTC_GL_2BPP), SurfaceFormat(SF::RGB_PVRTC_GL_2BPP), {1, 2, 3}, 8);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 0xAB);

    const SF::SurfaceFormatType compressed[] = {SF::DXT1, SF::DXT5, SF::RGBA_PVRTC_GL_4BPP, SF::ETC1_RGB_4BPP};
    Bytes src(64, 0x5A);
    // A compressed type on either side leaves the whole output at the fill byte, whatever the
    // source holds.
    for (SF::SurfaceFormatType t : compressed) {
        Bytes toCompressed = convert(SurfaceFormat(t), SurfaceFormat(SF::A8R8G8B8), src, 4);
        Bytes fromCompressed = convert(SurfaceFormat(SF::A8R8G8B8), SurfaceFormat(t), src, 4);
        EXPECT_EQ(toCompressed, Bytes(toCompressed.size(), 0xAB)) << SurfaceFormat(t).toString();
        EXPECT_EQ(fromCompressed, Bytes(fromCompressed.size(), 0xAB)) << SurfaceFormat(t).toString();
    }
}

TEST(SurfaceFormatConversion, IntegerToFloatMultipliesByTheReciprocal) {
    // Each byte from 0 to 255 is compared bit for bit with byte x (1 / 255), not with byte / 255.
    int differFromDivision = 0;
    for (uint32_t byte = 0; byte < 256; ++byte) {
        float expected = float(byte) * (1.0f / 255.0f);
        EXPECT_EQ(floatBits(channelAfterIntegerToFloat(byte)), floatBits(expected)) << byte;
        if (floatBits(expected) != floatBits(float(byte) / 255.0f))
            ++differFromDivision;
    }
    EXPECT_EQ(differFromDivision, 126) << "the pinned values would not tell multiplication from division";
}

TEST(SurfaceFormatConversion, FloatLayouts) {
    // Memory order red, green, blue, alpha.
    Bytes out = convert(SurfaceFormat(SF::A32B32G32R32F), SurfaceFormat(SF::A8R8G8B8), le(0xFF0000FF, 4), 1);
    // 0xFF0000FF has alpha 255, blue 255 and red and green 0, stored red first as 0, 0, 1, 1.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), floatBytes({0.0f, 0.0f, 1.0f, 1.0f}));

    // An integer source's missing channel arrives as 0.0, alpha included.
    out = convert(SurfaceFormat(SF::A32B32G32R32F), SurfaceFormat(SF::R8G8B8), le(0xFFFFFF, 3), 1);
    // R8G8B8 has no alpha; integer destinations get full alpha in that case, but a float
    // destination receives 0.0.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), floatBytes({1.0f, 1.0f, 1.0f, 0.0f}));

    // Half components: only the named ones are written.
    out = convert(SurfaceFormat(SF::G16R16F), SurfaceFormat(SF::A8R8G8B8), le(0xFFFF8000, 4), 1);
    // Red 0xFF becomes 1.0, which is half 0x3C00; the G16R16F pixel is four bytes long, so out[4]
    // keeps the fill.
    EXPECT_EQ(readLE(&out[0], 2), 0x3C00u);
    EXPECT_EQ(readLE(&out[2], 2), 0x3804u); // 128 x (1/255) as a half
    EXPECT_EQ(out[4], 0xAB);

    // Floats clamp to 0..1, then are scaled by 255 and truncated: 0.5 gives 127 (0x7F) and 0.999
    // gives 254 (0xFE), while NaN and negative infinity become 0; R32F has no alpha, so alpha
    // reads as full.
    const struct {
        float r;
        uint32_t argb;
    } toInteger[] = {
        {2.0f, 0xFFFF0000},
        {1.0f, 0xFFFF0000},
        {-0.5f, 0xFF000000},
        {0.5f, 0xFF7F0000},
        {0.999f, 0xFFFE0000},
        {std::numeric_limits<float>::quiet_NaN(), 0xFF000000},
        {-std::numeric_limits<float>::infinity(), 0xFF000000},
    };
    for (const auto& c : toInteger) {
        out = convert(SurfaceFormat(SF::A8R8G8B8), SurfaceFormat(SF::R32F), floatBytes({c.r}), 1);
        EXPECT_EQ(readLE(out.data(), 4), c.argb) << c.r;
    }

    // Missing float channels: 0 for colour, 1 for alpha; an X8 top byte is overwritten by nothing else.
    out = convert(SurfaceFormat(SF::A8R8G8B8), SurfaceFormat(SF::G32R32F), floatBytes({0.25f, 0.75f}), 1);
    // Worked: 0.25 x 255 = 63.75 truncates to 0x3F and 0.75 x 255 = 191.25 to 0xBF; missing blue
    // gives 0 and missing alpha gives 0xFF.
    EXPECT_EQ(readLE(out.data(), 4), 0xFF3FBF00u);
    // Half 0xC000 is -2.0 and stays unclamped, while the missing green and blue come out 0 and
    // alpha 1.
    out = convert(SurfaceFormat(SF::A32B32G32R32F), SurfaceFormat(SF::R16F), le(0xC000, 2), 1);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), floatBytes({-2.0f, 0.0f, 0.0f, 1.0f}));

    // Float to float keeps values outside 0..1.
    out = convert(SurfaceFormat(SF::R16F), SurfaceFormat(SF::A32B32G32R32F), floatBytes({-3.5f, 7, 8, 9}), 1);
    // -3.5 as a half is 0xC300; the other three floats have no place in R16F and are dropped.
    EXPECT_EQ(readLE(out.data(), 2), 0xC300u);
}

TEST(SurfaceFormatConversion, RectanglesHonourBothPitches) {
    // 2 x 3 R5G6B5 pixels with 2 padding bytes per row, into A8R8G8B8 rows of 12 bytes.
    Bytes src;
    // Pixel (x, y) is 0xF800 shifted right by 5 x (x + y), so every pixel in a row differs; each
    // 6-byte source row ends with two 0xEE padding bytes that must not be read as pixels.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            Bytes p = le(uint32_t(0xF800 >> (5 * (x + y))), 2);
            src.insert(src.end(), p.begin(), p.end());
        }
        src.push_back(0xEE);
        src.push_back(0xEE);
    }
    Bytes dst(36, 0xAB);
    // Pitches are 12 bytes for the destination (two 4-byte pixels plus 4 unused) and 6 for the
    // source.
    SurfaceFormat(SF::A8R8G8B8)
        .copyPixels(dst.data(), 12, SurfaceFormat(), nullptr, SurfaceFormat(SF::R5G6B5), src.data(), 6, SurfaceFormat(),
                    nullptr, 2, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            uint32_t expected = 0;
            // The expected value comes from the pitchless run overload applied to the single
            // pixel, so only row addressing is under test here.
            SurfaceFormat(SF::A8R8G8B8)
                .copyPixels(&expected, SurfaceFormat(), nullptr, SurfaceFormat(SF::R5G6B5), &src[size_t(6 * y + 2 * x)],
                            SurfaceFormat(), nullptr, 1);
            EXPECT_EQ(readLE(&dst[size_t(12 * y + 4 * x)], 4), expected) << x << "," << y;
        }
        // Bytes 8 to 11 of each destination row lie past the two pixels and keep 0xAB.
        EXPECT_EQ(readLE(&dst[size_t(12 * y + 8)], 4), 0xABABABABu);
    }
}

TEST(SurfaceFormatConversion, GetPixel) {
    const float unit = 1.0f / 255.0f;
    float rgba[4];

    Bytes palette = distinctPalette();
    // With pitch 2, pixel (1, 1) sits in byte 2, 0x5A, and as the second pixel of its pair reads
    // the low nibble, 10; pixel (0, 1) reads the high nibble, 5, whose entry has alpha 5.
    Bytes p4 = {0x00, 0x00, 0x5A, 0x00};
    SurfaceFormat(SF::P4).getPixel(1, 1, p4.data(), 2, SurfaceFormat(SF::A8R8G8B8), palette.data(), rgba);
    uint32_t entry10 = readLE(&palette[40], 4);
    EXPECT_EQ(rgba[0], float((entry10 >> 16) & 255) * unit);
    EXPECT_EQ(rgba[3], float(entry10 >> 24) * unit);
    SurfaceFormat(SF::P4).getPixel(0, 1, p4.data(), 2, SurfaceFormat(SF::A8R8G8B8), palette.data(), rgba);
    EXPECT_EQ(rgba[3], 5.0f * unit);

    Bytes rgb565 = {0, 0, 0, 0, 0x00, 0x00, 0x1F, 0xF8};
    // Pixel (1, 1) with pitch 4 is bytes 6 and 7, 0xF81F: red and blue 31 widen to 248 and green
    // is 0; R5G6B5 has no alpha, so alpha is 255.
    SurfaceFormat(SF::R5G6B5).getPixel(1, 1, rgb565.data(), 4, SurfaceFormat(), nullptr, rgba);
    EXPECT_EQ(rgba[0], 248.0f * unit);
    EXPECT_EQ(rgba[1], 0.0f);
    EXPECT_EQ(rgba[2], 248.0f * unit);
    EXPECT_EQ(rgba[3], 255.0f * unit);

    Bytes f = floatBytes({0.5f, 2.0f});
    // getPixel narrows floats to 8 bits first, so 0.5 becomes 127 and 2.0 clamps to 255, and both
    // are then scaled by 1 / 255.
    SurfaceFormat(SF::G32R32F).getPixel(0, 0, f.data(), 8, SurfaceFormat(), nullptr, rgba);
    EXPECT_EQ(rgba[0], 127.0f * unit);
    EXPECT_EQ(rgba[1], 255.0f * unit);

    Bytes pvrtc(64, 0x77);
    // PVRTC is not decoded, so every channel comes out as 0.
    SurfaceFormat(SF::RGBA_PVRTC_GL_4BPP).getPixel(1, 1, pvrtc.data(), 4, SurfaceFormat(), nullptr, rgba);
    for (float c : rgba)
        EXPECT_EQ(c, 0.0f);
}
