// World drawing for the scripts on the null context: theme layers, rectangles, lines, the render state.
#include "support/DrawScene.h"

#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// matrixOf prints the identity this way, because %g drops trailing zeros.
const char* const IDENTITY = "1 0 0 1";

// This formats the first four matrix entries with %g, so whole values compare as short text. Four
// %g numbers fit well within 100 characters.
std::string matrixOf(const DrawScene::Draw& d) {
    char text[100];
    std::snprintf(text, sizeof text, "%g %g %g %g", d.matrix[0], d.matrix[1], d.matrix[2], d.matrix[3]);
    return text;
}

/** A scene with tiles of 100 px (pivot 10, 40), a ground sprite, a star and one theme set. */
struct LayerScene : DrawScene {
    explicit LayerScene(const std::string& theme) {
        // Each sheet entry is a name, x, y, width, height, pivot x and pivot y.
        sheet("world", {{"TILE", 0, 0, 100, 50, 10, 40}, {"GROUND", 0, 60, 80, 40, 5, 10}, {"STAR", 100, 0, 20, 20, 4, 6}});
        run("source = { t = " + theme + " }");
        // The theme table from the script is attached as themes before setTheme runs, because
        // setTheme('t') looks t up there.
        lua::LuaTable blocks = host->blockTable();
        blocks.setTable("themes", host->getTable("source"));
        run("setTheme('t')");
    }
};

TEST(GameLua, DrawBackgroundTilesAcrossTheScreen) {
    LayerScene s("{ skyColor = {r = 1, g = 2, b = 3}, groundColor = {}, bgLayers = { {'a', 'TILE', 0.5, 2} },"
                 "  fgLayers = {} }");
    s.run("drawBackgroundNative()");
    // The sky colour's r, g and b become the bytes of 0x010203.
    EXPECT_EQ(0x010203u, s.host->getBGColor());
    const auto draws = s.draws();
    // T = 200, m = 0, a = -100, x0 = -100; x_end = 10 + 640 / 2 = 330: tiles at -100, 0, ... 300.
    ASSERT_EQ(5u, draws.size());
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ("TILE", draws[i].what);
        EXPECT_EQ(-100 + 100 * float(i), draws[i].numbers[0]);
        EXPECT_EQ(0, draws[i].numbers[1]);
        EXPECT_EQ(2, draws[i].sx);
        // The tiles ignore any render state: translation 0 and an identity matrix.
        EXPECT_EQ(0, draws[i].tx);
        EXPECT_EQ(IDENTITY, matrixOf(draws[i]));
    }
}

TEST(GameLua, DrawLayerIndexWrapsOnceAndRefusesOthers) {
    LayerScene s("{ skyColor = {b = 9}, groundColor = {}, bgLayers = { {'a', 'TILE'} }, fgLayers = { {'b', 'STAR'} } }");
    // With one background and one foreground layer there are two layers. Index 0 is the first
    // background layer.
    s.run("drawLayer(0)");
    const auto first = s.names();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ("TILE", first[0]);
    // Index 2, equal to the layer count, wraps to 0. Index 4 is refused rather than wrapped again.
    s.run("drawLayer(2)");
    EXPECT_EQ(first, s.names()) << "index N draws layer 0";
    // 1.7 is truncated to 1, which is the foreground layer, STAR.
    s.run("drawLayer(1.7)");
    EXPECT_EQ("STAR", s.names().at(0));
    // Negative, too large, NaN and infinite indices all draw nothing.
    for (const char* index : {"-1", "4", "0/0", "1/0"}) {
        s.run(std::string("drawLayer(") + index + ")");
        EXPECT_TRUE(s.names().empty()) << index;
    }
    EXPECT_EQ(9u, s.host->getBGColor()) << "the sky colour is applied first";
}

TEST(GameLua, DrawLayerOfAnUnknownSpriteEndsAndStillDrawsThemeSprites) {
    // Width 0 would loop forever; the CTest timeout guards it.
    LayerScene s("{ skyColor = {}, groundColor = {}, bgLayers = { {'a', 'NOPE', 1, 1, 3} }, fgLayers = {} }");
    s.run("createThemeSprite('s', 'STAR', 1, 2, 1, 1, 0, 0, 0, false)"
          "drawBackgroundNative() drawLayer(0)");
    // The theme sprite is drawn once by drawBackgroundNative and once by drawLayer(0), while the
    // unknown layer sprite draws nothing.
    EXPECT_EQ((std::vector<std::string>{"STAR", "STAR"}), s.names());
    EXPECT_EQ(0, s.host->backgroundLayers()[0].offset) << "a remainder by 0 leaves the offset";
}

