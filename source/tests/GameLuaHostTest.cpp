// The host as a whole: the script index, its environment, callbacks and the state after construction.
#include "support/GameLuaFixture.h"

#include <lua/LuaException.h>
#include <pf/DeviceID.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// TYPED rows are called with sample arguments of their signature. RAW rows are only checked to
// exist as functions, because they take arguments this table cannot describe.
enum Binding { TYPED, RAW };

/** A row of the script index: argument and result types as s(tring), n(umber), b(oolean); "" for none. */
struct Row {
    const char* name;
    Binding binding;
    const char* args;
    const char* result;
    // The field is an int so that it can hold true (1) or RAISES (2).
    int built; // true: the sample arguments run; RAISES: they make it raise
};

// RAISES must differ from true's value 1, since both are stored in the same int field.
const int RAISES = 2;

// The host exposes one row per function, 118 in all, as the count check below insists. createBox's
// "ssnnnnnnnbbn", for example, means two strings, seven numbers, two booleans and a number.
const Row INDEX[] = {
    {"requestExit", TYPED, "", "", true},
    {"print", TYPED, "s", "", true},
    {"setBGColor", TYPED, "nnn", "", true},
    {"captureMouse", TYPED, "b", "", true},
    {"isMouseCaptured", TYPED, "", "b", true},
    {"setFullScreenMode", TYPED, "b", "", true},
    {"setResolution", TYPED, "nn", "", true},
    {"isInFullScreenMode", TYPED, "", "b", true},
    {"setIsMultitouchMouseWheelSimulationEnabled", TYPED, "b", "", true},
    {"doesMouseClickSetsTouchCount", TYPED, "", "b", true},
    {"enableSmoothZooming", TYPED, "b", "", true},
    {"requestLatestVersionNumber", TYPED, "", "", true},
    {"checkForUpdates", TYPED, "", "", true},
    {"callVersionUpdater", TYPED, "", "", true},
    {"createBox", TYPED, "ssnnnnnnnbbn", "", true},
    {"createCircle", TYPED, "ssnnnnnnbbn", "", true},
    {"createPolygon", TYPED, "ssnnnnnnnbbn", "", true},
    {"createJoint", RAW, "", "", true},
    {"createJoints", RAW, "", "", true},
    {"createThemeSprite", TYPED, "ssnnnnnnnb", "", true},
    {"removeThemeSprite", TYPED, "sn", "", true},
    {"modifyThemeSprite", TYPED, "snnnnnn", "", true},
    {"rotateThemeSprites", TYPED, "n", "", true},
    {"setThemeSprite", TYPED, "ssn", "", true},
    {"destroyJoint", TYPED, "s", "", true},
    {"setJointParameters", RAW, "", "", true},
    {"clearVertices", TYPED, "", "", true},
    {"addVertex", TYPED, "nn", "", true},
    {"applyImpulse", TYPED, "snnnn", "", true},
    {"applyForce", TYPED, "snnnn", "", true},
    {"setPosition", TYPED, "snn", "", true},
    {"setRotation", TYPED, "sn", "", true},
    {"setVelocity", TYPED, "snn", "", true},
    {"setAngularVelocity", TYPED, "sn", "", true},
    {"getAngularVelocity", TYPED, "s", "n", true},
    {"getVelocity", TYPED, "s", "n", true},
    {"setPhysicsSimulationScale", TYPED, "n", "", true},
    {"setPhysicsEnabled", TYPED, "b", "", true},
    {"isPhysicsEnabled", TYPED, "", "b", true},
    {"setTopLeft", TYPED, "nn", "", true},
    {"setMaxWorldScale", TYPED, "n", "", true},
    {"removeObject", TYPED, "s", "", true},
    {"setEditing", TYPED, "b", "", true},
    {"setWorldScale", TYPED, "n", "", true},
    {"drawRect", TYPED, "nnnnnnnnb", "", true},
    {"drawTexturedRect", TYPED, "snnnnb", "", true},
    {"removeJointsFromObject", TYPED, "s", "", true},
    {"setRenderState", RAW, "", "", true},
    {"loadLevel", TYPED, "s", "", RAISES},
    {"saveLevel", TYPED, "s", "", true},
    {"saveLuaFile", TYPED, "ssb", "", true},
    {"createDirectory", TYPED, "s", "", true},
    {"checkDirectory", TYPED, "s", "b", true},
    {"drawGameNative", TYPED, "", "", true},
    {"drawBackgroundNative", TYPED, "", "", true},
    {"drawLayer", TYPED, "n", "", true},
    {"drawLevelParticlesNative", TYPED, "n", "", true},
    {"drawMenuParticlesNative", TYPED, "", "", true},
    {"updateMenuParticlesNative", TYPED, "n", "", true},
    {"setMenuParticlesScale", TYPED, "n", "", true},
    {"clearParticlesNative", TYPED, "", "", true},
    {"enableInGameParticlesNative", TYPED, "b", "", true},
    {"setSprite", TYPED, "ss", "", true},
    {"setMaterial", TYPED, "ss", "", true},
    {"setTexture", TYPED, "ss", "", true},
    {"setTheme", TYPED, "s", "", RAISES},
    {"setSleeping", TYPED, "sb", "", true},
    {"drawLine2D", TYPED, "nnnnnnnnn", "", true},
    {"drawCompoSprite", TYPED, "snn", "", true},
    {"throwException", TYPED, "s", "", RAISES},
    {"drawForegroundNative", TYPED, "", "", true},
    {"setObjectParameter", TYPED, "snn", "", true},
    {"setCollisionEnabled", TYPED, "sb", "", true},
    {"clipText", TYPED, "ssn", "", RAISES},
    {"startNewTrajectory", TYPED, "", "", true},
    {"addToTrajectory", TYPED, "nnn", "", true},
    {"addPuffToTrajectory", TYPED, "nnn", "", true},
    {"setLevelLimits", TYPED, "nnnn", "", true},
    {"setParticleSystemLimits", TYPED, "nn", "", true},
    {"goToTaskSwitcherLua", TYPED, "", "", true},
    {"setGameOn", TYPED, "b", "", true},
    {"checkForLuaFile", TYPED, "s", "b", true},
    {"initGameCenter", TYPED, "", "", true},
    {"getLeaderboardScoresForPlayers", TYPED, "", "", true},
    {"getLeaderboardScoresForRange", TYPED, "snn", "", true},
    {"showLeaderboards", TYPED, "", "", true},
    {"showAchievements", TYPED, "", "", true},
    {"postHighscore", TYPED, "sn", "", true},
    {"unlockAchievement", TYPED, "ss", "", true},
    {"showAdvertisement", TYPED, "", "", true},
    {"hideAdvertisement", TYPED, "", "", true},
    {"showVideoAdvertisement", TYPED, "", "", true},
    {"requestVideoAd", TYPED, "", "", true},
    {"requestAndShowVideo", TYPED, "", "", true},
    {"requestAd", TYPED, "", "", true},
    {"logFlurryEvent", TYPED, "s", "", true},
    {"logFlurryEventWithParam", TYPED, "sss", "", true},
    {"logFlurryEventWithParams", TYPED, "ss", "", true},
    {"enableiAds", TYPED, "", "", true},
    {"disableiAds", TYPED, "", "", true},
    {"requestInterstitial", TYPED, "", "", true},
    {"showInterstitial", TYPED, "", "", true},
    {"createZarmoNews", TYPED, "nnnn", "", true},
    {"destroyZarmoNews", TYPED, "", "", true},
    {"loadZarmoNewsContent", TYPED, "s", "", true},
    {"reloadZarmoNewsContent", TYPED, "", "", true},
    {"showZarmoNews", TYPED, "", "", true},
    {"hideZarmoNews", TYPED, "", "", true},
    {"playVideo", TYPED, "s", "", true},
    {"getAngle", TYPED, "s", "n", true},
    {"getIntersectingObjects", RAW, "", "", true},
    {"getRayCastedObjects", RAW, "", "", true},
    {"checkJointLimits", TYPED, "s", "", true},
    {"getWorldPoint", RAW, "", "", true},
    {"getLocalPoint", RAW, "", "", true},
    {"printGlobals", TYPED, "", "", true},
    {"setGameParameters", RAW, "", "", true},
    {"loadLuaFileToObject", RAW, "", "", true},
};

