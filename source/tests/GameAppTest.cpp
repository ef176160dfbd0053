// The game application on the null context: start-up from a data folder of
// encrypted test scripts, the frame, and the input the scripts see.
#include "support/GameAppWorld.h"

#include <audio/AudioOutput.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

using Key = framework::App::KeyType;

// Whole-line match: the debug lines keep their trailing "\n", so the expected text must include
// it.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

/** The debug lines without the ones every exception writes when made. */
std::vector<std::string> reported(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    // rfind from position 0 tests for the prefix only, so a line that merely contains the text
    // elsewhere is kept.
    for (const std::string& line : lines)
        if (line.rfind("Created Throwable", 0) != 0)
            kept.push_back(line);
    return kept;
}

TEST(GameApp, HooksConfigureTheShellAndStartTheGame) {
    GameAppWorld world;
    framework::App::Configuration config;
    // Starting from the opposite of what configure writes shows that both fields are overwritten
    // rather than left as they were.
    config.showCursor = true;
    config.fullscreen = false;
    framework::configure(config, world.os);
    EXPECT_TRUE(config.fullscreen);
    EXPECT_FALSE(config.showCursor);
    EXPECT_STREQ(config.publisher.c_str(), "Zarmo");
    EXPECT_STREQ(config.product.c_str(), "Plumora Kez Zoziv Version");
    // The window's title: the game's name, as its title screen shows it.
    EXPECT_STREQ(config.name.c_str(), "Plumora Kez Zoziv");

    // The application is owned here and destroyed at the end of the test; the dynamic_cast checks
    // that init made the game's own application type.
    std::unique_ptr<framework::App> app(framework::init(&world.os, world.target));
    GameApp* game = dynamic_cast<GameApp*>(app.get());
    ASSERT_NE(game, nullptr);
    GameLua& host = *game->getGameLua();
    const struct {
        const char* global;
        const char* value;
    } published[] = {{"imagePath", "images"}, {"fontPath", "fonts"},       {"audioPath", "audio"},
                     {"localizationPath", "localization"}, {"levelPath", "levels"}, {"scriptPath", "scripts"},
                     {"deviceModel", "osx"}};
    // Each global's name goes into the failure message, so a wrong value points at its row.
    for (const auto& p : published)
        EXPECT_STREQ(host.getString(p.global).c_str(), p.value) << p.global;
    // Checked as a boolean first: a nil global would also read as false.
    EXPECT_TRUE(host.isBoolean("isHDVersion"));
    EXPECT_FALSE(host.getBoolean("isHDVersion"));
    // res must be a table, and reading a key that is not there gives nil.
    EXPECT_TRUE(host.getTable("res").isNil("nothing"));
    EXPECT_FALSE(host.isNil("res"));
}

TEST(GameApp, StartUpRunsTheScriptsInOrderAndLeavesInputIdle) {
    GameAppWorld world;
    // The platform's languages never choose the texts.
    setenv("LANGUAGE", "de_DE", 1);
    GameApp& app = world.start();
    // Cleared straight after the start-up so that later tests in the process do not see the
    // language.
    unsetenv("LANGUAGE");
    GameLua& host = *app.getGameLua();

    // Without the exception lines, the bundle message is the first thing the start-up writes.
    const std::vector<std::string> lines = reported(world.debug.lines());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Can't find bundle, using files directly...\n");
    // The world has no bundle index, so the static bundle pointer stays null and files are read
    // directly.
    EXPECT_EQ(io::FileInputStream::sm_fileBundle, nullptr);
    // The hooks the scripts have seen so far, in the order they were called.
    EXPECT_EQ(world.calls(), "compiled updateValues createStartUpAssets");
    EXPECT_EQ(host.getTable("starTable").getNumber("level1"), 3000.0f);
    EXPECT_TRUE(host.getBoolean("loadlistRead"));
    EXPECT_STREQ(world.resources().getLocale().c_str(), "en_EN");
    EXPECT_FLOAT_EQ(world.resources().getMasterVolume(), 1.0f);

    // Every key code must be present in all three tables as an explicit false, not as nil, so
    // scripts can read any key before the first frame.
    for (const char* table : {"keyPressed", "keyReleased", "keyHold"})
        for (int code = 0; code < framework::App::KEY_COUNT; ++code) {
            const char* name = framework::App::toString(static_cast<Key>(code));
            ASSERT_TRUE(host.getTable(table).isBoolean(name)) << table << "." << name;
            EXPECT_FALSE(host.getTable(table).getBoolean(name)) << table << "." << name;
        }

    // The scripts turned smooth zoom and the wheel during gestures off; the start-up turned them on again.
    world.os.fullscreen = true;
    world.touch({{100, 100}, {200, 100}});
    // Two fingers in full screen start gesture state 1.
    ASSERT_EQ(app.gestureState(), 1);
    app.mouseWheel(1);
    // zoomTime 0 is a smooth zoom that has just begun; an idle zoom reads -1, as the input cases
    // show.
    EXPECT_EQ(app.zoomTime(), 0.0f);
    // The game logic is ready: activation reaches it.
    app.activate(true);
    // world.touch runs one frame, hence the update and draw before gameResumed.
    EXPECT_EQ(world.calls(), "compiled updateValues createStartUpAssets update draw gameResumed");
}

