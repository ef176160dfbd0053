// The sample data the build packs into <build>/data loads through the engine's readers.
#include "ImageContext.h"

#include <game/BitmapFont.h>
#include <game/CompoSpriteSet.h>
#include <game/SpriteProvider.h>
#include <game/SpriteSheet.h>
#include <game/TextGroupSet.h>

#include <gtest/gtest.h>

namespace {

class SheetProvider : public game::SpriteProvider {
public:
    explicit SheetProvider(const game::SpriteSheet& sheet) : m_sheet(sheet) {}
    game::Sprite* getSprite(const lang::String& name) override { return m_sheet.getSprite(name); }

private:
    const game::SpriteSheet& m_sheet;
};

} // namespace

TEST(SampleData, FontDrawsTheDefaultCharacters) {
    ImageContext ctx;
    const game::BitmapFont font(&ctx, ZO_DATA_DIR "/fonts/DejaVuSans-24.zo3d");
    EXPECT_GT(font.getMaxAscending(), 0);
    EXPECT_GT(font.getLeading(), font.getMaxAscending());
    EXPECT_GT(font.getStringWidth("Gr\xc3\xbc\xc3\x9f" "e", 0, 2147483647), 0);
    // U+263A lies outside printable ASCII and Latin-1.
    EXPECT_EQ("Hello ~\xc3\xbf", std::string(font.filter("Hello \xe2\x98\xba~\xc3\xbf").c_str()));
}

TEST(SampleData, CompositesBuildOnTheSampleSheet) {
    ImageContext ctx;
    // Parts hold counted references to their sheet.
    const lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&ctx, ZO_DATA_DIR "/images/ui.zo3d");
    SheetProvider provider(*sheet);
    const game::CompoSpriteSet set(ZO_DATA_DIR "/images/ui_compo.zo3d", &provider);
    struct Case {
        const char* name;
        int width, height, pivotX, pivotY;
    };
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
    game::TextGroupSet texts(ZO_DATA_DIR "/localization/TEXTS_BASIC.zo3d");
    texts.loadLocaleCodes();
    ASSERT_EQ(1, texts.getLocales().size());
    EXPECT_EQ("en_EN", std::string(texts.getLocales()[0].c_str()));
    const game::TextGroup* en = texts.loadTextGroup("en_EN");
    ASSERT_TRUE(en);
    EXPECT_EQ("Play", std::string(en->get("PLAY").c_str()));
    EXPECT_EQ("Level cleared!\nWell done.", std::string(en->get("LEVEL_CLEARED").c_str()));
}
