#include <lua/LuaState.h>

#include <lua/LuaException.h>
#include <lua/LuaRandom.h>
#include <lua/LuaStackRestore.h>

#include <io/InputStream.h>
#include <lang/Format.h>
#include <lang/Throwable.h>

#include <lauxlib.h>
#include <lualib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>

namespace lua {

namespace {

const char CALL_STACK_HEADING[] = "\nCall stack:\n";
const char NO_CALL_STACK[] = " (call stack not available)";

} // namespace

lang::String withoutCallStack(const lang::String& message) {
    int end = message.indexOf(CALL_STACK_HEADING);
    if (end < 0)
        end = message.indexOf(NO_CALL_STACK);
    return end < 0 ? message : lang::String().assign(message, 0, static_cast<unsigned>(end));
}

/** The libraries a new interpreter opens, in order; the debug library stays closed. */
static const luaL_Reg libsToOpen[] = {
    {"", luaopen_base},
    {LUA_LOADLIBNAME, luaopen_package},
    {LUA_TABLIBNAME, luaopen_table},
    {LUA_IOLIBNAME, luaopen_io},
    {LUA_OSLIBNAME, luaopen_os},
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math},
};

namespace {

const char* const TYPE_NAMES[] = {
    "NIL", "BOOLEAN", "LIGHTUSERDATA", "NUMBER", "STRING", "TABLE", "FUNCTION", "USERDATA", "THREAD",
};

// Call-stack texts of type mismatches are built in a buffer of this size.
const int STACK_TEXT_SIZE = 1000;

/** Appends formatted text to the NUL-terminated text in buffer, clipped to its size bytes. */
void appendText(char* buffer, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

void appendText(char* buffer, int size, const char* format, ...) {
    int length = static_cast<int>(strnlen(buffer, size));
    if (length >= size - 1)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer + length, size - length, format, args);
    va_end(args);
}

lang::String stackText(lua_State* L) {
    char text[STACK_TEXT_SIZE] = "";
    LuaState::appendStackTrace(text, sizeof(text), L);
    return text;
}

/**
 * Feeds lua_load from a stream, never asking for more than the chunk's
 * size. A stream failure ends the chunk and is kept for the caller to
 * rethrow, since an exception thrown into lua_load would be taken for a
 * load error.
 */
class StreamChunk {
public:
    StreamChunk(io::InputStream* in, int size, bool refuseBinary)
        : m_in(in), m_remaining(size), m_refuseBinary(refuseBinary), m_refused(false), m_started(false) {}

    static const char* read(lua_State*, void* data, size_t* size) {
        return static_cast<StreamChunk*>(data)->next(size);
    }

    bool refused() const { return m_refused; }

    void rethrowReadError() const {
        if (m_readError)
            std::rethrow_exception(m_readError);
    }

private:
    io::InputStream* m_in;
    int m_remaining;
    bool m_refuseBinary;
    bool m_refused;
    bool m_started;
    std::exception_ptr m_readError;
    char m_buffer[2048];

    const char* next(size_t* size) {
        *size = 0;
        if (m_remaining <= 0 || m_refused || m_readError)
            return nullptr;
        int n = 0;
        try {
            n = m_in->read(m_buffer, std::min(m_remaining, static_cast<int>(sizeof(m_buffer))));
        } catch (...) {
            m_readError = std::current_exception();
            return nullptr;
        }
        if (n <= 0)
            return nullptr;
        m_remaining -= n;
        if (!m_started && m_refuseBinary && m_buffer[0] == LUA_SIGNATURE[0]) {
            m_refused = true;
            return nullptr;
        }
        m_started = true;
        *size = n;
        return m_buffer;
    }
};

/** Hands lua_load a whole buffer at once. */
class BufferChunk {
public:
    BufferChunk(const char* buffer, int size) : m_buffer(buffer), m_size(size > 0 ? size : 0) {}