TEST(GameApp, MissingStartUpTableIsReportedAndSkipped) {
    GameAppWorld world;
    // The start-up reads this script for starTable; removing it makes that load fail.
    world.remove("scripts/starLimits.lua");
    // The exception writes to standard output, which is captured here so it can be checked.
    testing::internal::CaptureStdout();
    GameApp& app = world.start();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(contains(world.debug.lines(), "Unable to load lua file scripts/starLimits.lua\n"));
    EXPECT_NE(out.find("EXCEPTION: "), std::string::npos) << out;
    // The failed file leaves starTable unset, but the start-up goes on to the scripts after it,
    // which set loadlistRead.
    EXPECT_TRUE(app.getGameLua()->isNil("starTable"));
    EXPECT_TRUE(app.getGameLua()->getBoolean("loadlistRead"));
    EXPECT_EQ(world.calls(), "compiled updateValues createStartUpAssets");
}

TEST(GameApp, BundleServesTheStreamsForTheApplicationsLife) {
    GameAppWorld world;
    // A packed file and an index naming a file inside it are enough for the start-up to open a
    // bundle.
    world.write("packed.bin", "0123456789");
    world.write("bundleIndex.idx", "packed.bin,texts/a.txt,2,4\n");
    GameApp& app = world.start();
    EXPECT_FALSE(contains(world.debug.lines(), "Can't find bundle, using files directly...\n"));
    ASSERT_NE(io::FileInputStream::sm_fileBundle, nullptr);
    // The bundle holds the name as the application resolves it from its data folder.
    EXPECT_TRUE(io::FileInputStream::sm_fileBundle->containsFile(app.path("texts/a.txt")));
    // Destroying the application releases the bundle and clears the static pointer, so the next
    // application starts without it.
    world.app.reset();
    EXPECT_EQ(io::FileInputStream::sm_fileBundle, nullptr);
}

TEST(GameApp, EffectsOnlyOnShaderBackEnds) {
    const std::vector<std::string> all = {"shaders/2d-sprite-alpha-masked", "shaders/2d-sprite",
                                          "shaders/2d-sprite-alpha", "shaders/2d-vertexcolor-alpha",
                                          "shaders/2d-vertexcolor"};
    const struct {
        gr::Context::PlatformType platform;
        bool effects;
    } rows[] = {{gr::Context::PLATFORM_GL2, true},
                {gr::Context::PLATFORM_GLES2, true},
                {gr::Context::PLATFORM_GL1, false},
                {gr::Context::PLATFORM_SW, false}};
    for (const auto& row : rows) {
        GameAppWorld world;
        // Set before the start so that the start-up sees the chosen back end.
        world.context->platformType = row.platform;
        GameApp& app = world.start();
        // The host's own effects come by base name; the application's by their path in the data folder.
        std::vector<std::string> made;
        for (const auto& shader : world.context->shaders)
            if (shader->name().indexOf("/") >= 0)
                made.push_back(shader->name().c_str());
        std::vector<std::string> expected;
        // Shader back ends must have made all five, in this order; the others must have made none.
        if (row.effects)
            for (const std::string& name : all)
                expected.push_back(app.path(name.c_str()).c_str());
        EXPECT_EQ(made, expected) << "platform " << row.platform;
    }
}

TEST(GameApp, SavedVolumeWhenANumber) {
    const struct {
        const char* variant;
        float volume;
    } rows[] = {{"", 1.0f}, {"volume-number", 0.4f}, {"volume-text", 1.0f}};
    for (const auto& row : rows) {
        GameAppWorld world(row.variant);
        world.start();
        EXPECT_FLOAT_EQ(world.resources().getMasterVolume(), row.volume) << row.variant;
    }
}

