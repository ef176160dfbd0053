// The sample game in-process on the null context (640 x 480 unless a case resizes it): the same shot
// under different frame times gives the same game; steep pulls; the wheel's zoom toward the pointer and
// by the same step at any window size; the level's frame in windows of any shape; what shots break and
// what Level 2 shows while its introduction reads.
#include "TreePath.h"
#include "support/GameAppWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

namespace {

// The waiting bird on this view: the camera shows the level's 1280 x 1024 frame by the smaller scale.
const GameAppWorld::Point BIRD = {75, 370};
// The full-screen game on a 1280 x 1024 screen, which shows the frame at its own size, and its waiting bird.
const GameAppWorld::Point FULL_SCREEN = {1280, 1024};
const GameAppWorld::Point FULL_SCREEN_BIRD = {160, 790};

/** Frame times of a fixed length. */
std::function<float()> every(float dt) {
    return [dt] { return dt; };
}

/** Frame times that wander between 5 and 45 ms, the same sequence for the same seed. */
std::function<float()> uneven(unsigned seed) {
    return [seed]() mutable {
        seed = seed * 1103515245u + 12345u;
        return 0.005f + 0.04f * float((seed >> 16) & 0x7fff) / 32767.0f;
    };
}

class SampleReplay : public ::testing::Test {
protected:
    std::unique_ptr<GameAppWorld> world;

    /** A Lua expression over the game's globals, as text. */
    std::string eval(const std::string& expression) {
        world->run("evaluated = _G.tostring(" + expression + ")");
        return world->app->getGameLua()->getString("evaluated").c_str();
    }

    /** A fresh game on Level 1 in a window of the given size, after its first half second. */
    void startIn(int width, int height) {
        world.reset();
        world.reset(new GameAppWorld(GameAppWorld::Existing{zotest::treePath(ZO_DATA_DIR "/..")}));
        world->context->reset(width, height);
        world->start();
        play(0.5f, every(1.0f / 60.0f));
    }

    /** Where the drawing puts a world point (drawing units), in pixels. */
    GameAppWorld::Point onScreen(float x, float y) {
        const GameLua* host = world->app->getGameLua();
        const float s = host->worldScale();
        return {int(std::lround((x - host->topLeft().x) * s)), int(std::lround((y - host->topLeft().y) * s))};
    }

    /** Frames with the times the sequence gives, for at least the given seconds. */
    void play(float seconds, const std::function<float()>& frameTime) {
        for (float t = 0.0f; t < seconds;) {
            const float dt = frameTime();
            world->frame(dt);
            t += dt;
        }
    }

    /** The level is won by popping its pigs, and the click goes on to the next. */
    void nextLevel() {
        world->run("for name, record in _G.pairs(objects.world) do "
                   "if record.isPig then record.strength = 0 deadBlocks[name] = record end end");
        play(3.0f, every(1.0f / 60.0f));
        ASSERT_EQ("won", eval("game.state"));
        world->app->keyDown(framework::App::KEY_LBUTTON);
        world->frame(1.0f / 60.0f);
        world->app->keyUp(framework::App::KEY_LBUTTON);
        play(0.5f, every(1.0f / 60.0f));
    }

    /** A fresh game at rest on the level in a window of the size: each level before it is won by popping its pigs. */
    void startLevel(int level, GameAppWorld::Point window = {640, 480}) {
        startIn(window.x, window.y);
        for (int won = 1; won < level; ++won)
            nextLevel();
        ASSERT_EQ("Level" + std::to_string(level) + ".lua", eval("loadedObjects.filename"));
        ASSERT_EQ("aim", eval("game.state"));
    }

