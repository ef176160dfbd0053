#ifndef LUA_LUASTATE_H
#define LUA_LUASTATE_H

#include <lua/LuaFunctor.h>
#include <lua/LuaTable.h>

#include <lang/Object.h>
#include <lang/String.h>

#include <lua.h>

#include <functional>

namespace io {
class InputStream;
}

namespace lua {

/**
 * The native face of one Lua interpreter (or of one thread of it). Typed
 * reads of stack slots are strict: the slot's type must match exactly, else
 * LuaException with the script call stack. Script errors of every kind leave
 * the interpreter as LuaException.
 *
 * While the object lives, the registry maps light-userdata(L) to it, so a
 * native function called by the interpreter finds its LuaState again.
 */
class LuaState : public lang::Object {
public:
    /** Lua's value type codes; INVALID is the "no value" of a slot above the top. */
    enum Type {
        INVALID = LUA_TNONE,
        NIL = LUA_TNIL,
        BOOLEAN = LUA_TBOOLEAN,
        LIGHTUSERDATA = LUA_TLIGHTUSERDATA,
        NUMBER = LUA_TNUMBER,
        STRING = LUA_TSTRING,
        TABLE = LUA_TTABLE,
        FUNCTION = LUA_TFUNCTION,
        USERDATA = LUA_TUSERDATA,
        THREAD = LUA_TTHREAD
    };

    /**
     * A new interpreter with the base, package, table, io, os, string and
     * math libraries; errors raised outside any pcall reach native code as
     * LuaException. A script's pcall returns false and the error, which for
     * a native exception (error() included) is its message; xpcall hands
     * that same error to its handler and returns false and the handler's result.
     * @exception LuaException "Failed to initialized Lua interpreter".
     */
    LuaState();
    /** Drives a new thread of parent's interpreter; opens no library. */
    explicit LuaState(lua_State* parent);
    ~LuaState() override;

    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    /** A new state driving a new thread of this interpreter. */
    LuaState* newThread();

    LuaTable& globals() { return m_globals; }
    lua_State* lua() const { return m_L; }

    int top() const { return lua_gettop(m_L); }
    void setTop(int index) { lua_settop(m_L, index); }
    void pop(int n) { lua_settop(m_L, -n - 1); }
    void push(int index) { lua_pushvalue(m_L, index); }
    void insert(int index) { lua_insert(m_L, index); }
    void remove(int index) { lua_remove(m_L, index); }
    void replace(int index) { lua_replace(m_L, index); }

    void pushNil() { lua_pushnil(m_L); }
    void pushNumber(float value) { lua_pushnumber(m_L, value); }
    void pushBoolean(bool value) { lua_pushboolean(m_L, value); }
    void pushString(const char* text) { lua_pushstring(m_L, text); }
    /** Pushes the text up to its first NUL byte. */
    void pushString(const lang::String& text) { lua_pushstring(m_L, text.c_str()); }
    static void pushString(lua_State* L, const char* text) { lua_pushstring(L, text); }
    static void pushString(lua_State* L, const lang::String& text) { lua_pushstring(L, text.c_str()); }
    void pushLightUserData(void* p) { lua_pushlightuserdata(m_L, p); }
    void pushCClosure(lua_CFunction fn, int n) { lua_pushcclosure(m_L, fn, n); }
    void pushCFunction(lua_CFunction fn) { lua_pushcclosure(m_L, fn, 0); }
    /** Pushes the referenced table, or nil for null or a handle on no table. */
    static void pushTable(lua_State* L, const LuaTable* table) {
        // Inline: every table field access starts here.
        if (table && table->m_ref >= 0)
            lua_rawgeti(L, LUA_REGISTRYINDEX, table->m_ref);
        else
            lua_pushnil(L);
    }
    void pushTable(const LuaTable* table) { pushTable(m_L, table); }
    void pushTable(const LuaTable& table) { pushTable(m_L, &table); }
    void newTable() { lua_createtable(m_L, 0, 0); }

    Type type(int index) const { return static_cast<Type>(lua_type(m_L, index)); }
    bool isNil(int index) const { return lua_type(m_L, index) == LUA_TNIL; }
    bool isBoolean(int index) const { return lua_type(m_L, index) == LUA_TBOOLEAN; }
    bool isTable(int index) const { return lua_type(m_L, index) == LUA_TTABLE; }
    bool isFunction(int index) const { return lua_type(m_L, index) == LUA_TFUNCTION; }
    bool isLightUserData(int index) const { return lua_type(m_L, index) == LUA_TLIGHTUSERDATA; }
    /** Lua's lenient test: a numeric string counts. */
    bool isNumber(int index) const { return lua_isnumber(m_L, index) != 0; }
    /** Lua's lenient test: a number counts. */
    bool isString(int index) const { return lua_isstring(m_L, index) != 0; }
    bool isUserData(int index) const { return lua_isuserdata(m_L, index) != 0; }
    bool isCFunction(int index) const { return lua_iscfunction(m_L, index) != 0; }

