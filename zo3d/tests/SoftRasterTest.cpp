/*
 * Exercises the software image rasteriser and the shape helpers. It covers mip level counts,
 * single pixels and lines with clipping, the circle routine's point pattern, and textured
 * triangles with wrapping, size limits and negative coordinates. It also covers ShapeUtil's line
 * and polygon fills into plain int buffers. Image loading is checked by decoding each test file
 * twice, once through img::Image and once through ImageReader converted to A8R8G8B8, and comparing
 * every pixel. setPixels turns an image into its set of non-zero coordinates, so most expectations
 * are exact point sets or emptiness.
 */
#include "ImageTestUtil.h"

#include <img/Image.h>
#include <img/ImageReader.h>
#include <img/ShapeUtil.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>

#include "../../zo-core/tests/TempFolder.h"
#include "TreePath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

using namespace imgtest;
typedef gr::SurfaceFormat SF;

namespace {

const uint32_t WHITE = 0xFFFFFFFF;

/** The pixels of an image that are not 0. */
std::set<std::pair<int, int>> setPixels(const img::Image& image) {
    // Scans every row and column through getPixel, so only in-range pixels are visited.
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.getPixel(x, y))
                out.insert({x, y});
    return out;
}

/** A 2 x 2 texture of 4-bit channels: 0x0F00 red, 0x00F0 green, 0x000F blue, 0x0FFF white. */
const uint16_t TEXTURE[4] = {0x0F00, 0x00F0, 0x000F, 0x0FFF};

} // namespace

TEST(SoftRaster, MipMapsInFullChain) {
    struct Case {
        int w, h, levels;
    } cases[] = {{256, 128, 8}, {1, 1, 0}, {3, 2, 1}, {0, 0, 0}, {1, 1024, 10}, {1000, 3, 9}};
    // The cases follow the floor of log2 of the larger side: 1000 x 3 gives 9 because 512 <= 1000
    // < 1024, 3 x 2 gives 1, and 1 x 1 or 0 x 0 gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.levels, img::Image::mipMapsInFullChain(c.w, c.h)) << c.w << "x" << c.h;
}

TEST(SoftRaster, PixelsAndLines) {
    img::Image image(8, 4);
    EXPECT_EQ(0u, image.getPixel(7, 3));
    // x = 8, x = -1 and y = 4 are each one past an edge of the 8 x 4 image, and all are dropped.
    image.setPixel(8, 0, WHITE);
    image.setPixel(-1, 0, WHITE);
    image.setPixel(0, 4, WHITE);
    EXPECT_TRUE(setPixels(image).empty());

    // The end point is not plotted.
    image.drawLine(0, 0, 3, 0, WHITE);
    EXPECT_EQ((std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}), setPixels(image));

    // A diagonal takes |dx| + |dy| steps; points outside are skipped.
    img::Image diagonal(8, 8);
    diagonal.drawLine(-2, -2, 2, 2, WHITE);
    // Only (0, 0) and (1, 1) lie both inside the image and before the excluded end point (2, 2).
    EXPECT_EQ((std::set<std::pair<int, int>>{{0, 0}, {1, 1}}), setPixels(diagonal));
    // A zero-length line plots nothing, so the count stays 2.
    diagonal.drawLine(5, 5, 5, 5, WHITE);
    EXPECT_EQ(2u, setPixels(diagonal).size());
}

TEST(SoftRaster, CircleOfRadius10Has63Points) {
    img::Image image(64, 64);
    image.drawCircle(32, 32, 10, WHITE);
    const auto points = setPixels(image);
    // 63 plotted points; neighbours can land on one pixel, never more than 63 pixels.
    EXPECT_LE(points.size(), 63u);
    EXPECT_GE(points.size(), 50u);
    // The last point (6.2 radians) and the one at 5.5 radians land here only
    // with the constants 6.3 and 3.15; 2 pi for either misses both.
    EXPECT_NE(0u, image.getPixel(41, 31));
    EXPECT_NE(0u, image.getPixel(39, 24));
    for (const auto& p : points) {
        // Truncation toward zero moves points by up to one pixel.
        const int dx = p.first - 32, dy = p.second - 32;
        EXPECT_LE(std::max(std::abs(dx), std::abs(dy)), 11);
        // Together with the bound of 11 above, every point lies in a ring between 8 and 11 pixels
        // from the centre.
        EXPECT_GE(dx * dx + dy * dy, 64);
    }
    // Radius 0 plots nothing at the centre.
    image.drawCircle(32, 32, 0, 0x12345678);
    EXPECT_EQ(0u, image.getPixel(32, 32));
    // Partly outside the image.
    image.drawCircle(0, 0, 20, WHITE);
}

