// libFuzzer target for the player's saved tables. The first byte picks how the
// rest becomes the per-user file: encrypted with the save key, with the empty
// key, as it is, or encrypted and then cut short. Reading it back always gives
// a table, an empty one when the file was kept aside as unreadable, and leaves
// the interpreter usable. One host serves the whole run; each input starts
// from an empty per-user folder, so that copies kept aside never pile up.
#include "../../../zo3d/tests/fuzz/LuaFuzzLimits.h"
#include "../support/GameLuaFixture.h"

#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>

#include <lang/Throwable.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Kept aside copies are saved with fsync: on a memory file system it costs nothing.
const char* const MEMORY_FOLDER = "/dev/shm";

GameLuaFixture& fixture() {
    static GameLuaFixture* f = [] {
        GameLuaFixture* made = &GameLuaFixture::lasting(false);
        luafuzz::limit(made->lua->lua());
        return made;
    }();
    return *f;
}

/** The per-user folder of the run, emptied: in memory where the system has such a folder. */
std::string emptyUserFolder(GameLuaFixture& f) {
    static const std::string folder = [&] {
        if (!std::filesystem::is_directory(MEMORY_FOLDER))
            return f.user.path();
        static TempFolder inMemory(MEMORY_FOLDER);
        io::AppDataInputStream::setRootPath(inMemory.path().c_str());
        io::AppDataOutputStream::setRootPath(inMemory.path().c_str());
        return inMemory.path();
    }();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
    return folder;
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
    const std::string folder = emptyUserFolder(f);
    std::ofstream(folder + "/fuzzed.lua", std::ios::binary)
        << savedBytes(data[0], std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    luafuzz::resetBudget();
    try {
        f.host->setTable("loaded", f.host->loadPersistentFile("fuzzed.lua"));
        luafuzz::resetBudget();
        f.run("ok = _G.type(loaded) == 'table'");
        // An unreadable file contributes nothing.
        if (std::filesystem::exists(folder + "/fuzzed.lua.unreadable"))
            f.run("ok = ok and _G.next(loaded) == nil");
    } catch (const lang::Throwable& e) {
        std::fprintf(stderr, "%s\n", e.getMessage().format().c_str());
        std::abort();
    }
    if (!f.host->getBoolean("ok") || f.lua->top() != 0)
        std::abort();
    f.host->remove("loaded");
    f.debug.clear();
    // What the input made is freed within it, so that libFuzzer sees no leak to scan the heap for.
    lua_gc(f.lua->lua(), LUA_GCCOLLECT, 0);
    return 0;
}
