// A level load over the 17 data files (about 200 block definitions) and a
// 150-object level, beside its floor: the same 18 files read, decrypted with
// raw EVP calls and run by luaL_loadbuffer and lua_pcall into fresh tables on
// the same interpreter. What the host adds is the merging and the checks.
#include "../source/tests/support/GameLuaFixture.h"

#include <Crypto.h>
#include <GameKeys.h>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <lauxlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Five table files and twelve block files; with the level file, paths holds 18 entries in this
// order.
const char* const TABLE_FILES[] = {"materials", "damagefactors", "themes", "groups", "particles"};
const char* const BLOCK_FILES[] = {"pigs", "levelgoals", "scoreobjects", "vozuv", "blocks_hazard", "blocks_wood",
                                   "blocks_stone", "blocks_glass", "blocks_misc", "blocks_static",
                                   "blocks_staticfragile", "blocks_decorations"};

/** A block file of groups with 17 definitions in all. */
std::string blockFile(const std::string& name) {
    std::string text;
    // Groups 0 and 1 hold six definitions and group 2 five, so 6 + 6 + 5 = 17 per file and 204
    // over the twelve block files; blockFile("blocks_wood") defines blocks_wood0_1 for group 0,
    // index 1.
    for (int group = 0; group < 3; ++group) {
        text += name + "_group" + std::to_string(group) + " = {\n";
        for (int i = 0; i < (group == 2 ? 5 : 6); ++i)
            text += "  { definition = '" + name + std::to_string(group) + "_" + std::to_string(i) +
                    "', type = 'box', sprite = 'S', material = 'wood', density = 2.5, friction = 0.5, "
                    "width = 1.25, height = 0.5 },\n";
        text += "}\n";
    }
    return text;
}

std::string tableFile(const std::string& name) {
    std::string text;
    // Twelve table globals per file; for "materials" the first line is materials0 = { strength =
    // 0.5, name = 'n0', list = { 1, 2, 3 } }.
    for (int i = 0; i < 12; ++i)
        text += name + std::to_string(i) + " = { strength = " + std::to_string(i) + ".5, name = 'n" +
                std::to_string(i) + "', list = { 1, 2, 3 } }\n";
    return text;
}

std::string levelFile() {
    std::string text = "filename = 'Level1.lua'\ntheme = 'forest'\nworld = {\n";
    // All 150 objects name blocks_wood0_1, which blockFile defines, so each one resolves to a
    // definition in the data.
    for (int i = 0; i < 150; ++i)
        text += "  o" + std::to_string(i) + " = { angle = 0.25, x = " + std::to_string(i) + ", y = 3.5, name = 'o" +
                std::to_string(i) + "', definition = 'blocks_wood0_1' },\n";
    return text + "}\n";
}

/** A host over the data folder with every file of a level load. */
struct LevelData {
    GameLuaFixture f;
    std::vector<std::string> paths;

    LevelData() {
        f.run("scriptPath = 'scripts' deadBlocks = {}");
        for (const char* name : TABLE_FILES)
            paths.push_back(f.writeData(std::string("scripts/") + name + ".lua", tableFile(name)));
        for (const char* name : BLOCK_FILES)
            paths.push_back(f.writeData(std::string("scripts/") + name + ".lua", blockFile(name)));
        // The level goes last; BM_RawLoadFloor reads and runs the paths in this same order.
        paths.push_back(f.writeData("levels/Level1.lua", levelFile()));
    }
};

void BM_LoadLevel(benchmark::State& state) {
    LevelData data;
    for (auto _ : state) {
        data.f.host->loadLevel("levels/Level1");
        // The fixture's debug output is cleared after each load so it does not build up over the
        // iterations.
        data.f.debug.clear();
    }
    // Reports how many entries the host's blocks table holds after the loads.
    state.counters["blocks"] = data.f.host->blockTable().getTable("blocks").size();
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    unsigned char buffer[4096];
    // Reads 4096-byte chunks until fread returns 0, appending each chunk to bytes.
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

void BM_RawLoadFloor(benchmark::State& state) {
    LevelData data;
    lang::Array<unsigned char> key;
    GameKeys::scriptKey(key);
    const unsigned char iv[16] = {};
    lua_State* L = data.f.lua->lua();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<unsigned char> plain;
    for (auto _ : state) {
        for (const std::string& path : data.paths) {
            const std::vector<unsigned char> cipher = readFile(path);
            // CBC decryption may write up to one 16-byte block more than its input, so the buffer
            // gets that margin.
            plain.resize(cipher.size() + 16);
            int written = 0, last = 0;
            // One cipher context serves every file; it is re-initialised for each one, since each
            // file is decrypted from its own start.
            EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.begin(), iv);
            EVP_DecryptUpdate(ctx, plain.data(), &written, cipher.data(), static_cast<int>(cipher.size()));
            EVP_DecryptFinal_ex(ctx, plain.data() + written, &last);
            // written + last is the plaintext length once DecryptFinal_ex has taken off the
            // padding.
            luaL_loadbuffer(L, reinterpret_cast<const char*>(plain.data()), written + last, path.c_str());
            // The new table becomes the loaded chunk's environment, so each file's globals go into
            // a fresh table of their own; lua_pcall then runs the chunk and pops it.
            lua_newtable(L);
            lua_setfenv(L, -2);
            benchmark::DoNotOptimize(lua_pcall(L, 0, 0, 0));
        }
    }
    EVP_CIPHER_CTX_free(ctx);
    wipeKey(key);
}

} // namespace

BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawLoadFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