/** Lua values of the argument types: a string, 1.5 and true. */
std::string arguments(const std::string& types) {
    // The letters are joined with commas: "snb" gives "'a', 1.5, true". Any letter other than s or
    // n yields true, and "" yields an empty argument list.
    std::string text;
    for (char t : types) {
        if (!text.empty())
            text += ", ";
        text += t == 's' ? "'a'" : t == 'n' ? "1.5" : "true";
    }
    return text;
}

const char* luaType(char t) {
    // These are the type names Lua's type() returns, compared against the firstType an Outcome
    // reports.
    return t == 's' ? "string" : t == 'n' ? "number" : "boolean";
}

const char* typeName(char t) {
    // These are the upper-case names the host's type errors print, used to build the expected
    // message.
    return t == 's' ? "STRING" : t == 'n' ? "NUMBER" : "BOOLEAN";
}

// ok is false when running the script threw. Then results and firstType are empty and error holds
// the formatted message.
struct Outcome {
    bool ok;
    int results;
    std::string firstType;
    std::string error;
};

/** The host table is the scripts' whole environment: Lua's own functions come through "_G". */
const std::string BASE = "local type, pcall, select, tostring, pairs, next, rawequal, getfenv, table = _G.type, _G.pcall, "
                         "_G.select, _G.tostring, _G.pairs, _G.next, _G.rawequal, _G.getfenv, _G.table ";

