// Themes: layers and colours read from the scripts' table, and theme sprites by id and layer.
#include "support/DrawScene.h"

#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

/** A scene whose blockTable.themes is the Lua table expression. */
struct ThemeScene : DrawScene {
    // Registers a sheet of three sprites, then puts the script-built table at blockTable.themes,
    // where the setTheme calls in these tests find their themes.
    explicit ThemeScene(const std::string& themes) {
        sheet("theme", {{"TILE", 0, 0, 100, 50, 10, 40}, {"GROUND", 0, 60, 80, 40, 5, 10}, {"STAR", 100, 0, 20, 20, 4, 6}});
        run("themesSource = " + themes);
        lua::LuaTable blocks = host->blockTable();
        blocks.setTable("themes", host->getTable("themesSource"));
    }

    // Returns the Lua error message, or an empty string when the theme loaded, so tests assert on
    // failure without try blocks.
    std::string setTheme(const std::string& name) {
        try {
            run("setTheme('" + name + "')");
        } catch (const lua::LuaException& e) {
            return e.getMessage().format().c_str();
        }
        return "";
    }
};

// Layer entries read as name, sprite, parallax, scale, scroll speed: '0.5' counts as a number, 'x'
// falls back to parallax 1, and absent scale and speed give 1 and 0. The nil third background
// entry ends that list, so 'd' is never read. partial lacks fgLayers; three gives layers 0 to 2 in
// the background and 3 in the foreground.
const char* const THEMES = "{ day = { skyColor = {r = 10, g = 300}, groundColor = {r = 1, g = 2, b = 3},"
                           "  bgLayers = { {'a', 'TILE'}, {'b', 'TILE', '0.5', 2, 3}, nil, {'d', 'TILE'} },"
                           "  fgLayers = { {'f', 'GROUND', 1, 2}, {'g', 'NOPE', 'x'} } },"
                           "  partial = { skyColor = {r = 7}, groundColor = {}, bgLayers = { {'p', 'STAR'} } },"
                           "  three = { skyColor = {}, groundColor = {}, bgLayers = { {'1', 'TILE'}, {'2', 'TILE'},"
                           "  {'3', 'TILE'} }, fgLayers = { {'4', 'GROUND'} } } }";