TEST(GameLua, DrawThemeSpriteMirroredAndTurned) {
    LayerScene s("{ skyColor = {}, groundColor = {}, bgLayers = { {'a', 'NOPE'} }, fgLayers = {} }");
    // The mirror flag turns the x scale 2 into −2, and the rotation 0.25 is drawn as −0.25.
    s.run("createThemeSprite('s', 'STAR', 3, 4, 2, 0.5, 0.25, 0, 0, true) drawBackgroundNative()");
    const auto draws = s.draws();
    ASSERT_EQ(1u, draws.size());
    const auto& d = draws[0];
    EXPECT_EQ(-2, d.sx);
    EXPECT_EQ(0.5f, d.sy);
    EXPECT_FLOAT_EQ(-0.25f, d.rotation);
    EXPECT_NEAR(std::cos(-0.25f), d.matrix[0], 1e-5);
    EXPECT_NEAR(std::sin(-0.25f), d.matrix[1], 1e-5);
    EXPECT_EQ(4, d.ox);
    EXPECT_EQ(6, d.oy);
    // The position is divided by the scale: 3 / −2 = −1.5 and 4 / 0.5 = 8. The origin is STAR's
    // pivot, 4 and 6.
    EXPECT_FLOAT_EQ(-1.5f, d.numbers[0]) << "phi xs Q / sx";
    EXPECT_FLOAT_EQ(8, d.numbers[1]);
}

TEST(GameLua, DrawForegroundFillsBelowTheGroundLine) {
    LayerScene s("{ skyColor = {}, groundColor = {r = 255, g = 0, b = 51}, bgLayers = {},"
                 "  fgLayers = { {'g', 'GROUND', 1, 2} } }");
    s.run("setRenderState(5, 5, 3, 3, 1) drawForegroundNative()");
    const auto draws = s.draws();
    ASSERT_FALSE(draws.empty());
    // h = (40 - 10) * 2 = 60: from there to H + 1, from the default state.
    EXPECT_EQ("fill ffff0033", draws[0].what);
    // The fill starts at x 0 and y 60, is 640 wide, and is 481 − 60 = 421 high. The render state
    // set before it is ignored.
    EXPECT_EQ((std::vector<float>{0, 60, 640, 421}), draws[0].numbers);
    EXPECT_EQ(0, draws[0].tx);
    EXPECT_EQ(0, draws[0].rotation);
    EXPECT_EQ("GROUND", draws.at(1).what);
}

TEST(GameLua, DrawRectPacksTruncatedProductsWithoutClamping) {
    struct Row {
        const char* args;
        const char* what;
        std::vector<float> numbers;
    } rows[] = {
        {"1, 1, 1, 1, 10, 10, 50, 50", "fill ffffffff", {10, 10, 40, 40}},
        {"2, 0, 0, 1, 0, 0, 1, 1", "fill fffe0000", {0, 0, 1, 1}},
        {"0/0, 0.5, 0, 1, 1.9, -1.9, 3.5, 0.5", "fill ff007f00", {1, -1, 1, 2}},
    };
    DrawScene s;
    // The same scene serves every row, yet each row expects one draw, so draws() yields only what
    // was drawn since it was last read.
    for (const Row& r : rows) {
        s.run(std::string("drawRect(") + r.args + ", false)");
        const auto draws = s.draws();
        ASSERT_EQ(1u, draws.size()) << r.args;
        EXPECT_EQ(r.what, draws[0].what) << r.args;
        EXPECT_EQ(r.numbers, draws[0].numbers) << r.args;
    }
}

TEST(GameLua, DrawRectKeepsTheStateOnlyWhenAsked) {
    DrawScene s;
    // With true, the rectangle takes the scripts' state, including rotation 0.5.
    s.run("setRenderState(1, 2, 3, 4, 0.5) drawRect(1, 0, 0, 1, 0, 0, 5, 5, true)");
    EXPECT_EQ(0.5f, s.draws().at(0).rotation);
    s.run("drawRect(1, 0, 0, 1, 0, 0, 5, 5, false)");
    const auto d = s.draws().at(0);
    EXPECT_EQ(0, d.rotation);
    EXPECT_EQ(IDENTITY, matrixOf(d));
    EXPECT_EQ(1, d.sx);
    EXPECT_EQ(0, d.tx);
}

TEST(GameLua, DrawLine2DPacksWholeComponents) {
    DrawScene s;
    // Coordinates and width are truncated: 1.9 → 1, 40.8 → 40 and 3.9 → 3. The colour arguments
    // are 0 to 255, so 255, 0, 0, 255 pack as ffff0000.
    s.run("setRenderState(7, 8) drawLine2D(1.9, 2.5, 30.2, 40.8, 3.9, 255, 0, 0, 255)");
    const auto d = s.draws().at(0);
    EXPECT_EQ("line ffff0000", d.what);
    EXPECT_EQ((std::vector<float>{1, 2, 30, 40, 3}), d.numbers);
    EXPECT_EQ(7, d.tx) << "the render state is untouched";
}

