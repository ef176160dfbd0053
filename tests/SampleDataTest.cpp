// The sample data the build packs into <build>/data loads through the engine's readers.
#include "ImageContext.h"
#include "TreePath.h"

#include <audio/AudioReader.h>
#include <game/BitmapFont.h>
#include <game/CompoSpriteSet.h>
#include <game/SpriteProvider.h>
#include <game/SpriteSheet.h>
#include <game/TextGroupSet.h>
#include <io/FileFormat.h>
#include <io/FileInputStream.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Adapts one loaded sprite sheet to the SpriteProvider interface, so a CompoSpriteSet resolves its
// part names against that sheet alone; it keeps only a reference, so the sheet must outlive the
// provider and any set built through it.
class SheetProvider : public game::SpriteProvider {
public:
    explicit SheetProvider(const game::SpriteSheet& sheet) : m_sheet(sheet) {}
    game::Sprite* getSprite(const lang::String& name) override { return m_sheet.getSprite(name); }

private:
    const game::SpriteSheet& m_sheet;
};

} // namespace

// The 24 px font must have a positive ascent, a leading above that ascent and a positive width for
// a string holding non-ASCII letters, passing 2147483647 (INT_MAX) as the last argument; the 40 px
// font below must ascend higher than the 24 px one.
TEST(SampleData, FontDrawsTheDefaultCharacters) {
    ImageContext ctx;
    const game::BitmapFont font(&ctx, zotest::treePath(ZO_DATA_DIR "/fonts/DejaVuSans-24.zo3d").c_str());
    EXPECT_GT(font.getMaxAscending(), 0);
    EXPECT_GT(font.getLeading(), font.getMaxAscending());
    // The two-byte sequences are UTF-8 for letters in Latin-1, so they must be measured as
    // drawable characters, not skipped.
    EXPECT_GT(font.getStringWidth("Gr\xc3\xbc\xc3\x9f" "e", 0, 2147483647), 0);
    // U+263A lies outside printable ASCII and Latin-1.
    EXPECT_EQ("Hello ~\xc3\xbf", std::string(font.filter("Hello \xe2\x98\xba~\xc3\xbf").c_str()));

    const game::BitmapFont title(&ctx, zotest::treePath(ZO_DATA_DIR "/fonts/DejaVuSans-40.zo3d").c_str());
    EXPECT_GT(title.getMaxAscending(), font.getMaxAscending());
}

