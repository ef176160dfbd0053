// The sample game played in-process: the game application over the built data (with the
// coverage prelude) on each back end at 640 x 512, frames of 1/60 s, no shell. Every case
// (TEST_P) runs on both: ".../GL2" on OpenGL 2.0, ".../GL1" on the fixed-function back end.
#include "../../zo3d/tests/BackEndDriverTestUtil.h"
#include "../../zo3d/tests/ImageTestUtil.h"
#include "TreePath.h"
#include "support/GameAppWorld.h"

#include <gr/gl/GL_Context.h>
#include <gr/gl1/GL1_createContext.h>

#include <gtest/gtest.h>
#include <lang/Throwable.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int WIDTH = 640;
const int HEIGHT = 512;
// The waiting bird on this view: the camera shows the level's 1280 x 1024 frame by the smaller scale.
const int BIRD_X = 80;
const int BIRD_Y = 395;
// Rows that show one colour from edge to edge: sky above the hills and the tower, and the ground's
// grass below everything standing on it (the ground line is at y 450).
const int SKY_ROW = 300;
const int GRASS_ROW = 452;

class SamplePlay : public GLBackEndFixture {
protected:
    SamplePlay() : GLBackEndFixture(WIDTH, HEIGHT) {}

    void SetUp() override {
        GLBackEndFixture::SetUp();
        // Nothing reads the frames back: presenting only ends them.
        context = GetParam() ? gr::GL1_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, [] {})
                             : gr::GL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, [] {});
        world.reset(new GameAppWorld(GameAppWorld::Existing{zotest::treePath(ZO_COVERAGE_DIR)}));
        world->target = context;
        world->start();
        world->app->activateAudio(true);
    }

    void TearDown() override {
        world.reset();
        context = nullptr;
        GLBackEndFixture::TearDown();
    }

    /** Runs frames; a script error stops the test with its message. */
    void frames(int count) { ASSERT_EQ("", world->frames(count)) << "script error"; }

    /** A Lua expression over the game's globals, as text. */
    std::string eval(const std::string& expression) {
        world->run("evaluated = _G.tostring(" + expression + ")");
        return world->app->getGameLua()->getString("evaluated").c_str();
    }

    std::string state() { return eval("game.state"); }

    /** Runs frames until the game is in the state, for at most the given seconds; whether it got there. */
    bool runUntil(const std::string& wanted, float seconds) {
        for (int frame = 0; frame < seconds * 60 && state() != wanted; frame += 10)
            frames(10);
        return state() == wanted;
    }

    void press(framework::App::KeyType key) {
        world->app->keyDown(key);
        frames(1);
        world->app->keyUp(key);
        frames(1);
    }

    void click() { press(framework::App::KEY_LBUTTON); }

    /** Presses the left button on the waiting bird, pulls it by (dx, dy) pixels in steps, releases. */
    void fling(int dx, int dy) {
        try {
            world->drag({BIRD_X, BIRD_Y}, {BIRD_X + dx, BIRD_Y + dy});
        } catch (const lang::Throwable& e) {
            FAIL() << "script error: " << e.getMessage().format().c_str();
        }
    }

    /** Pops every pig left, waits for the level's end and clicks on to the next level. */
    void skipLevel() {
        world->run("for name, record in _G.pairs(objects.world) do "
                   "if record.isPig then record.strength = 0 deadBlocks[name] = record end end");
        ASSERT_TRUE(runUntil("won", 3));
        frames(40);
        click();
        ASSERT_EQ("aim", state());
    }

    /** How far Level 2's weight swings from side to side over the given frames, in units. */
    float swing(int count) {
        float low = 1e9f, high = -1e9f;
        for (int frame = 0; frame < count; frame += 5) {
            frames(5);
            const float x = std::stof(eval("objects.world.weight.x"));
            low = std::min(low, x);
            high = std::max(high, x);
        }
        return high - low;
    }

    /** No data file or level failed to load since the last call. */
    void expectAllLoaded() {
        for (const std::string& line : world->debug.lines())
            EXPECT_EQ(std::string::npos, line.find("Unable to load")) << line;
        world->debug.clear();
    }

    lang::Ptr<gr::Context> context;
    std::unique_ptr<GameAppWorld> world;
};

