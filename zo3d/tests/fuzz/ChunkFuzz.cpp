#include "ChunkFuzz.h"

#include "../support/ImageContext.h"

#include <game/SpriteSheet.h>
#include <io/ByteArrayInputStream.h>

namespace chunkfuzz {

void readSheet(const uint8_t* data, size_t size) {
    ImageContext ctx;
    ctx.defaults().fixedWidth = 64;
    ctx.defaults().fixedHeight = 32;
    io::ByteArrayInputStream bytes(data, static_cast<int>(size));
    const game::SpriteSheet sheet(&ctx, &bytes, "fuzz/sheet.zo3d");
    for (auto it = sheet.getSprites().begin(); it != sheet.getSprites().end(); ++it) {
        for (int v = game::Anchor::TOP; v <= game::Anchor::VPIVOT; ++v) {
            for (int h = game::Anchor::LEFT; h <= game::Anchor::HPIVOT; ++h) {
                const game::Anchor anchor{game::Anchor::Vertical(v), game::Anchor::Horizontal(h)};
                sheet.drawSprite(&ctx, it.value(), 1.5f, -2.5f, 3, 4, anchor);
            }
        }
    }
}

} // namespace chunkfuzz
