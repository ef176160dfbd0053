// The Lua build as the script bridge sees it: float numbers, errors as C++ exceptions
// that pcall catches, and math.random kept inside its range.
#include "LuaTestSupport.h"

#include <lua/LuaException.h>
#include <lua/LuaObject.h>
#include <lua/LuaRandom.h>
#include <lua/LuaState.h>

#include <lang/Exception.h>
#include <lang/Format.h>

#include <gtest/gtest.h>

#include <string>

using lua::LuaState;

namespace {

// Each expression is wrapped in tostring and evaluated in one shared state. The expected texts
// show float numbers printed with six significant digits: 1234567 becomes 1.23457e+06, and
// 16777217 has no exact float, so it rounds to 16777216 and the comparison yields true. The last
// case expects the debug library to be absent.
TEST(LuaBuild, NumbersAreFloatsPrintedWithSixDigits) {
    struct Case {
        const char* expression;
        const char* text;
    } cases[] = {
        {"0.1", "0.1"},
        {"1234567", "1.23457e+06"},
        {"1/3", "0.333333"},
        {"16777217 == 16777216", "true"},
        {"type(debug)", "nil"},
    };
    LuaState state;
    for (const Case& c : cases)
        EXPECT_EQ(c.text, evalGlobal(state, "r", (std::string("tostring(") + c.expression + ")").c_str())) << c.expression;
}

class Thrower : public lua::LuaObject {
public:
    explicit Thrower(LuaState* state) : LuaObject(state) { registerMethod("fail", this, &Thrower::fail); }
    void fail() { lang::throwError(lang::Exception(lang::Format("native failure"))); }
};

TEST(LuaBuild, PcallCatchesNativeExceptionsAndTheStateGoesOn) {
    LuaState state;
    Thrower thrower(&state);
    state.globals().setTable("thrower", thrower);
    // When the registered method throws, pcall returns false as its first value, and tostring uses
    // only that first value.
    EXPECT_EQ("false", evalGlobal(state, "r", "tostring(pcall(thrower.fail))"));
    EXPECT_EQ("6", evalGlobal(state, "r", "tostring(1 + 2 + 3)"));
    try {
        runScript(state, "local t = nil\nreturn t.x");
        FAIL();
    } catch (const lua::LuaException& e) {
        EXPECT_EQ("[string \"test\"]:2: attempt to index local 't' (a nil value) (call stack not available)", messageOf(e));
    }
    EXPECT_EQ("ok", evalGlobal(state, "r", "'ok'"));
}

TEST(LuaBuild, MathRandomMappingStaysInBoundsNextToRandMax) {
    // In float, (rand() % RAND_MAX) / RAND_MAX rounds to 1 for these values.
    for (int raw : {2147483646, 2147483584}) {
        EXPECT_LT(lua::LuaRandom::fraction(raw), 1.0f) << raw;
        EXPECT_LE(lua::LuaRandom::between(raw, 1, 3), 3.0f) << raw;
        EXPECT_EQ(-5.0f, lua::LuaRandom::between(raw, -7, -5)) << raw;
    }
    // Zero maps to fraction 0 and to the low end 1 of 1..3, while 1073741824 lands on the middle
    // value 2.
    EXPECT_EQ(0.0f, lua::LuaRandom::fraction(0));
    EXPECT_EQ(1.0f, lua::LuaRandom::between(0, 1, 3));
    EXPECT_EQ(2.0f, lua::LuaRandom::between(1073741824, 1, 3));
    EXPECT_EQ(0.0f, lua::LuaRandom::fraction(2147483647));
}

} // namespace
