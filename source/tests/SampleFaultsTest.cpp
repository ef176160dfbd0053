// The sample game in-process over a copy of the built data, on the null context: saves that
// fail and broken data files, as a player meets them.
#include "../../zo3d/tests/ImageTestUtil.h"
#include "TreePath.h"
#include "WriteRightDropped.h"
#include "support/GameAppWorld.h"
#include "support/LockHolder.h"

#include <io/AppDataOutputStream.h>
#include <lang/Throwable.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

/** The bytes this process has read through system calls so far (rchar in /proc/self/io). */
long long bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string field;
    long long value = 0;
    while (io >> field >> value) {
        if (field == "rchar:")
            return value;
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

class SampleFaults : public ::testing::Test {
protected:
    TempFolder copy;
    std::unique_ptr<GameAppWorld> world;

    SampleFaults() {
        std::filesystem::copy(zotest::treePath(ZO_DATA_DIR), copy.path("data"),
                              std::filesystem::copy_options::recursive);
        world.reset(new GameAppWorld(GameAppWorld::Existing{copy.path()}));
    }

    /** A Lua expression over the game's globals, as text. */
    std::string eval(const std::string& expression) {
        world->run("evaluated = _G.tostring(" + expression + ")");
        return world->app->getGameLua()->getString("evaluated").c_str();
    }

    /** Frames of 1/30 s until the game is in the state, for at most the given seconds; whether it got there. */
    bool playUntil(const std::string& state, float seconds) {
        for (int frame = 0; frame < seconds * 30 && eval("game.state") != state; ++frame)
            world->frame(1.0f / 30.0f);
        return eval("game.state") == state;
    }

    /** Pops every pig of the level and waits for the win. */
    void win() {
        world->run("for name, record in _G.pairs(objects.world) do "
                   "if record.isPig then record.strength = 0 deadBlocks[name] = record end end");
        ASSERT_TRUE(playUntil("won", 5)) << eval("game.state");
    }

    /** Level 1's best score in highscores.lua as the game reads it, as text. */
    std::string bestOnDisk() {
        GameLua* host = world->app->getGameLua();
        host->setTable("onDisk", host->loadPersistentFile("highscores.lua"));
        return eval("onDisk.Level1");
    }

    /** Clicks on from the result screen. */
    void clickOn() {
        playUntil("never", 1);
        world->app->keyDown(framework::App::KEY_LBUTTON);
        world->frame();
        world->app->keyUp(framework::App::KEY_LBUTTON);
        world->frame();
    }

    /** The message of the script error the start-up or the first frames raise, "" when none. */
    std::string failure() {
        try {
            world->start();
            playUntil("aim", 1);
        } catch (const lang::Throwable& e) {
            return e.getMessage().format().c_str();
        }
        return "";
    }

    /** The shipped level's plain text encrypted with the script key. */
    void writeLevel(const std::string& name, const std::string& text) {
        copy.write("data/levels/" + name, GameLuaFixture::encrypted(text, GameLuaFixture::SCRIPT_KEY));
    }
};

// A folder where the best scores should be: the win screen shows, the player is told once, play goes on.
TEST_F(SampleFaults, ABestScoreThatCannotBeSavedIsToldOnceAndPlayGoesOn) {
    std::filesystem::create_directories(world->user.path("highscores.lua"));
    world->start();
    ASSERT_TRUE(playUntil("aim", 1));
    win();
    // The note names the file and the system's reason.
    EXPECT_EQ("highscores.lua for writing: Is a directory", eval("game.saveFailedNow"));
    EXPECT_EQ("The best score could not be saved.", eval("res.getString('TEXTS_BASIC', 'SCORE_NOT_SAVED')"));
    clickOn();
    ASSERT_EQ("aim", eval("game.state"));
    EXPECT_EQ("Level2.lua", eval("loadedObjects.filename"));
    EXPECT_EQ("false", eval("game.saveFailedNow"));
    win();
    EXPECT_EQ("false", eval("game.saveFailedNow"));
    EXPECT_TRUE(std::filesystem::is_directory(world->user.path("highscores.lua")));
}

// A folder the game cannot write to: the note names the score file, not the lock beside it.
TEST_F(SampleFaults, AReadOnlySaveFolderIsToldByTheScoreFile) {
    world->start();
    ASSERT_TRUE(playUntil("aim", 1));
    ASSERT_EQ(0, mkdir(world->user.path("read-only").c_str(), 0555));
    io::AppDataOutputStream::setRootPath(world->user.path("read-only").c_str());
    {
        const WriteRightDropped readOnly;
        win();
    }
    io::AppDataOutputStream::setRootPath(world->user.path().c_str());
    EXPECT_EQ("highscores.lua: Permission denied", eval("game.saveFailedNow"));
}

// The disk full at a win: a new best lost is said, a win under the stored best loses nothing and says nothing.
TEST_F(SampleFaults, AFullDiskAtAWinSpeaksOnlyOfANewBestLost) {
    const struct {
        const char* name;
        const char* saved;  // the best scores on disk at the start
        const char* stored; // Level 1's among them
        const char* told;   // game.saveFailedNow after the win
    } cases[] = {
        {"no new best", "Level1 = 900000", "900000", "false"},
        {"a new best", "Level2 = 900000", "nil", "highscores.lua: No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.reset();
        world.reset(new GameAppWorld(GameAppWorld::Existing{copy.path()}));
        world->user.write("highscores.lua",
                          GameLuaFixture::encrypted(c.saved, GameLuaFixture::SAVE_KEY));
        world->start();
        ASSERT_TRUE(playUntil("aim", 1));
        ASSERT_EQ(c.stored, eval("highscores.Level1"));
        std::filesystem::remove(world->user.path("highscores.lua"));
        ASSERT_EQ(0, symlink("/dev/full", world->user.path("highscores.lua").c_str()));
        win();
        EXPECT_EQ(c.told, eval("game.saveFailedNow"));
    }
}

// Another program holds the best scores' lock at the win: the frames go on, nothing is said,
// and the first frame after the lock frees saves the score, or the game's end does.
TEST_F(SampleFaults, AWinWhileAnotherProgramHoldsTheLockIsSavedOnceItFrees) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "then the game ends" : "then a frame");
        world.reset();
        world.reset(new GameAppWorld(GameAppWorld::Existing{copy.path()}));
        world->start();
        ASSERT_TRUE(playUntil("aim", 1));
        LockHolder other(world->user.path("highscores.lua.lock"));
        win();
        const std::string score = eval("highscores.Level1");
        playUntil("never", 0.5f);
        EXPECT_EQ("won", eval("game.state"));
        EXPECT_EQ("false", eval("game.saveFailedNow"));
        EXPECT_EQ("nil", bestOnDisk());
        other.release();
        if (quit) {
            world->app.reset();
            world->start();
        } else {
            world->frame(1.0f / 30.0f);
        }
        EXPECT_NE("nil", score);
        EXPECT_EQ(score, bestOnDisk());
    }
}