// The names and measures the game's scripts and the engine draw by.
TEST(SampleData, GameSheetHoldsEverySpriteTheGameDraws) {
    // The sheet is held by a counted pointer because the composite set later reads its sprites
    // through the provider.
    ImageContext ctx;
    const lang::Ptr<game::SpriteSheet> sheet =
        new game::SpriteSheet(&ctx, zotest::treePath(ZO_DATA_DIR "/images/game.zo3d").c_str());
    // A pivot left at -1 expects integer division of the size, e.g. BIRD_YELLOW at 36 x 36 expects
    // (18, 18) and SIGN at 60 x 40 expects (30, 20); the tiles and slingshot parts give explicit
    // pivots such as SKY_TILE's (0, 256), its bottom-left corner.
    struct Case {
        std::string name;
        int width, height;
        int pivotX = -1, pivotY = -1; // -1: the centre
    };
    std::vector<Case> cases = {
        {"BIRD_RED", 40, 40}, {"BIRD_YELLOW", 36, 36}, {"BIRD_BLUE", 28, 28}, {"PIG", 40, 40}, {"PIG_SMALL", 30, 30},
        {"STATIC_8X1", 160, 20}, {"STATIC_2X2", 40, 40}, {"WALL_2X2", 40, 40}, {"SIGN", 60, 40}, {"ROPE_LINK", 8, 20},
        {"SKY_TILE", 256, 256, 0, 256}, {"HILLS_TILE", 256, 128, 0, 128}, {"GROUND_TILE", 128, 64, 0, 0},
        {"GROUND_TILE_STONE", 128, 64, 0, 0}, {"GROUND_TILE_DUSK", 128, 64, 0, 0},
        {"CLOUD_1", 128, 64}, {"CLOUD_2", 96, 48}, {"SUN", 80, 80},
        {"SLINGSHOT_BACK", 24, 120, 12, 120}, {"SLINGSHOT_FRONT", 20, 40},
        {"TRAIL_WHITE_1", 10, 10}, {"TRAIL_WHITE_2", 8, 8}, {"TRAIL_WHITE_3", 6, 6}, {"BIRD_SPECIAL", 16, 16},
        {"MAC_BTN_RESIZER", 16, 16, 16, 16},
        {"WOOD_CHIP_1", 10, 6}, {"WOOD_CHIP_2", 8, 8}, {"STONE_CHIP_1", 8, 8}, {"GLASS_SHARD_1", 10, 10},
        {"GLASS_SHARD_2", 8, 8}, {"FEATHER_RED", 14, 6}, {"FEATHER_YELLOW", 14, 6}, {"FEATHER_BLUE", 14, 6},
        {"SMOKE_1", 16, 16}, {"SMOKE_2", 24, 24}, {"SMOKE_3", 32, 32}, {"SMOKE_4", 40, 40},
        {"STAR_FULL", 48, 48}, {"STAR_EMPTY", 48, 48}, {"BUTTON", 380, 56}, {"SCORE_PANEL", 320, 90},
        {"CURSOR", 14, 14},
    };
    // Three materials times eight shapes add 24 cases named material plus suffix, e.g. WOOD with
    // _4X1 gives WOOD_4X1 at 80 x 20, always with a centred pivot since the -1 defaults are kept.
    for (const char* material : {"WOOD", "STONE", "GLASS"}) {
        const std::string m = material;
        for (const Case& block : std::vector<Case>{{"_1X1", 20, 20}, {"_2X1", 40, 20}, {"_2X2", 40, 40},
                                                   {"_4X1", 80, 20}, {"_8X1", 160, 20}, {"_CIRCLE", 40, 40},
                                                   {"_TRIANGLE", 40, 40}, {"_HEXAGON", 40, 40}})
            cases.push_back({m + block.name, block.width, block.height});
    }
    for (const Case& c : cases) {
        // ASSERT rather than EXPECT: a missing name ends the test here, as the following lines
        // would dereference a null sprite.
        const game::Sprite* sprite = sheet->getSprite(c.name.c_str());
        ASSERT_TRUE(sprite) << c.name;
        EXPECT_EQ(c.width, sprite->getWidth()) << c.name;
        EXPECT_EQ(c.height, sprite->getHeight()) << c.name;
        EXPECT_EQ(c.pivotX < 0 ? c.width / 2 : c.pivotX, sprite->getPivotX()) << c.name;
        EXPECT_EQ(c.pivotY < 0 ? c.height / 2 : c.pivotY, sprite->getPivotY()) << c.name;
    }

    // The slingshot's front arm meets the top of its post; the foot is the pivot.
    SheetProvider provider(*sheet);
    const game::CompoSpriteSet set(zotest::treePath(ZO_DATA_DIR "/images/game_compo.zo3d").c_str(), &provider);
    const game::CompoSprite* slingshot = set.getCompoSprite("SLINGSHOT");
    ASSERT_TRUE(slingshot);
    // Height and pivot equal SLINGSHOT_BACK's 120 and (12, 120), so the post's foot stays the
    // composite's pivot, while the width 28 exceeds the post's 24, so the parts together span four
    // more columns than the post.
    EXPECT_EQ(28, slingshot->getWidth());
    EXPECT_EQ(120, slingshot->getHeight());
    EXPECT_EQ(12, slingshot->getPivotX());
    EXPECT_EQ(120, slingshot->getPivotY());
}

// The texture tiles over the world only when its sprite is the whole image.
TEST(SampleData, StoneTextureIsOneWholeTile) {
    ImageContext ctx;
    const lang::Ptr<game::SpriteSheet> sheet =
        new game::SpriteSheet(&ctx, zotest::treePath(ZO_DATA_DIR "/images/stone_texture.zo3d").c_str());
    // The sheet's own 256 x 256 size is checked too, since a sprite at the origin covering only
    // part of a larger sheet would pass the first four checks.
    const game::Sprite* tile = sheet->getSprite("STONE_TEXTURE");
    ASSERT_TRUE(tile);
    EXPECT_EQ(0, tile->getPositionInSheetX());
    EXPECT_EQ(0, tile->getPositionInSheetY());
    EXPECT_EQ(256, tile->getWidth());
    EXPECT_EQ(256, tile->getHeight());
    EXPECT_EQ(256, sheet->getWidth());
    EXPECT_EQ(256, sheet->getHeight());
}

