#ifndef LUA_RETURNVALUE_H
#define LUA_RETURNVALUE_H

#include <lua/LuaState.h>

#include <lang/String.h>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace lua {

/** How an argument or result kind of a registered member travels: read strictly, pushed as is. */
template <class A>
class LuaArgument;

template <>
class LuaArgument<float> {
public:
    static float read(LuaState* state, int index) { return state->toNumber(index); }
    static void push(LuaState* state, float value) { state->pushNumber(value); }
};

template <>
class LuaArgument<lang::String> {
public:
    static lang::String read(LuaState* state, int index) { return lang::String(state->toString(index)); }
    static void push(LuaState* state, const lang::String& value) { state->pushString(value); }
};

template <>
class LuaArgument<bool> {
public:
    static bool read(LuaState* state, int index) { return state->toBoolean(index); }
    static void push(LuaState* state, bool value) { state->pushBoolean(value); }
};

/**
 * Calls member on object with arguments read from stack positions 1 to n.
 * A braced list evaluates its elements in order, so the positions are read,
 * and a mismatch reported, in increasing order.
 */
template <class T, class R, class... Args, std::size_t... I>
R callWithArguments(LuaState* state, T* object, R (T::*member)(Args...), std::index_sequence<I...>) {
    static_assert(sizeof...(Args) <= 12, "registered members take at most 12 arguments");
    std::tuple<std::decay_t<Args>...> args{LuaArgument<std::decay_t<Args>>::read(state, int(I) + 1)...};
    (void)state;
    return (object->*member)(std::get<I>(std::move(args))...);
}

/** Calls a registered member and pushes its result; returns the number of results. */
template <class R>
class ReturnValue {
public:
    template <class T, class... Args>
    static int callMethod(LuaState* state, T* object, R (T::*member)(Args...)) {
        LuaArgument<std::decay_t<R>>::push(state, callWithArguments(state, object, member, std::index_sequence_for<Args...>()));
        return 1;
    }
};

template <>
class ReturnValue<void> {
public:
    template <class T, class... Args>
    static int callMethod(LuaState* state, T* object, void (T::*member)(Args...)) {
        callWithArguments(state, object, member, std::index_sequence_for<Args...>());
        return 0;
    }
};

} // namespace lua

#endif