    bool rawEqual(int a, int b) const { return lua_rawequal(m_L, a, b) != 0; }
    bool equal(int a, int b) const { return lua_equal(m_L, a, b) != 0; }
    bool lessThan(int a, int b) const { return lua_lessthan(m_L, a, b) != 0; }

    // Strict readers: the slot's type must be exactly the one read. The first
    // three are inline: registered members read their arguments through them.
    float toNumber(int index) {
        checkType(index, NUMBER);
        return static_cast<float>(lua_tonumber(m_L, index));
    }
    bool toBoolean(int index) {
        checkType(index, BOOLEAN);
        return lua_toboolean(m_L, index) != 0;
    }
    /** The text, owned by the interpreter while the value stays on the stack. */
    const char* toString(int index) {
        checkType(index, STRING);
        return lua_tostring(m_L, index);
    }
    void* toUserData(int index);
    void* toLightUserData(int index);
    /** A new handle with its own reference to the table. */
    LuaTable toTable(int index);
    lua_CFunction toCFunction(int index);

    // Strict TABLE at index; getTable and setTable honour metamethods.
    void getTable(int index);
    void setTable(int index);
    void rawGet(int index);
    void rawSet(int index);
    void rawGetI(int index, int n);
    void rawSetI(int index, int n);
    /** True while a key and value were pushed. */
    bool next(int index);

    void getFEnv(int index);
    /** Sets the table on top as environment of the function at index. */
    void setFEnv(int index);

    /** Unprotected: an error raised meanwhile reaches the caller as LuaException. */
    void call(int nargs, int nresults) { lua_call(m_L, nargs, nresults); }
    /**
     * Runs body inside lua_pcall with handleError as message handler, so that
     * an error raised meanwhile leaves the interpreter's call records as they
     * were; the stack top is restored too. The first lang::Exception (or other
     * std::exception) escaping body is rethrown unchanged, a script error thus
     * with its message and call stack. A memory error, which skips the
     * handler, arrives as LuaException with the interpreter's message.
     */
    void protectedCall(const std::function<void()>& body);

    int status() const { return lua_status(m_L); }
    int yield(int nresults) { return lua_yield(m_L, nresults); }
    /** The status (0 finished, LUA_YIELD yielded); an error is raised as LuaException. */
    int resume(int nargs);

    static int upValueIndex(int i) { return LUA_GLOBALSINDEX - i; }
    static const char* toString(Type type);

    /** Returns the type when it is expected, else throws the type-mismatch message. */
    Type checkType(int index, Type expected) {
        const Type found = type(index);
        if (found != expected)
            typeMismatch(index, expected);
        return found;
    }
    [[noreturn]] void incorrectType(int index);

    /** The native object of a script-visible object's table: its element 0. */
    static void* getThisPtr(lua_State* L, int index);
    /** Raises the value on top of L's stack as LuaException. */
    [[noreturn]] static int handleError(lua_State* L);
    /** Appends the call-stack text, keeping buffer (size bytes) terminated. */
    static void appendStackTrace(char* buffer, int size, lua_State* L);

    /**
     * Loads size bytes of the stream as a chunk named name and runs it, with
     * env (when given) as its environment. Restores the stack top. A stream's
     * name is its file's path: messages give its end, the file name whole.
     * @exception LuaException "Error while compiling Lua: {0}", or the script's error.
     */
    void compile(io::InputStream* in, int size, const lang::String& name, LuaTable* env);
    void compile(const char* buffer, int size, const lang::String& name, LuaTable* env);

    /** The LuaState anchored for L and the running closure's three upvalues. */
    static void getDispatchData(lua_State* L, LuaState** state, LuaFunctor* functor);

    /** Pushes a closure calling member on object with this state (see LuaStateMethodDispatcher.h). */
    template <class T>
    void pushMethodClosure(T* object, int (T::*member)(LuaState*));

private:
    friend class LuaTable;

    lua_State* m_L;
    LuaTable m_globals;
    int m_threadRef;

    void anchor();
    [[noreturn]] void typeMismatch(int index, Type expected);
    /** The script function error(message[, level]): raises message (nil when none) as handleError does. */
    [[noreturn]] static int scriptError(lua_State* L);
    /** Loads and runs a saved table's text with table as environment and argument. */
    void compileTable(io::InputStream* in, int size, const lang::String& name, LuaTable* table);
};

} // namespace lua

#endif