TEST(GameApp, BrokenGameLogicFailsTheStartUpWithNothingKept) {
    // The broken variant's game logic cannot be compiled.
    GameAppWorld world("broken");
    world.write("packed.bin", "0123456789");
    world.write("bundleIndex.idx", "packed.bin,texts/a.txt,2,4\n");
    testing::internal::CaptureStdout();
    // The compile is reported and skipped; the missing start-up assets are not.
    EXPECT_THROW(world.start(), lua::LuaException);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("EXCEPTION: "), std::string::npos) << out;
    // Even though the start failed, the bundle it opened has been released.
    EXPECT_EQ(io::FileInputStream::sm_fileBundle, nullptr);
    // No application is left registered after the failed start.
    EXPECT_EQ(framework::App::get(), nullptr);
}

// Named before any file of it is read: a shader that cannot be opened would be blamed otherwise.
TEST(GameApp, AMissingDataFolderIsNamedAtStart) {
    // A fresh empty folder, with no data folder inside it.
    TempFolder resources;
    GameAppWorld world(GameAppWorld::Existing{resources.path()});
    // try and catch rather than EXPECT_THROW, so that the message can be compared.
    try {
        world.start();
        FAIL() << "started without data";
    } catch (const lang::Exception& e) {
        EXPECT_EQ("The data folder " + resources.path() + "/data is missing", e.getMessage().format().c_str());
    }
    // As with the broken game logic, nothing is left registered.
    EXPECT_EQ(framework::App::get(), nullptr);
}

// Nothing in the game uses these two yet.
TEST(GameApp, TweenEaseCubicInOutHalvesTheChangeAtHalfTime) {
    // Start 10, change 20, over 2 s: c / 2 × u³ + b up to half time, c / 2 × ((u − 2)³ + 2) + b after.
    const float cases[][2] = {{0.0f, 10.0f}, {0.5f, 11.25f}, {1.0f, 20.0f}, {1.5f, 28.75f}, {2.0f, 30.0f}};
    // Worked case: at 0.5 s, u = 0.5, so 10 × 0.125 + 10 = 11.25; at 1.5 s, (1.5 − 2)³ + 2 =
    // 1.875, so 10 × 1.875 + 10 = 28.75.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c[1], ::GameApp::tweenEaseCubicInOut(c[0], 10.0f, 20.0f, 2.0f)) << c[0];
}

TEST(GameApp, SpaceConversionMatrixTakesOneSegmentsFrameOntoTheOther) {
    const math::float3 p0(1, 2, 0.5f), d(3, 4, 1), q0(-2, 1, 3), e(0, -2, -1);
    // The segments differ in length and direction, so the matrix must rotate, scale and move: |d|
    // is √26 and |e| is √5.
    const math::float3x4 m = spaceConversionMatrix(p0, p0 + d, q0, q0 + e);
    // The frame's three axes from each start: along the segment, across it, and up.
    const struct {
        math::float3 from;
        math::float3 to;
    } cases[] = {
        {p0, q0},
        {p0 + d, q0 + e},
        {p0 + math::float3(-d.y, d.x, d.z), q0 + math::float3(-e.y, e.x, e.z)},
        {p0 + math::float3(0, 0, 1), q0 + math::float3(0, 0, 1)},
    };
    // Each mapped point is compared axis by axis within 1e-4, which allows for float rounding.
    for (const auto& c : cases) {
        const math::float3 got = m.transform(c.from);
        EXPECT_NEAR(c.to.x, got.x, 1e-4f);
        EXPECT_NEAR(c.to.y, got.y, 1e-4f);
        EXPECT_NEAR(c.to.z, got.z, 1e-4f);
    }
}

// The player's settings are only saved by a game that started.
TEST(GameApp, AFailedStartLeavesTheSavedSettingsAlone) {
    // Saved settings are written encrypted with the save key, so the file's bytes are compared as
    // they are.
    const std::string saved = GameLuaFixture::encrypted("volume = 0.5 ", GameLuaFixture::SAVE_KEY);
    // Both with no settings file and with one already saved.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        GameAppWorld world("broken");
        if (existing)
            world.user.write("settings.lua", saved);
        testing::internal::CaptureStdout();
        EXPECT_THROW(world.start(), lua::LuaException);
        // Read only to end the capture; the output is not checked here.
        testing::internal::GetCapturedStdout();
        // The existing file must be left byte for byte as it was.
        if (existing)
            EXPECT_EQ(saved, GameLuaFixture::fileBytes(world.user.path("settings.lua")));
        else
            EXPECT_FALSE(std::filesystem::exists(world.user.path("settings.lua")));
    }
}

