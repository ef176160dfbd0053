// Sprites drawn at anchors, their texture coordinates, and sheets of several chunks.
#include "../../zo-core/tests/TempFolder.h"
#include "ChunkBuilder.h"
#include "ImageContext.h"

#include <game/SpriteSheet.h>

#include <gtest/gtest.h>

#include <string>

using game::Anchor;

namespace {

/** A sheet over one image of the context, named "img". */
lang::Ptr<game::SpriteSheet> sheetOver(ImageContext& ctx, int width, int height) {
    // A fixed size makes createImage report exactly these dimensions for "img".
    ctx.setup("img").fixedWidth = width;
    ctx.setup("img").fixedHeight = height;
    return new game::SpriteSheet(ctx.createImage("img"));
}

} // namespace

// Offsets come from the sprite's own size and pivot even when another draw size is passed: "wide"
// drawn 40 x 20 at BOTTOM RIGHT lands at 50 - 20 = 30 and 100 - 10 = 90, not at 10 and 80.
TEST(Sprite, AnchorsUseTheSpritesOwnSizeAndPivot) {
    ImageContext ctx;
    // With texture off, each logged line takes the "src" form: destination x, y, width and height,
    // then the rectangle in the sheet; the texture test, which does not set this, gets "uv" lines.
    ctx.setup("img").texture = false;
    lang::Ptr<game::SpriteSheet> sheet = sheetOver(ctx, 256, 256);
    // The arguments are x, y, width and height in the sheet, then pivot x and y, as the logged
    // tail "8 16 20 31" shows.
    sheet->createSprite("tall", 8, 16, 20, 31, 6, 10);
    sheet->createSprite("wide", 0, 0, 20, 10, 0, 0);
    struct Case {
        const char* name;
        Anchor anchor;
        float width, height; // 0: the sprite's own size
        const char* expected;
    };
    // Worked for "tall" at (50, 100): VCENTER gives 100 - 15 = 85, with 31 / 2 truncated; HCENTER
    // gives 50 - 10 = 40; BOTTOM gives 100 - 31 = 69; the pivot gives 44 and 90; BASELINE lands on
    // the same y as VPIVOT.
    const Case cases[] = {
        {"tall", {Anchor::TOP, Anchor::LEFT}, 0, 0, "img src 50 100 20 31 8 16 20 31"},
        {"tall", {Anchor::VCENTER, Anchor::HCENTER}, 0, 0, "img src 40 85 20 31 8 16 20 31"},
        {"tall", {Anchor::BOTTOM, Anchor::RIGHT}, 0, 0, "img src 30 69 20 31 8 16 20 31"},
        {"tall", {Anchor::VPIVOT, Anchor::HPIVOT}, 0, 0, "img src 44 90 20 31 8 16 20 31"},
        {"tall", {Anchor::BASELINE, Anchor::LEFT}, 0, 0, "img src 50 90 20 31 8 16 20 31"},
        {"wide", {Anchor::BOTTOM, Anchor::RIGHT}, 40, 20, "img src 30 90 40 20 0 0 20 10"},
        {"wide", {Anchor::VCENTER, Anchor::HCENTER}, 40, 20, "img src 40 95 40 20 0 0 20 10"},
    };
    for (const Case& c : cases) {
        ctx.clearLog();
        // The sized overload changes only the logged width and height, never the offsets.
        const bool drawn = c.width > 0 ? sheet->drawSprite(&ctx, c.name, 50, 100, c.width, c.height, c.anchor)
                                       : sheet->drawSprite(&ctx, c.name, 50, 100, c.anchor);
        EXPECT_TRUE(drawn);
        // ASSERT ends the test before an empty log is indexed, and the streamed line names the
        // failing case.
        ASSERT_EQ(1u, ctx.log().size()) << c.expected;
        EXPECT_EQ(c.expected, ctx.log()[0]);
    }
    ctx.clearLog();
    // Sprite::draw follows the same offset rules as SpriteSheet::drawSprite.
    const game::Sprite* tall = sheet->getSprite("tall");
    tall->draw(&ctx, 50, 100, Anchor(Anchor::VCENTER, Anchor::LEFT));
    // A 10 x 10 draw still offsets by the sprite's full height: 100 - 31 = 69.
    tall->draw(&ctx, 50, 100, 10, 10, Anchor(Anchor::BOTTOM, Anchor::LEFT));
    EXPECT_EQ("img src 50 85 20 31 8 16 20 31", ctx.log().at(0));
    EXPECT_EQ("img src 50 69 10 10 8 16 20 31", ctx.log().at(1));
}

TEST(Sprite, MissingNamesDrawNothing) {
    ImageContext ctx;
    lang::Ptr<game::SpriteSheet> sheet = sheetOver(ctx, 16, 16);
    sheet->createSprite("a", 0, 0, 4, 4, 0, 0);
    // Once removed, the name is unknown, so getSprite gives null and both drawSprite overloads
    // return false without logging.
    sheet->removeSprite("a");
    EXPECT_EQ(nullptr, sheet->getSprite("a"));
    EXPECT_FALSE(sheet->drawSprite(&ctx, "a", 0, 0, Anchor()));
    EXPECT_FALSE(sheet->drawSprite(&ctx, "b", 0, 0, 5, 5, Anchor()));
    EXPECT_TRUE(ctx.log().empty());
}