/**
 * Calls the function from a script in a fresh host: a native error leaves the
 * interpreter's call records behind, so each call gets its own.
 */
Outcome callOnce(const std::string& name, const std::string& args) {
    // A fresh fixture per call keeps one failed call's leftovers out of the next.
    GameLuaFixture f;
    try {
        // What the creation functions need: the scripts' object table and a triangle.
        f.run("objects.world = {} addVertex(0, 0) addVertex(1, 0) addVertex(0, 1)");
        // pack counts results with select('#'), so a returned nil still counts. With no results,
        // r[1] is nil and firstType becomes "nil".
        f.run(BASE + "local function pack(...) return {n = select('#', ...), ...} end "
              "local r = pack(" + name + "(" + args + ")) results, firstType = r.n, type(r[1])");
    } catch (const lang::Throwable& e) {
        return {false, 0, "", e.getMessage().format().c_str()};
    }
    // The counts and types are read back from the host table, where the script's globals landed.
    return {true, static_cast<int>(f.host->getNumber("results")), f.host->getString("firstType").c_str(), ""};
}

// Each row is checked three ways. The name must be a function. The full sample call must succeed
// with the listed result count and type, unless the row raises. One argument fewer must fail,
// naming the last type and its position. For example, setResolution "nn" called with "1.5" must
// report NUMBER at stack position 2 but found INVALID.
TEST(GameLuaHost, IndexHas118FunctionsWithTheirSignatures) {
    ASSERT_EQ(118u, sizeof(INDEX) / sizeof(INDEX[0]));
    for (const Row& row : INDEX) {
        SCOPED_TRACE(row.name);
        {
            // Ended before the calls' own fixtures, which leave no per-user folder for its end's save.
            GameLuaFixture f;
            f.run(BASE + "isFunction = type(" + row.name + ") == 'function'");
            EXPECT_TRUE(f.host->getBoolean("isFunction"));
        }
        if (row.binding == RAW)
            continue;
        const std::string types = row.args;
        const Outcome right = callOnce(row.name, arguments(types));
        // These rows fail even with arguments of the right types.
        if (row.built == RAISES) {
            EXPECT_FALSE(right.ok);
        } else {
            EXPECT_TRUE(right.ok) << right.error;
            if (*row.result) {
                EXPECT_EQ(1, right.results);
                EXPECT_EQ(luaType(*row.result), right.firstType);
            } else {
                EXPECT_EQ(0, right.results);
            }
        }
        // A function without arguments has no shorter call to try.
        if (types.empty())
            continue;
        const Outcome shortOne = callOnce(row.name, arguments(types.substr(0, types.size() - 1)));
        EXPECT_FALSE(shortOne.ok);
        const std::string expected = std::string("Excepted type ") + typeName(types.back()) + " at stack position " +
                                     std::to_string(types.size()) + " but found INVALID";
        EXPECT_NE(std::string::npos, shortOne.error.find(expected)) << shortOne.error;
    }
}

