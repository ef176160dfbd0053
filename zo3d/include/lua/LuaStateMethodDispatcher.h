#ifndef LUA_LUASTATEMETHODDISPATCHER_H
#define LUA_LUASTATEMETHODDISPATCHER_H

#include <lua/LuaFunctor.h>
#include <lua/LuaState.h>

namespace lua {

/**
 * The closure body of a member that reads its own arguments: it gets the
 * state and returns the number of results it pushed.
 */
template <class T>
class LuaStateMethodDispatcher {
public:
    static int dispatch(lua_State* L) {
        LuaState* state;
        LuaFunctor functor;
        LuaState::getDispatchData(L, &state, &functor);
        int (T::*member)(LuaState*) = functor.member<int (T::*)(LuaState*)>();
        return (functor.object<T>()->*member)(state);
    }
};

template <class T>
void LuaState::pushMethodClosure(T* object, int (T::*member)(LuaState*)) {
    LuaFunctor functor(object, member);
    for (int i = 0; i < LuaFunctor::WORDS; ++i)
        pushLightUserData(functor.word(i));
    pushCClosure(&LuaStateMethodDispatcher<T>::dispatch, LuaFunctor::WORDS);
}

} // namespace lua

#endif