    static const char* read(lua_State*, void* data, size_t* size) {
        BufferChunk* chunk = static_cast<BufferChunk*>(data);
        *size = chunk->m_size;
        chunk->m_size = 0;
        return *size ? chunk->m_buffer : nullptr;
    }

private:
    const char* m_buffer;
    size_t m_size;
};

[[noreturn]] void throwCompileError(const lang::String& message) {
    lang::throwError(LuaException(lang::Format("Error while compiling Lua: {0}", message)));
}

/** A chunk named after its file: its messages keep the path's end, the file name whole, where a plain name is cut. */
lang::String fileChunkName(const lang::String& path) {
    return "@" + path;
}

/** Throws the load error left on the stack when lua_load failed. */
void checkLoaded(LuaState* state, int status) {
    if (status == 0)
        return;
    state->checkType(-1, LuaState::STRING);
    throwCompileError(state->toString(-1));
}

/** Calls the loaded chunk on top with env (when given) as its environment. */
void runChunk(LuaState* state, LuaTable* env) {
    if (env) {
        state->pushTable(env);
        state->setFEnv(-2);
    }
    state->call(0, 0);
}

/** What a protected call runs, and the first exception that left it. */
struct ProtectedBody {
    const std::function<void()>* body;
    std::exception_ptr error;
};

int runProtected(lua_State* L) {
    ProtectedBody* protectedBody = static_cast<ProtectedBody*>(lua_touserdata(L, lua_upvalueindex(1)));
    // Rethrown so that lua_pcall unwinds its records; the interpreter's own errors pass untouched.
    try {
        (*protectedBody->body)();
    } catch (const lang::Exception&) {
        protectedBody->error = std::current_exception();
        throw;
    } catch (const std::exception&) {
        protectedBody->error = std::current_exception();
        throw;
    }
    return 0;
}

/** The message of a native exception that left a script's protected call. */
struct CallFailure {
    bool caught = false;
    lang::String message;
};

// Calls the function below the arguments. A native exception is noted and
// rethrown, so that lua_pcall unwinds the interpreter's records; the
// interpreter itself keeps no error value for such an exception.
int callNotingFailure(lua_State* L) {
    CallFailure* failure = static_cast<CallFailure*>(lua_touserdata(L, lua_upvalueindex(1)));
    try {
        lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    } catch (const lang::Throwable& e) {
        failure->caught = true;
        failure->message = e.getMessage().format();
        throw;
    } catch (const std::exception& e) {
        failure->caught = true;
        failure->message = e.what();
        throw;
    }
    return lua_gettop(L);
}

// The script function pcall: true and the results, or false and the error,
// which for a native exception (error() included) is its message.
int scriptPcall(lua_State* L) {
    luaL_checkany(L, 1);
    CallFailure failure;
    lua_pushlightuserdata(L, &failure);
    lua_pushcclosure(L, callNotingFailure, 1);
    lua_insert(L, 1);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    if (status == 0) {
        lua_pushboolean(L, 1);
        lua_insert(L, 1);
        return lua_gettop(L);
    }
    if (failure.caught)
        lua_pushstring(L, failure.message.c_str());
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
}

// Calls the handler on top with the error below it; a handler that fails in turn
// leaves Lua's own "error in error handling".
void callHandler(lua_State* L) {
    CallFailure failure;
    lua_pushlightuserdata(L, &failure);
    lua_pushcclosure(L, callNotingFailure, 1);
    lua_insert(L, -3);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        lua_pop(L, 1);
        lua_pushstring(L, "error in error handling");
    }
}

// The script function xpcall(f, h): true and f's results, or false and what h
// returns for the error. An error of the interpreter reaches h where it is
// raised; a native exception (error() included) leaves no error value behind,
// so h gets its message once the call has unwound.
int scriptXpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_insert(L, 1);
    CallFailure failure;
    lua_pushlightuserdata(L, &failure);
    lua_pushcclosure(L, callNotingFailure, 1);
    lua_insert(L, 2);
    const int status = lua_pcall(L, 1, LUA_MULTRET, 1);
    if (status == 0) {
        lua_pushboolean(L, 1);
        lua_replace(L, 1);
        return lua_gettop(L);
    }
    if (failure.caught) {
        lua_settop(L, 1);
        lua_pushstring(L, failure.message.c_str());
        callHandler(L);
    }
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
}

} // namespace

LuaState::LuaState() : m_L(luaL_newstate()), m_threadRef(-1) {
    if (!m_L)
        lang::throwError(LuaException(lang::Format("Failed to initialized Lua interpreter")));
    lua_atpanic(m_L, handleError);
    for (const luaL_Reg& lib : libsToOpen) {
        lua_pushcfunction(m_L, lib.func);
        lua_pushstring(m_L, lib.name);
        lua_call(m_L, 1, 0);
    }
    lua_getglobal(m_L, LUA_MATHLIBNAME);
    lua_pushcfunction(m_L, LuaRandom::random);
    lua_setfield(m_L, -2, "random");
    lua_pop(m_L, 1);
    // Scripts' error() raises LuaException directly, with the script call stack.
    lua_pushlightuserdata(m_L, this);
    lua_pushcclosure(m_L, scriptError, 1);
    lua_setglobal(m_L, "error");
    lua_pushcfunction(m_L, scriptPcall);
    lua_setglobal(m_L, "pcall");
    lua_pushcfunction(m_L, scriptXpcall);
    lua_setglobal(m_L, "xpcall");
    anchor();
}