TEST(GameApp, FrameRunsTheHostInOneSceneThenPresents) {
    GameAppWorld world;
    GameApp& app = world.start();
    // Set beforehand so that the frame's reset of the counters shows.
    world.context->statistics().renderedFrames = 3;
    // Only the frame's own drawing calls are left in the log.
    world.context->clearLog();
    world.frame();
    // One scene wraps all the drawing, and the present comes after the scene ends.
    EXPECT_EQ(world.context->log(), (std::vector<std::string>{"begin scene", "fill ff00ff00 0 0 4 4", "clear 000000ff 1 1 1",
                                                             "fill ffff0000 10 10 20 10", "end scene",
                                                             "present with 2 images"}));
    // Both counters are zero after the present, whatever they held before.
    EXPECT_EQ(world.context->statistics().renderedImages, 0);
    EXPECT_EQ(world.context->statistics().renderedFrames, 0);
    EXPECT_EQ(world.calls(), "compiled updateValues createStartUpAssets update draw");
}

TEST(GameApp, CursorFollowsTheMouseAndIsZeroWhileCaptured) {
    GameAppWorld world;
    GameApp& app = world.start();
    lua::LuaTable cursor = app.getGameLua()->getTable("cursor");
    // A mouse move reaches the cursor table at once, before any frame.
    app.mouseMove(12, 34);
    EXPECT_EQ(cursor.getNumber("x"), 12.0f);
    EXPECT_EQ(cursor.getNumber("y"), 34.0f);
    world.frame();
    EXPECT_EQ(cursor.getNumber("x"), 12.0f);
    world.os.mouseCaptured = true;
    world.frame();
    // While the mouse is captured, each frame writes zero to both coordinates.
    EXPECT_EQ(cursor.getNumber("x"), 0.0f);
    EXPECT_EQ(cursor.getNumber("y"), 0.0f);
}

// The notches between two frames add up; the next frame's start afresh.
TEST(GameApp, WheelTriggersForExactlyOneFrame) {
    GameAppWorld world;
    GameApp& app = world.start();
    world.frame();
    app.mouseWheel(-2);
    // Both notches come before the same frame, so they add up to -3.
    app.mouseWheel(-1);
    world.frame();
    world.frame();
    EXPECT_EQ(app.getGameLua()->getTable("cursor").getNumber("wheel"), -3.0f);
    // wheelTriggered as the scripts saw it in each of the three frames: only the frame right after
    // the notches.
    EXPECT_EQ(world.luaList("wheelSeen"), "false true false");
    app.mouseWheel(1);
    // The frame has ended, so a new notch starts again from zero: 1, not -2.
    EXPECT_EQ(app.getGameLua()->getTable("cursor").getNumber("wheel"), 1.0f);
}

/** One case of the input table: what it does to a started application, and what it then checks. */
struct InputCase {
    const char* name;
    std::function<void(GameAppWorld&, GameApp&)> run;
};

// Turns a key flag into 1 or 0 so that flags can be added up and compared as numbers.
float keyed(GameApp& app, const char* table, const char* key) {
    return app.getGameLua()->getTable(table).getBoolean(key) ? 1.0f : 0.0f;
}