TEST(GameLuaHost, WrongArgumentTypesAreScriptErrors) {
    // Numbers are not converted to strings: print(5) is a type error at position 1.
    const Outcome printNumber = callOnce("print", "5");
    EXPECT_FALSE(printNumber.ok);
    EXPECT_NE(std::string::npos, printNumber.error.find("Excepted type STRING at stack position 1 but found NUMBER"))
        << printNumber.error;
    // A missing first argument is reported as INVALID, not as nil.
    const Outcome noName = callOnce("getVelocity", "");
    EXPECT_NE(std::string::npos, noName.error.find("Excepted type STRING at stack position 1 but found INVALID"))
        << noName.error;
}

TEST(GameLuaHost, TableHoldsOnlyFunctionsAndPublishedGlobals) {
    GameLuaFixture f;
    f.run(BASE + "local list = {} for k in pairs(this) do list[#list + 1] = tostring(k) end hostKeys = table.concat(list, ',')");
    std::set<std::string> keys;
    std::string all = f.host->getString("hostKeys").c_str();
    // Splitting runs while start <= size, so "a,b" yields "a" and "b", and an empty list yields
    // one empty key.
    for (size_t start = 0, end; start <= all.size(); start = end + 1) {
        end = all.find(',', start);
        if (end == std::string::npos)
            end = all.size();
        keys.insert(all.substr(start, end - start));
    }
    // The host table may hold only these sixteen entries plus the 118 index names, so any new
    // global fails the comparison.
    std::set<std::string> expected = {"0", "_G", "this", "uniqueDeviceId", "screenWidth", "screenHeight",
                                      "keyPressed", "keyReleased", "keyHold", "cursor", "multitouchSweep",
                                      "multitouchZoom", "clippedText", "objects", "highscores", "settings"};
    for (const Row& row : INDEX)
        expected.insert(row.name);
    EXPECT_EQ(expected, keys);
}

TEST(GameLuaHost, ConstructionPublishesItsTablesAndTheWorld) {
    GameLuaFixture f;
    // Construction leaves these tables empty and sets the zoom cooling time to -1.
    f.run(BASE + "coolingTime = multitouchZoom.zoomCoolingTime "
          "emptyTables = next(objects) == nil and next(clippedText) == nil and next(highscores) == nil "
          "  and next(settings) == nil and next(keyPressed) == nil and next(cursor) == nil "
          "sizeTypes = type(screenWidth) .. type(screenHeight)");
    EXPECT_EQ(-1.0f, f.host->getNumber("coolingTime"));
    EXPECT_TRUE(f.host->getBoolean("emptyTables"));
    EXPECT_EQ("numbernumber", std::string(f.host->getString("sizeTypes").c_str()));
    // The screen size published at construction is 640 by 480 here.
    EXPECT_EQ(640.0f, f.host->getNumber("screenWidth"));
    EXPECT_EQ(480.0f, f.host->getNumber("screenHeight"));
    EXPECT_EQ(std::string(pf::DeviceID().getDeviceIDHash().c_str()), f.host->getString("uniqueDeviceId").c_str());
    // blockTable is not published at construction, so it stays nil.
    EXPECT_TRUE(f.host->isNil("blockTable"));

    b2World* world = f.host->world();
    ASSERT_NE(nullptr, world);
    // Gravity points along positive y at 20. Sleeping is allowed, and forces are not cleared
    // automatically.
    EXPECT_EQ(b2Vec2(0.0f, 20.0f), world->GetGravity());
    EXPECT_TRUE(world->GetAllowSleeping());
    EXPECT_FALSE(world->GetAutoClearForces());
}