// Coordinates divide sheet pixels by the texture size, not the image size, and are logged as four
// corners: top left, top right, bottom left, bottom right.
TEST(Sprite, TextureCoordinatesComeFromThePaddedTexture) {
    ImageContext ctx;
    lang::Ptr<game::SpriteSheet> sheet = sheetOver(ctx, 100, 30); // texture 128 x 32
    sheet->createSprite("right", 64, 8, 64, 16, 0, 0);
    sheet->createSprite("edge", 75, 0, 25, 30, 0, 0);
    sheet->drawSprite(&ctx, "right", 1, 2, Anchor());
    sheet->drawSprite(&ctx, "edge", 1, 2, Anchor());
    EXPECT_EQ("img uv 1 2 64 16 0.5 0.25 1 0.25 0.5 0.75 1 0.75", ctx.log().at(0));
    // Worked: 75 / 128 = 0.5859375, (75 + 25) / 128 = 0.78125 and 30 / 32 = 0.9375, so a sprite at
    // the image edge stops short of 1 in the padded texture.
    EXPECT_EQ("img uv 1 2 25 30 0.585938 0 0.78125 0 0.585938 0.9375 0.78125 0.9375", ctx.log().at(1));

    ctx.setup("other").fixedWidth = 8;
    ctx.setup("other").fixedHeight = 8;
    // The 10 x 4 texture differs from the 8 x 8 image, so u = 5 / 10 = 0.5 and bottom v = (2 + 2)
    // / 4 = 1 show that the texture size is used.
    ctx.setup("other").textureWidth = 10;
    ctx.setup("other").textureHeight = 4;
    game::SpriteSheet given(ctx.createImage("other"));
    const game::Sprite* s = given.createSprite("s", 5, 2, 5, 2, 0, 0);
    EXPECT_FLOAT_EQ(0.5f, s->textureCoordinates()[0].x);
    EXPECT_FLOAT_EQ(1.0f, s->textureCoordinates()[3].y);
}

TEST(Sprite, ValuesAreNarrowedToInt16) {
    ImageContext ctx;
    lang::Ptr<game::SpriteSheet> sheet = sheetOver(ctx, 16, 16);
    // Each value is kept as a signed 16-bit integer: 65535 wraps to -1, 32768 and 98304 to -32768,
    // 70000 to 4464 and -40000 to 25536.
    const game::Sprite* s = sheet->createSprite("s", 70000, -40000, 65535, 32768, 98304, -1);
    EXPECT_EQ(70000 - 65536, s->getPositionInSheetX());
    EXPECT_EQ(-40000 + 65536, s->getPositionInSheetY());
    EXPECT_EQ(-1, s->getWidth());
    EXPECT_EQ(-32768, s->getHeight());
    EXPECT_EQ(-32768, s->getPivotX());
    EXPECT_EQ(-1, s->getPivotY());
    // The sprite points back to the sheet that created it.
    EXPECT_EQ(sheet.ptr(), s->getSheet());
}

TEST(Sprite, LaterChunksReplaceTheImageButNotEarlierCoordinates) {
    TempFolder t;
    // Each SPRT chunk names an image and two sprites; "both" appears in both chunks.
    t.write("ui.zo3d", zotest::ChunkBuilder()
                           .header()
                           .chunk("SPRT").i16(1).sprites("first.png", 2)
                           .sprite("early", 32, 0, 32, 16, 0, 0).sprite("both", 0, 0, 8, 8, 0, 0).end()
                           .chunk("SPRT").i16(1).sprites("second.png", 2)
                           .sprite("late", 32, 0, 32, 16, 0, 0).sprite("both", 0, 0, 16, 16, 0, 0).end()
                           .bytes());
    ImageContext ctx;
    const std::string first = t.path("first.png"), second = t.path("second.png");
    // The chunks give bare file names, but the sheet asks the context for the full path in the
    // temp folder, so the setups are keyed by t.path.
    ctx.setup(first).fixedWidth = ctx.setup(first).fixedHeight = 64;
    ctx.setup(second).fixedWidth = ctx.setup(second).fixedHeight = 128;
    game::SpriteSheet sheet(&ctx, t.path("ui.zo3d").c_str());
    EXPECT_EQ(128, sheet.getWidth());
    // The second chunk's image replaces the first for drawing and for getWidth, and its "both"
    // replaces the earlier one, leaving three sprites.
    EXPECT_EQ(3, sheet.getSprites().size());
    for (const char* name : {"early", "late", "both"})
        sheet.drawSprite(&ctx, name, 0, 0, Anchor());
    // "early" keeps coordinates computed against the 64 x 64 first image (32 / 64 = 0.5, 16 / 64 =
    // 0.25), though it now draws from second.png; "late" uses 32 / 128 = 0.25.
    EXPECT_EQ(second + " uv 0 0 32 16 0.5 0 1 0 0.5 0.25 1 0.25", ctx.log().at(0));
    EXPECT_EQ(second + " uv 0 0 32 16 0.25 0 0.5 0 0.25 0.125 0.5 0.125", ctx.log().at(1));
    // "both" takes the second chunk's 16 x 16 rectangle: 16 / 128 = 0.125.
    EXPECT_EQ(second + " uv 0 0 16 16 0 0 0.125 0 0 0.125 0.125 0.125", ctx.log().at(2));
}