    /**
     * A fresh game on Level 1 under the frame times: the level runs for the delay, the bird is
     * pulled by (dx, dy) pixels and released, then the game runs on until the level ends. The end,
     * the score and where the body of every object left lies, as text.
     */
    std::string shot(float delay, int dx, int dy, const std::function<float()>& frameTime) {
        world.reset();
        world.reset(new GameAppWorld(GameAppWorld::Existing{zotest::treePath(ZO_DATA_DIR "/..")}));
        world->start();
        play(delay, frameTime);
        world->app->mouseMove(BIRD.x, BIRD.y);
        world->app->keyDown(framework::App::KEY_LBUTTON);
        world->frame(frameTime());
        world->app->mouseMove(BIRD.x + dx, BIRD.y + dy);
        world->frame(frameTime());
        world->app->keyUp(framework::App::KEY_LBUTTON);
        world->frame(frameTime());
        EXPECT_EQ("fly", eval("game.state"));
        for (float t = 0.0f; t < 30.0f && eval("game.state") != "won" && eval("game.state") != "failed";) {
            const float dt = frameTime();
            world->frame(dt);
            t += dt;
        }
        world->run("local names = {} for name in _G.pairs(objects.world) do names[#names + 1] = name end "
                   "_G.table.sort(names) "
                   "local text = game.state .. ' ' .. game.lastScore "
                   "for _, name in _G.ipairs(names) do "
                   "  local x, y = getWorldPoint(name, 0, 0) "
                   "  text = text .. _G.string.format(' %s %.5f %.5f', name, x, y) "
                   "end "
                   "evaluated = text");
        return world->app->getGameLua()->getString("evaluated").c_str();
    }
};

TEST_F(SampleReplay, TheSameShotScoresTheSameWhateverTheFrameTimes) {
    const std::string first = shot(0.5f, -160, 90, every(1.0f / 60.0f));
    const struct {
        const char* name;
        float delay;
        std::function<float()> frameTime;
    } cases[] = {
        {"60 Hz, a frame later", 0.5f + 1.0f / 60.0f, every(1.0f / 60.0f)},
        {"60 Hz, 3 s later", 3.0f, every(1.0f / 60.0f)},
        {"144 Hz", 0.5f, every(1.0f / 144.0f)},
        {"30 Hz", 0.5f, every(1.0f / 30.0f)},
        {"10 Hz, the longest frame the shell runs", 0.5f, every(0.1f)},
        {"uneven", 1.0f, uneven(7)},
        {"uneven, another", 2.3f, uneven(11)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(first, shot(c.delay, -160, 90, c.frameTime)) << c.name;
}

// However steep the pull, the bird is held clear of the ground and flies off from the release with its
// path drawn: no hit, no puff where it starts.
TEST_F(SampleReplay, ASteepPullFliesFromClearOfTheGround) {
    const GameAppWorld::Point pulls[] = {{-92, 178}, {0, 200}, {-40, 300}, {-160, 90}};
    for (const auto& pull : pulls) {
        SCOPED_TRACE(std::to_string(pull.x) + "," + std::to_string(pull.y));
        startIn(640, 480);
        world->drag(BIRD, {BIRD.x + pull.x, BIRD.y + pull.y}, 5);
        ASSERT_EQ("fly", eval("game.state"));
        const float released = std::stof(eval("_G.select(2, getWorldPoint(game.bird, 0, 0))"));
        EXPECT_LT(released + 1.0f, -0.2f) << "the held bird's lowest point over the ground line at 0";
        play(0.3f, every(1.0f / 60.0f));
        EXPECT_EQ("false", eval("game.birdHit"));
        EXPECT_LT(std::stof(eval("_G.select(2, getWorldPoint(game.bird, 0, 0))")), released - 2.0f);
    }
}

// The wheel zooms toward the pointer: the pig under it stays under it, in view at the largest zoom;
// zoomed out again, the level is framed as at the start.
TEST_F(SampleReplay, WheelZoomsTowardThePointer) {
    startIn(640, 480);
    const GameLua* host = world->app->getGameLua();
    const float pigX = std::stof(eval("objects.world.pig1.x")) * 20.0f;
    const float pigY = std::stof(eval("objects.world.pig1.y")) * 20.0f;
    const GameAppWorld::Point pig = onScreen(pigX, pigY);
    world->app->mouseMove(pig.x, pig.y);
    for (int notch = 0; notch < 40; ++notch) {
        world->app->mouseWheel(1);
        world->frame();
    }
    EXPECT_EQ("2", eval("game.zoom"));
    const GameAppWorld::Point zoomed = onScreen(pigX, pigY);
    EXPECT_NEAR(pig.x, zoomed.x, 2);
    EXPECT_NEAR(pig.y, zoomed.y, 2);
    for (int notch = 0; notch < 40; ++notch) {
        world->app->mouseWheel(-1);
        world->frame();
    }
    EXPECT_EQ("0.5", eval("game.zoom"));
    EXPECT_EQ(0.0f, host->topLeft().x);
    EXPECT_EQ(124.0f - 2048.0f, host->topLeft().y);
}

// Window shapes from the smallest window to full HD, and taller than wide.
const GameAppWorld::Point WINDOWS[] = {{800, 600}, {1024, 768}, {1024, 819}, {1280, 1024}, {1366, 768},
                                       {1920, 1080}, {800, 990}, {800, 1280}};

// Every notch counts, notches between two frames too, by the same step at any window size and both ways,
// within the zoom's range.
TEST_F(SampleReplay, EveryWheelNotchZoomsByTheSameStep) {
    for (const GameAppWorld::Point& window : WINDOWS) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        startIn(window.x, window.y);
        world->app->mouseMove(window.x / 2, window.y / 2);
        const struct {
            int notches;
            bool oneFrame;
            float zoom;
        } steps[] = {{5, true, 1.5f}, {5, false, 2.0f}, {3, true, 2.0f}, {-5, true, 1.5f},
                     {-5, false, 1.0f}, {-10, true, 0.5f}, {2, false, 0.7f}};
        for (const auto& step : steps) {
            for (int notch = 0; notch < std::abs(step.notches); ++notch) {
                world->app->mouseWheel(step.notches > 0 ? 1 : -1);
                if (!step.oneFrame)
                    world->frame();
            }
            world->frame();
            EXPECT_NEAR(step.zoom, std::stof(eval("game.zoom")), 1e-4f) << step.notches << " notches";
        }
    }
}

// At zoom 1 any window shows the level's whole frame (1280 x 1024 drawing units from the camera's left edge
// up from its bottom line), and on it the slingshot and every tower block and pig of each level.
TEST_F(SampleReplay, AnyWindowShowsTheWholeFrame) {
    for (const GameAppWorld::Point& window : WINDOWS) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        startIn(window.x, window.y);
        for (int level = 1; level <= 3; ++level) {
            if (level > 1)
                nextLevel();
            ASSERT_EQ("Level" + std::to_string(level) + ".lua", eval("game.level.filename"));
            const float left = std::stof(eval("game.level.camera.x"));
            const float bottom = std::stof(eval("game.level.camera.bottom"));
            const auto expectShown = [&window](const GameAppWorld::Point& p, const std::string& what) {
                EXPECT_TRUE(p.x >= 0 && p.x <= window.x && p.y >= 0 && p.y <= window.y)
                    << what << " at " << p.x << "," << p.y;
            };
            expectShown(onScreen(left, bottom - 1024.0f), "the frame's top left corner");
            expectShown(onScreen(left + 1280.0f, bottom), "the frame's bottom right corner");
            world->run("local text = _G.string.format('slingshot %f %f', game.level.slingshot.x, "
                       "game.level.slingshot.y) "
                       "for name in _G.pairs(game.level.world) do local o = objects.world[name] "
                       "  if o then text = text .. _G.string.format(' %s %f %f', name, o.x, o.y) end end "
                       "evaluated = text");
            std::istringstream shown(world->app->getGameLua()->getString("evaluated").c_str());
            std::string name;
            float x, y;
            while (shown >> name >> x >> y)
                expectShown(onScreen(x * 20.0f, y * 20.0f), name);
        }
    }
}

// A hit wakes a tower whole: where its blocks rest on each other and on the ground is no blow. For 0.1 s
// after the bird hits something at rest, only what it reached loses strength; a shot that grazes a tower
// breaks nothing it did not reach.
TEST_F(SampleReplay, AHitWakesATowerWithoutBlowsWhereItRests) {
    const struct {
        int level;
        GameAppWorld::Point pull;
        bool grazes;
    } cases[] = {
        // Level 1's wood holds out against such blows: its cases hold either way.
        {1, {-70, 80}, true},     // onto the upper beam
        {1, {-160, 90}, false},   // into the foot of the tower
        {2, {-160, 90}, false},   // into the slab's end: the tower shattered at once
        {2, {-60, 40}, false},    // a lob onto the glass on the slab
        {3, {-160, 90}, false},   // over the wall, through the pig on the lift into the house
        {3, {-160, 120}, false},  // into the roof
        {3, {-160, 140}, true},   // over the roof's ridge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Level " + std::to_string(c.level) + ", pull " + std::to_string(c.pull.x) + "," +
                     std::to_string(c.pull.y));
        startLevel(c.level);
        // Each frame, the blocks the bird has not reached that lost strength since the last ("!": broken), for
        // 0.1 s after each hit on a body at rest and, for a graze, those broken at any time.
        world->run("reached, lastHit, blows = {}, nil, '' "
                   "local strength, resting = {}, {} "
                   "for name, record in _G.pairs(objects.world) do "
                   "  strength[name] = record.strength "
                   "  resting[name] = record.strength and getVelocity(name) == 0 "
                   "end "
                   "local hit = birdCollision "
                   "function birdCollision(bird, other, damage, value) "
                   "  if resting[other] and not reached[other] and getVelocity(other) == 0 then "
                   "    lastHit = game.stepTime "
                   "  end "
                   "  reached[other] = true "
                   "  hit(bird, other, damage, value) "
                   "end "
                   "function checkBlows(grazes) "
                   "  for name, old in _G.pairs(strength) do "
                   "    local record = objects.world[name] or deadBlocks[name] "
                   "    if record and record.strength < old then "
                   "      local broken = record.strength <= 0 "
                   "      local early = lastHit and game.stepTime - lastHit <= 0.1 "
                   "      if not reached[name] and (early or grazes and broken) then "
                   "        blows = blows .. _G.string.format(' %s%s %.2f s after the launch', name, "
                   "                                          broken and '!' or '', game.stepTime) "
                   "      end "
                   "      strength[name] = record.strength "
                   "    end "
                   "  end "
                   "end");
        world->drag(BIRD, {BIRD.x + c.pull.x, BIRD.y + c.pull.y}, 5);
        ASSERT_EQ("fly", eval("game.state"));
        const std::string check = std::string("checkBlows(") + (c.grazes ? "true" : "false") + ")";
        for (float t = 0.0f; t < 15.0f && (eval("game.state") == "fly" || eval("game.state") == "vanish");
             t += 1.0f / 60.0f) {
            world->frame(1.0f / 60.0f);
            world->run(check);
        }
        EXPECT_NE("nil", eval("lastHit")) << "the bird hit nothing at rest";
        EXPECT_EQ("", eval("blows"));
    }
}

