#ifndef LUA_LUAOBJECT_H
#define LUA_LUAOBJECT_H

#include <lua/LuaFunctor.h>
#include <lua/LuaRawMethodDispatcher.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>
#include <lua/LuaStateMethodDispatcher.h>
#include <lua/LuaTable.h>

#include <lang/String.h>

namespace lua {

/**
 * Base of script-visible native objects: a table holding the object at
 * element 0, the globals under "_G", itself under "this", and one closure
 * per registered member. Scripts call the closures with dot syntax; the
 * object must outlive every such call and die before its LuaState.
 */
class LuaObject : public LuaTable {
public:
    explicit LuaObject(LuaState* state);

    /** table[name] = a closure of fn with the functor's three words as upvalues. */
    void registerClosure(const char* name, const LuaFunctor* functor, lua_CFunction fn);

    /**
     * table[name] = a function reading float, lang::String and bool
     * arguments strictly from positions 1 to n (at most 12) and pushing
     * member's float, lang::String or bool result (nothing for void).
     */
    template <class T, class M>
    void registerMethod(const char* name, T* object, M member) {
        LuaFunctor functor(object, member);
        registerClosure(name, &functor, &LuaRawMethodDispatcher<T, M>::dispatch);
    }

    /** table[name] = a function handing the state to member, which returns its result count. */
    template <class T>
    void registerLuaMethod(const char* name, T* object, int (T::*member)(LuaState*)) {
        LuaStackRestore restore(state());
        state()->pushTable(this);
        state()->pushString(name);
        state()->pushMethodClosure(object, member);
        state()->setTable(-3);
    }

    /**
     * Calls table[name] (raw lookup) unprotected with lang::String,
     * const char*, float and bool arguments, expecting no results.
     * @exception LuaException when it is no function or the script fails.
     */
    void call(const char* name);

    template <class... Args>
    void call(const char* name, Args... args) {
        LuaStackRestore restore(state());
        pushMember(name);
        (pushArgument(args), ...);
        state()->call(sizeof...(Args), 0);
    }

    /** Starts table[name] as a coroutine of the state; the status (0 done, 1 yielded). */
    int resume(const char* name);

private:
    void pushArgument(const lang::String& value) { state()->pushString(value); }
    void pushArgument(const char* value) { state()->pushString(value); }
    void pushArgument(float value) { state()->pushNumber(value); }
    void pushArgument(bool value) { state()->pushBoolean(value); }
};

} // namespace lua

#endif
