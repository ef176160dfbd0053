/*
 * Turns a call of a registered member's closure back into a native call: it recovers the state and
 * the functor from the closure's upvalues, rebuilds the member pointer and lets ReturnValue read
 * the arguments and push the result.
 */
#ifndef LUA_LUARAWMETHODDISPATCHER_H
#define LUA_LUARAWMETHODDISPATCHER_H

#include <lua/LuaFunctor.h>
#include <lua/LuaState.h>
#include <lua/ReturnValue.h>

namespace lua {

/** The closure body of a member registered with LuaObject::registerMethod. */
template <class T, class M>
class LuaRawMethodDispatcher;

template <class T, class C, class R, class... Args>
class LuaRawMethodDispatcher<T, R (C::*)(Args...)> {
public:
    static int dispatch(lua_State* L) {
        LuaState* state;
        LuaFunctor functor;
        LuaState::getDispatchData(L, &state, &functor);
        // The words hold the member as registered, possibly of a base C; the assignment converts
        // it into a member pointer of T.
        R (T::*member)(Args...) = functor.member<R (C::*)(Args...)>();
        return ReturnValue<R>::callMethod(state, functor.object<T>(), member);
    }
};

} // namespace lua

#endif
