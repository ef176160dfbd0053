#ifndef LUA_LUAINSTRUCTIONLIMIT_H
#define LUA_LUAINSTRUCTIONLIMIT_H

#include <lua.h>

namespace lua {

class LuaState;

/**
 * Scope guard that bounds the scripts run meanwhile: after the given number
 * of interpreter instructions the running script raises the error
 * "instruction limit reached". The hook that was set before comes back with
 * the guard's end. For outside input that could loop for ever.
 */
class LuaInstructionLimit {
public:
    LuaInstructionLimit(LuaState* state, int instructions);
    ~LuaInstructionLimit();

    LuaInstructionLimit(const LuaInstructionLimit&) = delete;
    LuaInstructionLimit& operator=(const LuaInstructionLimit&) = delete;

private:
    lua_State* m_L;
    lua_Hook m_hook;
    int m_mask;
    int m_count;
};

} // namespace lua

#endif
