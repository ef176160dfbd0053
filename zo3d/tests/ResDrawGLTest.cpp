// The sample content drawn through "res" on both OpenGL back ends, against
// pictures ImageMagick makes from the sample atlas with committed command
// lines. Frames are cleared black and read back before the swap. The atlas is
// premultiplied, so a sprite over black comes out as its atlas cell with the
// alpha dropped.
#include "BackEndDriverTestUtil.h"
#include "ChunkBuilder.h"
#include "LuaTestSupport.h"
#include "TreePath.h"

#include <game/LuaResources.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <memory>

using imgtest::Bytes;

namespace {

const int WIDTH = 160;
const int HEIGHT = 120;
const std::string ATLAS = zotest::treePath(ZO_SAMPLE_DATA_DIR "/images/ui.png");

template <class B> class ResDraw : public B::Fixture {
protected:
    ResDraw() : B::Fixture(WIDTH, HEIGHT) {}

    void SetUp() override {
        B::Fixture::SetUp();
        context = betest::createContext(B(), WIDTH, HEIGHT, zotest::treePath(ZO_SAMPLE_DATA_DIR "/shaders").c_str());
        lua.reset(new lua::LuaState);
        res.reset(new game::LuaResources(lua.get(), context));
        res->setPath(zotest::treePath(ZO_SAMPLE_DATA_DIR).c_str());
    }

    void loadSample() {
        run("res.createSpriteSheet('images/ui.zo3d') res.createCompoSpriteSet('images/ui_compo.zo3d') "
            "res.createBitmapFont('fonts/DejaVuSans-24.zo3d') res.useFont('DejaVuSans-24')");
    }

    void TearDown() override {
        res.reset();
        lua.reset();
        context = nullptr;
        B::Fixture::TearDown();
    }

    void run(const std::string& code) { runScript(*lua, code.c_str()); }

    /** The RGB frame a script draws on black. */
    Bytes frame(const std::string& code) {
        context->setRenderState2D(gr::RenderState2D());
        context->clear(0xFF000000, true, true, false);
        run(code);
        context->present();
        return betest::windowRgb(this->surface().presented());
    }

    /** Black with each atlas cell "WxH+X+Y" placed at its position "+X+Y". */
    Bytes golden(const std::vector<std::pair<std::string, std::string> >& cells) {
        std::string args = "-size " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + " xc:black";
        for (const auto& cell : cells)
            args += " \\( " + ATLAS + " -crop " + cell.first + " +repage -alpha off \\) -geometry " + cell.second +
                    " -composite";
        return betest::convertOutput(dir, args, "rgb");
    }

    TempFolder dir;
    lang::Ptr<gr::Context> context;
    std::unique_ptr<lua::LuaState> lua;
    std::unique_ptr<game::LuaResources> res;
};

TYPED_TEST_SUITE(ResDraw, betest::BackEnds, betest::BackEndNames);

/** A glyph cell of the font file: its atlas rectangle. */
struct Cell {
    int x, y, width, height;
};

/** The glyph cells of a one-chunk font file, by character code. */
std::map<int, Cell> fontCells(const std::string& file) {
    const std::string bytes = TempFolder::read(file);
    size_t at = 16; // magic, size, tag, length
    auto next = [&] {
        const int v = static_cast<int16_t>(uint8_t(bytes.at(at)) << 8 | uint8_t(bytes.at(at + 1)));
        at += 2;
        return v;
    };
    next(); // version
    at += static_cast<size_t>(next()); // image name
    next(); // leading
    next(); // tracking
    std::map<int, Cell> cells;
    for (int count = next(); count > 0; --count) {
        const int code = next() & 0xFFFF;
        Cell c;
        c.x = next(), c.y = next(), c.width = next(), c.height = next();
        next(); // baseline
        cells[code] = c;
    }
    return cells;
}

/** How many pixels differ (ImageMagick's AE metric); -1 for frames of different sizes. */
int differentPixels(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        count += !std::equal(a.begin() + long(i), a.begin() + long(i) + 3, b.begin() + long(i));
    return count;
}

} // namespace

