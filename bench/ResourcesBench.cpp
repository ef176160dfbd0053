// The resource registry: drawing by name beside a std::unordered_map lookup with
// the same anchor arithmetic and image call, and "res".drawSprite from a Lua
// loop beside the same loop calling a raw function that does nothing (the
// script bridge's floor). The headless context only counts the draws.

#include "../zo-core/tests/TempFolder.h"
#include "ChunkBenchSupport.h"
#include "ChunkBuilder.h"
#include "NullContext.h"

#include <game/LuaResources.h>
#include <game/Resources.h>
#include <gr/Image.h>
#include <lua/LuaObject.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const int SPRITES = 2000;

std::string spriteName(int i) {
    // 7919 shares no factor with 100000, so i * 7919 % 100000 differs for every i below 100000 and
    // all 2000 names are distinct; for example i = 13 gives "sprite_2947".
    return "sprite_" + std::to_string(i * 7919 % 100000);
}

/** A sheet file of SPRITES sprites, named as spriteName gives, in a fresh folder. */
struct SheetFolder {
    TempFolder folder;
    NullContext ctx;

    SheetFolder() {
        zotest::ChunkBuilder b;
        b.header().chunk("SPRT").i16(1).sprites("atlas.png", SPRITES);
        for (int i = 0; i < SPRITES; ++i)
            b.sprite(spriteName(i), i % 64 * 16, i / 64 * 16, 16, 16, 8, 8);
        folder.write("atlas.zo3d", b.end().bytes());
        ctx.defaults().fixedWidth = 1024;
        ctx.defaults().fixedHeight = 512;
        ctx.setLogging(false);
    }
};

// Every seventh sprite, 0, 7, ..., 1995, which is 286 names.
std::vector<std::string> drawNames() {
    std::vector<std::string> names;
    for (int i = 0; i < SPRITES; i += 7)
        names.push_back(spriteName(i));
    return names;
}

void BM_ResourcesDrawSprite(benchmark::State& state) {
    SheetFolder f;
    game::Resources res(&f.ctx);
    res.setPath(f.folder.path().c_str());
    res.createSpriteSheet("atlas.zo3d", false);
    // The names are converted to lang::String before timing so the conversion is not measured.
    std::vector<lang::String> names;
    for (const std::string& name : drawNames())
        names.push_back(name.c_str());
    const game::Anchor anchor(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
    for (auto _ : state) {
        for (const lang::String& name : names)
            res.drawSprite(name, 10, 20, anchor);
    }
    // Items come from the context's draw counter, so only draws that reached the context are
    // counted.
    state.SetItemsProcessed(f.ctx.draws());
}
BENCHMARK(BM_ResourcesDrawSprite);

void BM_UnorderedMapDrawSprite(benchmark::State& state) {
    SheetFolder f;
    game::SpriteSheet sheet(&f.ctx, (f.folder.path() + "/atlas.zo3d").c_str());
    std::unordered_map<std::string, game::Sprite*> byName;
    // The map is filled from the sheet's own sprite table, giving it the same names and Sprite
    // objects that Resources draws.
    for (auto it = sheet.getSprites().begin(); it != sheet.getSprites().end(); ++it)
        byName[it.key().c_str()] = it.value();
    const std::vector<std::string> names = drawNames();
    for (auto _ : state)
        drawFromMap(byName, names, sheet.getImage(), &f.ctx);
    state.SetItemsProcessed(f.ctx.draws());
}
BENCHMARK(BM_UnorderedMapDrawSprite);

// Both Lua rows run this same script, so the gap between them is what drawSprite costs beyond the
// call bridge.
const char* const LOOP = "for i = 1, 100000 do res.drawSprite('s', 10, 20) end";

void run(lua::LuaState& lua, const char* script) {
    lua.compile(script, static_cast<int>(std::strlen(script)), "bench", nullptr);
}

void BM_LuaResDrawSprite(benchmark::State& state) {
    TempFolder folder;
    folder.write("ui.zo3d", zotest::ChunkBuilder().header().chunk("SPRT").i16(1).sprites("ui.png", 1)
                                .sprite("s", 0, 0, 16, 16, 8, 8).end().bytes());
    NullContext ctx;
    ctx.defaults().fixedWidth = 16;
    ctx.defaults().fixedHeight = 16;
    ctx.setLogging(false);
    lua::LuaState lua;
    game::LuaResources res(&lua, &ctx);
    res.setPath(folder.path().c_str());
    // The sheet is loaded once, before timing begins.
    run(lua, "res.createSpriteSheet('ui.zo3d')");
    for (auto _ : state)
        run(lua, LOOP);
    state.SetItemsProcessed(ctx.draws());
}
BENCHMARK(BM_LuaResDrawSprite);

/** A "res" whose drawSprite is a raw function that returns at once. */
class Floor : public lua::LuaObject {
public:
    // Registering under the global "res" lets LOOP run unchanged against this object.
    explicit Floor(lua::LuaState* lua) : LuaObject(lua) {
        registerLuaMethod("drawSprite", this, &Floor::drawSprite);
        lua->globals().setTable("res", this);
    }
    int drawSprite(lua::LuaState*) { return 0; }
};

void BM_LuaRawFunctionFloor(benchmark::State& state) {
    lua::LuaState lua;
    Floor floor(&lua);
    for (auto _ : state)
        run(lua, LOOP);
    // Nothing counts the calls here, so the items are the loop's fixed 100000 per iteration.
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_LuaRawFunctionFloor);

} // namespace

BENCHMARK_MAIN();