// Level 2's blocks break where something reaches them, and only there: a shot that cuts the rope and breaks
// the sign and one onto the glass on the slab break what they hit and, with the level run on past the next
// bird, nothing that no body touched since the launch (each begun contact counts as a touch).
TEST_F(SampleReplay, Level2BreaksNothingThatNothingReached) {
    const struct {
        const char* shot;
        GameAppWorld::Point pull;
        const char* hit;
    } cases[] = {
        {"through the rope into the sign", {-80, 114}, "sign"},
        {"onto the glass on the slab", {-100, 70}, "glassTop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        startLevel(2, FULL_SCREEN);
        world->run("touched = {} "
                   "local bird, block = birdCollision, blockCollision "
                   "function birdCollision(a, b, ...) touched[a], touched[b] = true, true return bird(a, b, ...) end "
                   "function blockCollision(a, b, ...) touched[a], touched[b] = true, true return block(a, b, ...) end");
        world->drag(FULL_SCREEN_BIRD, {FULL_SCREEN_BIRD.x + c.pull.x, FULL_SCREEN_BIRD.y + c.pull.y}, 5);
        ASSERT_EQ("fly", eval("game.state"));
        for (float t = 0.0f; t < 15.0f && eval("game.state") != "aim"; t += 1.0f / 60.0f)
            world->frame(1.0f / 60.0f);
        ASSERT_EQ("aim", eval("game.state")) << "the next bird within 15 s";
        play(2.0f, every(1.0f / 60.0f));
        EXPECT_EQ("true", eval(std::string("deadBlocks.") + c.hit + " ~= nil"));
        world->run("local names = {} "
                   "for name in _G.pairs(deadBlocks) do if not touched[name] then names[#names + 1] = name end end "
                   "_G.table.sort(names) evaluated = _G.table.concat(names, ' ')");
        EXPECT_EQ("", std::string(world->app->getGameLua()->getString("evaluated").c_str())) << "broken untouched";
    }
}

// Level 2's introduction says what the level shows while it reads: the sign swings on its hinge.
TEST_F(SampleReplay, Level2SignSwingsWhileTheIntroductionSaysSo) {
    startLevel(2, FULL_SCREEN);
    EXPECT_NE(std::string::npos, eval("_G.table.concat(game.intro, ' ')").find("sign swings on its hinge"));
    const struct {
        float until;
        float swing;
    } spans[] = {{2.5f, 0.3f}, {5.0f, 0.15f}};
    for (const auto& span : spans) {
        float low = 10.0f, high = -10.0f;
        while (std::stof(eval("game.levelTime")) < span.until) {
            world->frame(1.0f / 60.0f);
            const float angle = std::stof(eval("getAngle('sign')"));
            low = std::min(low, angle);
            high = std::max(high, angle);
        }
        EXPECT_LT(span.swing, high - low) << "the sign's swing (radians) until " << span.until << " s";
    }
}

} // namespace