LuaState::LuaState(lua_State* parent) : m_L(lua_newthread(parent)), m_threadRef(luaL_ref(parent, LUA_REGISTRYINDEX)) {
    anchor();
}

LuaState::~LuaState() {
    m_globals = LuaTable();
    if (m_threadRef < 0) {
        lua_close(m_L);
        return;
    }
    lua_pushlightuserdata(m_L, m_L);
    lua_pushnil(m_L);
    lua_rawset(m_L, LUA_REGISTRYINDEX);
    luaL_unref(m_L, LUA_REGISTRYINDEX, m_threadRef);
}

void LuaState::anchor() {
    lua_pushlightuserdata(m_L, m_L);
    lua_pushlightuserdata(m_L, this);
    lua_rawset(m_L, LUA_REGISTRYINDEX);
    m_globals = toTable(LUA_GLOBALSINDEX);
}

LuaState* LuaState::newThread() {
    return new LuaState(m_L);
}

void* LuaState::toUserData(int index) {
    checkType(index, USERDATA);
    return lua_touserdata(m_L, index);
}

void* LuaState::toLightUserData(int index) {
    checkType(index, LIGHTUSERDATA);
    return lua_touserdata(m_L, index);
}

LuaTable LuaState::toTable(int index) {
    checkType(index, TABLE);
    lua_pushvalue(m_L, index);
    return LuaTable(this, luaL_ref(m_L, LUA_REGISTRYINDEX));
}

lua_CFunction LuaState::toCFunction(int index) {
    if (!lua_iscfunction(m_L, index))
        lang::throwError(LuaException(lang::Format("Excepted type C-function at stack position {0} but found {1}",
                                                   index, toString(type(index)))));
    return lua_tocfunction(m_L, index);
}

void LuaState::getTable(int index) {
    checkType(index, TABLE);
    lua_gettable(m_L, index);
}

void LuaState::setTable(int index) {
    checkType(index, TABLE);
    lua_settable(m_L, index);
}

void LuaState::rawGet(int index) {
    checkType(index, TABLE);
    lua_rawget(m_L, index);
}

void LuaState::rawSet(int index) {
    checkType(index, TABLE);
    lua_rawset(m_L, index);
}

void LuaState::rawGetI(int index, int n) {
    checkType(index, TABLE);
    lua_rawgeti(m_L, index, n);
}

void LuaState::rawSetI(int index, int n) {
    checkType(index, TABLE);
    lua_rawseti(m_L, index, n);
}

bool LuaState::next(int index) {
    checkType(index, TABLE);
    return lua_next(m_L, index) != 0;
}

void LuaState::getFEnv(int index) {
    checkType(index, FUNCTION);
    lua_getfenv(m_L, index);
}

void LuaState::setFEnv(int index) {
    checkType(index, FUNCTION);
    checkType(-1, TABLE);
    lua_setfenv(m_L, index);
}

void LuaState::protectedCall(const std::function<void()>& body) {
    LuaStackRestore restore(this);
    ProtectedBody protectedBody{&body, nullptr};
    lua_pushcfunction(m_L, handleError);
    const int handler = lua_gettop(m_L);
    lua_pushlightuserdata(m_L, &protectedBody);
    lua_pushcclosure(m_L, runProtected, 1);
    const int status = lua_pcall(m_L, 0, 0, handler);
    if (protectedBody.error)
        std::rethrow_exception(protectedBody.error);
    if (status != 0) {
        const char* message = lua_tostring(m_L, -1);
        lang::throwError(LuaException(lang::Format("{0}", lang::String(message ? message : "(error object is not a string)"))));
    }
}

int LuaState::resume(int nargs) {
    int status = lua_resume(m_L, nargs);
    // Besides Lua's error codes, -1 reports a native exception that the resume caught.
    if (status != 0 && status != LUA_YIELD)
        handleError(m_L);
    return status;
}