TEST(SoftRaster, TexturedTriangle) {
    // Covers (0..8, 0..8) with u, v running 0..2 over 8 pixels: texel (x / 4, y / 4).
    img::Image image(8, 8);
    // The 4-bit channels widen to full bytes with alpha set, e.g. 0x0F00 red reads back as
    // 0xFFFF0000.
    image.drawTexturedTriangle(0, 0, 16, 0, 0, 16, 0, 0, 4, 0, 0, 4, TEXTURE, 2, 2, 2);
    EXPECT_EQ(0xFFFF0000u, image.getPixel(1, 1));
    EXPECT_EQ(0xFF00FF00u, image.getPixel(5, 1));
    EXPECT_EQ(0xFF0000FFu, image.getPixel(1, 5));
    EXPECT_EQ(0xFFFFFFFFu, image.getPixel(5, 5));

    // Coordinates wrap around the texture.
    img::Image wrapped(8, 8);
    // Shifting u and v by 4 gives the same texels as the unshifted draw.
    wrapped.drawTexturedTriangle(0, 0, 16, 0, 0, 16, 4, 4, 8, 4, 4, 8, TEXTURE, 2, 2, 2);
    EXPECT_EQ(image.getPixel(1, 1), wrapped.getPixel(1, 1));
    EXPECT_EQ(image.getPixel(5, 5), wrapped.getPixel(5, 5));
}

TEST(SoftRaster, TexturedTriangleLimits) {
    struct Case {
        const char* name;
        int x0, y0, x1, y1, x2, y2;
    } cases[] = {
        {"taller than 511 rows", 0, 0, 64, 0, 0, 512},
        {"middle row narrower than 1.5 pixels", 0, 0, 1, 0, 0, 8},
        {"flat", 0, 4, 8, 4, 16, 4},
    };
    // Each rejected triangle must leave the 64 x 64 image empty; the 600-row image below shows
    // that 511 rows pass where 512 do not.
    for (const Case& c : cases) {
        img::Image image(64, 64);
        image.drawTexturedTriangle(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 0, 0, 1, 0, 0, 1, TEXTURE, 2, 2, 2);
        EXPECT_TRUE(setPixels(image).empty()) << c.name;
    }
    img::Image tall(64, 600);
    tall.drawTexturedTriangle(0, 0, 64, 0, 0, 511, 0, 0, 1, 0, 0, 1, TEXTURE, 2, 2, 2);
    EXPECT_FALSE(setPixels(tall).empty()) << "511 rows are drawn";
}

TEST(SoftRaster, TexturedTriangleClipsNegativeCoordinates) {
    // Starts above and left of the image: the visible rows are drawn.
    img::Image image(16, 16);
    // Vertices run from -40 to 100 and texture coordinates from -8 to 8. Clipping keeps the
    // visible part, and alpha stays opaque.
    image.drawTexturedTriangle(-40, -40, 100, -40, -40, 100, -8, -8, 8, -8, -8, 8, TEXTURE, 2, 2, 2);
    EXPECT_NE(0u, image.getPixel(0, 0));
    EXPECT_NE(0u, image.getPixel(15, 15)) << "row 55 of the span lies below the image's height";
    EXPECT_EQ(0xFF000000u, image.getPixel(3, 3) & 0xFF000000u);
}

