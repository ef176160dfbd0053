/*
 * Binds a Lua table to a native object: slot 0 holds the object's pointer for
 * LuaState::getThisPtr, and the fields _G and this give scripts the globals and the table itself.
 * registerClosure stores a functor as light-userdata upvalues that getDispatchData unpacks.
 */
#include <lua/LuaObject.h>

namespace lua {

LuaObject::LuaObject(LuaState* state) : LuaTable(state) {
    LuaStackRestore restore(state);
    state->pushTable(this);
    state->pushLightUserData(this);
    state->rawSetI(-2, 0);
    state->pushString("_G");
    state->push(LUA_GLOBALSINDEX);
    state->setTable(-3);
    state->pushString("this");
    state->pushTable(this);
    state->setTable(-3);
}

void LuaObject::registerClosure(const char* name, const LuaFunctor* functor, lua_CFunction fn) {
    LuaStackRestore restore(state());
    state()->pushTable(this);
    state()->pushString(name);
    for (int i = 0; i < LuaFunctor::WORDS; ++i)
        state()->pushLightUserData(functor->word(i));
    state()->pushCClosure(fn, LuaFunctor::WORDS);
    state()->setTable(-3);
}

void LuaObject::call(const char* name) {
    LuaStackRestore restore(state());
    pushMember(name);
    state()->call(0, 0);
}

// Without a stack restore, whatever the coroutine yields or returns stays on the stack.
int LuaObject::resume(const char* name) {
    pushMember(name);
    return state()->resume(0);
}

} // namespace lua