TEST(GameLua, DrawSetRenderStateByArgumentCount) {
    struct Row {
        const char* args;
        float tx, ty, sx, sy, rotation, ox, oy;
    } rows[] = {
        {"1, 2", 1, 2, 1, 1, 0, 0, 0},
        {"1, 2, 3, 4", 1, 2, 3, 4, 0, 0, 0},
        {"1, 2, 3, 4, 0.5", 1, 2, 3, 4, 0.5f, 0, 0},
        {"1, 2, 3, 4, 0.5, 6", 1, 2, 3, 4, 0.5f, 0, 0},
        {"1, 2, 3, 4, 0.5, 6, 7", 1, 2, 3, 4, 0.5f, 6, 7},
    };
    for (const Row& r : rows) {
        DrawScene s;
        s.run(std::string("setRenderState(") + r.args + ") drawLine2D(0, 0, 1, 1, 1, 0, 0, 0, 0)");
        const auto d = s.draws().at(0);
        SCOPED_TRACE(r.args);
        EXPECT_EQ(r.tx, d.tx);
        EXPECT_EQ(r.ty, d.ty);
        EXPECT_EQ(r.sx, d.sx);
        EXPECT_EQ(r.sy, d.sy);
        EXPECT_EQ(r.rotation, d.rotation);
        // The matrix is the rotation: entry 0 is cos and entry 2 is −sin of the given angle.
        EXPECT_NEAR(std::cos(r.rotation), d.matrix[0], 1e-5);
        EXPECT_NEAR(-std::sin(r.rotation), d.matrix[2], 1e-5);
        EXPECT_EQ(r.ox, d.ox);
        EXPECT_EQ(r.oy, d.oy);
    }
    DrawScene strict;
    // A non-number argument raises a Lua error rather than being read as 0.
    EXPECT_THROW(strict.run("setRenderState(1, 'a')"), lua::LuaException);
}

TEST(GameLua, DrawCompoSpritePlacesPartsByTheirOffsets) {
    DrawScene s;
    s.sheet("parts", {{"P1", 0, 0, 10, 10, 2, 3}, {"P2", 20, 0, 10, 10, 5, 5}});
    // Composite C places P1 at offset (0, 0) and P2 at (10, −4).
    s.composites("compo", {{"C", {{"P1", 0, 0}, {"P2", 10, -4}}}});
    s.run("setRenderState(1, 2, 2, 2, 0.5) drawCompoSprite('C', 100, 200) drawCompoSprite('NONE', 0, 0)");
    const auto draws = s.draws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ("P1", draws[0].what);
    EXPECT_EQ((std::vector<float>{100, 200}), draws[0].numbers);
    EXPECT_EQ(2, draws[0].ox);
    EXPECT_EQ(3, draws[0].oy);
    EXPECT_EQ("P2", draws[1].what);
    // P2 is drawn at 100 + 10 and 200 − 4. Its origin is its pivot minus the offset: 5 − 10 = −5
    // and 5 + 4 = 9. The unknown composite 'NONE' draws nothing.
    EXPECT_EQ((std::vector<float>{110, 196}), draws[1].numbers);
    EXPECT_EQ(-5, draws[1].ox);
    EXPECT_EQ(9, draws[1].oy);
    EXPECT_EQ(0.5f, draws[1].rotation) << "the scripts' state stays";
    EXPECT_EQ(2, draws[1].sx);
}

TEST(GameLua, DrawTexturedRectPatternFollowsTheCamera) {
    DrawScene s;
    s.context.setup(s.data.path("tex.png")).textureWidth = 512;
    s.context.setup(s.data.path("tex.png")).textureHeight = 256;
    s.context.setup(s.data.path("tex.png")).fixedWidth = 300;
    s.context.setup(s.data.path("tex.png")).fixedHeight = 200;
    s.sheet("tex", {{"STRIPES", 40, 30, 100, 100, 0, 0}});
    s.run("setRenderState(5, 5, 2, 2, 1) drawTexturedRect('STRIPES', 1.5, 2.5, 101.9, 52, true)"
          "drawTexturedRect('NONE', 0, 0, 1, 1, false)");
    const auto draws = s.draws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ("texturize " + s.data.path("tex.png"), draws[0].what);
    // The numbers are: 1.5 → 1; 2.5 → 2; width 101.9 − 1.5 = 100.4 → 100; height 52 − 2.5 = 49.5 →
    // 49; the texture's 512 × 256; and the sprite's sheet position 40, 30, negated. The unknown
    // sprite adds no draw.
    EXPECT_EQ((std::vector<float>{1, 2, 100, 49, 512, 256, -40, -30}), draws[0].numbers);
    EXPECT_EQ(0, draws[0].rotation) << "the default state, whatever the sixth argument";
    EXPECT_EQ(1, draws[0].sx);
}

TEST(GameLua, DrawResizerInWindowedModeOnly) {
    DrawScene s;
    s.sheet("ui", {{"MAC_BTN_RESIZER", 0, 0, 16, 16, 16, 16}});
    s.host->drawWindowResizer();
    const auto draws = s.draws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ("MAC_BTN_RESIZER", draws[0].what);
    // The resizer is drawn at the 640 × 480 corner. Its pivot equals its 16 × 16 size.
    EXPECT_EQ((std::vector<float>{640, 480}), draws[0].numbers);
    s.os.fullscreen = true;
    // In fullscreen the same call draws nothing.
    s.host->drawWindowResizer();
    EXPECT_TRUE(s.names().empty());
}

} // namespace
