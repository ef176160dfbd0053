/*
 * Scoped limit on Lua execution: the constructor saves the interpreter's current hook and installs
 * a count hook that raises a Lua error once the given number of instructions has run; the
 * destructor puts the saved hook back.
 */
#include <lua/LuaInstructionLimit.h>

#include <lua/LuaState.h>

#include <lauxlib.h>

namespace lua {

namespace {

void stop(lua_State* L, lua_Debug*) {
    luaL_error(L, "instruction limit reached");
}

} // namespace

LuaInstructionLimit::LuaInstructionLimit(LuaState* state, int instructions)
    : m_L(state->lua()), m_hook(lua_gethook(m_L)), m_mask(lua_gethookmask(m_L)), m_count(lua_gethookcount(m_L)) {
    lua_sethook(m_L, stop, LUA_MASKCOUNT, instructions);
}

LuaInstructionLimit::~LuaInstructionLimit() {
    lua_sethook(m_L, m_hook, m_mask, m_count);
}

} // namespace lua