// Never the wrong world under the level's name: a clear error naming the file and why it was refused.
TEST_F(SampleFaults, AMissingOrDamagedLevelStopsWithItsName) {
    const std::string level = TempFolder::read(copy.path("data/levels/Level2.lua"));
    const std::string undecrypted = "not a script encrypted with the game's key";
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"missing", "", "Failed to open " + copy.path("data/levels/Level2.lua")},
        {"truncated", level.substr(0, level.size() / 2), undecrypted},
        {"random", std::string(level.size(), '\x5a'), undecrypted},
        {"another level", TempFolder::read(copy.path("data/levels/Level1.lua")), "not a level named Level2.lua"},
    };
    for (const auto& c : cases) {
        // The old world gone first: it empties the per-user roots the new one sets.
        world.reset();
        world.reset(new GameAppWorld(GameAppWorld::Existing{copy.path()}));
        if (c.bytes.empty())
            std::filesystem::remove(copy.path("data/levels/Level2.lua"));
        else
            copy.write("data/levels/Level2.lua", c.bytes);
        world->start();
        ASSERT_TRUE(playUntil("aim", 1)) << c.name;
        win();
        try {
            clickOn();
            ADD_FAILURE() << c.name << ": played " << eval("game.level.filename") << " as Level 2";
        } catch (const lua::LuaException& e) {
            const std::string message = e.getMessage().format().c_str();
            EXPECT_EQ(0u, message.find("Unable to load level levels/Level2.lua: the file is missing or damaged: " + c.reason))
                << c.name << ": " << message;
        }
    }
}