// The mixer converts nothing: every clip is in the output's format (mono, 16 bits, 22050 Hz).
TEST(SampleData, SoundsReadInTheOutputFormat) {
    for (const char* name : {"wood_rolling", "rock_rolling", "light_rolling", "launch", "wood_hit", "stone_hit",
                             "glass_hit", "wood_break", "stone_break", "glass_break", "pig_pop", "level_won",
                             "level_failed"}) {
        // Each clip is opened by path and guessFileFormat sees only the name, so the .wav suffix
        // is what picks the format AudioReader is given.
        const lang::String path = lang::String(zotest::treePath(ZO_DATA_DIR "/audio/").c_str()) + name + ".wav";
        io::FileInputStream in(path);
        audio::AudioReader reader(&in, io::guessFileFormat(path));
        EXPECT_EQ(1, reader.channels()) << name;
        EXPECT_EQ(16, reader.bitsPerSample()) << name;
        EXPECT_EQ(22050, reader.sampleRate()) << name;
        EXPECT_GT(reader.dataSize(), 22050 / 10) << name; // a tenth of a second at least
    }
}

TEST(SampleData, CompositesBuildOnTheSampleSheet) {
    ImageContext ctx;
    // Parts hold counted references to their sheet.
    const lang::Ptr<game::SpriteSheet> sheet =
        new game::SpriteSheet(&ctx, zotest::treePath(ZO_DATA_DIR "/images/ui.zo3d").c_str());
    SheetProvider provider(*sheet);
    const game::CompoSpriteSet set(zotest::treePath(ZO_DATA_DIR "/images/ui_compo.zo3d").c_str(), &provider);
    struct Case {
        const char* name;
        int width, height, pivotX, pivotY;
    };
    // The badge's 30 plus the arrow's 16 is 46, so the width 47 leaves one column between them;
    // its pivot (15, 6) is the badge's own centre, 30 / 2 and 13 / 2 rounded down, while
    // star_button's (20, 12) is the centre of its 40 x 24 bounds, the star's 24 rows exceeding the
    // button's 21.
    const Case cases[] = {
        {"star_button", 40, 24, 20, 12}, // a 24 x 24 star centred on a 40 x 21 button
        {"badge_arrow", 47, 13, 15, 6},  // a 16 x 9 arrow right of a 30 x 13 badge
    };
    for (const Case& c : cases) {
        const game::CompoSprite* compo = set.getCompoSprite(c.name);
        ASSERT_TRUE(compo) << c.name;
        EXPECT_EQ(c.width, compo->getWidth()) << c.name;
        EXPECT_EQ(c.height, compo->getHeight()) << c.name;
        EXPECT_EQ(c.pivotX, compo->getPivotX()) << c.name;
        EXPECT_EQ(c.pivotY, compo->getPivotY()) << c.name;
    }
}

TEST(SampleData, StartUpTextsHoldEnglish) {
    game::TextGroupSet texts(zotest::treePath(ZO_DATA_DIR "/localization/TEXTS_BASIC.zo3d").c_str());
    // The locale codes are loaded before getLocales is read, and exactly one, en_EN, must be
    // listed.
    texts.loadLocaleCodes();
    ASSERT_EQ(1, texts.getLocales().size());
    EXPECT_EQ("en_EN", std::string(texts.getLocales()[0].c_str()));
    const game::TextGroup* en = texts.loadTextGroup("en_EN");
    ASSERT_TRUE(en);
    EXPECT_EQ("Play", std::string(en->get("PLAY").c_str()));
    EXPECT_EQ("Level cleared!\nWell done.", std::string(en->get("LEVEL_CLEARED").c_str()));
    // An unknown id reads as the id itself.
    for (const char* id : {"TITLE", "LAST_SCORE", "LEVEL_NAME", "LEVEL_1_TITLE", "LEVEL_2_TITLE", "LEVEL_3_TITLE",
                           "LEVEL_1_TEXT", "LEVEL_2_TEXT", "LEVEL_3_TEXT", "HIGHSCORE", "BIRDS_LEFT", "LEVEL_WON",
                           "LEVEL_FAILED", "CLICK_NEXT", "CLICK_RETRY", "ALL_DONE", "NEW_VERSION"})
        EXPECT_NE(id, std::string(en->get(id).c_str()));
    // Placeholders such as %S, %N and %T come back as stored: get does no substitution on the
    // text.
    EXPECT_EQ("Score: %S", std::string(en->get("SCORE").c_str()));
    EXPECT_EQ("Level %N: %T", std::string(en->get("LEVEL_NAME").c_str()));
}