TEST(GameApp, InputVectors) {
    const InputCase cases[] = {
        {"key in and out between frames",
         [](GameAppWorld& w, GameApp& app) {
             app.keyDown(framework::App::KEY_A);
             app.keyUp(framework::App::KEY_A);
             w.frame();
             // A press and a release between two frames are both seen in the same frame, yet the
             // key never counts as held.
             EXPECT_EQ(keyed(app, "keyPressed", "A") + keyed(app, "keyReleased", "A"), 2.0f);
             EXPECT_EQ(keyed(app, "keyHold", "A"), 0.0f);
             w.frame();
             // Both flags last exactly one frame.
             EXPECT_EQ(keyed(app, "keyPressed", "A") + keyed(app, "keyReleased", "A"), 0.0f);
         }},
        {"held key",
         [](GameAppWorld& w, GameApp& app) {
             // Marks the key as held without a press event, so only keyHold is set.
             app.setKeyDown(framework::App::KEY_SPACE, true);
             w.frame();
             EXPECT_EQ(keyed(app, "keyHold", "SPACE"), 1.0f);
             EXPECT_EQ(keyed(app, "keyPressed", "SPACE"), 0.0f);
         }},
        {"volume up stops at 1",
         [](GameAppWorld& w, GameApp& app) {
             w.resources().setMasterVolume(0.95f);
             app.keyDown(framework::App::KEY_VOLUME_UP);
             w.frame();
             EXPECT_FLOAT_EQ(w.resources().getMasterVolume(), 1.0f);
             // The clamped volume is also written to the settings table for the scripts.
             EXPECT_FLOAT_EQ(app.getGameLua()->getTable("settings").getNumber("volume"), 1.0f);
         }},
        {"volume down stops at 0",
         [](GameAppWorld& w, GameApp& app) {
             w.resources().setMasterVolume(0.05f);
             // The subtract key lowers the volume like the volume-down key.
             app.keyDown(framework::App::KEY_SUBTRACT);
             w.frame();
             EXPECT_FLOAT_EQ(w.resources().getMasterVolume(), 0.0f);
             EXPECT_FLOAT_EQ(app.getGameLua()->getTable("settings").getNumber("volume"), 0.0f);
         }},
        {"both volume keys",
         [](GameAppWorld& w, GameApp& app) {
             w.resources().setMasterVolume(0.95f);
             app.keyDown(framework::App::KEY_ADD);
             app.keyDown(framework::App::KEY_VOLUME_DOWN);
             w.frame();
             // Applied one after the other: were the two steps simply to cancel, the volume would
             // stay at 0.95.
             EXPECT_NEAR(w.resources().getMasterVolume(), 0.9f, 1e-6f);
         }},
        {"smooth wheel at 0.5",
         [](GameAppWorld&, GameApp& app) {
             app.setZoom(0.5f);
             app.mouseWheel(1);
             // From zoom 0.5, one notch aims at 0.6 over 0.5 s and keeps the zoom it started from.
             EXPECT_FLOAT_EQ(app.zoomTarget(), 0.6f);
             EXPECT_EQ(app.zoomDuration(), 0.5f);
             EXPECT_EQ(app.previousZoom(), 0.5f);
         }},
        {"smooth wheel at 0.5 with SHIFT",
         [](GameAppWorld&, GameApp& app) {
             app.setZoom(0.5f);
             app.setKeyDown(framework::App::KEY_SHIFT, true);
             app.mouseWheel(1);
             // SHIFT shrinks the step: from 0.5 one notch aims at only 0.505.
             EXPECT_FLOAT_EQ(app.zoomTarget(), 0.505f);
         }},
        {"second wheel mid-animation adds half a step",
         [](GameAppWorld& w, GameApp& app) {
             app.mouseWheel(1);
             EXPECT_FLOAT_EQ(app.zoomTarget(), 1.2f);
             w.frame(0.25f);
             const float zoom = app.zoom();
             EXPECT_GT(zoom, 1.0f);
             app.mouseWheel(1);
             // A notch during the animation moves the target on from 1.2 to 1.3, restarts the
             // clock and makes the animation 0.75 s long.
             EXPECT_FLOAT_EQ(app.zoomTarget(), 1.3f);
             EXPECT_FLOAT_EQ(app.zoomDuration(), 0.75f);
             EXPECT_EQ(app.zoomTime(), 0.0f);
             // 0.8 s is more than the 0.75 s duration, so the zoom ends at its target and zoomTime
             // goes back to -1, idle.
             w.frame(0.8f);
             EXPECT_EQ(app.zoom(), app.zoomTarget());
             EXPECT_EQ(app.zoomTime(), -1.0f);
         }},
        {"largest zoom is the ceiling until the scripts set it",
         [](GameAppWorld& w, GameApp& app) {
             app.setZoom(50.0f);
             app.mouseWheel(1);
             w.frame(0.1f);
             app.mouseWheel(1);
             // Before the scripts set a maximum, a zoom of 50 is not pulled down: the second notch
             // aims at 50.3.
             EXPECT_FLOAT_EQ(app.zoomTarget(), 50.3f);
             w.run("setMaxWorldScale(20)");
             app.mouseWheel(1);
             // Once the scripts set a maximum, a notch aims 0.2 above the current zoom.
             EXPECT_FLOAT_EQ(app.zoomTarget(), app.zoom() + 0.2f);
         }},
        {"smooth targets are clamped",
         [](GameAppWorld&, GameApp& app) {
             app.setZoom(0.05f);
             app.mouseWheel(-10);
             // Ten notches down from 0.05 would go below the range, so the target stops at
             // MIN_ZOOM.
             EXPECT_EQ(app.zoomTarget(), GameApp::MIN_ZOOM);
             app.setZoom(99.5f);
             app.setMaxZoom(10.0f);
             app.mouseWheel(10);
             // setMaxZoom(10) does not pull the clamp down here: the target stops at MAX_ZOOM.
             EXPECT_EQ(app.zoomTarget(), GameApp::MAX_ZOOM);
         }},
        {"CONTROL without smooth zoom changes only the cursor",
         [](GameAppWorld& w, GameApp& app) {
             w.run("enableSmoothZooming(false)");
             app.setKeyDown(framework::App::KEY_CONTROL, true);
             app.mouseWheel(3);
             // With CONTROL held and smooth zoom off, the zoom and animation are left alone; the
             // notches only reach the cursor table.
             EXPECT_EQ(app.zoom(), 1.0f);
             EXPECT_EQ(app.zoomTime(), -1.0f);
             EXPECT_EQ(app.getGameLua()->getTable("cursor").getNumber("wheel"), 3.0f);
             EXPECT_TRUE(app.getGameLua()->getTable("cursor").getBoolean("wheelTriggered"));
         }},
        {"plain wheel steps and clamps",
         [](GameAppWorld& w, GameApp& app) {
             w.run("enableSmoothZooming(false)");
             app.mouseWheel(2);
             // Without smooth zoom each notch adds 0.2 straight away: 1 → 1.2 → 1.4.
             EXPECT_FLOAT_EQ(app.zoom(), 1.4f);
             app.setZoom(0.05f);
             app.mouseWheel(-3);
             EXPECT_EQ(app.zoom(), GameApp::MIN_ZOOM);
             app.setZoom(99.0f);
             app.mouseWheel(10);
             EXPECT_EQ(app.zoom(), GameApp::MAX_ZOOM);
             // previousZoom keeps the zoom from before the clamped step.
             EXPECT_EQ(app.previousZoom(), 99.0f);
         }},
        {"wheel ignored during a gesture when the scripts say so",
         [](GameAppWorld& w, GameApp& app) {
             w.os.fullscreen = true;
             w.run("setIsMultitouchMouseWheelSimulationEnabled(false)");
             w.touch({{100, 100}, {200, 100}});
             ASSERT_EQ(app.gestureState(), 1);
             app.mouseWheel(1);
             EXPECT_EQ(app.zoomTime(), -1.0f);
             // An ignored notch starts no animation and does not reach the cursor table at all.
             EXPECT_TRUE(app.getGameLua()->getTable("cursor").isNil("wheel"));
         }},
    };
    // Every case gets a fresh, newly started world, so nothing carries over between cases.
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameAppWorld world;
        c.run(world, world.start());
    }
}

