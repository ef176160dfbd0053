// Long runs and rectangles between the common layout pairs, pixel by pixel
// against the widen-then-narrow rule, so vector loops and their scalar tails
// agree with single pixels.
#include "SurfaceFormatTestUtil.h"

#include <gr/SurfaceFormat.h>

#include <gtest/gtest.h>

#include <random>

using gr::SurfaceFormat;
using namespace sftest;

namespace {

typedef SurfaceFormat SF;

// Position of the lowest set bit: 0x7E0 gives 5. An empty mask gives 0 instead of looping forever.
int lowest(uint32_t mask) {
    int n = 0;
    while (mask && !(mask >> n & 1))
        ++n;
    return n;
}

// Counts set bits by clearing the lowest one on each pass: 0x7E0 gives 6.
int width(uint32_t mask) {
    int n = 0;
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

/** Each channel widened to 8 bits with zero low bits, then cut to the destination width; bits outside every mask set. */
uint32_t expected(SF dst, SF src, uint32_t value) {
    // Starting from all ones sets padding bits to one. It does the same for a destination channel
    // the source lacks, such as alpha coming from R5G6B5.
    uint32_t out = 0xFFFFFFFF;
    for (int ch = 0; ch < 4; ++ch) {
        const uint32_t dm = dst.getChannelMask(ch);
        const uint32_t sm = src.getChannelMask(ch);
        if (dm == 0 || sm == 0)
            continue;
        // Green of R5G6B5 has mask 0x7E0. The value 0x7E0 shifts down to 0x3F, then up by 2 to
        // 0xFC. Into a 4-bit channel, 0xFC >> 4 gives 0xF. The low bits stay zero rather than
        // being filled from the high ones.
        const uint32_t byte = ((value & sm) >> lowest(sm)) << (8 - width(sm));
        out = (out & ~dm) | (byte >> (8 - width(dm))) << lowest(dm);
    }
    const int bits = dst.bitsPerPixel();
    // 32 bits is handled apart because 1u << 32 is undefined. Other widths are cut to the pixel
    // size that readLE reads back.
    return bits == 32 ? out : out & ((1u << bits) - 1);
}

// Each pair is one run-conversion direction between two packed formats that use whole bytes per
// pixel.
const struct {
    SF::SurfaceFormatType src;
    SF::SurfaceFormatType dst;
} PAIRS[] = {
    {SF::A8R8G8B8, SF::A8B8G8R8}, {SF::A8B8G8R8, SF::A8R8G8B8}, {SF::A8R8G8B8, SF::R5G6B5},
    {SF::R5G6B5, SF::A8R8G8B8},   {SF::A8R8G8B8, SF::A4R4G4B4}, {SF::A4R4G4B4, SF::A8R8G8B8},
    {SF::A8R8G8B8, SF::R4G4B4A4}, {SF::R4G4B4A4, SF::A8R8G8B8}, {SF::A8R8G8B8, SF::A1R5G5B5},
    {SF::A1R5G5B5, SF::A8R8G8B8}, {SF::A8R8G8B8, SF::R5G5B5A1}, {SF::R5G5B5A1, SF::A8R8G8B8},
    {SF::R8G8B8, SF::A8R8G8B8},   {SF::B8G8R8, SF::A8R8G8B8},   {SF::R8G8B8, SF::A8B8G8R8},
    {SF::X8R8G8B8, SF::A8R8G8B8}, {SF::A8R8G8B8, SF::X8B8G8R8}, {SF::R5G6B5, SF::A4R4G4B4},
};

/** Every 16-bit value, or 5000 random ones, plus the all-zero and all-one pixels. */
std::vector<uint32_t> sourceValues(int bits) {
    // The all-zero and all-one pixels come first. The total count, 65539 for 16-bit sources and
    // 5003 otherwise, is odd.
    std::vector<uint32_t> values = {0, bits == 32 ? 0xFFFFFFFF : (1u << bits) - 1};
    // A fixed seed keeps the random values the same on every run.
    std::mt19937 random(5);
    // Sources that are not 16-bit draw 32 random bits for 32-bit pixels and 24 bits for the rest.
    for (uint32_t v = 0; v < (bits == 16 ? 0x10000u : 5000u); ++v)
        values.push_back(bits == 16 ? v : random() & (bits == 32 ? 0xFFFFFFFF : 0xFFFFFF));
    values.push_back(12345); // an odd count leaves a tail after every vector step
    return values;
}

} // namespace

// One long run per pair is checked pixel by pixel. The byte right after the run must still hold
// the 0xAB fill from convert.
TEST(SurfaceFormatRuns, CommonPairsFollowTheChannelRule) {
    for (const auto& pair : PAIRS) {
        const SF src(pair.src);
        const SF dst(pair.dst);
        const int sb = src.bitsPerPixel() / 8;
        const int db = dst.bitsPerPixel() / 8;
        SCOPED_TRACE(testing::Message() << src.toString() << " -> " << dst.toString());
        const std::vector<uint32_t> values = sourceValues(src.bitsPerPixel());
        Bytes in;
        for (uint32_t v : values) {
            const Bytes p = le(v, sb);
            in.insert(in.end(), p.begin(), p.end());
        }
        const int count = int(values.size());
        const Bytes out = convert(dst, src, in, count);
        std::vector<uint32_t> want, got;
        for (int i = 0; i < count; ++i) {
            want.push_back(expected(dst, src, values[size_t(i)]));
            got.push_back(readLE(&out[size_t(i * db)], db));
        }
        ASSERT_EQ(want, got);
        EXPECT_EQ(0xABu, out[size_t(count * db)]) << "nothing written past the run";
    }
}

TEST(SurfaceFormatRuns, OddRectanglesAtUnalignedPitches) {
    std::mt19937 random(9);
    for (const auto& pair : PAIRS) {
        const SF src(pair.src);
        const SF dst(pair.dst);
        const int sb = src.bitsPerPixel() / 8;
        const int db = dst.bitsPerPixel() / 8;
        // Widths fall on both sides of 8, 16 and 32. Rows carry 3 bytes of source padding and 5 of
        // destination padding, which the copy must step over and leave alone.
        for (int w : {1, 3, 7, 8, 9, 17, 31}) {
            const int h = 3;
            const int srcPitch = w * sb + 3;
            const int dstPitch = w * db + 5;
            // One extra byte because both rectangles begin at offset 1.
            Bytes in(size_t(srcPitch * h + 1));
            for (uint8_t& b : in)
                b = uint8_t(random());
            Bytes out(size_t(dstPitch * h + 1), 0xAB);
            // Both rectangles start one byte in, off every word boundary.
            dst.copyPixels(&out[1], dstPitch, SF(), nullptr, src, &in[1], srcPitch, SF(), nullptr, w, h);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const uint32_t v = readLE(&in[size_t(1 + y * srcPitch + x * sb)], sb);
                    ASSERT_EQ(expected(dst, src, v), readLE(&out[size_t(1 + y * dstPitch + x * db)], db))
                        << src.toString() << " -> " << dst.toString() << " " << w << " wide at " << x << "," << y;
                }
                // The padding after each row's pixels must keep its 0xAB fill.
                for (int pad = w * db; pad < dstPitch; ++pad)
                    ASSERT_EQ(0xAB, out[size_t(1 + y * dstPitch + pad)]);
            }
        }
    }
}

