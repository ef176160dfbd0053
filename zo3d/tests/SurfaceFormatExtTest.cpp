// Block decoding checked against outside tools: etc1tool and ImageMagick 6's convert.
#include "ImageTestUtil.h"
#include "SurfaceFormatTestUtil.h"

#include <gr/SurfaceFormat.h>

#include "../../zo-core/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using gr::SurfaceFormat;
using namespace sftest;

typedef SurfaceFormat SF;

// ETC1 stores 4 bits per pixel, so the block data is w*h/2 bytes (2048 for 64x64, 128 for 32x8).
// The reference decode has 4 bytes per pixel. The 32x8 size gives a non-square grid of 8x2 blocks.
TEST(SurfaceFormatExt, ETC1MatchesEtc1toolExactly) {
    const struct {
        int w, h;
    } sizes[] = {{64, 64}, {32, 8}};
    const TempFolder dir;
    for (const auto& s : sizes) {
        std::string name = dir.path("etc1_" + std::to_string(s.w) + "x" + std::to_string(s.h));
        Bytes blocks, ref;
        imgtest::etc1toolBlocks(imgtest::makePng(name, s.w, s.h, false), &blocks, &ref);
        ASSERT_EQ(blocks.size(), size_t(s.w * s.h / 2));
        ASSERT_EQ(ref.size(), size_t(s.w * s.h * 4));

        Bytes ours(ref.size(), 0);
        // A8B8G8R8 has R in the low byte (see its masks), so a little-endian pixel's bytes read R,
        // G, B, A, and the two buffers can be compared byte by byte.
        SurfaceFormat(SF::A8B8G8R8)
            .copyPixels(ours.data(), s.w * 4, SurfaceFormat(), nullptr, SurfaceFormat(SF::ETC1_RGB_4BPP),
                        blocks.data(), 0, SurfaceFormat(), nullptr, s.w, s.h);
        // Counts differing bytes, not pixels, and any difference fails: ETC1 decoding must be
        // bit-exact here.
        int mismatches = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            mismatches += ours[i] != ref[i];
        EXPECT_EQ(mismatches, 0) << name;
    }
}

// A DXT1 block is 8 bytes and a DXT5 block 16, each covering 4x4 pixels. A 64x64 image is 16x16
// blocks, or 2048 and 4096 bytes. The source pitch is one row of blocks, 128 or 256 bytes. Only
// the DXT5 source image has alpha.
TEST(SurfaceFormatExt, DXTWithinOneOfImageMagick) {
    const struct {
        const char* compression;
        SF::SurfaceFormatType type;
        bool withAlpha;
    } cases[] = {{"dxt1", SF::DXT1, false}, {"dxt5", SF::DXT5, true}};
    const int w = 64;
    const int h = 64;
    const TempFolder dir;
    for (const auto& c : cases) {
        std::string name = dir.path(c.compression);
        std::string dds;
        Bytes blocks = imgtest::imageMagickDxtBlocks(imgtest::makePng(name, w, h, c.withAlpha), c.compression, &dds);
        int blockBytes = c.type == SF::DXT1 ? 8 : 16;
        ASSERT_EQ(blocks.size(), size_t((w / 4) * (h / 4) * blockBytes));
        Bytes ref = imgtest::decodeWithImageMagick(dds);
        ASSERT_EQ(ref.size(), size_t(w * h * 4));

        Bytes ours(ref.size(), 0);
        SurfaceFormat(SF::A8B8G8R8)
            .copyPixels(ours.data(), w * 4, SurfaceFormat(), nullptr, SurfaceFormat(c.type), blocks.data(),
                        (w / 4) * blockBytes, SurfaceFormat(), nullptr, w, h);
        // Only the largest per-byte difference is limited, to 1; the number of bytes that differ
        // by 1 is not.
        int worst = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            worst = std::max(worst, std::abs(int(ours[i]) - int(ref[i])));
        EXPECT_LE(worst, 1) << c.compression;
    }
}
