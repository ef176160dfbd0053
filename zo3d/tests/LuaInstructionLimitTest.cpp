// The instruction limit: what runs too long stops with a script error, and the
// hook that was there before comes back.
#include "LuaTestSupport.h"

#include <lua/LuaException.h>
#include <lua/LuaInstructionLimit.h>

#include <gtest/gtest.h>

#include <string>

namespace {

int s_hookCalls = 0;
void countCalls(lua_State*, lua_Debug*) {
    ++s_hookCalls;
}

TEST(LuaInstructionLimit, StopsWhatRunsTooLongInsideAProtectedCall) {
    lua::LuaState state;
    {
        lua::LuaInstructionLimit limit(&state, 1000);
        try {
            state.protectedCall([&] { runScript(state, "a = 1 while true do end"); });
            FAIL() << "nothing thrown";
        } catch (const lua::LuaException& e) {
            EXPECT_NE(std::string::npos, messageOf(e).find("instruction limit reached")) << messageOf(e);
        }
        // Below the limit a script runs to its end.
        runScript(state, "b = 0 for i = 1, 100 do b = b + i end");
    }
    EXPECT_EQ("1 5050", evalGlobal(state, "r", "a .. ' ' .. b"));
    EXPECT_EQ(0, state.top());
    // Without the guard the same count of instructions runs on.
    runScript(state, "c = 0 for i = 1, 5000 do c = c + 1 end");
    EXPECT_EQ("5000", evalGlobal(state, "r", "c"));
}

TEST(LuaInstructionLimit, GivesBackTheHookThatWasSet) {
    lua::LuaState state;
    lua_sethook(state.lua(), countCalls, LUA_MASKCOUNT, 7);
    {
        lua::LuaInstructionLimit limit(&state, 1000);
        EXPECT_EQ(LUA_MASKCOUNT, lua_gethookmask(state.lua()));
        EXPECT_EQ(1000, lua_gethookcount(state.lua()));
    }
    EXPECT_EQ(countCalls, lua_gethook(state.lua()));
    EXPECT_EQ(7, lua_gethookcount(state.lua()));
    s_hookCalls = 0;
    runScript(state, "for i = 1, 100 do end");
    EXPECT_LT(0, s_hookCalls);
    lua_sethook(state.lua(), nullptr, 0, 0);
}

} // namespace