TYPED_TEST(ResDraw, SampleSpritesUnderEachAnchor) {
    this->loadSample();
    // badge: 30 x 13 at (66, 0) with its pivot at (15, 6); arrow: 16 x 9 at the atlas's right edge.
    const struct {
        const char* code;
        std::vector<std::pair<std::string, std::string> > cells;
    } scenes[] = {
        {"res.drawSprite('badge', 100, 100)", {{"30x13+66+0", "+85+94"}}},
        {"res.drawSprite('badge', 100, 100, 'TOP', 'LEFT')", {{"30x13+66+0", "+100+100"}}},
        {"res.drawSprite('badge', 100, 100, 'BOTTOM', 'RIGHT')", {{"30x13+66+0", "+70+87"}}},
        {"res.drawSprite('badge', 100, 100, 'VCENTER', 'HCENTER')", {{"30x13+66+0", "+85+94"}}},
        {"res.drawSprite('arrow', 20, 30, 'TOP', 'LEFT')", {{"16x9+97+0", "+20+30"}}},
        // Parts: badge with its pivot at the origin, arrow's pivot (0, 4) at (16, 0) from it.
        {"res.drawSprite('badge_arrow', 100, 60)", {{"30x13+66+0", "+85+54"}, {"16x9+97+0", "+116+56"}}},
        // The star (24 x 24 at 5, 5) in the clip square from (10, 10) to (30, 30).
        {"res.setClipRect(10, 10, 20, 20) res.drawSprite('star', 5, 5, 'TOP', 'LEFT')", {{"19x19+5+5", "+10+10"}}},
    };
    for (const auto& s : scenes)
        EXPECT_EQ(0, differentPixels(this->golden(s.cells), this->frame(s.code))) << s.code;
}

TYPED_TEST(ResDraw, NumbersDrawAsTheirText) {
    this->loadSample();
    const Bytes text = this->frame("res.drawString('', '3.14', 10, 10)");
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](uint8_t b) { return b != 0; }));
    this->context->setRenderState2D(gr::RenderState2D());
    this->context->clear(0xFF000000, true, true, false);
    this->res->getResources().drawNumber(3.14159f, 2, 10, 10, game::Anchor());
    this->context->present();
    EXPECT_EQ(0, differentPixels(text, betest::windowRgb(this->surface().presented())));
}