TEST(GameApp, WindowedTouchesZoomOnlyThroughThePinchRule) {
    const struct {
        const char* name;
        std::vector<GameAppWorld::Point> start;
        std::vector<GameAppWorld::Point> moved;
        float zoom;
    } rows[] = {{"apart", {{100, 100}, {200, 100}}, {{50, 100}, {250, 100}}, 2.0f},
                {"from one point", {{100, 100}, {100, 100}}, {{50, 100}, {250, 100}}, 1.0f}};
    for (const auto& row : rows) {
        GameAppWorld world;
        GameApp& app = world.start();
        world.touch(row.start);
        world.touch(row.moved);
        // Outside full screen no gesture state is entered.
        EXPECT_EQ(app.gestureState(), 0) << row.name;
        EXPECT_FLOAT_EQ(app.zoom(), row.zoom) << row.name;
    }
}

TEST(GameApp, PinchInFullScreen) {
    GameAppWorld world;
    GameApp& app = world.start();
    world.os.fullscreen = true;
    lua::LuaTable zoom = app.getGameLua()->getTable("multitouchZoom");
    zoom.setNumber("zoomCoolingTime", 5.0f);
    world.touch({{100, 100}, {200, 100}});
    EXPECT_EQ(app.gestureState(), 1);
    world.touch({{90, 100}, {210, 100}});
    // The fingers moving apart (100 → 120 pixels) turn state 1 into the pinch, state 3.
    EXPECT_EQ(app.gestureState(), 3);
    // During the pinch the cooling time is held at -1; lifting the fingers sets it to 0.
    EXPECT_EQ(zoom.getNumber("zoomCoolingTime"), -1.0f);
    world.touch({{50, 100}, {250, 100}});
    // 200 pixels apart against the 100 at the start doubles the zoom to 2.
    EXPECT_FLOAT_EQ(app.zoom(), 2.0f);
    // An empty touch list lifts every finger and ends the gesture.
    world.touch({});
    EXPECT_EQ(app.gestureState(), 0);
    EXPECT_EQ(zoom.getNumber("zoomCoolingTime"), 0.0f);
}

