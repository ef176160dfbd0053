#include <lua/LuaStackRestore.h>

#include <lua/LuaState.h>

namespace lua {

LuaStackRestore::LuaStackRestore(LuaState* state) : LuaStackRestore(state->lua()) {}

LuaStackRestore::LuaStackRestore(lua_State* L) : m_L(L), m_top(lua_gettop(L)) {}

LuaStackRestore::~LuaStackRestore() {
    lua_settop(m_L, m_top);
}

} // namespace lua
