// Tables saved for the player: round trips, the fallbacks of reading one back,
// the sandbox it runs in, and saves that must not lose the old file.
#include "support/GameLuaFixture.h"

#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

/** The host gone (saving "settings") and a new one over the same interpreter and folders. */
void restart(GameLuaFixture& f) {
    f.host.reset();
    f.host.reset(new GameLua(&f.app, f.resources.get(), f.lua, &f.context));
}

TEST(GameLuaSaves, SettingsAndHighscoresComeBackAfterARestart) {
    GameLuaFixture f;
    // Named numbers of the best scores are whole: a fraction goes deeper.
    const std::string table = "{ big = 1234567, s = 'say \"hi\" \\\\ back', nested = { f = 0.8, deep = { 1, 'two' } }, "
                              "['not an identifier'] = true, [3] = -2.5 }";
    f.run("settings = " + table + " highscores = " + table + " saveLuaFile('highscores.lua', 'highscores', true)");
    restart(f);
    for (const char* name : {"settings", "highscores"}) {
        const std::string t = name;
        EXPECT_EQ("true", f.eval(t + ".nested.f == 0.8 and " + t + ".big == 1234567 and " + t + ".s == 'say \"hi\" \\\\ back' and " +
                                 t + ".nested.deep[1] == 1 and " + t + ".nested.deep[2] == 'two' and " + t +
                                 "['not an identifier'] == true and " + t + "[3] == -2.5"))
            << name;
    }
}

// A NUL byte in a string or a key: saved at the end, each comes back whole at the next start,
// none cut, none merged with another, none standing in for another.
TEST(GameLuaSaves, StringsWithANulByteComeBackWhole) {
    GameLuaFixture f;
    f.run("settings.note = 'Zo\\0e' settings.digits = '\\0' .. '12' settings['k\\0a'] = 1 settings['k\\0b'] = 2 "
          "settings.lastScore = 5 settings['lastScore\\0x'] = 7");
    restart(f);
    for (const char* check : {"settings.note == 'Zo\\0e'", "settings.digits == '\\0' .. '12'", "settings['k\\0a'] == 1",
                              "settings['k\\0b'] == 2", "settings.k == nil", "settings.lastScore == 5",
                              "settings['lastScore\\0x'] == 7"})
        EXPECT_EQ("true", f.eval(check)) << check;
}

TEST(GameLuaSaves, DestructionSavesSettingsEvenWhenUnchanged) {
    GameLuaFixture f;
    f.host.reset();
    const std::string saved = GameLuaFixture::fileBytes(f.user.path("settings.lua"));
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(0u, saved.size() % 16);
    f.host.reset(new GameLua(&f.app, f.resources.get(), f.lua, &f.context));
    EXPECT_EQ("true", f.eval("_G.next(settings) == nil"));
    EXPECT_FALSE(std::filesystem::exists(f.user.path("settings.lua.unreadable")));
}

/** The per-user folders of the streams, "INPUT|OUTPUT". */
std::string roots() {
    return std::string(io::AppDataInputStream::rootPath().c_str()) + "|" + io::AppDataOutputStream::rootPath().c_str();
}

// A fixture made inside another gives it its folder back: the outer one saves there, never in the
// working folder; the outer one's end gives back the folders its start found.
TEST(GameLuaSaves, FixturesInsideOneAnotherEachSaveIntoTheirOwnFolder) {
    const std::string found = roots();
    {
        GameLuaFixture outer;
        {
            const GameLuaFixture inner;
            EXPECT_EQ(inner.user.path() + "|" + inner.user.path(), roots());
        }
        EXPECT_EQ(outer.user.path() + "|" + outer.user.path(), roots());
        outer.host.reset();
        EXPECT_FALSE(GameLuaFixture::fileBytes(outer.user.path("settings.lua")).empty());
    }
    EXPECT_EQ(found, roots());
}

