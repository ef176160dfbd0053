/*
 * Feeds one byte buffer to four readers of 2D data, each under its own catch so that a
 * lang::Exception from one still lets the others run. The sheet, font and composite readers each
 * build a fresh ImageContext whose defaults set a fixed width of 64 and height of 32. They then
 * wrap the bytes in a ByteArrayInputStream and draw whatever the reader accepted. The text reader
 * takes the bytes as a string instead. Sprite names met by the composite reader are resolved
 * through ThreeSprites, whose sheet is cut from one image of the context.
 */
#include "ChunkFuzz.h"

#include "../support/ImageContext.h"

#include <game/BitmapFont.h>
#include <game/CompoSpriteSet.h>
#include <game/SpriteSheet.h>
#include <game/TextGroupSet.h>
#include <io/ByteArrayInputStream.h>
#include <lang/Exception.h>

#include <string>

namespace chunkfuzz {

namespace {

const char* const FILE_NAME = "fuzz/data.zo3d";

/** Knows "a", "button" and "star" (the sample composites' parts) of one sheet. */
class ThreeSprites : public game::SpriteProvider {
public:
    explicit ThreeSprites(gr::Image* image) : m_sheet(new game::SpriteSheet(image)) {
        m_sheet->createSprite("a", 0, 0, 8, 8, 4, 4);
        m_sheet->createSprite("button", 8, 0, 16, 4, 0, 0);
        m_sheet->createSprite("star", 0, 8, 2, 30, -1, 12);
    }
    // A name the sheet lacks gets whatever the sheet returns for it, since fuzzed composites may
    // name any part.
    game::Sprite* getSprite(const lang::String& name) override { return m_sheet->getSprite(name); }

private:
    lang::Ptr<game::SpriteSheet> m_sheet;
};

void fixedImages(ImageContext& ctx) {
    ctx.defaults().fixedWidth = 64;
    ctx.defaults().fixedHeight = 32;
}

/** The sheet's sprites drawn at every anchor. */
void readSheet(const uint8_t* data, size_t size) {
    ImageContext ctx;
    fixedImages(ctx);
    io::ByteArrayInputStream bytes(data, static_cast<int>(size));
    const game::SpriteSheet sheet(&ctx, &bytes, "fuzz/sheet.zo3d");
    for (auto it = sheet.getSprites().begin(); it != sheet.getSprites().end(); ++it) {
        // Walks every vertical anchor from TOP to VPIVOT and every horizontal one from LEFT to
        // HPIVOT, so the enum values in each range must be contiguous.
        for (int v = game::Anchor::TOP; v <= game::Anchor::VPIVOT; ++v) {
            for (int h = game::Anchor::LEFT; h <= game::Anchor::HPIVOT; ++h) {
                const game::Anchor anchor{game::Anchor::Vertical(v), game::Anchor::Horizontal(h)};
                sheet.drawSprite(&ctx, it.value(), 1.5f, -2.5f, 3, 4, anchor);
            }
        }
    }
}

void readFont(const uint8_t* data, size_t size) {
    ImageContext ctx;
    fixedImages(ctx);
    io::ByteArrayInputStream bytes(data, static_cast<int>(size));
    const game::BitmapFont font(&ctx, &bytes, FILE_NAME);
    // Mixes ASCII with a three-byte and a four-byte UTF-8 sequence, so glyph lookup meets
    // characters longer than one byte.
    const lang::String text = "Az \xe2\x82\xac\xf0\x9f\x98\x80";
    font.drawString(&ctx, text, 1, 3, 0, 0, game::Anchor(game::Anchor::VCENTER, game::Anchor::HCENTER));
    font.drawString(&ctx, text, 10, 20, game::Anchor(game::Anchor::BOTTOM, game::Anchor::RIGHT));
    font.filter(text);
}

void readComposites(const uint8_t* data, size_t size) {
    ImageContext ctx;
    fixedImages(ctx);
    ThreeSprites provider(ctx.createImage("sheet"));
    io::ByteArrayInputStream bytes(data, static_cast<int>(size));
    const game::CompoSpriteSet set(&bytes, FILE_NAME, &provider);
    for (auto it = set.getCompoSprites().begin(); it != set.getCompoSprites().end(); ++it)
        it.value()->draw(&ctx, 3, 4, game::Anchor(game::Anchor::VCENTER, game::Anchor::RIGHT));
}

void readTexts(const uint8_t* data, size_t size) {
    game::TextGroupSet set(FILE_NAME, std::string(reinterpret_cast<const char*>(data), size));
    set.loadLocaleCodes();
    const lang::Array<lang::String> locales = set.getLocales();
    for (const lang::String& locale : locales) {
        // loadTextGroup may return null; only a group it hands back is queried.
        if (game::TextGroup* group = set.loadTextGroup(locale))
            group->get("id");
    }
    // Asks for "ALL" whether or not the bytes listed it among their locales.
    set.loadTextGroup("ALL");
}

} // namespace

void readEach(const uint8_t* data, size_t size) {
    // The catch sits inside the loop, so every reader gets the same bytes even after an earlier
    // one refuses them.
    for (void (*read)(const uint8_t*, size_t) : {readSheet, readFont, readComposites, readTexts}) {
        try {
            read(data, size);
        } catch (const lang::Exception&) {
            // Refusing a damaged file is the expected outcome.
        }
    }
}

} // namespace chunkfuzz
