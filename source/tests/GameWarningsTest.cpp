// What the game shows on standard error: one line for each thing that went wrong, nothing
// while all goes well.
#include "support/GameLuaFixture.h"

#include <io/FileOutputStream.h>
#include <lang/Debug.h>
#include <lang/Throwable.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

/** Standard error while the body runs with warnings shown, as the game shows them. */
std::string shownWarnings(const std::function<void()>& body) {
    lang::Debug::showWarnings(true);
    testing::internal::CaptureStderr();
    body();
    const std::string err = testing::internal::GetCapturedStderr();
    lang::Debug::showWarnings(false);
    return err;
}

TEST(GameWarnings, EachProblemShowsItsLine) {
    struct Case {
        const char* name;
        std::function<std::string(GameLuaFixture&)> body; // returns the line expected last
        bool linesBefore;                                  // others come first
    } cases[] = {
        {"data file",
         [](GameLuaFixture& f) {
             f.host->loadLuaFile("scripts/none.lua", "t", false, false);
             return std::string("Unable to load lua file scripts/none.lua\n");
         },
         false},
        // Each missing data file of the level is shown first.
        {"level",
         [](GameLuaFixture& f) {
             f.run("scriptPath = 'scripts' deadBlocks = {} loadLevel('levels/none')");
             return std::string("Unable to load level levels/none.lua\n");
         },
         true},
        {"saved table",
         [](GameLuaFixture& f) {
             f.user.write("saved.lua", "a = 4");
             f.host->loadPersistentFile("saved.lua");
             return std::string("Unreadable saved table saved.lua kept as saved.lua.unreadable: "
                                "it does not decrypt with the save key\n");
         },
         false},
        {"failed save",
         [](GameLuaFixture& f) {
             std::filesystem::create_directories(f.user.path("settings.lua"));
             try {
                 f.run("saveLuaFile('settings.lua', 'settings', true)");
             } catch (const lang::Exception&) {
             }
             return "Failed to open " + f.user.path("settings.lua") + " for writing: Is a directory\n";
         },
         false},
        {"save",
         [](GameLuaFixture& f) {
             // A folder taken the file's place by the time the stream ends unclosed.
             const std::string target = f.user.path("blocked");
             io::FileOutputStream out(target.c_str());
             out.write("x", 1);
             std::filesystem::create_directories(target + "/inside");
             return "Failed to save " + target + ", the old file stays\n";
         },
         false},
        {"sprite",
         [](GameLuaFixture& f) {
             f.run("objects.world = {} clearVertices() addVertex(0, 0) addVertex(1, 0) addVertex(0, 1) "
                   "createPolygon('p', 'bark', 0, 0, 1, 1, 1, 0.5, 0, true, false, 0)");
             return std::string("Sprite not found: bark\n");
         },
         false},
        {"joint",
         [](GameLuaFixture& f) {
             f.run("objects.joints = {} createJoint({name = 'j', worldAxisX = 1, type = 1, end1 = 'a', end2 = 'nobody'})");
             return std::string("Joint j not created: needs two existing end objects\n");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameLuaFixture f;
        std::string last;
        std::string error;
        testing::internal::CaptureStdout(); // the exceptions the loads show
        const std::string err = shownWarnings([&] {
            try {
                last = c.body(f);
            } catch (const lang::Throwable& e) {
                error = e.getMessage().format().c_str();
            }
        });
        testing::internal::GetCapturedStdout();
        ASSERT_EQ("", error);
        ASSERT_GE(err.size(), last.size());
        EXPECT_EQ(last, err.substr(err.size() - last.size()));
        if (!c.linesBefore) {
            EXPECT_EQ(last, err);
        }
        EXPECT_EQ(last, f.debug.lines().back());
    }
}

// A session with frames, saves and the host's end, over a per-user folder without files yet.
TEST(GameWarnings, NothingWhileAllGoesWell) {
    const std::string err = shownWarnings([] {
        GameLuaFixture f(true);
        f.run("objects.world = {} function update() end function draw() end "
              "highscores.Level1 = 100 saveLuaFile('highscores.lua', 'highscores', true)");
        for (int frame = 0; frame < 3; ++frame) {
            f.host->update(1.0f / 60);
            f.host->draw();
        }
        f.host->setTable("again", f.host->loadPersistentFile("highscores.lua"));
        f.host.reset();
    });
    EXPECT_EQ("", err);
}

} // namespace