// Palette entry i is i * 0x01030507, so the entries differ. The 1001 indices step by 37 modulo the
// palette size, and index 500 is forced to the highest entry so that entry is read at least once.
// Palette and destination are both A8R8G8B8, so each output pixel must equal its entry's bits.
TEST(SurfaceFormatRuns, P8ReadsThePaletteOnlyUpToItsHighestIndex) {
    for (int highest : {0, 1, 200, 255}) {
        // Exactly the entries up to the highest index: the sanitizers catch a read beyond.
        Bytes palette;
        for (int i = 0; i <= highest; ++i) {
            const Bytes e = le(uint32_t(i) * 0x01030507u, 4);
            palette.insert(palette.end(), e.begin(), e.end());
        }
        Bytes indices;
        for (int i = 0; i < 1001; ++i)
            indices.push_back(uint8_t(i * 37 % (highest + 1)));
        indices[500] = uint8_t(highest);
        const Bytes out = convert(SF(SF::A8R8G8B8), SF(SF::P8), indices, 1001, SF(SF::A8R8G8B8), palette.data());
        for (int i = 0; i < 1001; ++i)
            ASSERT_EQ(readLE(&palette[size_t(4 * indices[size_t(i)])], 4), readLE(&out[size_t(4 * i)], 4)) << i;
    }
}
