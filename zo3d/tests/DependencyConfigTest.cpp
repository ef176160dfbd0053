// Checks the Lua and Box2D builds the engine links: Lua with float numbers and errors
// as C++ exceptions, Box2D with the game's slop and sleep settings. Everything is
// observed through the libraries' behaviour, since a header could disagree with the
// library it was installed beside.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <stdexcept>
#include <string>
#include <type_traits>

static_assert(std::is_same<lua_Number, float>::value, "the float Lua build's headers are in use");

namespace {

class LuaState {
public:
    LuaState() : m_state(luaL_newstate()) { luaL_openlibs(m_state); }
    ~LuaState() { lua_close(m_state); }
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    operator lua_State*() const { return m_state; }

    // Runs a chunk returning one value and gives that value as text.
    std::string eval(const char* chunk) {
        if (luaL_dostring(m_state, chunk) != 0) {
            std::string error = lua_tostring(m_state, -1);
            lua_pop(m_state, 1);
            ADD_FAILURE() << chunk << ": " << error;
            return error;
        }
        const char* text = lua_tostring(m_state, -1);
        std::string result = text ? text : "(no text)";
        lua_pop(m_state, 1);
        return result;
    }

private:
    lua_State* m_state;
};

int throwNativeError(lua_State*) {
    throw std::runtime_error("native failure");
}

TEST(LuaConfig, NumbersAreFloatsPrintedWithSixDigits) {
    struct Case {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"return tostring(1/3)", "0.333333"},
        {"return tostring(0.1)", "0.1"},
        {"return tostring(123456789)", "1.23457e+08"},
        // 2^24 + 1 has no float: only single-precision arithmetic calls these equal.
        {"return tostring(2^24 + 1 == 2^24)", "true"},
    };
    LuaState lua;
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, lua.eval(c.chunk)) << c.chunk;
    }
}

TEST(LuaConfig, PcallCatchesNativeExceptionAndStateStaysUsable) {
    LuaState lua;
    lua_register(lua, "throwNativeError", throwNativeError);

    EXPECT_EQ("false", lua.eval("return tostring((pcall(throwNativeError)))"));
    EXPECT_EQ("false", lua.eval("return tostring((pcall(function() throwNativeError() end)))"));
    EXPECT_EQ(0, lua_gettop(lua));
    EXPECT_EQ("6", lua.eval("local t = {} for i = 1, 3 do t[i] = i end"
                            " return tostring(t[1] + t[2] + t[3])"));
    EXPECT_EQ("boom", lua.eval("local ok, e = pcall(error, 'boom') return e"));
}

// Steps of 1/64 s add up exactly, so the sleep timer reaches 0.25 s on step 16.
constexpr float TIME_STEP = 1.0f / 64.0f;

void step(b2World& world, int count) {
    for (int i = 0; i < count; ++i) {
        world.Step(TIME_STEP, 8, 3);
    }
}

b2Body* addFreeBody(b2World& world, float speed) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.linearVelocity.Set(speed, 0.0f);
    return world.CreateBody(&def);
}

TEST(Box2DConfig, BodyBelowSleepToleranceSleepsAfterQuarterSecond) {
    // Speeds below the linear sleep tolerance of 0.1 m/s (0.09 would stay awake with
    // the library's default of 0.01) sleep after 0.25 s, not the default 0.5 s.
    for (float speed : {0.0f, 0.09f}) {
        b2World world(b2Vec2(0.0f, 0.0f));
        b2Body* body = addFreeBody(world, speed);
        step(world, 15);
        EXPECT_TRUE(body->IsAwake()) << "speed " << speed << " after 15 steps";
        step(world, 1);
        EXPECT_FALSE(body->IsAwake()) << "speed " << speed << " after 16 steps";
    }
}

TEST(Box2DConfig, BodyAboveSleepToleranceStaysAwake) {
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* body = addFreeBody(world, 0.11f);
    step(world, 128);
    EXPECT_TRUE(body->IsAwake());
}

TEST(Box2DConfig, PositionCorrectionLeavesLinearSlopOfPenetration) {
    // A ball sunk deep into the ground is pushed out until it overlaps by exactly the
    // linear slop (0.05 m; the library's default is 0.005 m).
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(-10.0f, 0.0f), b2Vec2(10.0f, 0.0f));
    ground->CreateFixture(&edge, 0.0f);

    const float radius = 0.5f;
    b2BodyDef ballDef;
    ballDef.type = b2_dynamicBody;
    ballDef.allowSleep = false;
    ballDef.position.Set(0.0f, radius - 0.3f);
    b2Body* ball = world.CreateBody(&ballDef);
    b2CircleShape circle;
    circle.m_radius = radius;
    ball->CreateFixture(&circle, 1.0f);

    step(world, 128);
    const float overlap = radius + edge.m_radius - ball->GetPosition().y;
    EXPECT_NEAR(0.05f, overlap, 0.002f);
}

}  // namespace