TEST(SoftRaster, ShapeLines) {
    int buffer[4 * 4] = {};
    // Buffers are row-major with the width as stride, so (x, y) is buffer[y * 4 + x]; the diagonal
    // writes cells 0, 5 and 10 and stops before 15.
    img::ShapeUtil::drawLine(buffer, 4, 4, 0, 0, 3, 3, 7);
    EXPECT_EQ(7, buffer[0]);
    EXPECT_EQ(7, buffer[5]);
    EXPECT_EQ(7, buffer[10]);
    EXPECT_EQ(0, buffer[15]) << "the end point is not written";
    // A row from x = -5 to 8 is clipped to the four cells of row 1.
    img::ShapeUtil::drawLine(buffer, 4, 4, -5, 1, 8, 1, 2);
    EXPECT_EQ((std::vector<int>{2, 2, 2, 2}), std::vector<int>(buffer + 4, buffer + 8));
    // A zero-length line writes nothing, so cell 10 keeps its 7 rather than becoming 9.
    img::ShapeUtil::drawLine(buffer, 4, 4, 2, 2, 2, 2, 9);
    EXPECT_EQ(7, buffer[10]);
}

TEST(SoftRaster, ShapePolygon) {
    int buffer[5 * 5] = {};
    const int xs[] = {1, 3, 3, 1};
    const int ys[] = {1, 1, 3, 3};
    // Drawing the same square twice leaves 10 in its cells, so the fill adds its value rather than
    // storing it. Only row 2, at x = 1 and 2, is covered.
    img::ShapeUtil::drawPolygon(buffer, 5, 5, xs, ys, 4, 5);
    img::ShapeUtil::drawPolygon(buffer, 5, 5, xs, ys, 4, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(y == 2 && (x == 1 || x == 2) ? 10 : 0, buffer[y * 5 + x]) << x << "," << y;
}

TEST(SoftRaster, ShapePolygonHasNoRowLimit) {
    // Taller than 1024 rows and reaching outside the buffer on every side.
    const int w = 8, h = 2000;
    std::vector<int> buffer(size_t(w * h), 0);
    const int xs[] = {-10, 20, 20, -10};
    const int ys[] = {-10, -10, 2500, 2500};
    img::ShapeUtil::drawPolygon(buffer.data(), w, h, xs, ys, 4, 1);
    // Row 0, row 1999 and the far column 7 are all filled, so the oversized polygon is clipped to
    // the buffer rather than refused.
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(1, buffer[size_t(1500 * w + 7)]);
    EXPECT_EQ(1, buffer[size_t((h - 1) * w)]);
    // With zero points nothing is added, so cell 0 stays 1 instead of becoming 2.
    img::ShapeUtil::drawPolygon(buffer.data(), w, h, xs, ys, 0, 1);
    EXPECT_EQ(1, buffer[0]);
}

TEST(SoftRaster, ImageFilesLoadAsA8R8G8B8) {
    for (const char* name : {"pal8.bmp", "rgb24.tga", "rle32.tga", "rgba8.png", "pal4.png"}) {
        const std::string path = zotest::treePath(ZO_TEST_DATA_DIR) + "/img/" + name;
        const img::Image image{lang::String(path.c_str())};
        io::FileInputStream in(path.c_str());
        // The reader decodes the same file separately to give the reference pixels.
        img::ImageReader reader(&in, io::guessFileFormat(path.c_str()));
        ASSERT_EQ(reader.surfaceWidth(), image.width()) << name;
        ASSERT_EQ(reader.surfaceHeight(), image.height()) << name;
        const Bytes expected = readAs(reader, SF::A8R8G8B8);
        // Each reference pixel is the little-endian 32-bit word at byte offset (y * width + x) * 4
        // in the converted buffer.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(img::ImageReader::getUInt32LE(expected.data(), (y * image.width() + x) * 4),
                          image.getPixel(x, y))
                    << name << " " << x << "," << y;
    }
    // A missing file makes the constructor throw io::IOException.
    EXPECT_THROW(img::Image(lang::String("no-such-file.png")), io::IOException);
}

TEST(SoftRaster, CompressedTextureLoadsWithoutOverflow) {
    // A 2 x 2 PVRTC texture holds 32 bytes: as "A8R8G8B8" nothing may be written.
    const TempFolder folder;
    const std::string path = folder.path("tiny.pvr");
    saveFile(path, pvrFile(2, 2, 0, 25, 4, 1, Bytes(32, 0xAB)));
    const img::Image image{lang::String(path.c_str())};
    // The image still takes the file's width, while its pixels stay 0.
    EXPECT_EQ(2, image.width());
    EXPECT_EQ(0u, image.getPixel(1, 1));
}
