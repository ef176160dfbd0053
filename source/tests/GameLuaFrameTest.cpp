// The frame step: what it publishes, how it steps and interpolates, the
// per-object bookkeeping and the rolling sounds.
#include "support/GameLuaFixture.h"
#include "support/RawBox2D.h"

#include <Box2DAdapter.h>
#include <audio/AudioConfiguration.h>
#include <lang/Exception.h>
#include <lang/Math.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Record = GameLua::RenderObjectData;

// One fixed physics sub-step: the frame runs whole steps of this length and interpolates the
// remainder.
const float STEP = 1.0f / 30.0f;
const float PI = lang::Math::PI;

/**
 * A host with a silent output, the scripts' callbacks (each counting its calls
 * and keeping its last arguments) and physics on.
 */
struct FrameFixture : GameLuaFixture {
    FrameFixture() : GameLuaFixture(true) {
        // Each callback counts its calls. removeBlocks runs once per physics sub-step (steps),
        // update once per frame and draw once per draw.
        run("objects.world = {} steps, updates, draws = 0, 0, 0 animations, selections = {}, {} "
            "function removeBlocks() steps = steps + 1 end "
            "function update(dt, again) updates = updates + 1 lastDt, lastAgain = dt, again end "
            "function draw() draws = draws + 1 end "
            "function gamePaused() paused = true end function gameResumed() resumed = true end "
            "function setAnimationByName(name, animation) "
            "  animations[#animations + 1] = name .. ' ' .. animation end "
            "function selectObjectAnimation(name, speed, direction, dt) "
            "  selections[#selections + 1] = name selectSpeed, selectDirection, selectDt = speed, direction, dt end "
            "scoreTable = {blocks = {score = 0}} function blockCollision() end function birdCollision() end "
            "setPhysicsEnabled(true)");
    }

    // The host's render record for a name, which the tests read and also change directly.
    Record* record(const char* name) { return host->objects().get(name); }
    b2Body* body(const char* name) { return record(name)->m_body; }
    float number(const char* name) { return host->getNumber(name); }
    /** objects.world[name][key] as a number. */
    float field(const char* name, const char* key) {
        // Reads what the frame wrote back into the scripts' objects table, not the record.
        return host->getTable("objects").getTable("world").getTable(name).getNumber(key);
    }
    bool frozen(const char* name) {
        const lua::LuaTable r = host->getTable("objects").getTable("world").getTable(name);
        // Only a stored boolean true counts as frozen.
        return r.isBoolean("frozen") && r.getBoolean("frozen");
    }
    /** A clip of silence under name, so the rolling sounds can play. */
    void clip(const char* name) {
        audio::AudioConfiguration config;
        config.channels = 1;
        config.bitsPerSample = 16;
        config.samplesPerSecond = 22050;
        // 22050 samples of 16-bit mono, 2 bytes each: one second of zero bytes.
        const std::vector<char> silence(22050 * 2);
        resources->createAudio(name, silence.data(), static_cast<int>(silence.size()), config);
    }
};

/** Where semi-implicit Euler puts a body falling from rest after k sub-steps. */
float fallen(int k) {
    float v = 0.0f, y = 0.0f;
    for (int i = 0; i < k; ++i) {
        // Semi-implicit Euler: velocity takes gravity 20 first, then position moves by the new
        // velocity. For k = 1, v = 0.6667 and y = 0.02222. For k = 2, v = 1.3333 and y = 0.06667.
        v += STEP * 20.0f;
        y += STEP * v;
    }
    return y;
}

TEST(GameLuaFrame, PublishesScreenZoomTouchesAndCallsUpdate) {
    FrameFixture f;
    f.context.reset(800, 600);
    // Each touch is {id, x, y}. The scripts' touches table is keyed by the id as a string, so
    // touches[3] with a numeric key stays nil.
    f.app.touchBegan({3, 10, 20});
    f.app.touchBegan({-7, 1, 2});
    f.app.appZoom = 1.25f;
    // appZoom 1.25 adds 0.125 to the scripts' zoomLevel, which becomes 0.225.
    f.run("zoomLevel = 0.1");
    f.host->update(0.25f);
    EXPECT_EQ(800.0f, f.number("screenWidth"));
    EXPECT_EQ(600.0f, f.number("screenHeight"));
    f.run("zoomRight = zoomLevel == 0.1 + 0.125 "
          "touchRight = touches['3'].x == 10 and touches['3'].y == 20 and touches['-7'].x == 1 and touches[3] == nil");
    EXPECT_TRUE(f.host->getBoolean("zoomRight"));
    EXPECT_TRUE(f.host->getBoolean("touchRight"));
    EXPECT_EQ(2.0f, f.number("touchcount"));
    EXPECT_EQ(1.0f, f.number("updates"));
    // This frame passes its time to update as both arguments.
    EXPECT_EQ(0.25f, f.number("lastDt"));
    EXPECT_EQ(0.25f, f.number("lastAgain"));

    // The previous zoom is never caught up with: each frame adds the difference again.
    f.run("zoomLevel = nil");
    f.host->update(0.0f);
    // A nil zoomLevel counts as 0, so only the added 0.125 remains.
    EXPECT_EQ(0.125f, f.number("zoomLevel"));
    f.app.appPreviousZoom = 1.25f;
    // With the previous zoom equal to the current one, nothing is added and zoomLevel stays 0.125.
    f.host->update(0.0f);
    EXPECT_EQ(0.125f, f.number("zoomLevel"));

    f.host->draw();
    EXPECT_EQ(1.0f, f.number("draws"));
}

