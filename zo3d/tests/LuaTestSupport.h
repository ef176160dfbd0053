#ifndef ZO3D_TESTS_LUATESTSUPPORT_H
#define ZO3D_TESTS_LUATESTSUPPORT_H

#include <lua/LuaState.h>

#include <lang/Throwable.h>

#include <cstring>
#include <string>

/** The whole message of an exception. */
inline std::string messageOf(const lang::Throwable& e) {
    return e.getMessage().format().c_str();
}

/** Compiles and runs script as the chunk name, with env (when given) as its environment. */
inline void runScript(lua::LuaState& state, const char* script, lua::LuaTable* env = nullptr,
                      const char* name = "test") {
    state.compile(script, static_cast<int>(std::strlen(script)), name, env);
}

/** The global name after running "name = <expression>". */
inline std::string evalGlobal(lua::LuaState& state, const char* name, const char* expression) {
    std::string script = std::string(name) + " = " + expression;
    runScript(state, script.c_str());
    return state.globals().getString(name).c_str();
}

#endif