TEST(GameApp, PinchWhoseFingersMeetLeavesTheZoom) {
    GameAppWorld world;
    GameApp& app = world.start();
    // Begun together in a window, the frame's pinch rule has no usable start distance.
    world.touch({{150, 100}, {150, 100}});
    world.touch({{100, 100}, {200, 100}});
    world.os.fullscreen = true;
    world.frame();
    ASSERT_EQ(app.gestureState(), 1);
    // Moved towards each other until they meet: the pinch starts at distance 0.
    world.touch({{150, 100}, {150, 100}});
    ASSERT_EQ(app.gestureState(), 3);
    world.touch({{140, 100}, {160, 100}});
    // A pinch that started at distance 0 has no ratio to scale by, so the zoom stays at 1 instead
    // of jumping.
    EXPECT_EQ(app.zoom(), 1.0f);
    // zoomLevel must stay a finite number even though the start distance was 0.
    EXPECT_TRUE(std::isfinite(app.getGameLua()->getNumber("zoomLevel")));
}

TEST(GameApp, SweepSpeedOverItsLastWindow) {
    const struct {
        float dt;
        std::vector<int> steps; // the first touch's x movement per frame
        float speed;
    } rows[] = {{0.1f, {50, 50, 50}, 500.0f}, {0.125f, {50, 50, 50, 50, 20, 20}, 360.0f}};
    for (const auto& row : rows) {
        GameAppWorld world;
        GameApp& app = world.start();
        world.os.fullscreen = true;
        world.touch({{100, 100}, {100, 200}});
        int x = 110;
        // Both fingers move 10 pixels the same way, which makes the gesture a sweep, state 2.
        world.touch({{x, 100}, {x, 200}});
        ASSERT_EQ(app.gestureState(), 2);
        lua::LuaTable sweep = app.getGameLua()->getTable("multitouchSweep");
        for (int step : row.steps) {
            x += step;
            world.touch({{x, 100}, {x, 200}}, row.dt);
            // sweepOffsetX is this frame's step alone; sweepCurrentX is the position reached.
            EXPECT_EQ(sweep.getNumber("sweepOffsetX"), float(step));
            EXPECT_EQ(sweep.getNumber("sweepCurrentX"), float(x));
            EXPECT_TRUE(sweep.getBoolean("isSweepping"));
        }
        // The speed is worked out when the fingers lift.
        world.touch({});
        EXPECT_EQ(app.gestureState(), 0);
        EXPECT_NEAR(sweep.getNumber("sweepSpeed"), row.speed, 0.01f);
        EXPECT_FALSE(sweep.getBoolean("isSweepping"));
    }
}

TEST(GameApp, GestureEndsForASelectedBirdAndAtLeavingFullScreen) {
    GameAppWorld world;
    GameApp& app = world.start();
    world.frame();
    world.os.fullscreen = true;
    world.frame();
    // Entering full screen releases the mouse capture.
    EXPECT_TRUE(contains(world.os.calls, "captureMouse false"));
    world.touch({{100, 100}, {200, 100}});
    ASSERT_EQ(app.gestureState(), 1);
    // Setting selectedBird from the scripts makes the next touch end the gesture in state 4.
    world.run("selectedBird = {}");
    world.touch({{100, 100}, {200, 100}});
    EXPECT_EQ(app.gestureState(), 4);
    world.touch({{100, 100}});
    // State 4 lasts while any finger is down; only lifting every finger returns it to 0.
    EXPECT_EQ(app.gestureState(), 4);
    world.touch({});
    EXPECT_EQ(app.gestureState(), 0);
    world.run("selectedBird = nil");
    world.touch({{100, 100}, {200, 100}});
    ASSERT_EQ(app.gestureState(), 1);
    world.os.fullscreen = false;
    world.frame();
    // The first frame after leaving full screen ends the gesture.
    EXPECT_EQ(app.gestureState(), 0);
    // Released once, on entering full screen.
    EXPECT_EQ(std::count(world.os.calls.begin(), world.os.calls.end(), "captureMouse false"), 1);
}

