// Saved tables and levels against tools we did not write (openssl, zo-crypt
// with lua5.1, luac5.1, cmp), and saves interrupted by a kill or a full disk.
#include "TreePath.h"
#include "support/GameLuaFixture.h"

#include <io/AppDataOutputStream.h>
#include <lang/Exception.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/** Runs a shell command; its exit code, its error output kept in folder/.err. */
int shell(const TempFolder& folder, const std::string& command) {
    // The braces group the whole command, pipelines included, so one redirection covers all of it:
    // standard output is dropped and standard error lands in .err, which failing assertions can
    // print.
    const std::string line = "cd '" + folder.path() + "' && { " + command + "; } >/dev/null 2>'" + folder.path(".err") + "'";
    const int status = std::system(line.c_str());
    // A status that is not a normal exit, such as a command killed by a signal, becomes -1, so it
    // can never match an expected exit code of 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GameLuaFilesExt, TheEmptyKeyIsOpensslsAllZeroKey) {
    GameLuaFixture f;
    const std::string zeros(64, '0');
    // openssl, not the game, encrypts the table text with AES-256-CBC. The key and IV are given as
    // 64 and 32 hex digits, which is 32 and 16 bytes. The printf escapes reach the shell as \n, so
    // the plain text is three lines.
    ASSERT_EQ(0, shell(f.user, "printf 'volume = 0.25\\nname = \"a b\"\\nlist = { 1, 2 }\\n' | openssl enc -aes-256-cbc -K " +
                                   zeros + " -iv " + zeros.substr(0, 32) + " -out saved.lua"));
    // The table that loadPersistentFile returns is published as the global t so a Lua expression
    // can check its fields.
    f.host->setTable("t", f.host->loadPersistentFile("saved.lua"));
    // The check covers a fraction, a string with a space and a list element, and runs inside Lua
    // so its outcome comes back as the text "true".
    EXPECT_EQ("true", f.eval("t.volume == 0.25 and t.name == 'a b' and t.list[2] == 2"));
}

TEST(GameLuaFilesExt, SavedSettingsReadBackUnderLua51) {
    GameLuaFixture f;
    // The values need care when written as Lua 5.1 text: a fraction, a seven-digit integer, a
    // string with quotes and a backslash, a nested table, and a key that only bracket syntax can
    // write.
    f.run("settings = { f = 0.8, big = 1234567, s = 'say \"hi\" \\\\ back', nested = { deep = { 1, 'two' } }, "
          "['not an identifier'] = true }");
    // The host is destroyed before the external tool reads settings.lua, so the tool sees the file
    // the host left behind at its end.
    f.host.reset();
    ASSERT_EQ(0, shell(f.user, zotest::treePath(ZO_CRYPT) + " dec --key save settings.lua plain.lua"));
    // setfenv makes t the chunk's globals, so each saved assignment lands in t. The equality
    // checks then show that every value came back unchanged.
    f.user.write("check.lua", "local t = {} local chunk = assert(loadfile('plain.lua')) setfenv(chunk, t) chunk(t) "
                              "assert(t.f == 0.8 and t.big == 1234567 and t.s == 'say \"hi\" \\\\ back' "
                              "and t.nested.deep[2] == 'two' and t['not an identifier'] == true)");
    // On failure the message shows what lua5.1 printed and the decrypted text it read.
    EXPECT_EQ(0, shell(f.user, "lua5.1 check.lua")) << GameLuaFixture::fileBytes(f.user.path(".err"))
                                                     << GameLuaFixture::fileBytes(f.user.path("plain.lua"));
}

TEST(GameLuaFilesExt, SavedLevelsAreLua51Text) {
    GameLuaFixture f;
    f.run("objects.theme = 'forest' objects.joints = { { a = 'x', b = 'y' } } "
          "objects.world = { block1 = { angle = 0.5, x = 1.25, y = -2, name = 'block1', definition = 'wood', "
          "startNumber = 2, respawn = false } } saveLevel('Saved')");
    // luac5.1 -p only parses, so this checks the level's syntax alone before check.lua runs it.
    EXPECT_EQ(0, shell(f.data, "luac5.1 -p Saved.lua"));
    // t.filename == nil: the level file must not hold a filename entry, besides the fields the
    // script set.
    f.data.write("check.lua", "local t = {} local chunk = assert(loadfile('Saved.lua')) setfenv(chunk, t) chunk(t) "
                              "assert(t.theme == 'forest' and t.joints[1].b == 'y' and t.world.block1.x == 1.25 "
                              "and t.world.block1.startNumber == 2 and t.world.block1.respawn == false and t.filename == nil)");
    EXPECT_EQ(0, shell(f.data, "lua5.1 check.lua")) << GameLuaFixture::fileBytes(f.data.path(".err"));
}

