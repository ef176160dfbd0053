// Composite sprites: their bounds, their drawing under each anchor, and sets read from files.
#include "../../zo-core/tests/TempFolder.h"
#include "ChunkBuilder.h"
#include "ImageContext.h"
#include "TreePath.h"

#include <game/CompoSpriteSet.h>
#include <io/ByteArrayInputStream.h>
#include <io/IOException.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::Anchor;
using zotest::ChunkBuilder;

namespace {

/** Finds sprites in one sheet. */
class SheetProvider : public game::SpriteProvider {
public:
    // SheetProvider holds a raw pointer and does not own the sheet; each test keeps its lang::Ptr
    // to the sheet alive for as long as the provider is in use.
    explicit SheetProvider(game::SpriteSheet* sheet) : m_sheet(sheet) {}
    // Lookups go straight to the sheet by name, so a set resolves its parts against whatever
    // sprites the sheet holds while it loads.
    game::Sprite* getSprite(const lang::String& name) override { return m_sheet->getSprite(name); }

private:
    game::SpriteSheet* m_sheet;
};

/** A sheet "img" of the context with the sprites of sheet_v1.hex and a few more. */
lang::Ptr<game::SpriteSheet> testSheet(ImageContext& ctx, const char* image = "img") {
    // The fixed size is set up before createImage is called, so the created image is 64 by 32.
    ctx.setup(image).fixedWidth = 64;
    ctx.setup(image).fixedHeight = 32;
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(ctx.createImage(image));
    // The arguments are name, x, y, width, height, pivot x and pivot y. The bounds tests rely on
    // wide being 40 by 20 with pivot (10, 5), square being 10 by 10 with pivot (0, 0), and star
    // being 24 by 24 with pivot (12, 12).
    sheet->createSprite("button", 0, 0, 40, 21, 20, 10);
    sheet->createSprite("star", 40, 0, 24, 24, 12, 12);
    sheet->createSprite("wide", 0, 0, 40, 20, 10, 5);
    sheet->createSprite("square", 0, 0, 10, 10, 0, 0);
    return sheet;
}

struct Part {
    const char* sprite;
    float x, y;
};

// Formats the bounds as "w h (px, py)", for example "40 20 (10, 5)" for a lone wide part at the
// origin.
std::string bounds(const game::CompoSprite& c) {
    return std::to_string(c.getWidth()) + " " + std::to_string(c.getHeight()) + " (" +
           std::to_string(c.getPivotX()) + ", " + std::to_string(c.getPivotY()) + ")";
}

lang::Ptr<game::CompoSprite> compose(game::SpriteSheet* sheet, const std::vector<Part>& parts) {
    lang::Ptr<game::CompoSprite> c = new game::CompoSprite;
    // Each part is appended at index getSpriteCount(), so the parts keep the order of the list.
    for (const Part& p : parts)
        c->addSprite(c->getSpriteCount(), p.sprite, p.x, p.y, sheet->getSprite(p.sprite));
    return c;
}

// Returns "loaded" when the set constructs, and otherwise the formatted message of the
// lang::Exception it threw. Those messages carry the name data/set.zo3d given here.
std::string loadError(const std::string& bytes, game::SpriteProvider* provider) {
    try {
        io::ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
        game::CompoSpriteSet set(&in, "data/set.zo3d", provider);
        return "loaded";
    } catch (const lang::Exception& e) {
        return e.getMessage().format().c_str();
    }
}

} // namespace