TEST(GameLua, ThemeLayersTakeTheirEntriesDefaultsAndSpriteMeasures) {
    ThemeScene s(THEMES);
    ASSERT_EQ("", s.setTheme("day"));
    const auto& bg = s.host->backgroundLayers();
    const auto& fg = s.host->foregroundLayers();
    ASSERT_EQ(2, bg.size()) << "entry 3 missing ends the list";
    ASSERT_EQ(2, fg.size());
    struct Row {
        const GameLua::ThemeLayerData& layer;
        const char* name;
        const char* sprite;
        float parallax, scale, speed;
        int width, pivotX, height, pivotY;
    };
    // Background layers take only width and pivotX from the sheet, leaving height and pivotY 0;
    // foreground layers take all four, and the unknown sprite NOPE leaves them 0.
    const Row rows[] = {
        {bg[0], "a", "TILE", 1, 1, 0, 100, 10, 0, 0},
        {bg[1], "b", "TILE", 0.5f, 2, 3, 100, 10, 0, 0},
        {fg[0], "f", "GROUND", 1, 2, 0, 80, 5, 40, 10},
        {fg[1], "g", "NOPE", 1, 1, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(r.name, r.layer.name.c_str());
        EXPECT_STREQ(r.sprite, r.layer.sprite.c_str());
        EXPECT_EQ(r.parallax, r.layer.parallax);
        EXPECT_EQ(r.scale, r.layer.scale);
        EXPECT_EQ(r.speed, r.layer.scrollSpeed);
        EXPECT_EQ(r.width, r.layer.width);
        EXPECT_EQ(r.pivotX, r.layer.pivotX);
        EXPECT_EQ(r.height, r.layer.height);
        EXPECT_EQ(r.pivotY, r.layer.pivotY);
        EXPECT_EQ(0, r.layer.offset);
    }
    s.run("drawLayer(0)");
    // The background colour comes from skyColor, packed red-high as 0xRRGGBB; groundColor 1, 2, 3
    // plays no part.
    EXPECT_EQ(0x0AFF00u, s.host->getBGColor()) << "r 10, g 300 -> 255, b missing -> 0";
}

// setTheme fails part way: partial's background layer is already in place when its missing
// foreground table raises.
TEST(GameLua, ThemeMissingTableRaisesAndKeepsWhatWasRead) {
    ThemeScene s(THEMES);
    ASSERT_EQ("", s.setTheme("day"));
    EXPECT_NE("", s.setTheme("partial"));
    ASSERT_EQ(1, s.host->backgroundLayers().size());
    EXPECT_STREQ("p", s.host->backgroundLayers()[0].name.c_str());
    EXPECT_EQ(0, s.host->foregroundLayers().size()) << "the old foreground layers are gone";
    // A fresh scene shows that an unknown theme name raises too.
    ThemeScene unknown(THEMES);
    EXPECT_NE("", unknown.setTheme("night"));
}

TEST(GameLua, ThemeSpritesAreFoundByLayerAndFirstId) {
    ThemeScene s(THEMES);
    ASSERT_EQ("", s.setTheme("three"));
    // The eighth argument picks the layer across both lists, 0 to 2 background and 3 foreground,
    // truncating 3.9 to 3; modify, set and remove take the layer last. Layers 4, -1, NaN and 99
    // are ignored.
    s.run("createThemeSprite('x', 'STAR', 1, 2, 1, 1, 0, 3.9, 0, false)"
          "createThemeSprite('x', 'STAR', 5, 6, 1, 1, 0, 3, 0, true)"
          "createThemeSprite('y', 'STAR', 0, 0, 1, 1, 0, 1, 0, false)"
          "modifyThemeSprite('x', 10, 20, 2, 3, 0.5, 3)"
          "setThemeSprite('x', 'TILE', 3)"
          // Outside the layers: ignored.
          "createThemeSprite('z', 'STAR', 0, 0, 1, 1, 0, 4, 0, false)"
          "createThemeSprite('z', 'STAR', 0, 0, 1, 1, 0, -1, 0, false)"
          "createThemeSprite('z', 'STAR', 0, 0, 1, 1, 0, 0/0, 0, false)"
          "modifyThemeSprite('y', 0, 0, 1, 1, 0, 99)"
          "removeThemeSprite('y', 99)");
    // This reference is read again after the later removals, which shrink this same sprite list.
    const auto& fgSprites = s.host->foregroundLayers()[0].sprites;
    ASSERT_EQ(2, fgSprites.size());
    EXPECT_EQ(10, fgSprites[0].x);
    EXPECT_EQ(20, fgSprites[0].y);
    EXPECT_EQ(3, fgSprites[0].scaleY);
    EXPECT_EQ(0.5f, fgSprites[0].angle);
    EXPECT_FALSE(fgSprites[0].mirrored) << "modify keeps the mirror flag";
    EXPECT_STREQ("TILE", fgSprites[0].spriteName.c_str());
    EXPECT_EQ(5, fgSprites[1].x) << "only the first match changes";
    EXPECT_EQ(1, s.host->backgroundLayers()[1].sprites.size());
    for (const auto& layer : s.host->backgroundLayers())
        for (const auto& sprite : layer.sprites)
            EXPECT_STRNE("z", sprite.id.c_str());

    s.run("removeThemeSprite('x', 3)");
    ASSERT_EQ(1, fgSprites.size());
    EXPECT_EQ(5, fgSprites[0].x);
    // Each removal takes the first remaining 'x'; the third call finds none and changes nothing.
    s.run("removeThemeSprite('x', 3) removeThemeSprite('x', 3)");
    EXPECT_EQ(0, fgSprites.size());
}

// Each sprite turns by its ninth argument times the step, then wraps into [0, 2π): a goes 6.0 +
// 0.5 = 6.5, less 2π gives 0.2168; b goes −20 × 0.5 = −10, fmod gives −3.7168, plus 2π is 2.5664.
TEST(GameLua, ThemeSpritesRotateIntoOneTurn) {
    ThemeScene s(THEMES);
    ASSERT_EQ("", s.setTheme("three"));
    s.run("createThemeSprite('a', 'STAR', 0, 0, 1, 1, 6.0, 0, 1, false)"
          "createThemeSprite('b', 'STAR', 0, 0, 1, 1, 0, 3, -20, false)"
          "rotateThemeSprites(0.5)");
    EXPECT_NEAR(0.2168f, s.host->backgroundLayers()[0].sprites[0].angle, 1e-4);
    const float wound = s.host->foregroundLayers()[0].sprites[0].angle;
    EXPECT_GE(wound, 0);
    EXPECT_LT(wound, 2 * 3.14159274f);
    EXPECT_NEAR(std::fmod(-10.0f, 2 * 3.14159274f) + 2 * 3.14159274f, wound, 1e-5);
}

} // namespace