// The golden places each glyph's atlas cell at the pen position FreeType's own
// metrics give under the packer's cell rule: a cell spans from min(0, left) to
// max(advance, left + width) and hangs bitmap_top above the baseline, which lies
// the font's largest bitmap_top below the top.
TYPED_TEST(ResDraw, SampleTextOnItsBaseline) {
    this->loadSample();
    this->run("res.createTextGroupSet('localization/TEXTS_BASIC.zo3d') res.loadLocale('TEXTS_BASIC', 'en_EN')");
    const std::string text = this->res->getResources().getString("TEXTS_BASIC", "PLAY").c_str();
    ASSERT_EQ("Play", text);

    FT_Library library;
    FT_Face face;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    ASSERT_EQ(0, FT_New_Face(library, ZO_SAMPLE_TTF, 0, &face));
    ASSERT_EQ(0, FT_Set_Pixel_Sizes(face, 0, 24));
    int ascending = 0;
    for (int code = 0x20; code <= 0xFF; ++code) {
        if ((code < 0x7F || code >= 0xA0) && FT_Get_Char_Index(face, code) != 0 &&
            FT_Load_Char(face, code, FT_LOAD_RENDER) == 0)
            ascending = std::max(ascending, face->glyph->bitmap_top);
    }
    const std::map<int, Cell> cells = fontCells(zotest::treePath(ZO_SAMPLE_DATA_DIR "/fonts/DejaVuSans-24.zo3d"));
    std::string args = "-size " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + " xc:black";
    int pen = 10;
    for (char ch : text) {
        ASSERT_EQ(0, FT_Load_Char(face, static_cast<unsigned char>(ch), FT_LOAD_RENDER));
        const FT_GlyphSlot g = face->glyph;
        const int left = g->bitmap_left, width = static_cast<int>(g->bitmap.width);
        const int advance = static_cast<int>((g->advance.x + 32) >> 6);
        const int cellWidth = std::max(advance, left + width) - std::min(0, left);
        const Cell c = cells.at(static_cast<unsigned char>(ch));
        ASSERT_EQ(cellWidth, c.width) << ch;
        args += " \\( " + zotest::treePath(ZO_SAMPLE_DATA_DIR "/fonts/DejaVuSans-24.png") + " -crop " +
                std::to_string(c.width) + "x" + std::to_string(c.height) + "+" + std::to_string(c.x) + "+" +
                std::to_string(c.y) + " +repage -alpha off \\) -geometry +" + std::to_string(pen) + "+" +
                std::to_string(10 + ascending - g->bitmap_top) + " -composite";
        pen += cellWidth; // tracking 0
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_EQ(0, differentPixels(betest::convertOutput(this->dir, args, "rgb"),
                                 this->frame("res.drawString('TEXTS_BASIC', 'PLAY', 10, 10, 'TOP', 'LEFT')")));
}

// Stretched, edge texels may filter against the atlas padding: the interior is
// covered and nothing lands outside the rectangle.
TYPED_TEST(ResDraw, StretchedSpriteCoversItsRectangle) {
    const std::string atlas = this->dir.path("orange.png");
    ASSERT_TRUE(imgtest::runQuietly("/usr/bin/convert -size 48x24 xc:'#0000FF' -fill '#FF8040' "
                                    "-draw 'rectangle 8,4 39,19' " + atlas));
    this->dir.write("orange.zo3d", zotest::ChunkBuilder().header().chunk("SPRT").i16(1).sprites("orange.png", 1)
                                 .sprite("orange", 8, 4, 32, 16, 0, 0).end().bytes());
    this->res->setPath(this->dir.path().c_str());
    this->run("res.createSpriteSheet('orange.zo3d')");
    const Bytes f = this->frame("res.drawSprite('orange', 20, 30, 'TOP', 'LEFT', 64, 32)");
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const uint8_t* p = &f[size_t((y * WIDTH + x) * 3)];
            const bool inside = x >= 20 && x < 84 && y >= 30 && y < 62;
            const bool interior = x > 20 && x < 83 && y > 30 && y < 61;
            if (interior)
                ASSERT_TRUE(p[0] == 0xFF && p[1] == 0x80 && p[2] == 0x40) << x << ", " << y;
            else if (!inside)
                ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << x << ", " << y;
        }
    }
}

// A first frame as a new user's script draws it, kept for a reviewer to look at.
TYPED_TEST(ResDraw, SampleScene) {
    const std::string script = TempFolder::read(zotest::treePath(ZO_TEST_DATA_DIR "/res/scene.lua"));
    const Bytes f = this->frame(script);
    EXPECT_GT(std::count_if(f.begin(), f.end(), [](uint8_t b) { return b != 0; }), 1000);
    const std::string raw = this->dir.path("scene.rgb");
    imgtest::saveFile(raw, f);
    const std::string png =
        zotest::treePath(ZO_ARTIFACT_DIR "/res_scene") + (TypeParam::FIXED_FUNCTION ? "_gl1" : "") + ".png";
    EXPECT_TRUE(imgtest::runQuietly("mkdir -p " + zotest::treePath(ZO_ARTIFACT_DIR) + " && /usr/bin/convert -size " +
                                    std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + " -depth 8 rgb:" + raw +
                                    " " + png));
}
