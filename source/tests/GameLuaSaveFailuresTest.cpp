// Saved tables when things go wrong: two games over one folder, saves that fail or are off,
// unreadable files kept aside, and texts that would run for ever.
#include "support/GameLuaFixture.h"

#include <io/AppDataOutputStream.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Game B read the scores before game A won; B's later win must not lower A's score on disk.
TEST(GameLuaSaveFailures, TwoGamesOverOneFolderNeverLowerAScore) {
    GameLuaFixture f;
    lang::Ptr<lua::LuaState> otherLua = new lua::LuaState();
    game::Resources otherResources(&f.context);
    GameLua other(&f.app, &otherResources, otherLua, &f.context);
    auto runOther = [&](const std::string& text) {
        otherLua->compile(text.c_str(), static_cast<int>(text.size()), "other", &other);
    };

    f.run("highscores.Level1 = 300 highscores.Level2 = 10750 highscores.note = 'a' "
          "saveLuaFile('highscores.lua', 'highscores', true)");
    runOther("highscores.Level2 = 100 highscores.Level3 = 900 highscores.note = 'b' "
             "saveLuaFile('highscores.lua', 'highscores', true)");
    // The other game's own table shows the best scores now too.
    runOther("best = highscores.Level1 .. ' ' .. highscores.Level2 .. ' ' .. highscores.Level3 .. ' ' .. highscores.note");
    EXPECT_EQ("300 10750 900 b", std::string(other.getString("best").c_str()));

    f.host->setTable("t", f.host->loadPersistentFile("highscores.lua"));
    EXPECT_EQ("300 10750 900 b", f.eval("t.Level1 .. ' ' .. t.Level2 .. ' ' .. t.Level3 .. ' ' .. t.note"));
}

TEST(GameLuaSaveFailures, AFailedSaveAtTheEndIsShownInABox) {
    GameLuaFixture f;
    io::AppDataOutputStream::setRootPath(f.user.path("missing").c_str());
    f.host.reset();
    ASSERT_EQ(1u, f.alerts.size());
    EXPECT_EQ(0u, f.alerts[0].find("Settings not saved|The settings could not be saved: Failed to open " +
                                   f.user.path("missing")))
        << f.alerts[0];
}

// The shell told the player at start that the per-user folder cannot be made: no save fails afterwards.
TEST(GameLuaSaveFailures, WithSavingOffNothingIsSavedAndNothingIsSaid) {
    GameLuaFixture f;
    f.os.savingOffReason = "Cannot create the folder for saved games";
    io::AppDataOutputStream::setRootPath(f.user.path("missing").c_str());
    EXPECT_EQ("", f.error("highscores.Level1 = 5 saveLuaFile('highscores.lua', 'highscores', true)"));
    f.host.reset();
    EXPECT_TRUE(f.alerts.empty());
    EXPECT_FALSE(std::filesystem::exists(f.user.path("missing")));
}

TEST(GameLuaSaveFailures, EachUnreadableFileIsKeptUnderItsOwnName) {
    GameLuaFixture f;
    const std::string first = "not a saved table 1";
    const std::string second = "not a saved table 2";
    for (const std::string& bytes : {first, second, second}) {
        f.user.write("settings.lua", bytes);
        f.host->setTable("t", f.host->loadPersistentFile("settings.lua"));
    }
    EXPECT_EQ(first, GameLuaFixture::fileBytes(f.user.path("settings.lua.unreadable")));
    EXPECT_EQ(second, GameLuaFixture::fileBytes(f.user.path("settings.lua.unreadable.2")));
    // Found again at a later start, the same bytes are not copied again.
    EXPECT_FALSE(std::filesystem::exists(f.user.path("settings.lua.unreadable.3")));
}

TEST(GameLuaSaveFailures, ASavedTextThatRunsForEverIsStoppedAndKeptAside) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"loop", "a = 1 while true do end"},
        {"long loop in a function", "a = 1 local function f() for i = 1, 1e9 do end end f()"},
    };
    for (const auto& c : cases) {
        GameLuaFixture f;
        const std::string bytes = GameLuaFixture::encrypted(c.text, GameLuaFixture::SAVE_KEY);
        f.user.write("settings.lua", bytes);
        f.host->setTable("t", f.host->loadPersistentFile("settings.lua"));
        // Nothing of what ran before the limit stays, as for any text that fails.
        EXPECT_EQ("nil", f.eval("t.a")) << c.name;
        EXPECT_EQ(bytes, GameLuaFixture::fileBytes(f.user.path("settings.lua.unreadable"))) << c.name;
        // The interpreter runs on unbounded afterwards.
        EXPECT_EQ("600000", f.eval("(function() local n = 0 for i = 1, 600000 do n = n + 1 end return n end)()"))
            << c.name;
    }
}

} // namespace