TEST_P(SamplePlay, WinsLevel1WithinItsBirds) {
    frames(5);
    expectAllLoaded();
    ASSERT_EQ("aim", state());
    EXPECT_EQ("Level1.lua", eval("loadedObjects.filename"));
    // Pulled back and down: low shots into the tower's foot.
    const int pulls[3][2] = {{-75, 30}, {-75, 40}, {-60, 45}};
    for (const auto& pull : pulls) {
        if (state() != "aim")
            break;
        fling(pull[0], pull[1]);
        EXPECT_EQ("fly", state());
        runUntil("aim", 12);
    }
    ASSERT_TRUE(runUntil("won", 5)) << state();
    EXPECT_GT(std::stod(eval("scoreTable.blocks.score")), 0);
    EXPECT_EQ("true", eval("_G.next(deadBlocks) ~= nil"));
    EXPECT_EQ(eval("game.lastScore"), eval("settings.lastScore"));

    // The high score as the player's file holds it, read by zo-crypt and Debian's interpreter: the
    // broken blocks, the pig and 1000 for each bird not flown.
    const std::string best = eval("highscores.Level1");
    EXPECT_EQ(eval("scoreTable.blocks.score + 5000 + 1000 * (3 - game.shots)"), best);
    const std::string saved = world->user.path("highscores.lua");
    const std::string plain = world->user.path("highscores.plain.lua");
    EXPECT_EQ(best + "\n", imgtest::commandOutput(zotest::treePath(ZO_CRYPT) + " dec --key save " + saved + " " +
                                                  plain + " && lua5.1 -e 't = {} f = assert(loadfile(\"" + plain +
                                                  "\")) setfenv(f, t) f() print(t.Level1)'"));
}

TEST_P(SamplePlay, Levels2And3Run) {
    frames(5);
    skipLevel();
    expectAllLoaded();
    EXPECT_EQ("Level2.lua", eval("loadedObjects.filename"));
    // The log is pushed into its roll at once.
    frames(60);
    EXPECT_EQ("true", eval("res.isAudioPlaying('wood_rolling')"));
    world->run("setPhysicsEnabled(false)");
    frames(1);
    EXPECT_EQ("false", eval("res.isAudioPlaying('wood_rolling')"));
    world->run("setPhysicsEnabled(true)");
    frames(540);

    skipLevel();
    expectAllLoaded();
    EXPECT_EQ("Level3.lua", eval("loadedObjects.filename"));
    // The lift goes up and down between its limits, turning at each.
    int turns = 0;
    float last = std::stof(eval("objects.world.lift.y"));
    int direction = 0;
    for (int frame = 0; frame < 600; frame += 5) {
        frames(5);
        const float y = std::stof(eval("objects.world.lift.y"));
        const int now = y < last - 0.01f ? -1 : y > last + 0.01f ? 1 : direction;
        if (direction != 0 && now != direction)
            ++turns;
        direction = now;
        last = y;
    }
    EXPECT_GE(turns, 2);
    // The intro says what the player sees: the lift goes up and down behind the wall, which stands between it
    // and the slingshot.
    EXPECT_EQ("true", eval("objects.world.wall1.x < objects.world.lift.x and "
                           "game.level.slingshot.x < objects.world.wall1.x"));
    const std::string intro = eval("_G.table.concat(game.intro, ' ')");
    EXPECT_NE(std::string::npos, intro.find("up and down behind a solid stone wall")) << intro;
}

