#ifndef LUA_LUAEXCEPTION_H
#define LUA_LUAEXCEPTION_H

#include <lang/Exception.h>

namespace lua {

/** A script error, with the script call stack in its message. */
class LuaException : public lang::Exception {
public:
    using lang::Exception::Exception;
};

/** A script error's message without the call stack that follows it: what a player is shown. */
lang::String withoutCallStack(const lang::String& message);

} // namespace lua

#endif