// Offsets are truncated toward zero before bounds are taken. A square at -2.7 counts as -2, so its
// box starts at x -2 and the pivot is (2, 0). Offsets 2.7 and -0.9 count as 2 and 0.
TEST(CompoSprite, BoundsCoverEveryPartWithTruncatedOffsets) {
    ImageContext ctx;
    lang::Ptr<game::SpriteSheet> sheet = testSheet(ctx);
    struct Case {
        std::vector<Part> parts;
        const char* expected;
    };
    // The box spans every part's rectangle, and the pivot is where the origin sits inside it.
    // Squares at (0, 0) and (30, -20) span x 0 to 40 and y -20 to 10, which gives 40 by 30 with
    // the origin 20 rows down.
    const Case cases[] = {
        {{{"wide", 0, 0}}, "40 20 (10, 5)"},
        {{{"square", 0, 0}, {"square", 30, -20}}, "40 30 (0, 20)"},
        {{{"square", -2.7f, 0}}, "10 10 (2, 0)"},
        {{{"square", 2.7f, -0.9f}, {"square", 0, 0}}, "12 10 (0, 0)"},
        {{}, "0 0 (0, 0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, bounds(*compose(sheet, c.parts))) << c.expected;
}

TEST(CompoSprite, AnchorsMoveTheOriginAndPartsLandOnTheirPivots) {
    ImageContext ctx;
    lang::Ptr<game::SpriteSheet> sheet = testSheet(ctx);
    lang::Ptr<game::CompoSprite> wide = compose(sheet, {{"wide", 0, 0}});
    struct Case {
        Anchor anchor;
        const char* corner;
    };
    // The wide composite is 40 by 20 with pivot (10, 5). Drawn at (100, 100), the pivot anchors
    // put its corner at (90, 95) and BASELINE acts the same here. TOP LEFT puts the corner at the
    // point itself, the centre anchors at (80, 90), and BOTTOM RIGHT at (60, 80).
    const Case cases[] = {
        {{Anchor::VPIVOT, Anchor::HPIVOT}, "img 90 95"},
        {{Anchor::BASELINE, Anchor::HPIVOT}, "img 90 95"},
        {{Anchor::TOP, Anchor::LEFT}, "img 100 100"},
        {{Anchor::VCENTER, Anchor::HCENTER}, "img 80 90"},
        {{Anchor::BOTTOM, Anchor::RIGHT}, "img 60 80"},
    };
    for (const Case& c : cases) {
        ctx.clearLog();
        wide->draw(&ctx, 100, 100, c.anchor);
        EXPECT_EQ(std::vector<std::string>{c.corner}, ctx.corners()) << c.corner;
    }

    ctx.clearLog();
    // Bounds use truncated offsets, but drawing uses the exact ones. The box spans x -11 to 13 and
    // y -10 to 14, with pivot (11, 10). So the square lands at 11 - 2.7 = 8.3, and the star at 11
    // + 1.5 - 12 = 0.5 and 10 + 2 - 12 = 0.
    compose(sheet, {{"square", -2.7f, 0}, {"star", 1.5f, 2}})->draw(&ctx, 0, 0, Anchor(Anchor::TOP, Anchor::LEFT));
    EXPECT_EQ((std::vector<std::string>{"img 8.3 10", "img 0.5 0"}), ctx.corners());
}

TEST(CompoSprite, PartsInsertAndRemoveWithFreshBounds) {
    ImageContext ctx;
    lang::Ptr<game::SpriteSheet> sheet = testSheet(ctx);
    game::CompoSprite c;
    c.addSprite(0, "square", 30, -20, sheet->getSprite("square"));
    // Index 0 inserts before the square added first, and index 2 then appends. The order becomes
    // star, square at (30, -20), square at (0, 0).
    c.addSprite(0, "star", 0, 0, sheet->getSprite("star"));
    c.addSprite(2, "square", 0, 0, sheet->getSprite("square"));
    EXPECT_EQ("star", std::string(c.getSpriteEntry(0)->name.c_str()));
    EXPECT_EQ(30, c.getSpriteEntry(1)->x);
    // The star at the origin spans -12 to 12 each way. With the squares added, the box runs x -12
    // to 40 and y -20 to 12.
    EXPECT_EQ("52 32 (12, 20)", bounds(c));
    c.removeSprite(0);
    // Bounds are recomputed on removal. Without the star, the two squares give the same 40 30 (0,
    // 20) as in the bounds test.
    EXPECT_EQ("40 30 (0, 20)", bounds(c));
    c.removeSprite(1);
    c.removeSprite(0);
    EXPECT_EQ("0 0 (0, 0)", bounds(c));
    c.draw(&ctx, 5, 5, Anchor());
    // An empty composite issues no draw at all.
    EXPECT_TRUE(ctx.log().empty());
}

TEST(CompoSprite, SetsLoadFromFilesThroughTheProvider) {
    ImageContext ctx;
    lang::Ptr<game::SpriteSheet> sheet = testSheet(ctx);
    SheetProvider provider(sheet);
    TempFolder t;
    const std::string path =
        t.write("set.zo3d", ChunkBuilder::hexFile(zotest::treePath(ZO_TEST_DATA_DIR) + "/chunk/compo_v1.hex"));
    // The set asks the provider for each part's sprite, so door's second entry holds the sheet's
    // own star object.
    game::CompoSpriteSet set(path.c_str(), &provider);
    EXPECT_EQ(2, set.getCompoSprites().size());
    game::CompoSprite* door = set.getCompoSprite("door");
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(2, door->getSpriteCount());
    EXPECT_EQ(sheet->getSprite("star"), door->getSpriteEntry(1)->sprite.ptr());
    EXPECT_EQ(-20, door->getSpriteEntry(1)->y);
    EXPECT_EQ("62 43 (20, 32)", bounds(*door));
    EXPECT_EQ("0 0 (0, 0)", bounds(*set.getCompoSprite("empty")));
    // A name that is not in the set gives null rather than throwing.
    EXPECT_EQ(nullptr, set.getCompoSprite("window"));

    // Both COMP chunks define "a", and the set keeps the later one, so "a" ends up as the square.
    const std::string later = ChunkBuilder()
                                  .header()
                                  .chunk("COMP").i16(1).i16(1).utf("a").i16(1).utf("star").i16(0).i16(0).end()
                                  .chunk("COMP").i16(1).i16(1).utf("a").i16(1).utf("square").i16(0).i16(0).end()
                                  .bytes();
    io::ByteArrayInputStream in(later.data(), static_cast<int>(later.size()));
    game::CompoSpriteSet replaced(&in, "set.zo3d", &provider);
    EXPECT_EQ("10 10 (0, 0)", bounds(*replaced.getCompoSprite("a")));
}

TEST(CompoSprite, UnknownSpritesAndHeaderlessFilesFailTheSet) {
    ImageContext ctx;
    lang::Ptr<game::SpriteSheet> sheet = testSheet(ctx);
    SheetProvider provider(sheet);
    const std::string unknown =
        ChunkBuilder().header().chunk("COMP").i16(1).i16(1).utf("a").i16(2).utf("star").i16(0).i16(0).utf("moon").end().bytes();
    const std::string body = ChunkBuilder().i16(1).i16(1).utf("a").i16(0).bytes();
    // An unknown sprite fails the whole set, and the message names both the sprite and the path
    // given to the constructor. Bytes without the header are reported as malformed. A file with
    // only a SPRT chunk and no COMP chunk still loads.
    EXPECT_EQ("Sprite \"moon\" not loaded while loading data/set.zo3d", loadError(unknown, &provider));
    EXPECT_EQ("Malformed ZO3D file: data/set.zo3d", loadError(body, &provider));
    EXPECT_EQ("loaded", loadError(ChunkBuilder().header().chunk("SPRT").i16(1).end().bytes(), &provider));
}

TEST(CompoSprite, PartsOutliveTheirReleasedSheet) {
    ImageContext ctx;
    lang::Ptr<game::CompoSprite> c;
    {
        lang::Ptr<game::SpriteSheet> sheet = testSheet(ctx, "old.png");
        c = compose(sheet, {{"wide", 0, 0}});
        // The sprite is removed from the sheet and the sheet is dropped at the end of this scope.
        // The part stays drawable because its entry keeps its own reference to the sprite it was
        // given.
        sheet->removeSprite("wide");
    }
    lang::Ptr<game::SpriteSheet> reloaded = testSheet(ctx, "new.png");
    c->draw(&ctx, 100, 100, Anchor());
    // The reloaded sheet has a sprite of the same name on new.png, yet the part still draws from
    // old.png. Parts are not looked up again by name.
    EXPECT_EQ(std::vector<std::string>{"old.png 100 100"}, ctx.corners());
}