// A bird flown high into Level 2's rope cuts it: the joints below the link it hit go. The bird
// vanishes once it rests, and the heavy bird after it flies by its velocity (the older launch).
TEST_P(SamplePlay, Level2BirdCutsTheRope) {
    frames(5);
    skipLevel();
    ASSERT_EQ("Level2.lua", eval("loadedObjects.filename"));
    const std::string ropeJoints = "(function() local n = 0 for _, joint in _G.pairs(objects.joints) do "
                                   "if _G.string.find(joint.name, '^rope') then n = n + 1 end end return n end)()";
    ASSERT_EQ("5", eval(ropeJoints));
    // Pulled down and back, 55 degrees up: the rope hangs across the top of the arc.
    fling(-40, 57);
    ASSERT_EQ("fly", state());
    ASSERT_TRUE(runUntil("aim", 15)) << state();
    EXPECT_GT(5, std::stoi(eval(ropeJoints)));
    ASSERT_EQ("BIRD_HEAVY", eval("objects.world[game.bird].definition"));
    fling(-75, 30);
    EXPECT_EQ("fly", state());
    EXPECT_LT(5.0f, std::stof(eval("getVelocity(game.bird)")));
}

TEST_P(SamplePlay, WheelZoomsFTogglesFullScreenEscapeQuits) {
    frames(5);
    ASSERT_EQ("1", eval("game.zoom"));
    world->app->mouseWheel(1);
    frames(2);
    EXPECT_LT(1.0f, std::stof(eval("game.zoom")));
    world->app->mouseWheel(-1);
    frames(2);
    EXPECT_NEAR(1.0f, std::stof(eval("game.zoom")), 1e-4f);

    press(framework::App::KEY_F);
    EXPECT_TRUE(world->os.fullscreen);
    press(framework::App::KEY_F);
    EXPECT_FALSE(world->os.fullscreen);

    EXPECT_FALSE(world->app->quitRequested());
    press(framework::App::KEY_ESCAPE);
    EXPECT_TRUE(world->app->quitRequested());
    EXPECT_EQ(0, world->app->exitCode());
}

// Over the joins of the sky tiles (every 512 pixels here) and of the ground tiles (every 64).
TEST_P(SamplePlay, ThemeTilesJoinWithoutSeams) {
    frames(5);
    const std::vector<uint8_t> pixels = surface().readBack();
    for (const int y : {SKY_ROW, GRASS_ROW}) {
        for (int c = 0; c < 3; ++c) {
            int low = 255, high = 0;
            for (int x = 0; x < WIDTH; ++x) {
                low = std::min(low, int(pixels[(y * WIDTH + x) * 4 + c]));
                high = std::max(high, int(pixels[(y * WIDTH + x) * 4 + c]));
            }
            EXPECT_LE(high - low, 1) << "row " << y << ", channel " << c;
        }
    }
}

// Level 2's rope from the anchor's foot (y 270) to the weight's top (y 310), at x 240; x 200 beside it is sky.
const int ROPE_X = 240, ROPE_TOP = 270, ROPE_BOTTOM = 310, BESIDE_ROPE_X = 200;

// A gust sets Level 2's rope swaying at the start: it sways still as the introduction ends (5 s), then
// comes to rest with its links end to end where the level hangs them; a push sets it swinging again
// for a few seconds only.
TEST_P(SamplePlay, Level2RopeSwaysHangsJoinedAndStopsSwinging) {
    frames(5);
    skipLevel();
    ASSERT_EQ("Level2.lua", eval("loadedObjects.filename"));
    EXPECT_LT(1.5f, swing(60 * 4));
    EXPECT_LT(0.2f, swing(60 * 2));
    frames(60 * 14);
    EXPECT_NEAR(24.0f, std::stof(eval("objects.world.weight.x")), 0.05f);
    EXPECT_NEAR(-13.0f, std::stof(eval("objects.world.weight.y")), 0.2f);
    const std::vector<uint8_t> pixels = surface().readBack();
    for (int y = ROPE_TOP + 1; y < ROPE_BOTTOM; ++y) {
        int difference = 0;
        for (int c = 0; c < 3; ++c) {
            const int rope = pixels[(y * WIDTH + ROPE_X) * 4 + c], sky = pixels[(y * WIDTH + BESIDE_ROPE_X) * 4 + c];
            difference += std::max(rope - sky, sky - rope);
        }
        EXPECT_LT(60, difference) << "sky through the rope at y " << y;
    }
    world->run("setVelocity('weight', 6, 0)");
    frames(60);
    EXPECT_LT(1.0f, std::stof(eval("getVelocity('weight')")));
    frames(60 * 12);
    EXPECT_GT(0.2f, std::stof(eval("getVelocity('weight')")));
}