TEST_F(SampleFaults, ABrokenGameLogicIsNamed) {
    const std::string logic = TempFolder::read(copy.path("data/scripts/gamelogic.lua"));
    copy.write("data/scripts/gamelogic.lua", logic.substr(0, logic.size() / 2));
    const std::string message = failure();
    EXPECT_EQ(0u, message.find("Unable to load the game logic " + copy.path("data/scripts/gamelogic.lua") + ": "))
        << message;
}

TEST_F(SampleFaults, ALevelNamingAnUnknownBlockNamesTheFileAndTheObject) {
    const std::string text = TempFolder::read(zotest::treePath(ZO_LEVEL_SOURCES "/Level1.lua"));
    writeLevel("Level1.lua", std::regex_replace(text, std::regex("definition = \"[A-Z_0-9]*\""),
                                                "definition = \"NO_SUCH_BLOCK\""));
    const std::string message = failure();
    EXPECT_TRUE(std::regex_search(message, std::regex("^Level1\\.lua: object \\w+ names the unknown block NO_SUCH_BLOCK")))
        << message;
}

// A level that lacks a field, or gives it as something else, or names a theme the game lacks: the error names the
// level file and the field.
TEST_F(SampleFaults, ALevelLackingAFieldNamesTheFileAndTheField) {
    const std::string text = TempFolder::read(zotest::treePath(ZO_LEVEL_SOURCES "/Level1.lua"));
    const struct {
        std::string level;
        const char* message;
    } cases[] = {
        {"filename = \"Level1.lua\"\ntheme = \"THEME_MEADOW\"\n",
         "levels/Level1.lua: the level lacks the field camera (a table)"},
        {std::regex_replace(text, std::regex("\nlimits = [^\n]*"), ""),
         "levels/Level1.lua: the level lacks the field limits (a table)"},
        {std::regex_replace(text, std::regex("bottom = 124"), "bottom = \"low\""),
         "levels/Level1.lua: the level lacks the field camera.bottom (a number)"},
        {std::regex_replace(text, std::regex("\nworld = \\{"), "\nworld = 1\nunused = {"),
         "levels/Level1.lua: the level lacks the field world (a table)"},
        {std::regex_replace(text, std::regex("THEME_MEADOW"), "THEME_NOWHERE"),
         "levels/Level1.lua: the level names the unknown theme THEME_NOWHERE"},
    };
    for (const auto& c : cases) {
        world.reset();
        world.reset(new GameAppWorld(GameAppWorld::Existing{copy.path()}));
        writeLevel("Level1.lua", c.level);
        const std::string message = failure();
        EXPECT_EQ(0u, message.find(c.message)) << message;
    }
}

TEST_F(SampleFaults, ASoundThatIsNoWaveNamesItsFile) {
    const std::string sound = copy.path("data/audio/launch.wav");
    copy.write("data/audio/launch.wav", std::string("RIFX\x24\0\0\0WAVE", 12));
    const std::string message = failure();
    EXPECT_NE(std::string::npos, message.find(sound)) << message;
}

