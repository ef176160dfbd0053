// The font packer's cells and metrics against FreeType's own rendering of DejaVu Sans.
#include "ImageContext.h"
#include "ToolRunner.h"

#include <game/BitmapFont.h>
#include <game/ChunkFile.h>
#include <game/FontChunk.h>
#include <gr/SurfaceFormat.h>
#include <img/ImageReader.h>
#include <io/FileInputStream.h>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// The test needs this system copy of the font; when FreeType cannot open it, render returns an
// empty map.
const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/** One character as FreeType renders it: bearing, advance and 8-bit coverage rows. */
struct Rendered {
    int left, top, width, rows, advance;
    std::vector<uint8_t> coverage; // width x rows
};

/** FreeType's line height in pixels and its rendering of each character of ascii. */
std::map<int, Rendered> render(const std::string& ascii, int px, int* height) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::map<int, Rendered> out;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, DEJAVU, 0, &face) || FT_Set_Pixel_Sizes(face, 0, px)) {
        ADD_FAILURE() << "FreeType cannot open " << DEJAVU;
        return out;
    }
    *height = static_cast<int>((face->size->metrics.height + 32) >> 6);
    for (char c : ascii) {
        EXPECT_EQ(0, FT_Load_Char(face, c, FT_LOAD_RENDER)) << c;
        const FT_GlyphSlot g = face->glyph;
        Rendered r{g->bitmap_left, g->bitmap_top, static_cast<int>(g->bitmap.width), static_cast<int>(g->bitmap.rows),
                   static_cast<int>((g->advance.x + 32) >> 6), {}};
        // Rows are copied from the buffer top down, which holds only for a non-negative pitch.
        EXPECT_GE(g->bitmap.pitch, 0) << c;
        // Each row takes width bytes, leaving out any padding the pitch adds.
        for (int y = 0; y < r.rows; ++y)
            r.coverage.insert(r.coverage.end(), g->bitmap.buffer + y * g->bitmap.pitch,
                              g->bitmap.buffer + y * g->bitmap.pitch + r.width);
        // Keyed as unsigned char so a code above 127 stays positive.
        out[static_cast<unsigned char>(c)] = r;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

/** The cell's left edge relative to the pen: the bitmap may start left of it. */
int cellLeft(const Rendered& r) {
    // For example a bearing of -1 starts the cell one pixel left of the pen, while a bearing of 2
    // starts it at the pen.
    return std::min(0, r.left);
}

/** The cell width: up to the advance or the bitmap's right edge, whichever lies further. */
int cellWidth(const Rendered& r) {
    // For example advance 14, bearing -1 and width 16 give max(14, 15) + 1 = 16.
    return std::max(r.advance, r.left + r.width) - cellLeft(r);
}

/** An image file as RGBA bytes. */
std::vector<uint8_t> readRgba(const std::string& path, int* width, int* height) {
    io::FileInputStream in(path.c_str());
    img::ImageReader reader(&in, io::FILEFORMAT_PNG);
    *width = reader.surfaceWidth();
    *height = reader.surfaceHeight();
    std::vector<uint8_t> rgba(static_cast<size_t>(*width) * *height * 4);
    reader.readSurface(rgba.data(), *width * 4, *width, *height, gr::SurfaceFormat(gr::SurfaceFormat::A8B8G8R8),
                       nullptr, gr::SurfaceFormat());
    return rgba;
}

} // namespace

TEST(FontPackExt, CellsAndMetricsFollowFreeType) {
    const std::string chars = "Agjy,";
    int height = 0;
    const std::map<int, Rendered> ft = render(chars, 24, &height);
    // One entry per character; an empty map from a failed FreeType start stops the test here.
    ASSERT_EQ(chars.size(), ft.size());

    TempFolder t;
    must(t, std::string("$T pack-font --ttf ") + DEJAVU + " --px 24 --chars '" + chars + "' -o f.zo3d");
    ImageContext ctx;
    const game::BitmapFont font(&ctx, t.path("f.zo3d").c_str());
    int ascending = 0, descending = 0, width = 0;
    for (const auto& g : ft) {
        ascending = std::max(ascending, g.second.top);
        // Rows below the baseline: a bitmap 22 rows tall with top 17 reaches 5 below it.
        descending = std::max(descending, g.second.rows - g.second.top);
        // The comma is rendered for the vertical metrics but left out of the width, since only
        // "Agjy" is measured.
        if (g.first != ',')
            width += cellWidth(g.second);
    }
    EXPECT_EQ(ascending, font.getMaxAscending());
    EXPECT_EQ(descending, font.getMaxDescending());
    EXPECT_EQ(height, font.getLeading());
    EXPECT_EQ(0, font.getTracking());
    // With tracking 0 the string is expected to be just its cells side by side.
    EXPECT_EQ(width, font.getStringWidth("Agjy", 0, 2147483647));

    io::ByteArrayInputStream bytes;
    game::ChunkFile::load(t.path("f.zo3d").c_str(), bytes);
    game::ChunkFile file(&bytes, t.path("f.zo3d").c_str());
    ASSERT_TRUE(file.readHeader(game::ChunkFile::SIZE_UNSIGNED));
    ASSERT_TRUE(file.findChunk(game::BitmapFont::TAG));
    // The font chunk names its atlas image first, then its glyph records follow.
    EXPECT_EQ("f.png", std::string(file.in().readUTF().c_str()));
    lang::Array<game::GlyphRecord> glyphs;
    game::FontChunk::readGlyphs(file.in(), glyphs);
    ASSERT_EQ(static_cast<int>(ft.size()), glyphs.size());

    int atlasWidth = 0, atlasHeight = 0;
    const std::vector<uint8_t> atlas = readRgba(t.path("f.png"), &atlasWidth, &atlasHeight);
    for (const game::GlyphRecord& g : glyphs) {
        ASSERT_TRUE(ft.count(g.code)) << g.code;
        const Rendered& r = ft.at(g.code);
        EXPECT_EQ(cellWidth(r), g.width) << g.code;
        EXPECT_EQ(r.rows, g.height) << g.code;
        EXPECT_EQ(r.top, g.baseline) << g.code;
        // The cell has to lie inside the atlas before its pixels are indexed.
        ASSERT_LE(g.x + g.width, atlasWidth);
        ASSERT_LE(g.y + g.height, atlasHeight);
        // Premultiplied white: every channel is FreeType's coverage at the bearing, 0 around it.
        int wrong = 0;
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                // Maps a cell column to a bitmap column: with bearing 2 the cell starts at the pen
                // and bx = x - 2, so the first two columns expect 0; with bearing -1, bx = x.
                const int bx = x + cellLeft(r) - r.left;
                const int expected = bx >= 0 && bx < r.width ? r.coverage[y * r.width + bx] : 0;
                const uint8_t* p = &atlas[(static_cast<size_t>(g.y + y) * atlasWidth + g.x + x) * 4];
                // Mismatches are counted, not reported one by one, so each glyph fails with one
                // message.
                wrong += p[0] != expected || p[1] != expected || p[2] != expected || p[3] != expected;
            }
        }
        EXPECT_EQ(0, wrong) << "pixels differ in the cell of " << char(g.code);
    }
}
