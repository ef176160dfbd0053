// libFuzzer target for the player's saved tables. The first byte picks how the
// rest becomes the per-user file: encrypted with the save key, with the empty
// key, as it is, or encrypted and then cut short. Reading it back always gives
// a table and leaves the interpreter usable.
#include "../../../zo3d/tests/fuzz/LuaFuzzLimits.h"
#include "../support/GameLuaFixture.h"

#include <lang/Throwable.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

GameLuaFixture& fixture() {
    static GameLuaFixture* f = [] {
        GameLuaFixture* made = &GameLuaFixture::lasting(false);
        luafuzz::limit(made->lua->lua());
        return made;
    }();
    return *f;
}

std::string savedBytes(uint8_t mode, const std::string& text) {
    switch (mode % 4) {
    case 0:
        return GameLuaFixture::encrypted(text, GameLuaFixture::SAVE_KEY);
    case 1:
        return GameLuaFixture::encrypted(text, GameLuaFixture::EMPTY_KEY);
    case 2:
        return text;
    default: {
        const std::string whole = GameLuaFixture::encrypted(text, GameLuaFixture::SAVE_KEY);
        return whole.substr(0, (mode / 4) % (whole.size() + 1));
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 16))
        return 0;
    GameLuaFixture& f = fixture();
    f.user.write("fuzzed.lua", savedBytes(data[0], std::string(reinterpret_cast<const char*>(data + 1), size - 1)));
    luafuzz::resetInstructions();
    try {
        f.host->setTable("loaded", f.host->loadPersistentFile("fuzzed.lua"));
        luafuzz::resetInstructions();
        f.run("ok = _G.type(loaded) == 'table'");
    } catch (const lang::Throwable& e) {
        std::fprintf(stderr, "%s\n", e.getMessage().format().c_str());
        std::abort();
    }
    if (!f.host->getBoolean("ok") || f.lua->top() != 0)
        std::abort();
    f.host->remove("loaded");
    f.debug.clear();
    return 0;
}