TEST(GameLuaHost, ScriptsRunInTheHostTable) {
    GameLuaFixture f;
    // The script's globals go to the host table, whose print is the host's own. _G leads to Lua's
    // real globals, where _G._G.print is the same function as _G.print.
    f.run(BASE + "x = 1 thisIsHost = rawequal(this, getfenv(1)) ownPrint = _G.print ~= print "
          "  and _G.print == _G._G.print and type(_G.print) == 'function'");
    EXPECT_EQ(1.0f, f.host->getNumber("x"));
    // x never reaches Lua's real globals.
    EXPECT_TRUE(f.lua->globals().isNil("x"));
    EXPECT_TRUE(f.host->getBoolean("thisIsHost"));
    EXPECT_TRUE(f.host->getBoolean("ownPrint"));
    // Lua's own print must remain a C function in the real globals, untouched by the host.
    f.lua->globals().pushMember("print");
    EXPECT_TRUE(lua_iscfunction(f.lua->lua(), -1)) << "Lua's own print";
    // The pushed value is popped so the stack is left as it was found.
    f.lua->pop(1);
}

TEST(GameLuaHost, NativeCodeCallsCallbacksByName) {
    {
        GameLuaFixture f;
        f.run(BASE + "function update(dt, again) got = type(dt) .. ' ' .. type(again) gotSum = dt + again end");
        // The floats arrive in the script as two Lua numbers, and 1.5 + 1.5 gives 3.
        f.host->call("update", 1.5f, 1.5f);
        EXPECT_EQ("number number", std::string(f.host->getString("got").c_str()));
        EXPECT_EQ(3.0f, f.host->getNumber("gotSum"));
    }
    GameLuaFixture f;
    // Calling a callback the script never defined raises a LuaException.
    EXPECT_THROW(f.host->call("draw"), lua::LuaException);
}

TEST(GameLuaHost, ZoomFunctionsReachTheApplication) {
    GameLuaFixture f;
    // setWorldScale sets the host's scale along with the app's current and previous zoom. The
    // other calls set the maximum zoom and turn both flags off.
    f.run("setWorldScale(2.5) setMaxWorldScale(3) enableSmoothZooming(false) "
          "setIsMultitouchMouseWheelSimulationEnabled(false) touchCount = doesMouseClickSetsTouchCount()");
    EXPECT_EQ(2.5f, f.host->worldScale());
    EXPECT_EQ(2.5f, f.app.appZoom);
    EXPECT_EQ(2.5f, f.app.appPreviousZoom);
    EXPECT_EQ(3.0f, f.app.maxZoom);
    EXPECT_FALSE(f.app.smoothZoom);
    EXPECT_FALSE(f.app.wheelDuringGesture);
    EXPECT_TRUE(f.host->isBoolean("touchCount"));
    // The touch-count query answers with the boolean false, not nil.
    EXPECT_FALSE(f.host->getBoolean("touchCount"));
}

/** An application without the zoom link, as tools have. */
class PlainApp : public framework::App {
public:
    // No other behaviour is added; the base App is given only the platform.
    explicit PlainApp(framework::OSInterface* os) : framework::App(os) {}
    // The frame update does nothing, since this test runs no frames.
    void update(float, gr::Context*, int) override {}
};

TEST(GameLuaHost, WithoutTheLinkOnlyTheWorldScaleChanges) {
    // The host saves its settings at its end: into a folder of the test's own.
    const UserFolder user;
    RecordingOS os;
    PlainApp app(&os);
    NullContext context;
    lang::Ptr<lua::LuaState> lua = new lua::LuaState();
    game::Resources resources(&context);
    // Declared last, the host is destroyed first, before the resources, app, platform and folder
    // it uses.
    std::unique_ptr<GameLua> host(new GameLua(&app, &resources, lua, &context));
    const std::string text = "setWorldScale(2) setMaxWorldScale(3) enableSmoothZooming(false) "
                             "setIsMultitouchMouseWheelSimulationEnabled(false)";
    // The effects checked right after show the chunk has already run in the host.
    lua->compile(text.c_str(), static_cast<int>(text.size()), "test", host.get());
    EXPECT_EQ(2.0f, host->worldScale());
    // Without the app's zoom link, the other calls neither fail nor reach the platform.
    EXPECT_TRUE(os.calls.empty());
}

} // namespace