const char* LuaState::toString(Type type) {
    return type >= NIL && type <= THREAD ? TYPE_NAMES[type] : "INVALID";
}

void LuaState::typeMismatch(int index, Type expected) {
    lang::throwError(LuaException(lang::Format("Excepted type {0} at stack position {1} but found {2}{3}",
                                               toString(expected), index, toString(type(index)), stackText(m_L))));
}

void LuaState::incorrectType(int index) {
    lang::throwError(LuaException(lang::Format("Incorrect table type at stack position {0} {1}", index, stackText(m_L))));
}

void* LuaState::getThisPtr(lua_State* L, int index) {
    LuaStackRestore restore(L);
    int found = lua_type(L, index);
    if (found != LUA_TTABLE)
        lang::throwError(LuaException(lang::Format("Failed to get this pointer because value at stack index {0} is {1} {2}",
                                                   index, toString(static_cast<Type>(found)), stackText(L))));
    lua_rawgeti(L, index, 0);
    if (!lua_islightuserdata(L, -1))
        lang::throwError(LuaException(lang::Format(
            "Failed to get this pointer because table at stack index {0} has no user data zero element {1}", index, stackText(L))));
    return lua_touserdata(L, -1);
}

int LuaState::handleError(lua_State* L) {
    char text[2000] = {};
    const char* message = lua_gettop(L) > 0 ? lua_tostring(L, -1) : nullptr;
    std::strncpy(text, message ? message : "(error object is not a string)", sizeof(text) - 1);
    appendStackTrace(text, sizeof(text), L);
    // The text is an argument, not the pattern: braces and backslashes of a script's message stay as they are.
    lang::throwError(LuaException(lang::Format("{0}", lang::String(text))));
}

int LuaState::scriptError(lua_State* L) {
    // The message is the first argument; the level, which would name a position, is dropped with the rest.
    lua_settop(L, 1);
    handleError(L);
}

void LuaState::appendStackTrace(char* buffer, int size, lua_State* L) {
    bool found = false;
    for (int level = 1; level <= 10; ++level) {
        lua_Debug ar;
        std::memset(&ar, 0, sizeof(ar));
        if (!lua_getstack(L, level, &ar) || !lua_getinfo(L, "Snl", &ar))
            break;
        if (!found)
            appendText(buffer, size, "%s", CALL_STACK_HEADING);
        found = true;
        appendText(buffer, size, "%s(%i)\n", ar.source[0] == '@' ? ar.source + 1 : ar.source, ar.currentline);
    }
    appendText(buffer, size, "%s", found ? "(end)\n" : NO_CALL_STACK);
}

void LuaState::compile(io::InputStream* in, int size, const lang::String& name, LuaTable* env) {
    LuaStackRestore restore(this);
    StreamChunk chunk(in, size, false);
    int status = lua_load(m_L, StreamChunk::read, &chunk, fileChunkName(name).c_str());
    chunk.rethrowReadError();
    checkLoaded(this, status);
    runChunk(this, env);
}

void LuaState::compile(const char* buffer, int size, const lang::String& name, LuaTable* env) {
    LuaStackRestore restore(this);
    BufferChunk chunk(buffer, size);
    checkLoaded(this, lua_load(m_L, BufferChunk::read, &chunk, name.c_str()));
    runChunk(this, env);
}

void LuaState::compileTable(io::InputStream* in, int size, const lang::String& name, LuaTable* table) {
    LuaStackRestore restore(this);
    StreamChunk chunk(in, size, true);
    int status = lua_load(m_L, StreamChunk::read, &chunk, fileChunkName(name).c_str());
    chunk.rethrowReadError();
    if (chunk.refused())
        throwCompileError(name + ": binary chunk refused");
    checkLoaded(this, status);
    // The table is the environment and the one argument, which "local t = ..." texts need.
    pushTable(table);
    setFEnv(-2);
    pushTable(table);
    call(1, 0);
}

void LuaState::getDispatchData(lua_State* L, LuaState** state, LuaFunctor* functor) {
    lua_pushlightuserdata(L, L);
    lua_rawget(L, LUA_REGISTRYINDEX);
    *state = static_cast<LuaState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!*state)
        luaL_error(L, "native function called on a thread without a LuaState");
    for (int i = 0; i < LuaFunctor::WORDS; ++i)
        functor->setWord(i, lua_touserdata(L, upValueIndex(i + 1)));
}

} // namespace lua