// A data file that is a pipe: the game ends naming it at once, never waiting for a writer.
TEST_F(SampleFaults, APipeForADataFileIsNamed) {
    for (const char* name : {"images/game.png", "images/game.zo3d", "fonts/DejaVuSans-24.zo3d", "audio/launch.wav",
                             "localization/TEXTS_BASIC.zo3d", "scripts/gamelogic.lua", "scripts/materials.lua",
                             "levels/Level1.lua"}) {
        SCOPED_TRACE(name);
        world.reset();
        world.reset(new GameAppWorld(GameAppWorld::Existing{copy.path()}));
        const std::string file = std::string("data/") + name;
        const std::string shipped = TempFolder::read(copy.path(file));
        std::filesystem::remove(copy.path(file));
        ASSERT_EQ(0, mkfifo(copy.path(file).c_str(), 0600));
        const std::string message = failure();
        std::filesystem::remove(copy.path(file));
        copy.write(file, shipped);
        EXPECT_NE(std::string::npos, message.find(name)) << message;
    }
}

// A data file of each kind grown to 3 GB (sparse: no disk is used): the game ends at once, its alert
// naming the file as too large and the bound it is over, without reading it.
TEST_F(SampleFaults, AHugeDataFileIsRefusedAtOnceNamingIt) {
    const struct {
        const char* name;
        const char* before; // what the alert says before the reader's reason
    } cases[] = {
        {"levels/Level1.lua", "Unable to load level levels/Level1.lua: the file is missing or damaged: "},
        {"scripts/gamelogic.lua", "Unable to load the game logic "},
        {"scripts/materials.lua", "Unable to load "},
        {"scripts/loadlist.lua", "Unable to load "},
        {"images/game.zo3d", ""},
        {"images/game_compo.zo3d", ""},
        {"fonts/DejaVuSans-24.zo3d", ""},
        {"localization/TEXTS_BASIC.zo3d", ""},
        {"audio/launch.wav", ""},
    };
    long long dataBytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(copy.path("data")))
        dataBytes += entry.is_regular_file() ? entry.file_size() : 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.reset();
        world.reset(new GameAppWorld(GameAppWorld::Existing{copy.path()}));
        const std::string file = copy.path(std::string("data/") + c.name);
        const std::string shipped = TempFolder::read(file);
        ASSERT_EQ(0, truncate(file.c_str(), 3LL << 30));
        const long long before = bytesReadSoFar();
        const std::string message = failure();
        const long long read = bytesReadSoFar() - before;
        copy.write(std::string("data/") + c.name, shipped);
        // Reading the file whole read gigabytes; refusing it, the start reads the rest of the data and
        // little more.
        EXPECT_LT(read, 2 * dataBytes) << message;
        EXPECT_EQ(0u, message.find(c.before)) << message;
        // A long path, as a deep working folder makes it, is shown by its end.
        const std::string shown = file.size() > 128 ? "... " + file.substr(file.size() - 124) : file;
        EXPECT_NE(std::string::npos, message.find("Failed to open " + shown + ": too large, over ")) << message;
    }
}

// The bundle index, which the shipped data need not have, grown to 3 GB (sparse): the game ends at
// once, naming it as too large and its bound.
TEST_F(SampleFaults, AHugeBundleIndexIsRefusedAtOnceNamingIt) {
    const std::string index = copy.write("data/bundleIndex.idx", "data.bnd,images/game.png,0,10\n");
    ASSERT_EQ(0, truncate(index.c_str(), 3LL << 30));
    EXPECT_EQ("Failed to open " + index + ": too large, over 16384 bytes", failure());
}

// A picture of a few kilobytes but one column more than the pixel bound (2048 x 1024) in place of a
// shipped one: the game ends at once naming it, its pixels never decoded.
TEST_F(SampleFaults, APictureOverThePixelBoundIsRefusedAtOnceNamingIt) {
    const std::string picture = copy.path("data/images/game.png");
    imgtest::saveFile(picture, imgtest::pngFile(2049, 1024, 8, 0, imgtest::Bytes(2049 * 1024, 0)));
    EXPECT_EQ("Failed to open " + picture + ": too large, over 2097152 pixels", failure());
}

