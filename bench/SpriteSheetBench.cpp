// Sprite sheets: loading 2000 sprites from memory beside a bare parse of the
// same bytes, and drawing by name beside a std::unordered_map lookup with the
// same anchor arithmetic.

#include "ChunkBuilder.h"
#include "ChunkBenchSupport.h"
#include "ImageContext.h"

#include <game/SpriteSheet.h>
#include <io/ByteArrayInputStream.h>

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

const int SPRITES = 2000;

// Multiplying by 7919 scatters the names. For example, i = 13 gives 102947 % 100000 = 2947, so
// "sprite_2947". Because 7919 shares no factor with 100000, the names stay distinct for every i
// below 100000, which covers all 2000.
std::string spriteName(int i) {
    return "sprite_" + std::to_string(i * 7919 % 100000);
}

std::string sheetBytes() {
    zotest::ChunkBuilder b;
    // A sheet chunk naming the atlas image and the sprite count, followed by one record per
    // sprite.
    b.header().chunk("SPRT").i16(1).sprites("atlas.png", SPRITES);
    for (int i = 0; i < SPRITES; ++i)
        b.sprite(spriteName(i), i % 64 * 16, i / 64 * 16, 16, 16, 8, 8);
    return b.end().bytes();
}

void BM_SheetLoad(benchmark::State& state) {
    const std::string bytes = sheetBytes();
    ImageContext ctx;
    // The 32 rows of 16-pixel sprites end exactly at this height of 512.
    ctx.defaults().fixedWidth = 1024;
    ctx.defaults().fixedHeight = 512;
    for (auto _ : state) {
        // A fresh stream is made on each iteration because a load reads this one to its end.
        io::ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
        game::SpriteSheet sheet(&ctx, &in, "data/atlas.zo3d");
        benchmark::DoNotOptimize(sheet.getSprites().size());
    }
}
BENCHMARK(BM_SheetLoad);

struct PlainSprite {
    std::string name;
    int16_t values[6];
};

// The floor: the same records into a vector, no checks, no table, no image.
void BM_SheetFloorParse(benchmark::State& state) {
    const std::string bytes = sheetBytes();
    for (auto _ : state) {
        const char* p = bytes.data() + 8 + 8 + 2;
        // read16 returns the length and moves p past it; adding that length then skips the name
        // bytes themselves.
        p += read16(p);
        // The count is read as a signed 16-bit value, just as the sprite values are.
        const int count = static_cast<int16_t>(read16(p));
        std::vector<PlainSprite> sprites(count);
        for (PlainSprite& s : sprites) {
            const int n = read16(p);
            s.name.assign(p, n);
            p += n;
            // The six numbers each record carries, in the order sheetBytes wrote them.
            for (int16_t& v : s.values)
                v = static_cast<int16_t>(read16(p));
        }
        benchmark::DoNotOptimize(sprites.data());
    }
}
BENCHMARK(BM_SheetFloorParse);

std::vector<lang::String> drawNames() {
    std::vector<lang::String> names;
    // Every seventh sprite is drawn: indices 0, 7, ..., 1995, which makes 286 names per pass.
    for (int i = 0; i < SPRITES; i += 7)
        names.push_back(spriteName(i).c_str());
    return names;
}

void BM_DrawSpriteByName(benchmark::State& state) {
    ImageContext ctx;
    lang::Ptr<CountingImage> image = new CountingImage;
    game::SpriteSheet sheet(image);
    for (int i = 0; i < SPRITES; ++i)
        sheet.createSprite(spriteName(i).c_str(), i % 64 * 16, i / 64 * 16, 16, 16, 8, 8);
    const std::vector<lang::String> names = drawNames();
    const game::Anchor anchor(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
    for (auto _ : state) {
        for (const lang::String& name : names)
            sheet.drawSprite(&ctx, name, 10, 20, anchor);
    }
    // The image counts each draw across all iterations, so every iteration adds 286 items.
    state.SetItemsProcessed(image->draws);
}
BENCHMARK(BM_DrawSpriteByName);

void BM_DrawSpriteUnorderedMap(benchmark::State& state) {
    ImageContext ctx;
    lang::Ptr<CountingImage> image = new CountingImage;
    game::SpriteSheet sheet(image);
    std::unordered_map<std::string, game::Sprite*> byName;
    for (int i = 0; i < SPRITES; ++i)
        byName[spriteName(i)] = sheet.createSprite(spriteName(i).c_str(), i % 64 * 16, i / 64 * 16, 16, 16, 8, 8);
    std::vector<std::string> names;
    // Names are converted to std::string before the timed loop, so only the lookup and the draw
    // are measured.
    for (const lang::String& name : drawNames())
        names.push_back(name.c_str());
    for (auto _ : state)
        drawFromMap(byName, names, image, &ctx);
    state.SetItemsProcessed(image->draws);
}
BENCHMARK(BM_DrawSpriteUnorderedMap);

} // namespace

BENCHMARK_MAIN();
