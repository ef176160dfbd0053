// Bitmap fonts: metrics, measuring and drawing UTF-16 units under anchors, and font files.
#include "ChunkBuilder.h"
#include "ImageContext.h"
#include "TreePath.h"

#include <game/BitmapFont.h>
#include <io/ByteArrayInputStream.h>
#include <lang/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using game::Anchor;
using zotest::ChunkBuilder;

namespace {

// One glyph of a test font; baseline is its distance from the glyph's top down to the baseline, so
// the part below is height - baseline.
struct Glyph {
    int code, width, height, baseline;
};

/** A FONT chunk over image with the glyphs side by side. */
ChunkBuilder& fontChunk(ChunkBuilder& b, const std::string& image, int leading, int tracking,
                        const std::vector<Glyph>& glyphs) {
    // Version 1, image name, leading, tracking and glyph count, then six int16 per glyph: code, x,
    // y = 0, width, height, baseline.
    b.chunk("FONT").i16(1).utf(image).i16(leading).i16(tracking).i16(static_cast<int>(glyphs.size()));
    int x = 0;
    for (const Glyph& g : glyphs) {
        b.i16(g.code).i16(x).i16(0).i16(g.width).i16(g.height).i16(g.baseline);
        // Each glyph starts where the last ended: A, 10 wide at x 0, puts B at x 10.
        x += g.width;
    }
    return b.end();
}

/** A font read from bytes; its images are 64 x 32 and lie in "f/". */
class FontFixture {
public:
    // Images load as 64 x 32, the atlas the glyph rectangles are checked against; the name
    // "f/font.zo3d" makes each image path start with "f/".
    explicit FontFixture(const std::string& bytes) {
        m_ctx.defaults().fixedWidth = 64;
        m_ctx.defaults().fixedHeight = 32;
        io::ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
        m_font = new game::BitmapFont(&m_ctx, &in, "f/font.zo3d");
    }
    // Leading 20 and image font.png; the lambda builds the bytes before the delegated constructor
    // reads them.
    FontFixture(int tracking, const std::vector<Glyph>& glyphs)
        : FontFixture([&] {
              ChunkBuilder b;
              b.header();
              return fontChunk(b, "font.png", 20, tracking, glyphs).bytes();
          }()) {}

    game::BitmapFont& font() { return *m_font; }

    /** The top-left corners of the glyphs one draw puts down. */
    std::vector<std::string> draw(const char* text, float x, float y, Anchor anchor, int begin = 0,
                                  int count = 2147483647) {
        // Cleared first so only this draw's glyphs are returned.
        m_ctx.clearLog();
        m_font->drawString(&m_ctx, text, begin, count, x, y, anchor);
        return m_ctx.corners();
    }

private:
    ImageContext m_ctx;
    lang::Ptr<game::BitmapFont> m_font;
};

typedef std::vector<std::string> Corners;

struct Rect {
    int code, x, y, width, height;
};

/** A font file of one FONT chunk (the count as given, then the glyphs' rectangles) and a chunk of other bytes. */
std::string fontFile(int count, const std::vector<Rect>& glyphs, const std::string& other = "") {
    ChunkBuilder b;
    // Tracking 1; each glyph's baseline equals its height, so no glyph reaches below the baseline.
    b.header().chunk("FONT").i16(1).utf("font.png").i16(20).i16(1).i16(count);
    for (const Rect& g : glyphs)
        b.i16(g.code).i16(g.x).i16(g.y).i16(g.width).i16(g.height).i16(g.height);
    b.end();
    if (!other.empty())
        b.chunk("MORE").raw(other).end();
    return b.bytes();
}

/** The message of what call throws, "-" when it does not. */
std::string thrown(const std::function<void()>& call) {
    try {
        call();
        return "-";
    } catch (const lang::Exception& e) {
        return e.getMessage().format().c_str();
    }
}

const char SMILE_TEXT[] = "A\xe2\x82\xac\xf0\x9f\x98\x80"; // A, U+20AC, U+1F600

} // namespace