// Bits flipped in a font's glyph table: the game ends naming the font, never garbling its text.
TEST_F(SampleFaults, ADamagedFontIsNamed) {
    const std::string font = copy.path("data/fonts/DejaVuSans-24.zo3d");
    const std::string whole = TempFolder::read(font);
    // After the header, the chunk's tag, length and version, the image's name, leading and tracking.
    const size_t count = 20 + (static_cast<unsigned char>(whole[18]) << 8 | static_cast<unsigned char>(whole[19])) + 4;
    const struct {
        const char* field;
        size_t at;
        int bit;
    } flips[] = {
        {"the count's sign", count, 0x80},
        {"the count's lowest bit", count + 1, 0x01},
        {"the first glyph's x", count + 4, 0x40},
        {"the first glyph's width's sign", count + 8, 0x80},
    };
    for (const auto& f : flips) {
        SCOPED_TRACE(f.field);
        world.reset();
        world.reset(new GameAppWorld(GameAppWorld::Existing{copy.path()}));
        std::string damaged = whole;
        damaged[f.at] = static_cast<char>(damaged[f.at] ^ f.bit);
        copy.write("data/fonts/DejaVuSans-24.zo3d", damaged);
        const std::string message = failure();
        EXPECT_NE(std::string::npos, message.find(font)) << message;
    }
}

} // namespace

namespace {

// Every shipped data script, cut before its last closing brace, overwritten, or made to run on
// for ever: the game ends naming that file, at start or at the level that reads it, never
// blaming something else.
TEST_F(SampleFaults, ADamagedDataScriptIsNamed) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(zotest::treePath(ZO_SCRIPT_SOURCES))) {
        const std::string name = entry.path().filename().string();
        const std::string text = TempFolder::read(entry.path().string());
        // The game logic is code and the load list runs among its globals; every other
        // script is a table of data, read within bounds.
        const bool data = name != "gamelogic.lua" && name != "loadlist.lua";
        const struct {
            const char* damage;
            std::string text;
            bool dataOnly;
        } cases[] = {
            {"truncated", text.substr(0, text.rfind('}')), false},
            {"garbled", std::string(text.size(), 'Z'), false},
            {"loops for ever", text + "\nwhile true do end\n", true},
            {"stalls in a pattern", text + "\nstall = ('a'):rep(28):find(('a*'):rep(28) .. 'b')\n", true},
        };
        for (const auto& c : cases) {
            if (c.dataOnly && !data)
                continue;
            SCOPED_TRACE(name + " " + c.damage);
            world.reset();
            world.reset(new GameAppWorld(GameAppWorld::Existing{copy.path()}));
            const std::string path = copy.path("data/scripts/" + name);
            const std::string shipped = TempFolder::read(path);
            copy.write("data/scripts/" + name, GameLuaFixture::encrypted(c.text, GameLuaFixture::SCRIPT_KEY));
            const std::string message = failure();
            copy.write("data/scripts/" + name, shipped);
            EXPECT_NE(std::string::npos, message.find(path)) << message;
        }
        ++files;
    }
    EXPECT_GE(files, 20);
}

// The update server's text reaches the HUD as text: a "%" in it is no capture of a pattern.
TEST_F(SampleFaults, AnUpdateVersionIsShownAsText) {
    world->start();
    ASSERT_TRUE(playUntil("aim", 1));
    world->run("latestVersionNumberReceived('2.%2.0', 'http://example.org/')");
    world->frame(1.0f / 30.0f);
    EXPECT_EQ("2.%2.0", eval("game.newVersion"));
    world->run("latestVersionNumberReceived('', '')");
    EXPECT_EQ("nil", eval("game.newVersion"));
}

// A sound cut anywhere in its header ends the game naming the file.
TEST_F(SampleFaults, ACutSoundIsNamed) {
    const std::string sound = copy.path("data/audio/launch.wav");
    const std::string whole = TempFolder::read(sound);
    for (size_t length : {0, 11, 12, 20, 30, 43}) {
        SCOPED_TRACE(length);
        world.reset();
        world.reset(new GameAppWorld(GameAppWorld::Existing{copy.path()}));
        copy.write("data/audio/launch.wav", whole.substr(0, length));
        const std::string message = failure();
        EXPECT_NE(std::string::npos, message.find(sound)) << message;
    }
}

} // namespace
