// The sample game played in-process: the game application over the built data (with the
// coverage prelude) on the OpenGL 2.0 back end at 640 x 512, frames of 1/60 s, no shell.
#include "../../zo3d/tests/BackEndDriverTestUtil.h"
#include "../../zo3d/tests/ImageTestUtil.h"
#include "support/GameAppWorld.h"

#include <gr/gl/GL_Context.h>

#include <gtest/gtest.h>
#include <lang/Throwable.h>

#include <string>

namespace {

const int WIDTH = 640;
const int HEIGHT = 512;
// The waiting bird on this view: the camera scales by the screen height (1024 pixels show 1 : 1).
const int BIRD_X = 80;
const int BIRD_Y = 395;

class SamplePlay : public GL2Fixture {
protected:
    SamplePlay() : GL2Fixture(WIDTH, HEIGHT) {}

    void SetUp() override {
        GL2Fixture::SetUp();
        // Nothing reads the frames back: presenting only ends them.
        context = gr::GL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, [] {});
        world.reset(new GameAppWorld(GameAppWorld::Existing{ZO_COVERAGE_DIR}));
        world->target = context;
        world->start();
        world->app->activateAudio(true);
    }

    void TearDown() override {
        world.reset();
        context = nullptr;
        GL2Fixture::TearDown();
    }

    /** Runs frames; a script error stops the test with its message. */
    void frames(int count) {
        try {
            for (int i = 0; i < count; ++i)
                world->frame();
        } catch (const lang::Throwable& e) {
            FAIL() << "script error: " << e.getMessage().format().c_str();
        }
    }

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

    void click() {
        world->app->keyDown(framework::App::KEY_LBUTTON);
        frames(1);
        world->app->keyUp(framework::App::KEY_LBUTTON);
        frames(1);
    }

    /** Presses the left button on the waiting bird, pulls it by (dx, dy) pixels in steps, releases. */
    void fling(int dx, int dy) {
        world->app->mouseMove(BIRD_X, BIRD_Y);
        frames(2);
        world->app->keyDown(framework::App::KEY_LBUTTON);
        frames(2);
        for (int step = 1; step <= 10; ++step) {
            world->app->mouseMove(BIRD_X + dx * step / 10, BIRD_Y + dy * step / 10);
            frames(1);
        }
        world->app->keyUp(framework::App::KEY_LBUTTON);
        frames(1);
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

    /** No data file or level failed to load since the last call. */
    void expectAllLoaded() {
        for (const std::string& line : world->debug.lines())
            EXPECT_EQ(std::string::npos, line.find("Unable to load")) << line;
        world->debug.clear();
    }

    lang::Ptr<gr::Context> context;
    std::unique_ptr<GameAppWorld> world;
};

TEST_F(SamplePlay, WinsLevel1WithinItsBirds) {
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

    // The high score as the player's file holds it, read by zo-crypt and Debian's interpreter.
    const std::string best = eval("highscores.Level1");
    EXPECT_EQ(eval("scoreTable.blocks.score + 5000"), best);
    const std::string saved = world->user.path("highscores.lua");
    const std::string plain = world->user.path("highscores.plain.lua");
    EXPECT_EQ(best + "\n", imgtest::commandOutput(std::string(ZO_CRYPT) + " dec --key save " + saved + " " + plain +
                                                  " && lua5.1 -e 't = {} f = assert(loadfile(\"" + plain +
                                                  "\")) setfenv(f, t) f() print(t.Level1)'"));
}

TEST_F(SamplePlay, Levels2And3Run) {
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
}

} // namespace
