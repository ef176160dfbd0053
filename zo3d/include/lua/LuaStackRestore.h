#ifndef LUA_LUASTACKRESTORE_H
#define LUA_LUASTACKRESTORE_H

struct lua_State;

namespace lua {

class LuaState;

/**
 * Scope guard that puts the interpreter's stack top back where it was when
 * the guard was made, also when an exception passes.
 */
class LuaStackRestore {
public:
    explicit LuaStackRestore(LuaState* state);
    explicit LuaStackRestore(lua_State* L);
    ~LuaStackRestore();

    LuaStackRestore(const LuaStackRestore&) = delete;
    LuaStackRestore& operator=(const LuaStackRestore&) = delete;

private:
    lua_State* m_L;
    int m_top;
};

} // namespace lua

#endif