TEST(GameLuaSaves, LoadPersistentFileFallsBackAndKeepsWhatItCannotRead) {
    const std::string binary = std::string("\x1bLua") + std::string(40, '\x01');
    struct Case {
        const char* name;
        std::string bytes;
        bool present;
        const char* check;
        /** Why the file was kept aside; null when it was read. */
        const char* keptAside;
    } cases[] = {
        {"save key", GameLuaFixture::encrypted("a = 1 b = { c = 'x' }", GameLuaFixture::SAVE_KEY), true,
         "t.a == 1 and t.b.c == 'x'", nullptr},
        {"empty key", GameLuaFixture::encrypted("a = 2", GameLuaFixture::EMPTY_KEY), true, "t.a == 2", nullptr},
        // An unreadable text contributes nothing, not even what it assigned before failing.
        {"text that raises", GameLuaFixture::encrypted("a = 3 local n = nil n.x = 1", GameLuaFixture::SAVE_KEY), true,
         "_G.next(t) == nil", "saved.lua:1: attempt to index local 'n' (a nil value)"},
        {"missing", "", false, "_G.next(t) == nil", nullptr},
        {"empty", "", true, "_G.next(t) == nil", nullptr},
        {"plain text", "a = 4", true, "_G.next(t) == nil", "it does not decrypt with the save key"},
        {"script key", GameLuaFixture::encrypted("a = 5", GameLuaFixture::SCRIPT_KEY), true, "_G.next(t) == nil",
         "it does not decrypt with the save key"},
        {"binary chunk", GameLuaFixture::encrypted(binary, GameLuaFixture::SAVE_KEY), true, "_G.next(t) == nil",
         "a compiled chunk, not text"},
        // Outside input runs with nothing but the table it fills.
        {"sandbox", GameLuaFixture::encrypted("ok = io == nil and os == nil and require == nil and loadstring == nil "
                                              "and _G == nil and getfenv == nil and setfenv == nil and dofile == nil "
                                              "and getmetatable == nil and string == nil",
                                              GameLuaFixture::SAVE_KEY),
         true, "t.ok == true", nullptr},
    };
    for (const Case& c : cases) {
        GameLuaFixture f;
        if (c.present)
            f.user.write("saved.lua", c.bytes);
        const GameLuaFixture::Reported r = f.report([&] { f.host->setTable("t", f.host->loadPersistentFile("saved.lua")); });
        EXPECT_EQ("true", f.eval(c.check)) << c.name;
        EXPECT_TRUE(r.out.empty()) << c.name << r.out;
        const std::string copy = f.user.path("saved.lua.unreadable");
        if (c.keptAside) {
            EXPECT_EQ(c.bytes, GameLuaFixture::fileBytes(copy)) << c.name;
            EXPECT_EQ(std::vector<std::string>{"Unreadable saved table saved.lua kept as saved.lua.unreadable: " +
                                               std::string(c.keptAside) + "\n"},
                      r.lines)
                << c.name;
        } else {
            EXPECT_FALSE(std::filesystem::exists(copy)) << c.name;
            EXPECT_TRUE(r.lines.empty()) << c.name;
        }
    }
}

TEST(GameLuaSaves, SaveLuaFileWritesEmptyFilesForNonTables) {
    GameLuaFixture f;
    f.run("number = 5 plain = { a = 1 } "
          "saveLuaFile('number.lua', 'number', true) saveLuaFile('absent.lua', 'absent', false) "
          "saveLuaFile('plain.lua', 'plain', false)");
    EXPECT_EQ("", GameLuaFixture::fileBytes(f.user.path("number.lua")));
    EXPECT_TRUE(std::filesystem::exists(f.data.path("absent.lua")));
    EXPECT_EQ("", GameLuaFixture::fileBytes(f.data.path("absent.lua")));
    EXPECT_EQ("a = 1\n", GameLuaFixture::fileBytes(f.data.path("plain.lua")));
    f.host->setTable("t", f.host->loadPersistentFile("number.lua"));
    EXPECT_EQ("true", f.eval("_G.next(t) == nil"));
    EXPECT_FALSE(std::filesystem::exists(f.user.path("number.lua.unreadable")));
}

TEST(GameLuaSaves, FailedOpensReachTheScript) {
    for (const char* save : {"saveLuaFile('x.lua', 'settings', true)", "saveLuaFile('no/folder/x.lua', 'settings', false)",
                             "saveLevel('no/folder/level')"}) {
        GameLuaFixture f;
        io::AppDataOutputStream::setRootPath(f.user.path("missing").c_str());
        try {
            f.run(save);
            ADD_FAILURE() << "nothing thrown: " << save;
        } catch (const lang::Exception& e) {
            EXPECT_EQ(0, e.getMessage().format().indexOf("Failed to open ")) << save;
        }
        io::AppDataOutputStream::setRootPath(f.user.path().c_str());
    }
}

TEST(GameLuaSaves, DestructionReportsAFailedSaveAndFinishes) {
    GameLuaFixture f;
    io::AppDataOutputStream::setRootPath(f.user.path("missing").c_str());
    const GameLuaFixture::Reported r = f.report([&] { f.host.reset(); });
    // One line on stderr with the file and the reason, nothing on standard output.
    EXPECT_EQ(std::vector<std::string>{"Failed to open " + f.user.path("missing/settings.lua") +
                                       " for writing: No such file or directory\n"},
              r.lines);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(nullptr, f.host.get());
}

} // namespace