// Standard error shows where the script failed, not only what failed.
TEST(GameLuaFrame, AnErrorOfTheFramesScriptCarriesItsCallStack) {
    FrameFixture f;
    // The failing function is one call deep, so the message must include a call stack and not only
    // the error text.
    f.run("local function inner() local t = nil t.x = 1 end function update() inner() end");
    std::string error;
    try {
        f.host->update(0.1f);
    } catch (const lua::LuaException& e) {
        error = e.getMessage().format().c_str();
    }
    EXPECT_NE(std::string::npos, error.find("attempt to index local 't' (a nil value)\nCall stack:\n")) << error;
}

// Audio starts only when the application allows it and settings.audioEnabled is exactly boolean
// true. The number 1, a settings value that is no table, and a missing setting each leave it
// stopped.
TEST(GameLuaFrame, AudioStartsWhenApplicationAndSettingsAgree) {
    const struct {
        bool app;
        const char* settings;
        bool started;
    } cases[] = {
        {true, "settings.audioEnabled = true", true},  {false, "settings.audioEnabled = true", false},
        {true, "settings.audioEnabled = false", false}, {true, "settings.audioEnabled = 1", false},
        {true, "settings = true", false},               {true, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        FrameFixture f;
        // The output is stopped first, so isStarted reflects what this frame did.
        f.resources->stopAudioOutput();
        f.app.audio = c.app;
        f.run(c.settings);
        f.host->update(0.0f);
        EXPECT_EQ(c.started, f.resources->getAudioOutput()->isStarted());
    }
}

// Each channel is clamped to 0..255 and truncated, and packed as 0x00RRGGBB. For example 300, -4,
// 12.9 gives FF, 00, 0C. NaN and minus infinity give 0, 0.99 gives 0, and 255.9, 256 and 1e30 give
// FF.
TEST(GameLuaFrame, BackgroundColourChannelsAreClampedAndTruncated) {
    const struct {
        const char* args;
        unsigned int color;
    } cases[] = {
        {"300, -4, 12.9", 0x00FF000Cu},
        {"0/0, 255.9, 1e30", 0x0000FFFFu},
        {"1, 2, 3", 0x00010203u},
        {"-1/0, 0.99, 256", 0x000000FFu},
    };
    FrameFixture f;
    // The colour is 0xFFFFFFFF before any setBGColor.
    EXPECT_EQ(0xFFFFFFFFu, f.host->getBGColor());
    for (const auto& c : cases) {
        f.run(std::string("setBGColor(") + c.args + ")");
        EXPECT_EQ(c.color, f.host->getBGColor()) << c.args;
    }
}

TEST(GameLuaFrame, OneSubStepLeavesHalfAStepToInterpolate) {
    FrameFixture f;
    f.run("createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 0)");
    f.host->update(0.05f);
    EXPECT_EQ(1.0f, f.number("steps"));
    // 0.05 s runs one 1/30 s sub-step and leaves 0.01667 s, which is half a step.
    const float alpha = (0.05f - STEP) / STEP;
    EXPECT_NEAR(0.5f, alpha, 1e-5f);
    const Record* r = f.record("c");
    const float y1 = f.body("c")->GetPosition().y;
    EXPECT_FLOAT_EQ(fallen(1), y1);
    // snapshot[1] holds the pose after the step and snapshot[0] the pose before it, the start at y
    // 0.
    EXPECT_EQ(y1, r->m_snapshot[1].y);
    EXPECT_EQ(0.0f, r->m_snapshot[0].y);
    // The drawn y blends the two by alpha: y1 * 0.5 + 0 * 0.5.
    EXPECT_FLOAT_EQ(y1 * alpha, r->m_y);
}

TEST(GameLuaFrame, PointOneSecondRunsTwoSubStepsAndLeavesTheThird) {
    FrameFixture f;
    f.run("isPhysicsEnabled_ = isPhysicsEnabled() createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 0)");
    EXPECT_TRUE(f.host->getBoolean("isPhysicsEnabled_"));
    // 0.1 - 2/30 comes out just below 1/30 in float, so only two sub-steps run and a near-full
    // step is left over.
    f.host->update(0.1f);
    EXPECT_EQ(2.0f, f.number("steps"));
    const Record* r = f.record("c");
    // The second sub-step flipped back to the first snapshot.
    EXPECT_FLOAT_EQ(fallen(2), r->m_snapshot[0].y);
    EXPECT_FLOAT_EQ(fallen(1), r->m_snapshot[1].y);
    const float rest = 0.1f - STEP - STEP;
    ASSERT_LT(rest, STEP);
    const float alpha = rest / STEP;
    EXPECT_GT(alpha, 0.99f);
    EXPECT_LT(alpha, 1.0f);
    // The newer snapshot gets weight alpha and the older one 1 - alpha.
    EXPECT_FLOAT_EQ(r->m_snapshot[0].y * alpha + r->m_snapshot[1].y * (1.0f - alpha), r->m_y);
    // The tiny extra time lifts the remainder past STEP, so the next frame runs the third
    // sub-step.
    f.host->update(0.00001f);
    EXPECT_EQ(3.0f, f.number("steps"));
}

TEST(GameLuaFrame, FreeFallMatchesSemiImplicitEuler) {
    FrameFixture f;
    f.run("createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 0)");
    for (int k = 0; k < 30; ++k)
        f.host->update(STEP);
    EXPECT_EQ(30.0f, f.number("steps"));
    // Summing the Euler steps gives g * dt^2 * (1 + 2 + ... + 30) = 20 / 900 * 465, which is about
    // 10.3333.
    const float hand = 20.0f * (1.0f / 900.0f) * 30 * 31 / 2;
    EXPECT_NEAR(10.3333f, hand, 1e-4f);
    EXPECT_NEAR(hand, f.body("c")->GetPosition().y, 1e-4f);
    // After 30 steps the velocity is 20 * 30 / 30 = 20. Each frame uses its whole time, so alpha
    // is 0 and the y written back is the older snapshot: the sum up to 29, about 9.6667.
    EXPECT_NEAR(20.0f, f.host->getVelocity("c"), 1e-4f);
    // The accumulator is empty after each frame: the older snapshot is drawn.
    EXPECT_NEAR(20.0f * (1.0f / 900.0f) * 29 * 30 / 2, f.field("c", "y"), 1e-4f);
}

TEST(GameLuaFrame, AngleAcrossTheSeamIsDrawnNearPi) {
    FrameFixture f;
    f.run("createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) setRotation('c', 3.1) "
          "setAngularVelocity('c', 3)");
    // 3.1 plus 3 rad/s over 1/30 s gives 3.2, which wraps to 3.2 - 2 pi, about -3.083.
    f.host->update(0.05f);
    const Record* r = f.record("c");
    const float o = r->m_snapshot[0].angle, n = r->m_snapshot[1].angle;
    EXPECT_EQ(3.1f, o);
    EXPECT_LT(n, -3.0f);
    const float alpha = (0.05f - STEP) / STEP;
    // The older angle is shifted by -2 pi to about -3.183 so the blend goes the short way across
    // pi. With alpha 0.5 it gives about -3.133.
    EXPECT_FLOAT_EQ(n * alpha + (o - 2 * PI) * (1.0f - alpha), r->m_angle);
    EXPECT_GT(std::fabs(r->m_angle), 3.1f);
    // getAngle returns the interpolated angle that is drawn, not the body's.
    EXPECT_EQ(r->m_angle, f.host->getAngle("c"));
}

TEST(GameLuaFrame, SleepingBodyKeepsItsPoseAndIsProcessedOnceMore) {
    FrameFixture f;
    f.run("createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 0)");
    f.host->update(0.05f);
    // After the body sleeps, the script moves x to 99. The next frame still writes the record's x
    // back once, and m_wasAwake turns false.
    f.run("setSleeping('c', true) objects.world.c.x = 99");
    const Record* r = f.record("c");
    const float x = r->m_x, y = r->m_y;
    f.host->update(0.05f);
    EXPECT_EQ(0.0f, f.field("c", "x"));  // written once more
    EXPECT_EQ(y, f.field("c", "y"));
    EXPECT_FALSE(r->m_wasAwake);
    // From now on the sleeping body is skipped: the script's 99 stays and the record's pose stays
    // unchanged.
    f.run("objects.world.c.x = 99");
    f.host->update(0.05f);
    EXPECT_EQ(99.0f, f.field("c", "x"));
    EXPECT_EQ(x, r->m_x);
    EXPECT_EQ(y, r->m_y);
}

TEST(GameLuaFrame, LevelLimitsFreezeObjectsOutside) {
    const struct {
        float x, y;
        bool frozen;
    } cases[] = {
        {0, 0, false}, {-6, 0, true}, {31, 0, true}, {0, -11, true}, {0, 21, true},
        {-4.5f, -9.5f, false}, {29.5f, 19.5f, false}, {0, 50, true},
    };
    FrameFixture f;
    // Each case sits just inside or just outside a limit. One frame is enough to freeze those
    // outside.
    f.run("setLevelLimits(-5.9, -10.9, 30.9, 99)");
    std::vector<std::string> names;
    for (const auto& c : cases) {
        names.push_back("o" + std::to_string(names.size()));
        f.run("createCircle('" + names.back() + "', '', " + std::to_string(c.x) + ", " + std::to_string(c.y) +
              ", 0.1, 1, 0, 0, true, false, 0)");
    }
    f.host->update(STEP);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(cases[i].frozen, f.frozen(names[i].c_str())) << cases[i].x << ", " << cases[i].y;
    // Coming back inside does not thaw.
    f.run("setPosition('o1', 0, 0)");
    f.host->update(STEP);
    EXPECT_TRUE(f.frozen("o1"));
}

TEST(GameLuaFrame, PhysicsOffFreezesTheWorldButNotTheFrame) {
    FrameFixture f;
    f.run("createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) setVelocity('c', 5, 0)");
    f.host->update(0.05f);
    EXPECT_TRUE(f.host->getBoolean("hasMovingObjects"));
    const b2Vec2 at = f.body("c")->GetPosition();
    // With physics off, the frame must still publish touches and zoom and call update, but no
    // sub-step runs. hasMovingObjects keeps the value the script gave it.
    f.run("setPhysicsEnabled(false) hasMovingObjects = 'kept'");
    f.app.touchBegan({1, 5, 5});
    f.app.appZoom = 2.0f;
    for (int i = 0; i < 3; ++i)
        f.host->update(0.05f);
    EXPECT_EQ(at, f.body("c")->GetPosition());
    EXPECT_EQ(1.0f, f.number("steps"));
    EXPECT_EQ(4.0f, f.number("updates"));
    EXPECT_EQ(1.0f, f.number("touchcount"));
    EXPECT_EQ(1.5f, f.number("zoomLevel"));
    EXPECT_TRUE(f.host->getString("hasMovingObjects") == "kept");
    // The unconsumed time waits for physics to come back.
    f.run("setPhysicsEnabled(true)");
    // The first frame left 0.05 - 1/30 = 0.0167 s, and 0.0167 + 0.02 is at least one step, so one
    // sub-step runs. Had the three frames with physics off added their time, more would run.
    f.host->update(0.02f);
    EXPECT_EQ(2.0f, f.number("steps"));
}

// Stepping turned off after a sub-step: the frame runs no further sub-step, the rest waits.
TEST(GameLuaFrame, StepsStopWithinTheFrameThatTurnsThemOff) {
    FrameFixture f;
    // removeBlocks runs after each sub-step, so the first one turns stepping off before a second
    // one can start.
    f.run("createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) "
          "function removeBlocks() steps = steps + 1 setPhysicsEnabled(false) end");
    f.host->update(0.1f);
    EXPECT_EQ(1.0f, f.number("steps"));
    EXPECT_FLOAT_EQ(fallen(1), f.body("c")->GetPosition().y);
    f.run("setPhysicsEnabled(true)");
    // The time left over runs a sub-step as soon as physics returns. The callback turns it off
    // again after that one.
    f.host->update(0.0f);
    EXPECT_EQ(2.0f, f.number("steps"));
}

// A slow awake circle counts for hasAwakeObjects and the zero-tolerance flag but not for
// hasMovingObjects. A circle made with its tenth argument true is left out of the zero-tolerance
// flag. Object parameter 12 clears both motion flags.
TEST(GameLuaFrame, MotionFlags) {
    const struct {
        const char* setup;
        bool moving, awake, zeroTolerance;
    } cases[] = {
        {"", false, false, false},
        {"createBox('s', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)", false, false, false},
        {"createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) setVelocity('c', 1, -0.5)", false, true, true},
        {"createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) setVelocity('c', 5, 0)", true, true, true},
        {"createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, true, 0) setVelocity('c', 5, 0)", true, true, false},
        {"createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) setObjectParameter('c', 12, 1) "
         "setVelocity('c', 5, 0)",
         false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        FrameFixture f;
        f.run(c.setup);
        f.host->update(0.05f);
        // Empty cases and a static box leave all three flags false.
        EXPECT_EQ(c.moving, f.host->getBoolean("hasMovingObjects"));
        EXPECT_EQ(c.awake, f.host->getBoolean("hasAwakeObjects"));
        EXPECT_EQ(c.zeroTolerance, f.host->getBoolean("hasMovingObjectsZeroTolerance"));
    }
}

TEST(GameLuaFrame, VelocityAndAngleReachRecordsOfBirdsCharactersAndPropellers) {
    const struct {
        const char* setup;
        bool published;
    } cases[] = {
        {"createCircle('o', '', 0, 0, 0.5, 1, 0, 0, true, true, 0)", true},
        {"createCircle('o', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) setObjectParameter('o', 1, 1)", true},
        {"createCircle('o', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) setMaterial('o', 'propeller')", true},
        {"createCircle('o', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) setMaterial('o', 'wood')", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        FrameFixture f;
        f.run(std::string(c.setup) + " setVelocity('o', 4, 0) setAngularVelocity('o', 1)");
        f.host->update(0.05f);
        const b2Vec2 v = f.body("o")->GetLinearVelocity();
        // Only records with the tenth argument true, parameter 1, or the propeller material get
        // velocity and angle written back. The wood circle's fields stay 0.
        EXPECT_EQ(c.published ? v.x : 0.0f, f.field("o", "xVel"));
        EXPECT_EQ(c.published ? v.y : 0.0f, f.field("o", "yVel"));
        EXPECT_EQ(c.published ? f.record("o")->m_angle : 0.0f, f.field("o", "angle"));
    }
}

// A speed of 5 sets the mirrored flag by direction: negative x clears it and positive x sets it.
// At 2.5 in either direction the flag keeps its earlier value.
TEST(GameLuaFrame, MirroringFollowsFastHorizontalMotion) {
    const struct {
        float vx;
        bool before, after;
    } cases[] = {{-5, true, false}, {5, false, true}, {-2.5f, true, true}, {2.5f, false, false}};
    for (const auto& c : cases) {
        FrameFixture f;
        f.run("createCircle('o', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) setObjectParameter('o', 9, 1) "
              "setObjectParameter('o', 8, " + std::string(c.before ? "1" : "0") + ") setVelocity('o', " +
              std::to_string(c.vx) + ", -5)");
        f.host->update(0.05f);
        EXPECT_EQ(c.after, f.record("o")->m_mirrored) << c.vx;
    }
}

TEST(GameLuaFrame, QueuedVelocityAndBirdBullets) {
    FrameFixture f;
    f.run("createCircle('bird', '', 0, 0, 0.5, 1, 0, 0, true, true, 0) "
          "createCircle('stone', '', 5, 0, 0.5, 0, 0, 0, true, true, 0) "
          "createCircle('d', '', 9, 0, 0.5, 1, 0, 0, true, false, 0)");
    Record* r = f.record("d");
    // A queued velocity is applied to the body during the frame, and the queue flag is cleared.
    r->m_velocityQueued = true;
    r->m_queuedVelocityX = 7;
    r->m_queuedVelocityY = -3;
    f.host->update(0.05f);
    EXPECT_EQ(b2Vec2(7, -3), f.body("d")->GetLinearVelocity());
    EXPECT_FALSE(r->m_velocityQueued);
    // Only the awake circle made with its tenth argument true becomes a bullet. The one passing 0
    // in place of 1, and the ordinary circle, do not.
    EXPECT_TRUE(f.body("bird")->IsBullet());
    EXPECT_FALSE(f.body("stone")->IsBullet());
    EXPECT_FALSE(f.body("d")->IsBullet());
}

TEST(GameLuaFrame, TiltedCharacterGetsUpWithinThreeSeconds) {
    FrameFixture f;
    f.run("createBox('ground', '', 0, 10.5, 40, 1, 0, 0.8, 0, true, false, 0) "
          "createCircle('pig', '', 0, 9.3, 0.5, 1, 0.8, 0, true, false, 0) "
          "setObjectParameter('pig', 1, 1) setObjectParameter('pig', 14, 1) setRotation('pig', 1.5707964)");
    const Record* r = f.record("pig");
    bool started = false;
    int frames = 0;
    // 90 frames of 1/30 s is three seconds. The loop ends when getting up has started and then
    // finished.
    for (; frames < 90; ++frames) {
        f.host->update(STEP);
        started = started || r->m_gettingUp;
        if (started && !r->m_gettingUp)
            break;
    }
    ASSERT_TRUE(started);
    ASSERT_LT(frames, 90);
    // Getting up asks for exactly one animation, "getting_up", for the pig.
    f.run("count = #animations first = animations[1]");
    EXPECT_EQ(1.0f, f.number("count"));
    EXPECT_TRUE(f.host->getString("first") == "pig getting_up");
    // The angle is reduced to 0..2 pi. Upright means within 0.1 rad of 0 on either side, so above
    // 2 pi - 0.1, about 6.183.
    const float a = std::fmod(f.body("pig")->GetAngle(), 2 * PI);
    const float tilt = a < 0 ? a + 2 * PI : a;
    EXPECT_TRUE(tilt < 0.1f || tilt > 6.183f) << tilt;
    EXPECT_EQ(0.0f, f.body("pig")->GetAngularVelocity());
    EXPECT_EQ(0.0f, r->m_gettingUpTimer);
}

TEST(GameLuaFrame, ScriptAnimatedObjectsGetSpeedAndDirectionInDegrees) {
    FrameFixture f;
    f.run("createCircle('o', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) setObjectParameter('o', 13, 1) "
          "setVelocity('o', 3, -4)");
    f.host->update(0.05f);
    const b2Vec2 v = f.body("o")->GetLinearVelocity();
    // The expected values come from the body's velocity after the step, because gravity has
    // already changed the (3, -4) that was set.
    EXPECT_FLOAT_EQ(v.Length(), f.number("selectSpeed"));
    // 57.2958 converts radians to degrees: atan2 of the velocity times that factor.
    EXPECT_FLOAT_EQ(std::atan2(v.y, v.x) * 57.2958f, f.number("selectDirection"));
    EXPECT_EQ(0.05f, f.number("selectDt"));

    // A body without mass is not looked at: it stands still to the scripts.
    f.run("createBox('s', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0) setObjectParameter('s', 13, 1) "
          "removeObject('o')");
    f.host->update(0.05f);
    EXPECT_EQ(0.0f, f.number("selectSpeed"));
    EXPECT_EQ(0.0f, f.number("selectDirection"));
}

TEST(GameLuaFrame, CallbacksMayRemoveAndCreateObjectsMidPass) {
    FrameFixture f;
    for (int i = 0; i < 6; ++i)
        f.run("createCircle('o" + std::to_string(i) + "', '', " + std::to_string(i * 2) +
              ", 0, 0.5, 1, 0, 0, true, false, 0) setObjectParameter('o" + std::to_string(i) + "', 13, 1)");
    std::vector<std::string> order;
    // The host's iteration order decides which object the callback meets first.
    for (auto it = f.host->objects().begin(); it != f.host->objects().end(); ++it)
        order.push_back(it.key().c_str());
    // The first object processed removes itself and the next one, then makes 50 more.
    f.run("first, second = '" + order[0] + "', '" + order[1] + "' "
          "function selectObjectAnimation(name) "
          "  selections[#selections + 1] = name "
          "  if name == first and not done then done = true removeObject(first) removeObject(second) "
          "    for i = 1, 50 do createCircle('n' .. i, '', i, 5, 0.5, 1, 0, 0, true, false, 0) "
          "      setObjectParameter('n' .. i, 13, 1) end end end");
    f.host->update(0.05f);
    f.run("text = _G.table.concat(selections, ' ')");
    std::string expected = order[0];
    for (size_t i = 2; i < order.size(); ++i)
        expected += " " + order[i];
    // The pass skips the removed second object and does not visit the 50 new ones in this frame.
    EXPECT_EQ(expected, std::string(f.host->getString("text").c_str()));
    // 6 - 2 + 50 = 54 objects remain.
    EXPECT_EQ(54, f.host->objects().size());

    f.run("selections = {}");
    f.host->update(0.05f);
    f.run("count = #selections");
    // The next frame visits all 54.
    EXPECT_EQ(54.0f, f.number("count"));
}

TEST(GameLuaFrame, WobbleFollowsTimeAndPhase) {
    FrameFixture f;
    f.run("createCircle('bird1', '', 0, 0, 0.5, 1, 0, 0, true, true, 0) "
          "createCircle('bird2', '', 2, 0, 0.5, 1, 0, 0, true, true, 0) "
          "createBox('box', '', 4, 0, 1, 1, 1, 0, 0, true, false, 0)");
    int k = 1;
    for (auto it = f.host->objects().begin(); it != f.host->objects().end(); ++it, ++k) {
        Record& r = *it.value();
        r.m_wobbling = true;
        r.m_wobbleStart = 0.1f;
        // Each object gets a different strength k (1, 2, 3), so the expected values differ per
        // object.
        r.m_wobbleStrength = static_cast<float>(k);
        r.m_wobbleSpeed = 2.0f;
        r.m_baseScaleX = 1.5f;
    }
    f.host->update(0.05f);
    k = 1;
    for (auto it = f.host->objects().begin(); it != f.host->objects().end(); ++it, ++k) {
        SCOPED_TRACE(k);
        const Record& r = *it.value();
        // The amplitude is start times (1 - elapsed time) times strength: for k = 1, 0.1 * 0.95 =
        // 0.095.
        const float amplitude = 0.1f * (1.0f - 0.05f) * static_cast<float>(k);
        // k / 2 is integer division, giving phase offsets of 0, 1 and 1 quarter turns. For k = 1,
        // theta = (9.5 + 10) * 0.05 = 0.975.
        const float theta = (amplitude * 100.0f + 2.0f * 5.0f) * 0.05f + static_cast<float>(k / 2) * PI * 0.5f;
        EXPECT_FLOAT_EQ(amplitude, r.m_wobbleAmplitude);
        EXPECT_FLOAT_EQ(std::sin(theta) * amplitude + 1.5f, r.m_scaleX);
        // scaleY swings in opposite phase, theta + pi, around 1, while scaleX swings around its
        // base of 1.5.
        EXPECT_FLOAT_EQ(std::sin(theta + PI) * amplitude + 1.0f, r.m_scaleY);
    }
    // It dies out when (1 - t) gets small enough.
    for (int i = 0; i < 19; ++i)
        f.host->update(0.05f);
    for (auto it = f.host->objects().begin(); it != f.host->objects().end(); ++it) {
        EXPECT_FALSE(it.value()->m_wobbling);
        EXPECT_EQ(0.0f, it.value()->m_wobbleTime);
        EXPECT_EQ(0.0f, it.value()->m_wobbleAmplitude);
    }
}

// A fast-spinning circle plays the rolling sound of its material: wood, rock or light. Propeller
// and no material play none. The sound must stop once physics is off.
TEST(GameLuaFrame, RollingSoundsFollowSpinningCirclesByMaterial) {
    const char* const sounds[] = {"wood_rolling", "rock_rolling", "light_rolling"};
    const struct {
        const char* setup;
        int sound;  // -1: none plays
    } cases[] = {
        {"setMaterial('c', 'wood')", 0},
        {"setMaterial('c', 'rock')", 1},
        {"setMaterial('c', 'light')", 2},
        {"setMaterial('c', 'propeller')", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        FrameFixture f;
        for (const char* sound : sounds)
            f.clip(sound);
        f.run(std::string("createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) setAngularVelocity('c', 50) ") +
              c.setup);
        f.host->update(0.05f);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(i == c.sound, f.resources->isAudioPlaying(sounds[i])) << sounds[i];
        f.run("setPhysicsEnabled(false)");
        f.host->update(0.05f);
        for (const char* sound : sounds)
            EXPECT_FALSE(f.resources->isAudioPlaying(sound)) << sound;
    }
}

TEST(GameLuaFrame, ABirdCircleMakesNoRollingSound) {
    FrameFixture f;
    f.clip("wood_rolling");
    f.run("createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, true, 0) setMaterial('c', 'wood') "
          "setAngularVelocity('c', 50)");
    f.host->update(0.05f);
    // A circle made with its tenth argument true makes no rolling sound, even with a wood
    // material.
    EXPECT_FALSE(f.resources->isAudioPlaying("wood_rolling"));
}

TEST(GameLuaFrame, ErrorsEndTheFrameWhereTheyHappen) {
    {
        // Without an audio output the rolling sounds cannot be stopped.
        GameLuaFixture f;
        f.run("function update() updated = true end");
        // The plain fixture has no audio output, and the frame throws before it reaches update.
        EXPECT_THROW(f.host->update(0.05f), lang::Exception);
        EXPECT_TRUE(f.host->isNil("updated"));
    }
    {
        FrameFixture f;
        f.run("function removeBlocks() _G.error('broken') end createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, "
              "0)");
        // An error in removeBlocks during a sub-step ends the frame before update is called.
        EXPECT_THROW(f.host->update(0.05f), lua::LuaException);
        EXPECT_EQ(0.0f, f.number("updates"));
    }
    {
        FrameFixture f;
        // Removing the scripts' entry for a live object makes the frame fail before update.
        f.run("createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 0) objects.world.c = nil");
        EXPECT_THROW(f.host->update(0.05f), lua::LuaException);
        EXPECT_EQ(0.0f, f.number("updates"));
    }
}

TEST(GameLuaFrame, ActivationReachesNoScriptBeforeTheGameIsReady) {
    FrameFixture f;
    // Without a compiled game logic the host is not ready, so neither activation reaches the
    // callbacks.
    f.host->activate(false);
    f.host->activate(true);
    EXPECT_TRUE(f.host->isNil("paused"));
    EXPECT_TRUE(f.host->isNil("resumed"));
}

/** The same scene built with Box2D's own calls and stepped as the frame steps it. */
TEST(GameLuaFrame, MatchesRawBox2DStepping) {
    FrameFixture f;
    f.run("createBox('ground', '', 0, 10, 40, 1, 0, 0.6, 0.1, true, false, 0) "
          "createBox('box', '', 0, 8, 2, 1, 2, 0.5, 0.2, true, false, 0) "
          "createCircle('ball', '', 1.2, 5, 0.5, 1, 0.4, 0.3, true, false, 0) "
          "createCircle('bird', '', -3, 5, 0.4, 3, 0.5, 0.1, true, true, 0) "
          "addVertex(0, 0) addVertex(1, 0) addVertex(0, -1) "
          "createPolygon('tri', '', 3, 6, 1, 1, 1.5, 0.3, 0, true, false, 0) "
          "setVelocity('bird', 6, -3) "
          "objects.world.bird.damageFactors = 'plain' "
          "damage = {plain = {damageMultiplier = {}, velocityMultiplier = {}}}");
    // The damage data a bird's contacts read; nothing here has a strength to lose.
    lua::LuaTable blocks = f.host->blockTable();
    // A bird's contacts read damageFactors from blockTable. The multipliers are empty and no body
    // has strength, so damage changes nothing.
    blocks.setTable("damageFactors", f.host->getTable("damage"));

    // The raw world uses the same gravity of 20 downward as the host's world.
    b2World raw(b2Vec2(0, 20));
    rawbox2d::setUp(raw);
    // Angular damping is set apart from the other settings: 1 for most bodies and 2 for the bird.
    const auto make = [&](b2BodyType type, float x, float y, const b2Shape& shape, float density, float friction,
                          float restitution, float damping) {
        b2Body* body = rawbox2d::body(raw, type, x, y, shape, density, friction, restitution);
        body->SetAngularDamping(damping);
        return body;
    };
    b2PolygonShape groundShape, boxShape, triangle;
    groundShape.SetAsBox(20, 0.5f);
    boxShape.SetAsBox(1, 0.5f);
    const b2Vec2 points[] = {{0, 0}, {1, 0}, {0, -1}};
    triangle.Set(points, 3);
    b2CircleShape ballShape, birdShape;
    ballShape.m_radius = 0.5f;
    birdShape.m_radius = 0.4f;
    make(b2_staticBody, 0, 10, groundShape, 0, 0.6f, 0.1f, 1);
    b2Body* box = make(b2_dynamicBody, 0, 8, boxShape, 2, 0.5f, 0.2f, 1);
    b2Body* ball = make(b2_dynamicBody, 1.2f, 5, ballShape, 1, 0.4f, 0.3f, 1);
    b2Body* bird = make(b2_dynamicBody, -3, 5, birdShape, 3, 0.5f, 0.1f, 2);
    b2Body* tri = make(b2_dynamicBody, 3, 6, triangle, 1.5f, 0.3f, 0, 1);
    bird->SetLinearVelocity(b2Vec2(6, -3));

    // Each frame is exactly one STEP, so the host runs one sub-step and the raw world is stepped
    // the same way: 10 velocity and 10 position iterations, bullet on the awake bird, then forces
    // cleared.
    for (int frame = 0; frame < 90; ++frame) {
        f.host->update(STEP);
        raw.Step(STEP, 10, 10);
        if (bird->IsAwake())
            bird->SetBullet(true);
        raw.ClearForces();
    }
    // 90 frames of exactly one step each give 90 sub-steps.
    EXPECT_EQ(90.0f, f.number("steps"));
    const std::pair<const char*, b2Body*> pairs[] = {{"box", box}, {"ball", ball}, {"bird", bird}, {"tri", tri}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.first);
        const b2Body* host = f.body(p.first);
        // The host's poses must match the raw Box2D bodies to within 1e-5.
        EXPECT_NEAR(p.second->GetPosition().x, host->GetPosition().x, 1e-5f);
        EXPECT_NEAR(p.second->GetPosition().y, host->GetPosition().y, 1e-5f);
        EXPECT_NEAR(p.second->GetAngle(), host->GetAngle(), 1e-5f);
    }
    // Something happened: the ball landed on the box, the box on the ground.
    EXPECT_GT(ball->GetPosition().y, 6.0f);
    EXPECT_GT(box->GetPosition().y, 8.5f);
}

} // namespace
