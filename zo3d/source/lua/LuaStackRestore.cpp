/*
 * Lets a LuaStackRestore be built from a LuaState by passing on its interpreter.
 */
#include <lua/LuaStackRestore.h>

#include <lua/LuaState.h>

namespace lua {

LuaStackRestore::LuaStackRestore(LuaState* state) : LuaStackRestore(state->lua()) {}


} // namespace lua