TEST(GameApp, ResolutionSwitchOnlyForThatDevice) {
    const struct {
        const char* script;
        const char* call;
        // Only the iphone4 model changes resolution: to 1280 × 960 when the full resolution is
        // asked for, to 640 × 480 otherwise. The third row keeps the model published at start-up,
        // so nothing changes.
        const char* line;
    } rows[] = {
        {"deviceModel = 'iphone4' changeResolution = true wantedResolution = 'FULL'", "setResolution 1280 960",
         "Retina resolution\n"},
        {"deviceModel = 'iphone4' changeResolution = true", "setResolution 640 480", "Half resolution\n"},
        {"changeResolution = true", nullptr, nullptr},
    };
    for (const auto& row : rows) {
        GameAppWorld world;
        GameApp& app = world.start();
        world.run(row.script);
        world.frame();
        if (row.call) {
            EXPECT_EQ(world.os.calls, std::vector<std::string>{row.call}) << row.script;
            EXPECT_TRUE(contains(world.debug.lines(), row.line)) << row.script;
            // Once the change is applied the flag is cleared, so it is not applied again on the
            // next frame.
            EXPECT_FALSE(app.getGameLua()->getBoolean("changeResolution")) << row.script;
        } else {
            EXPECT_TRUE(world.os.calls.empty()) << row.script;
        }
    }
}

TEST(GameApp, ActivationForgetsInputAndTellsTheScripts) {
    GameAppWorld world;
    GameApp& app = world.start();
    app.setKeyDown(framework::App::KEY_A, true);
    app.activate(false);
    // Deactivating drops the held key before the next frame reads the input.
    world.frame();
    EXPECT_EQ(keyed(app, "keyHold", "A"), 0.0f);
    // gamePaused reaches the scripts before that frame's update.
    EXPECT_EQ(world.calls(), "compiled updateValues createStartUpAssets gamePaused update draw");
}

TEST(GameApp, AudioActivationFollowsTheSettings) {
    const struct {
        const char* variant; // "silent": the scripts make no audio output
        const char* setting; // Lua text for settings.audioEnabled
        bool started;
    } rows[] = {{"", "nil", true}, {"", "true", true}, {"", "false", false}, {"", "'no'", true},
                {"silent", "nil", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.variant) + " " + row.setting);
        GameAppWorld world(row.variant);
        GameApp& app = world.start();
        world.run(std::string("settings.audioEnabled = ") + row.setting);
        // activateAudio succeeds in every row, even when there is no output or the settings turn
        // audio off.
        EXPECT_TRUE(app.activateAudio(true));
        EXPECT_TRUE(app.audioActive());
        audio::AudioOutput* output = world.resources().getAudioOutput();
        EXPECT_EQ(output && output->isStarted(), row.started);
        EXPECT_TRUE(app.activateAudio(false));
        EXPECT_FALSE(app.audioActive());
        // Deactivating must leave any output stopped.
        EXPECT_FALSE(output && output->isStarted());
    }
}

TEST(GameApp, TwoApplicationsInARowBehaveTheSame) {
    // Each world builds a whole application in the same process; equal results show no state left
    // behind by the first carries into the second.
    std::vector<float> zooms[2];
    for (std::vector<float>& seen : zooms) {
        GameAppWorld world;
        GameApp& app = world.start();
        world.touch({{100, 100}, {200, 100}});
        // 100 → 200 pixels doubles the zoom to 2.
        world.touch({{50, 100}, {250, 100}});
        seen.push_back(app.zoom());
        world.touch({});
        world.touch({{100, 100}, {150, 100}});
        // A second pinch, 50 → 100 pixels, doubles the zoom again, from 2 to 4: each gesture
        // scales the zoom it starts from.
        world.touch({{100, 100}, {200, 100}});
        seen.push_back(app.zoom());
        // Each of the five touches ran one frame.
        EXPECT_EQ(world.calls(), "compiled updateValues createStartUpAssets update draw update draw update draw "
                                 "update draw update draw");
    }
    EXPECT_EQ(zooms[0], zooms[1]);
    EXPECT_EQ(zooms[0], (std::vector<float>{2.0f, 4.0f}));
}

} // namespace
