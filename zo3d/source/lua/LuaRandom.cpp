/*
 * Replaces Lua's math.random with draws from std::rand: no arguments give a fraction below 1, and
 * one or two give a whole number in the inclusive range.
 */
#include <lua/LuaRandom.h>

#include <lauxlib.h>
#include <lua.h>

#include <cmath>
#include <cstdlib>

namespace lua {

namespace {

// Lua's own mapping of rand() onto [0, 1), kept in double precision.
double ratio(int raw) {
    return (raw % RAND_MAX) / static_cast<double>(RAND_MAX);
}

} // namespace

float LuaRandom::fraction(int raw) {
    float r = static_cast<float>(ratio(raw));
    // Where RAND_MAX is 2147483647, a ratio just under 1 rounds to 1.0f, so the result is held to
    // the largest float below 1.
    return r < 1.0f ? r : std::nextafter(1.0f, 0.0f);
}

float LuaRandom::between(int raw, int lower, int upper) {
    // Counted in double so upper - lower + 1 cannot overflow; lower 1, upper 6 and ratio 0.5 give
    // floor(3) + 1 = 4.
    double count = static_cast<double>(upper) - lower + 1;
    return static_cast<float>(std::floor(ratio(raw) * count) + lower);
}

int LuaRandom::random(lua_State* L) {
    // Drawn before the argument checks, so every call consumes one value.
    int raw = std::rand();
    switch (lua_gettop(L)) {
    case 0:
        lua_pushnumber(L, fraction(raw));
        break;
    case 1: {
        int upper = luaL_checkint(L, 1);
        luaL_argcheck(L, 1 <= upper, 1, "interval is empty");
        lua_pushnumber(L, between(raw, 1, upper));
        break;
    }
    case 2: {
        int lower = luaL_checkint(L, 1);
        int upper = luaL_checkint(L, 2);
        luaL_argcheck(L, lower <= upper, 2, "interval is empty");
        lua_pushnumber(L, between(raw, lower, upper));
        break;
    }
    default:
        return luaL_error(L, "wrong number of arguments");
    }
    return 1;
}

} // namespace lua