TEST(BitmapFont, AnchorsPlaceTheBaselineAndTheStart) {
    FontFixture f(2, {{'A', 10, 16, 12}, {'B', 8, 16, 10}});
    // Ascent 12 is A's baseline; descent 6 is B's 16 - 10; width 20 is 10 + 8 plus one tracking of
    // 2 between the glyphs, none after the last.
    EXPECT_EQ(12, f.font().getMaxAscending());
    EXPECT_EQ(6, f.font().getMaxDescending());
    EXPECT_EQ(20, f.font().getStringWidth("AB", 0, 2147483647));
    struct Case {
        Anchor anchor;
        Corners corners; // glyph top = baseline - glyph baseline
    };
    // From (100, 100): TOP puts the line's top at 100, the baseline at 112 and B's top at 112 - 10
    // = 102; VCENTER takes half of 12 + 6 and of the width 20, giving 91 and 90; BOTTOM puts the
    // baseline 6 above, at 94; BASELINE and VPIVOT put it at 100, and HPIVOT starts at x like
    // LEFT. B's x is always A's plus 10 + 2.
    const Case cases[] = {
        {{Anchor::TOP, Anchor::LEFT}, {"f/font.png 100 100", "f/font.png 112 102"}},
        {{Anchor::VCENTER, Anchor::HCENTER}, {"f/font.png 90 91", "f/font.png 102 93"}},
        {{Anchor::BOTTOM, Anchor::RIGHT}, {"f/font.png 80 82", "f/font.png 92 84"}},
        {{Anchor::BASELINE, Anchor::HPIVOT}, {"f/font.png 100 88", "f/font.png 112 90"}},
        {{Anchor::VPIVOT, Anchor::LEFT}, {"f/font.png 100 88", "f/font.png 112 90"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.corners, f.draw("AB", 100, 100, c.anchor)) << c.corners[0];
}

TEST(BitmapFont, MissingCharactersCountTrackingButDrawNoGap) {
    FontFixture f(2, {{'A', 10, 16, 12}, {'B', 8, 16, 10}});
    // The missing x adds a tracking, 10 + 8 + 2 × 2 = 22, yet no gap when drawn: anchored RIGHT, A
    // starts at 100 - 22 = 78 and B at 78 + 10 + 2 = 90.
    EXPECT_EQ(22, f.font().getStringWidth("AxB", 0, 3));
    EXPECT_EQ((Corners{"f/font.png 78 88", "f/font.png 90 90"}), f.draw("AxB", 100, 100, Anchor(Anchor::BASELINE, Anchor::RIGHT)));
    EXPECT_EQ("AB", std::string(f.font().filter("AxB").c_str()));
    EXPECT_EQ("", std::string(f.font().filter("xyz").c_str()));
}

TEST(BitmapFont, RangesAreCutToTheText) {
    FontFixture f(2, {{'A', 10, 16, 12}, {'B', 8, 16, 10}});
    struct Case {
        const char* text;
        int begin, count, width;
        size_t drawn;
    };
    // Counts are cut at the text's end (begin 1, count 10 measures B alone); a range that selects
    // nothing in "AB" measures -2, minus one tracking, while the empty text measures 0; begin
    // INT_MIN with count INT_MAX still selects nothing.
    const Case cases[] = {
        {"", 0, 2147483647, 0, 0},  {"AB", 0, 1, 10, 1},          {"AB", 1, 10, 8, 1},
        {"AB", 2, 1, -2, 0},        {"AB", 5, 3, -2, 0},          {"AB", -1, 2, -2, 0},
        {"AB", -2147483647 - 1, 2147483647, -2, 0}, {"AB", 1, 2147483647, 8, 1}, {"AB", 0, -1, -2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.width, f.font().getStringWidth(c.text, c.begin, c.count)) << c.text << " " << c.begin << " " << c.count;
        EXPECT_EQ(c.drawn, f.draw(c.text, 0, 0, Anchor(), c.begin, c.count).size()) << c.text << " " << c.begin;
    }
}

TEST(BitmapFont, CharactersOutsideThePlaneAreTwoUnits) {
    // iconv -f UTF-8 -t UTF-16LE gives the units 0041 20ac d83d de00 for this text.
    FontFixture all(2, {{0x0041, 10, 16, 12}, {0x20AC, 9, 16, 12}, {0xD83D, 7, 16, 12}, {0xDE00, 5, 16, 12}});
    // Four units with three gaps between them.
    EXPECT_EQ(10 + 9 + 7 + 5 + 3 * 2, all.font().getStringWidth(SMILE_TEXT, 0, 2147483647));
    // Each x is the last plus its width and the tracking: 0, 10 + 2 = 12, 12 + 9 + 2 = 23, 23 + 7
    // + 2 = 32.
    EXPECT_EQ((Corners{"f/font.png 0 0", "f/font.png 12 0", "f/font.png 23 0", "f/font.png 32 0"}),
              all.draw(SMILE_TEXT, 0, 0, Anchor()));
    EXPECT_EQ(SMILE_TEXT, std::string(all.font().filter(SMILE_TEXT).c_str()));

    // Without a glyph for the last unit, that unit still adds a tracking but no width, and only
    // three glyphs draw.
    FontFixture half(2, {{0x0041, 10, 16, 12}, {0x20AC, 9, 16, 12}, {0xD83D, 7, 16, 12}});
    EXPECT_EQ(10 + 9 + 7 + 3 * 2, half.font().getStringWidth(SMILE_TEXT, 0, 2147483647));
    EXPECT_EQ(3u, half.draw(SMILE_TEXT, 0, 0, Anchor()).size());
    EXPECT_EQ(0, half.font().getStringWidth(SMILE_TEXT, 3, 5)); // the fourth unit is there, without a glyph
    EXPECT_EQ(-2, half.font().getStringWidth(SMILE_TEXT, 4, 1));
}

TEST(BitmapFont, FilesWithAndWithoutTheMagicLoad) {
    const std::string dir = zotest::treePath(ZO_TEST_DATA_DIR) + "/chunk/";
    FontFixture v1(ChunkBuilder::hexFile(dir + "font_v1.hex"));
    EXPECT_EQ(28, v1.font().getLeading());
    EXPECT_EQ(2, v1.font().getTracking());
    EXPECT_EQ(12, v1.font().getMaxAscending());
    EXPECT_EQ(6, v1.font().getMaxDescending());
    EXPECT_EQ((Corners{"f/font.png 0 0", "f/font.png 12 2"}), v1.draw("AB", 0, 0, Anchor()));

    FontFixture headerless(ChunkBuilder::hexFile(dir + "font_headerless.hex"));
    EXPECT_EQ(16, headerless.font().getLeading());
    EXPECT_EQ(-1, headerless.font().getTracking());
    EXPECT_EQ(11, headerless.font().getMaxAscending());
    EXPECT_EQ(3, headerless.font().getMaxDescending());
    EXPECT_EQ(9, headerless.font().getStringWidth("\xe2\x82\xac", 0, 1));
}

// The later chunk's leading and tracking win, and its A replaces the first (drawn from two.png, 6
// wide, so B starts at 6 + 3 = 9); the ascent 12 still comes from the replaced A, and the descent
// 16 from B's 20 - 4.
TEST(BitmapFont, EveryChunksGlyphsDrawFromTheirOwnImage) {
    ChunkBuilder b;
    b.header();
    fontChunk(b, "one.png", 20, 1, {{'A', 10, 16, 12}, {'B', 8, 20, 4}});
    fontChunk(b, "two.png", 30, 3, {{'A', 6, 10, 10}});
    FontFixture f(b.bytes());
    EXPECT_EQ(30, f.font().getLeading());
    EXPECT_EQ(3, f.font().getTracking());
    EXPECT_EQ(12, f.font().getMaxAscending());
    EXPECT_EQ(16, f.font().getMaxDescending());
    EXPECT_EQ((Corners{"f/two.png 0 2", "f/one.png 9 8"}), f.draw("AB", 0, 0, Anchor()));
}

// What a damaged glyph table looks like: glyphs outside the 64 x 32 atlas, a count the
// chunk does not hold, a code given twice, bytes after a headerless table.
TEST(BitmapFont, ADamagedGlyphTableIsRefused) {
    const std::string headerless = ChunkBuilder::hexFile(zotest::treePath(ZO_TEST_DATA_DIR) + "/chunk/font_headerless.hex");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"past the right edge", fontFile(1, {{'A', 55, 0, 10, 16}})},
        {"past the bottom", fontFile(1, {{'A', 0, 17, 10, 16}})},
        {"left of the image", fontFile(1, {{'A', -1, 0, 10, 16}})},
        {"above the image", fontFile(1, {{'A', 0, -1, 10, 16}})},
        {"negative width", fontFile(1, {{'A', 20, 0, -10, 16}})},
        {"negative height", fontFile(1, {{'A', 0, 20, 10, -16}})},
        {"a glyph more than counted", fontFile(1, {{'A', 0, 0, 10, 16}, {'B', 10, 0, 10, 16}})},
        {"a glyph less than counted", fontFile(3, {{'A', 0, 0, 10, 16}, {'B', 10, 0, 10, 16}}, std::string(24, '\0'))},
        {"negative count", fontFile(-1, {{'A', 0, 0, 10, 16}})},
        {"code twice", fontFile(2, {{'A', 0, 0, 10, 16}, {'A', 10, 0, 10, 16}})},
        {"headerless, a byte after", headerless + "x"},
    };
    // Every damaged table gives the same message with the font's path, e.g. past the right edge 55
    // + 10 = 65 > 64, past the bottom 17 + 16 = 33 > 32.
    for (const auto& c : cases)
        EXPECT_EQ("Malformed ZO3D file: f/font.zo3d", thrown([&] { FontFixture f(c.bytes); })) << c.what;
    // The atlas's edges themselves are inside.
    FontFixture edges(fontFile(2, {{'A', 0, 0, 64, 16}, {'B', 54, 16, 10, 16}}));
    // A spans x 0 to 64 and B ends at x 64 and y 32, right on the edges; the width adds fontFile's
    // tracking of 1.
    EXPECT_EQ(64 + 10 + 1, edges.font().getStringWidth("AB", 0, 2));
}
