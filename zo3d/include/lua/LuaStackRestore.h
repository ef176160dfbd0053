#ifndef LUA_LUASTACKRESTORE_H
#define LUA_LUASTACKRESTORE_H

#include <lua.h>

namespace lua {

class LuaState;

/**
 * Scope guard that puts the interpreter's stack top back where it was when
 * the guard was made, also when an exception passes.
 */
class LuaStackRestore {
public:
    explicit LuaStackRestore(LuaState* state);
    // Inline: every table field access makes one.
    explicit LuaStackRestore(lua_State* L) : m_L(L), m_top(lua_gettop(L)) {}
    ~LuaStackRestore() { lua_settop(m_L, m_top); }

    LuaStackRestore(const LuaStackRestore&) = delete;
    LuaStackRestore& operator=(const LuaStackRestore&) = delete;

private:
    lua_State* m_L;
    int m_top;
};

} // namespace lua

#endif