/** The table "big" as the per-user file holds it: 200 entries, or none when unreadable. */
std::vector<int> savedBig(GameLuaFixture& f) {
    // The table read from the per-user file is published as "loaded" so its length and entries can
    // be read through LuaTable.
    f.host->setTable("loaded", f.host->loadPersistentFile("big.lua"));
    std::vector<int> values;
    const lua::LuaTable loaded = f.host->getTable("loaded");
    for (int i = 1; i <= loaded.size(); ++i)
        values.push_back(static_cast<int>(loaded.getNumber(i)));
    return values;
}

TEST(GameLuaFilesExt, AKilledSaveLeavesOneWholeVersion) {
    GameLuaFixture f;
    // All 200 entries start at 0, so a whole version already exists before any save is killed.
    f.run("big = {} for i = 1, 200 do big[i] = 0 end saveLuaFile('big.lua', 'big', true)");
    // A fixed seed gives the same kill delays on every run.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delay(0, 20000);
    for (int round = 0; round < 50; ++round) {
        // The child has a copy of the fixture and its Lua host, and it saves in an endless loop.
        // The parent kills it after a random delay of up to 20 ms, often in the middle of a write.
        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            // Each round starts counting at round * 1000: round 3 writes all 3001, then all 3002,
            // and so on. A file that mixed two saves would then hold unequal entries.
            f.run("local v = " + std::to_string(round * 1000) + " while true do v = v + 1 "
                  "for i = 1, 200 do big[i] = v end saveLuaFile('big.lua', 'big', true) end");
            // _exit ends the child without running the destructors of its copied fixture.
            _exit(1);
        }
        usleep(delay(random));
        // SIGKILL cannot be caught, so the interrupted save gets no chance to finish or tidy up.
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child first makes sure nothing is still writing when the file is read.
        waitpid(child, &status, 0);
        const std::vector<int> values = savedBig(f);
        ASSERT_EQ(200u, values.size()) << "round " << round;
        // Whenever the kill came, the file must hold one complete version: 200 entries, all equal
        // to the first.
        EXPECT_EQ(std::vector<int>(200, values[0]), values) << "round " << round;
        EXPECT_FALSE(std::filesystem::exists(f.user.path("big.lua.unreadable"))) << "round " << round;
    }
    // The next save sweeps the temporary files the killed ones left.
    f.run("saveLuaFile('big.lua', 'big', true)");
    // Any entry whose name contains ".tmp" counts as a leftover.
    for (const auto& entry : std::filesystem::directory_iterator(f.user.path()))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << entry.path();
}

TEST(GameLuaFilesExt, AFullDiskReachesTheScriptAndKeepsTheOldFile) {
    GameLuaFixture f;
    f.run("settings = { old = true } saveLuaFile('settings.lua', 'settings', true)");
    // The copy keeps the bytes of the good file to compare with after the failed save.
    ASSERT_EQ(0, shell(f.user, "cp settings.lua old.lua"));
    const std::string message = GameLuaFixture::inChild([&] {
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing
        // the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits of 4096 bytes; 2000 entries named key1 to key2000 need more than
        // that.
        const rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        return f.error("settings = {} for i = 1, 2000 do settings['key' .. i] = i end saveLuaFile('settings.lua', 'settings', true)");
    });
    // find returns 0 only when the error message begins with "Failed to write ".
    EXPECT_EQ(0u, message.find("Failed to write ")) << message;
    // cmp exits 0 only for identical bytes, so the failed save left the earlier file exactly as it
    // was.
    EXPECT_EQ(0, shell(f.user, "cmp settings.lua old.lua"));
}

} // namespace
