#ifndef LUA_LUARANDOM_H
#define LUA_LUARANDOM_H

struct lua_State;

namespace lua {

/**
 * The interpreter's math.random, computed in double: in float, a rand()
 * value next to RAND_MAX rounds up to 1, and math.random(u) then gives u + 1.
 * Argument errors are Lua's own; math.randomseed stays Lua's.
 */
class LuaRandom {
public:
    /** The function installed as math.random. */
    static int random(lua_State* L);

    /** math.random() for the rand() value raw: in [0, 1). */
    static float fraction(int raw);
    /** math.random(lower, upper) for the rand() value raw: an integer in [lower, upper]. */
    static float between(int raw, int lower, int upper);
};

} // namespace lua

#endif