// Left alone, Level 2's small pig stays under the weight: the log rolls away from it and comes to rest
// before the tower.
TEST_P(SamplePlay, Level2SmallPigStaysUnderTheWeight) {
    frames(5);
    skipLevel();
    ASSERT_EQ("Level2.lua", eval("loadedObjects.filename"));
    for (int second = 1; second <= 20; ++second) {
        frames(60);
        EXPECT_NEAR(24.0f, std::stof(eval("objects.world.pig2.x")), 0.25f) << second << " s in";
    }
    const float log = std::stof(eval("objects.world.log.x"));
    EXPECT_LT(30.0f, log);
    EXPECT_GT(39.0f, log);
}

// Left alone, no level breaks or scores anything: Level 3's lift carries its pig up and down unharmed.
TEST_P(SamplePlay, LevelsLeftAloneScoreNothing) {
    frames(5);
    for (int level = 1; level <= 3; ++level) {
        if (level > 1)
            skipLevel();
        const std::string pigs = eval("game.pigs");
        frames(60 * 20);
        EXPECT_EQ(pigs, eval("game.pigs")) << "level " << level;
        EXPECT_EQ("nil", eval("_G.next(deadBlocks)")) << "level " << level;
        EXPECT_EQ("0", eval("settings.lastScore")) << "level " << level;
    }
}

// A block or pig that leaves the level is removed; the pig counts as popped.
TEST_P(SamplePlay, WhatLeavesTheLevelGoes) {
    frames(5);
    world->run("setPosition('top', 125, -12) setSleeping('top', false) "
               "setPosition('pig1', -25, -1) setSleeping('pig1', false)");
    frames(10);
    EXPECT_EQ("nil", eval("objects.world.top"));
    EXPECT_EQ("nil", eval("objects.world.pig1"));
    EXPECT_EQ("1", eval("game.pigsPopped"));
    EXPECT_TRUE(runUntil("won", 3)) << state();
}

// With the birds used, the level fails within seconds even while something keeps moving.
TEST_P(SamplePlay, LevelEndsSoonAfterTheLastBirdWhateverStillMoves) {
    frames(5);
    world->run("createCircle('jiggle', '', 20, -1, 1, 1, 0.5, 0, true, false, 4)");
    for (int bird = 0; bird < 3; ++bird) {
        ASSERT_EQ("aim", state()) << "bird " << bird;
        // Pulled up: the bird drops onto the ground before the slingshot.
        fling(0, -30);
        ASSERT_TRUE(runUntil("vanish", 12)) << state();
        frames(40);
    }
    ASSERT_EQ("wait", state());
    for (int frame = 0; frame < 60 * 6 && state() == "wait"; ++frame) {
        world->run("setAngularVelocity('jiggle', 1)");
        frames(1);
    }
    EXPECT_EQ("failed", state());
}

// A pig lying on its side stays where it lies: it is drawn upright and does not turn to get up.
TEST_P(SamplePlay, APigOnItsSideStaysPut) {
    frames(5);
    world->run("setPosition('pig1', 30, -1) setRotation('pig1', 1.5707964) setSleeping('pig1', false)");
    frames(60 * 6);
    EXPECT_NEAR(30.0f, std::stof(eval("objects.world.pig1.x")), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, SamplePlay, testing::Values(false, true), GLBackEndFixture::name);

} // namespace
