// The interpreter state: libraries, strict readers and their messages,
// script errors with their call stacks, compiling chunks and thread states.
#include "LuaTestSupport.h"

#include <lua/LuaException.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>

#include <io/ByteArrayInputStream.h>
#include <io/IOException.h>
#include <lang/Format.h>

#include <gtest/gtest.h>

#include <lauxlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using lua::LuaException;
using lua::LuaState;

namespace {

// Suffix that messages carry when no call stack can be given; it starts with a space, so messages
// that already end in a space show two before it.
const char* const NO_STACK = " (call stack not available)";

TEST(LuaState, OpensTheEngineLibrariesOnly) {
    LuaState state;
    struct Case {
        const char* expression;
        const char* type;
    } cases[] = {
        {"debug", "nil"},    {"error", "function"}, {"package", "table"}, {"table", "table"},
        {"io", "table"},     {"os", "table"},       {"string", "table"},  {"math", "table"},
        {"print", "function"}, {"coroutine", "table"},
    };
    // Each expression is passed through type() into the global r; "nil" for debug shows that
    // library is not opened.
    for (const Case& c : cases)
        EXPECT_EQ(c.type, evalGlobal(state, "r", (std::string("type(") + c.expression + ")").c_str())) << c.expression;
    EXPECT_TRUE(state.globals().isNil("debug"));
    state.globals().pushMember("error");
    EXPECT_TRUE(state.isCFunction(-1));
    state.pop(1);
    // package.loadlib returns nil and a message; select(2, ...) picks the message, which shows
    // that loading native libraries is off.
    EXPECT_EQ("dynamic libraries not enabled; check your Lua installation",
              evalGlobal(state, "r", "select(2, package.loadlib('x', 'y'))"));
    // None of the evaluations above leaves anything on the stack.
    EXPECT_EQ(0, state.top());
}

TEST(LuaState, TypeNames) {
    const char* names[] = {"INVALID", "NIL", "BOOLEAN", "LIGHTUSERDATA", "NUMBER", "STRING",
                           "TABLE", "FUNCTION", "USERDATA", "THREAD", "INVALID"};
    // names is offset by one so that code -1 reads names[0]; for example code 3 reads names[4],
    // "NUMBER", and 9, one past THREAD, falls on the closing "INVALID".
    for (int code = -1; code <= 9; ++code)
        EXPECT_STREQ(names[code + 1], LuaState::toString(static_cast<LuaState::Type>(code))) << code;
}

/** Pushes one value of each kind that a slot can hold. */
struct Slot {
    const char* name;
    std::function<void(LuaState&)> push;
};

// Built fresh on each call; every entry pushes exactly one value, and the FUNCTION entry also
// leaves the global r behind.
std::vector<Slot> slots() {
    return {
        {"NIL", [](LuaState& s) { s.pushNil(); }},
        {"BOOLEAN", [](LuaState& s) { s.pushBoolean(false); }},
        {"NUMBER", [](LuaState& s) { s.pushNumber(5); }},
        {"STRING", [](LuaState& s) { s.pushString("5"); }},
        {"TABLE", [](LuaState& s) { s.newTable(); }},
        {"FUNCTION", [](LuaState& s) { runScript(s, "r = function() end"); s.globals().pushMember("r"); }},
        {"LIGHTUSERDATA", [](LuaState& s) { s.pushLightUserData(&s); }},
        {"USERDATA", [](LuaState& s) { lua_newuserdata(s.lua(), 4); }},
        {"THREAD", [](LuaState& s) { lua_newthread(s.lua()); }},
    };
}

TEST(LuaState, StrictReadersTakeOnlyTheirOwnType) {
    struct Reader {
        const char* expected;
        std::function<void(LuaState&, int)> read;
    } readers[] = {
        {"NUMBER", [](LuaState& s, int i) { s.toNumber(i); }},
        {"BOOLEAN", [](LuaState& s, int i) { s.toBoolean(i); }},
        {"STRING", [](LuaState& s, int i) { s.toString(i); }},
        {"TABLE", [](LuaState& s, int i) { s.toTable(i); }},
        {"USERDATA", [](LuaState& s, int i) { s.toUserData(i); }},
        {"LIGHTUSERDATA", [](LuaState& s, int i) { s.toLightUserData(i); }},
    };
    for (const Reader& reader : readers) {
        for (const Slot& slot : slots()) {
            LuaState state;
            // A nil below the slot puts it at position 2, so indexes 2 and -1 name the same value
            // and the message must quote the index as it was given.
            state.pushNil();
            slot.push(state);
            for (int index : {2, -1}) {
                std::string expected = std::string("Excepted type ") + reader.expected + " at stack position " +
                                       std::to_string(index) + " but found " + slot.name + NO_STACK;
                // The reader whose type matches the slot's name must succeed; every other pairing
                // must throw.
                if (std::string(reader.expected) == slot.name) {
                    EXPECT_NO_THROW(reader.read(state, index)) << expected;
                    continue;
                }
                try {
                    reader.read(state, index);
                    // ADD_FAILURE rather than FAIL, so the remaining reader and slot pairs are
                    // still tried.
                    ADD_FAILURE() << "no exception: " << expected;
                } catch (const LuaException& e) {
                    EXPECT_EQ(expected, messageOf(e));
                }
            }
            // Neither a successful nor a refused read changes the stack: the nil and the slot
            // remain.
            EXPECT_EQ(2, state.top());
        }
    }
}

TEST(LuaState, PositionAboveTheTopIsInvalid) {
    LuaState state;
    state.pushNumber(1);
    try {
        // Position 3 is above the top of 1, and the message reports it as INVALID.
        state.checkType(3, LuaState::NUMBER);
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_EQ(std::string("Excepted type NUMBER at stack position 3 but found INVALID") + NO_STACK, messageOf(e));
    }
}

TEST(LuaState, LenientTestsAcceptConvertibleValues) {
    LuaState state;
    state.pushString("5");
    state.pushNumber(5);
    state.pushString("five");
    // The lenient tests accept values that convert: "5" counts as a number and 5 as a string,
    // while type() still reports what is stored.
    EXPECT_TRUE(state.isNumber(1));
    EXPECT_TRUE(state.isString(2));
    EXPECT_FALSE(state.isNumber(3));
    EXPECT_EQ(LuaState::STRING, state.type(1));
    EXPECT_EQ(LuaState::NUMBER, state.type(2));
    EXPECT_FLOAT_EQ(5.0f, state.toNumber(2));
    EXPECT_STREQ("5", state.toString(1));
}

TEST(LuaState, PushStringStopsAtTheFirstNul) {
    LuaState state;
    lang::String text;
    text.assign("ab\0cd", 5);
    // The lang::String holds five bytes, but only the two before the NUL reach the interpreter.
    state.pushString(text);
    size_t length = 0;
    lua_tolstring(state.lua(), -1, &length);
    EXPECT_EQ(2u, length);
}

TEST(LuaState, OtherMessagesName) {
    // The two C-function messages end without the call-stack suffix, while the other three carry
    // it after a double space.
    struct Case {
        const char* expected;
        std::function<void(LuaState&)> provoke;
    } cases[] = {
        {"Excepted type C-function at stack position 1 but found FUNCTION",
         [](LuaState& s) { runScript(s, "r = function() end"); s.globals().pushMember("r"); s.toCFunction(1); }},
        {"Excepted type C-function at stack position -1 but found NUMBER",
         [](LuaState& s) { s.pushNumber(1); s.toCFunction(-1); }},
        {"Incorrect table type at stack position 2  (call stack not available)",
         [](LuaState& s) { s.incorrectType(2); }},
        {"Failed to get this pointer because value at stack index -1 is NUMBER  (call stack not available)",
         [](LuaState& s) { s.pushNumber(1); LuaState::getThisPtr(s.lua(), -1); }},
        {"Failed to get this pointer because table at stack index 1 has no user data zero element  (call stack not available)",
         [](LuaState& s) { s.newTable(); LuaState::getThisPtr(s.lua(), 1); }},
    };
    // A fresh state per case, so values pushed by one provoke step cannot change the positions
    // another case quotes.
    for (const Case& c : cases) {
        LuaState state;
        try {
            c.provoke(state);
            ADD_FAILURE() << "no exception: " << c.expected;
        } catch (const LuaException& e) {
            EXPECT_EQ(c.expected, messageOf(e));
        }
    }
}

TEST(LuaState, GetThisPtrReadsElementZeroAndRestoresTheTop) {
    LuaState state;
    int object = 0;
    state.newTable();
    state.pushLightUserData(&object);
    // rawSetI stores the light user data at key 0 of the table at -2 and pops it, leaving the
    // table on top at -1.
    state.rawSetI(-2, 0);
    EXPECT_EQ(&object, LuaState::getThisPtr(state.lua(), -1));
    // getThisPtr pushes element 0 to read it and pops it again, so only the table remains.
    EXPECT_EQ(1, state.top());
}

/**
 * The message of the LuaException that running script raises, on a fresh
 * state: error() outside any pcall leaves the interpreter's call records behind.
 */
std::string scriptError(const char* script, const char* name = "test") {
    // A fresh state for each script, so the call records left by one error never reach the next
    // message.
    LuaState state;
    try {
        runScript(state, script, nullptr, name);
    } catch (const LuaException& e) {
        return messageOf(e);
    }
    ADD_FAILURE() << "no exception from " << script;
    // An empty result also makes the caller's comparison fail, naming the script.
    return "";
}

TEST(LuaState, ScriptErrorsCarryTheirCallStack) {
    std::string deep = "local function f(n)\n"
                       "  if n == 0 then error('deep') end\n"
                       "  f(n - 1)\n"
                       "end\n"
                       "f(12)\n";
    std::string levels = "\nCall stack:\nlevels(2)\n";
    for (int i = 0; i < 9; ++i)
        levels += "levels(3)\n";
    struct Case {
        std::string script;
        std::string expected;
    } cases[] = {
        {"error('boom')", "boom\nCall stack:\ntest(1)\n(end)\n"},
        {"local function f() error('inner') end\nf()", "inner\nCall stack:\ntest(1)\ntest(2)\n(end)\n"},
        {deep, "deep" + levels + "(end)\n"},
        // The message is the first argument whatever the level; a number is its text.
        {"error('boom', 0)", "boom\nCall stack:\ntest(1)\n(end)\n"},
        {"error('boom', 1)", "boom\nCall stack:\ntest(1)\n(end)\n"},
        {"error('boom', 2)", "boom\nCall stack:\ntest(1)\n(end)\n"},
        {"error(42, 2)", "42\nCall stack:\ntest(1)\n(end)\n"},
        {"error({})", "(error object is not a string)\nCall stack:\ntest(1)\n(end)\n"},
        {"error()", "(error object is not a string)\nCall stack:\ntest(1)\n(end)\n"},
        {"error(nil, 1)", "(error object is not a string)\nCall stack:\ntest(1)\n(end)\n"},
        // Braces and backslashes are the script's text, not a message pattern.
        {"error('expected {x} in C:\\\\dir {0}')", "expected {x} in C:\\dir {0}\nCall stack:\ntest(1)\n(end)\n"},
        // Errors raised by the interpreter come through the panic function, after it reset its call stack.
        {"local x = nil\nx.y = 1", "[string \"test\"]:2: attempt to index local 'x' (a nil value) (call stack not available)"},
        {"undefined()", "[string \"test\"]:1: attempt to call global 'undefined' (a nil value) (call stack not available)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, scriptError(c.script.c_str(), c.script == deep ? "levels" : "test")) << c.script;
}

// What a player is shown: the message alone, whichever way the stack was given.
TEST(LuaState, MessagesWithoutTheirCallStack) {
    const std::pair<const char*, const char*> cases[] = {
        {"local function f() error('inner') end\nf()", "inner"},
        {"local x = nil\nx.y = 1", "[string \"test\"]:2: attempt to index local 'x' (a nil value)"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.second, lua::withoutCallStack(scriptError(c.first).c_str()).c_str()) << c.first;
    // Text with no call-stack part comes back unchanged.
    EXPECT_STREQ("Failed to read 4 bytes from a.lua", lua::withoutCallStack("Failed to read 4 bytes from a.lua").c_str());
}

TEST(LuaState, LongMessagesAreCutTo1999Bytes) {
    // 3000 bytes of message fill the 1999-byte limit, leaving no room for any stack text.
    std::string whole = scriptError("error(string.rep('x', 3000))");
    EXPECT_EQ(std::string(1999, 'x'), whole);

    std::string clipped = scriptError("error(string.rep('y', 1990))");
    // 1990 message bytes leave 9 bytes, so only "\nCall sta" of the trace survives.
    EXPECT_EQ(std::string(1990, 'y') + std::string("\nCall stack:\ntest(1)\n(end)\n").substr(0, 9), clipped);

    std::string name(5000, 'n');
    std::string longName = scriptError("error('short')", name.c_str());
    ASSERT_EQ(1999u, longName.size());
    // "short\nCall stack:\n" takes 5 + 1 + 11 + 1 = 18 bytes, so 1981 bytes of the 5000-byte chunk
    // name fit before the cut.
    EXPECT_EQ("short\nCall stack:\n" + name.substr(0, 1999 - 18), longName);
}

TEST(LuaState, StackTraceAppendStaysInsideTheBuffer) {
    LuaState state;
    for (int size : {1, 2, 10, 27, 28, 29}) {
        // Eight '#' guard bytes lie past the size given to appendStackTrace; the NUL at 0 makes an
        // empty string to append to.
        std::vector<char> buffer(size + 8, '#');
        buffer[0] = '\0';
        LuaState::appendStackTrace(buffer.data(), size, state.lua());
        std::string text = buffer.data();
        // size counts the terminator, so at most size - 1 characters appear: size 10 gives " (call
        // st", and 28 fits all 27 characters of the suffix.
        EXPECT_EQ(std::string(NO_STACK).substr(0, size - 1), text) << size;
        // The guard byte just past the given size is untouched.
        EXPECT_EQ('#', buffer[size]) << size;
    }
}

TEST(LuaState, CompileRunsInTheGivenEnvironment) {
    LuaState state;
    lua::LuaTable env(&state);
    // The number pushed first shows that running the chunk leaves the caller's values in place.
    state.pushNumber(7);
    // With env as its environment, x lands in env, and _G is looked up in env too, where it is
    // absent.
    runScript(state, "x = 5 y = _G", &env);
    EXPECT_EQ(1, state.top());
    EXPECT_FLOAT_EQ(5.0f, env.getNumber("x"));
    EXPECT_TRUE(state.globals().isNil("x"));
    EXPECT_TRUE(env.isNil("y"));
    // The public compile passes no arguments.
    runScript(state, "n = #{...}", &env);
    EXPECT_FLOAT_EQ(0.0f, env.getNumber("n"));
}

TEST(LuaState, CompileOfNothingRunsAnEmptyChunk) {
    LuaState state;
    // A size of 0 compiles none of the text, so the chunk runs empty and x stays unset, for both
    // the text and the stream overloads.
    state.compile("x = 1", 0, "empty", nullptr);
    EXPECT_TRUE(state.globals().isNil("x"));
    io::ByteArrayInputStream in("x = 1", 5);
    state.compile(&in, 0, "empty", nullptr);
    EXPECT_TRUE(state.globals().isNil("x"));
    EXPECT_EQ(0, state.top());
}

TEST(LuaState, CompileErrorKeepsTheStateAndTheTop) {
    LuaState state;
    state.pushNumber(1);
    state.pushNumber(2);
    try {
        runScript(state, "x = = 1", nullptr, "bad");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_EQ("Error while compiling Lua: [string \"bad\"]:1: unexpected symbol near '='", messageOf(e));
    }
    // The two numbers pushed before the failed compile are still there, and the state evaluates
    // afterwards.
    EXPECT_EQ(2, state.top());
    EXPECT_EQ("3", evalGlobal(state, "r", "1 + 2"));
}

/** Serves its text in pieces and records every request. */
class RecordingStream : public io::InputStream {
public:
    explicit RecordingStream(std::string text) : m_text(std::move(text)), m_pos(0) {}

    int read(void* data, int size) override {
        // Records each requested size and returns fewer bytes at the end of the text, 0 once it is
        // used up.
        m_requests.push_back(size);
        int n = std::min<int>(size, static_cast<int>(m_text.size()) - m_pos);
        std::memcpy(data, m_text.data() + m_pos, n);
        m_pos += n;
        return n;
    }
    bool seek(int, SeekMode) override { return false; }
    int available() const override { return static_cast<int>(m_text.size()) - m_pos; }
    lang::String toString() const override { return "recorded"; }

    std::vector<int> m_requests;

private:
    std::string m_text;
    int m_pos;
};

TEST(LuaState, CompileNeverReadsPastTheChunkSize) {
    LuaState state;
    // "x = 1 --" plus 3000 dashes and a newline makes first 3009 bytes, followed by "y = 2".
    std::string first = "x = 1 --" + std::string(3000, '-') + "\n";
    RecordingStream in(first + "y = 2");
    state.compile(&in, static_cast<int>(first.size()), "sized", nullptr);
    EXPECT_FLOAT_EQ(1.0f, state.globals().getNumber("x"));
    EXPECT_TRUE(state.globals().isNil("y"));
    EXPECT_EQ(5, in.available());
    // compile reads in pieces of at most 2048 bytes and asks only for what remains of the chunk
    // size: 2048, then 961, leaving the five bytes of "y = 2" unread.
    EXPECT_EQ((std::vector<int>{2048, static_cast<int>(first.size()) - 2048}), in.m_requests);
}

class FailingStream : public io::InputStream {
public:
    // Throws from inside compile's read, so the IOException must pass through the interpreter.
    int read(void*, int) override { lang::throwError(io::IOException(lang::Format("Failed to read from {0}", "disk"))); }
    bool seek(int, SeekMode) override { return false; }
    int available() const override { return 10; }
    lang::String toString() const override { return "failing"; }
};

TEST(LuaState, StreamFailuresPassThroughCompile) {
    LuaState state;
    FailingStream in;
    state.pushNil();
    try {
        state.compile(&in, 10, "failing", nullptr);
        FAIL();
    } catch (const io::IOException& e) {
        EXPECT_EQ("Failed to read from disk", messageOf(e));
    }
    // The nil pushed before the call is still the only value after the exception passes through.
    EXPECT_EQ(1, state.top());
}

TEST(LuaState, StackRestoreRestoresOnEveryExit) {
    LuaState state;
    state.pushNumber(1);
    try {
        // The restorer is built from the LuaState here and from the raw lua_State below; both
        // forms must reset the top.
        lua::LuaStackRestore restore(&state);
        state.pushNumber(2);
        state.pushNumber(3);
        // Leaving the block by an exception still runs the restorer, dropping the 2 and the 3.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(1, state.top());
    {
        lua::LuaStackRestore restore(state.lua());
        // Popping below the saved top is also undone: the top returns to 1 when the block ends.
        state.pop(1);
    }
    EXPECT_EQ(1, state.top());
}

TEST(LuaState, ThreadStatesShareTheInterpreterAndRemoveOnlyTheirAnchor) {
    LuaState state;
    // Reads the registry entry keyed by the light user data L, giving nullptr once that entry is
    // gone.
    auto anchored = [&](lua_State* L) {
        lua_pushlightuserdata(state.lua(), L);
        lua_rawget(state.lua(), LUA_REGISTRYINDEX);
        void* p = lua_touserdata(state.lua(), -1);
        state.pop(1);
        return p;
    };
    LuaState* thread = state.newThread();
    lua_State* threadL = thread->lua();
    EXPECT_NE(state.lua(), threadL);
    // Each thread state is registered under its own lua_State, apart from the main state's entry.
    EXPECT_EQ(thread, anchored(threadL));
    EXPECT_EQ(&state, anchored(state.lua()));
    runScript(*thread, "shared = 42");
    // A global set from the thread is seen by the main state, since both share one interpreter.
    EXPECT_FLOAT_EQ(42.0f, state.globals().getNumber("shared"));
    EXPECT_EQ(0, state.top());

    LuaState* second = state.newThread();
    delete thread;
    // Deleting one thread removes only its own registry entry; the main state and the second
    // thread keep theirs.
    EXPECT_EQ(nullptr, anchored(threadL));
    EXPECT_EQ(&state, anchored(state.lua()));
    EXPECT_EQ(second, anchored(second->lua()));
    delete second;
    EXPECT_EQ("6", evalGlobal(state, "r", "2 * 3"));
}

TEST(LuaState, PcallCatchesNativeExceptionsAndScriptErrors) {
    LuaState state;
    struct Case {
        const char* script;
        const char* result;
    } cases[] = {
        {"ok = pcall(error, 'x')", "false"},
        {"ok = pcall(function() local t = nil; return t.x end)", "false"},
        {"ok = pcall(function() return 1 end)", "true"},
    };
    for (const Case& c : cases) {
        runScript(state, c.script);
        // pcall returns false both for error() and for an error raised by the interpreter, and
        // true for a normal return.
        EXPECT_EQ(c.result, evalGlobal(state, "r", "tostring(ok)")) << c.script;
    }
    EXPECT_EQ("[string \"test\"]:1: attempt to index local 't' (a nil value)",
              evalGlobal(state, "r", "select(2, pcall(function() local t = nil; return t.x end))"));
}

// A native exception leaves no error value in the interpreter: pcall returns its message.
TEST(LuaState, PcallReturnsTheMessageOfNativeErrors) {
    LuaState state;
    struct Case {
        const char* script;
        const char* result;
    } cases[] = {
        {"local ok, e = pcall(error, 'x') return tostring(ok) .. ' ' .. e:sub(1, 13)", "false x\nCall stack:"},
        {"local ok, e = pcall(function() error('in {0} C:\\\\') end) return e:match('^[^\\n]*')", "in {0} C:\\"},
        {"local ok, e = pcall(function() local s = {} return s.x.y end) return e",
         "[string \"test\"]:1: attempt to index field 'x' (a nil value)"},
        {"return select('#', pcall(function() return 1, nil, 3 end))", "4"},
        {"return tostring(select(4, pcall(function() return 1, nil, 3 end)))", "3"},
        {"local ok, inner, e = pcall(pcall, error, 'y') return tostring(ok) .. tostring(inner) .. e:sub(1, 1)",
         "truefalsey"},
        {"local ok, e = pcall(error) return tostring(ok) .. ' ' .. e:sub(1, 30)", "false (error object is not a string)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, evalGlobal(state, "r", ("(function() " + std::string(c.script) + " end)()").c_str()))
            << c.script;
    // After all those caught errors the state still evaluates normally.
    EXPECT_EQ("6", evalGlobal(state, "r", "2 * 3"));
}

TEST(LuaState, MathRandomStaysInItsRange) {
    LuaState state;
    runScript(state,
              "lo, hi, flo, fhi = 100, -100, 1, 0\n"
              "for i = 1, 2000 do\n"
              "  local r = math.random(3) lo = math.min(lo, r) hi = math.max(hi, r)\n"
              "  local f = math.random() flo = math.min(flo, f) fhi = math.max(fhi, f)\n"
              "  local b = math.random(-2, 2) assert(b >= -2 and b <= 2 and b == math.floor(b))\n"
              "end");
    // In 2000 draws, math.random(3) reaches both ends of 1 to 3 and nothing outside them.
    EXPECT_FLOAT_EQ(1.0f, state.globals().getNumber("lo"));
    EXPECT_FLOAT_EQ(3.0f, state.globals().getNumber("hi"));
    EXPECT_GE(state.globals().getNumber("flo"), 0.0f);
    EXPECT_LT(state.globals().getNumber("fhi"), 1.0f);
    // Lua's own math.randomseed seeds the rand() that the replacement draws from.
    EXPECT_EQ("true", evalGlobal(state, "r",
                                 "(function() math.randomseed(7) local a = {math.random(1000), math.random()}"
                                 " math.randomseed(7) return tostring(a[1] == math.random(1000) and"
                                 " a[2] == math.random()) end)()"));
    struct Case {
        const char* call;
        const char* message;
    } cases[] = {
        {"math.random(0)", "[string \"test\"]:1: bad argument #1 to 'random' (interval is empty)"},
        {"math.random(3, 2)", "[string \"test\"]:1: bad argument #2 to 'random' (interval is empty)"},
        {"math.random(1, 2, 3)", "[string \"test\"]:1: wrong number of arguments"},
        {"math.random('x')", "[string \"test\"]:1: bad argument #1 to 'random' (number expected, got string)"},
    };
    for (const Case& c : cases) {
        // pcall keeps the error from escaping, and select(2, ...) picks its message for
        // comparison.
        std::string script = std::string("select(2, pcall(function() return ") + c.call + " end))";
        EXPECT_EQ(c.message, evalGlobal(state, "r", script.c_str())) << c.call;
    }
}

} // namespace

namespace protectedtest {

/** Grows no block while failing is set: the interpreter's own memory error. */
struct FailingAllocator {
    lua_Alloc next;
    void* nextData;
    bool failing;

    // Refuses only growth, newSize above oldSize; frees and shrinks still reach the saved
    // allocator, so the interpreter can release memory while failing is set.
    static void* allocate(void* data, void* block, size_t oldSize, size_t newSize) {
        FailingAllocator* a = static_cast<FailingAllocator*>(data);
        if (a->failing && newSize > oldSize)
            return nullptr;
        return a->next(a->nextData, block, oldSize, newSize);
    }
};

/** A native function that runs its argument's text protected and reports what came of it. */
int runGuarded(lua_State* L) {
    // Every state anchors itself in the registry under its lua_State.
    lua_pushlightuserdata(L, L);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // The registry entry recovers the LuaState wrapping this lua_State, needed for protectedCall.
    LuaState* state = static_cast<LuaState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // The argument is copied into a std::string before running, so the text stays valid whatever
    // happens to the stack.
    const std::string text = lua_tostring(L, 1);
    try {
        state->protectedCall([&] { runScript(*state, text.c_str()); });
        lua_pushstring(L, "ok");
    } catch (const LuaException& e) {
        lua_pushstring(L, messageOf(e).c_str());
    }
    // One result each time: "ok" or the message of the caught LuaException.
    return 1;
}

} // namespace protectedtest

TEST(LuaState, ProtectedCallRethrowsAndKeepsTheInterpreterWhole) {
    const std::string OUTER = "=[C](-1)\n=[C](-1)\ntest(1)\n(end)\n";
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"x = 1", "ok"},
        // The stack runs on through the protected call and guarded() into the calling loop.
        {"local function f() error('boom') end\nf()", "boom\nCall stack:\ntest(1)\ntest(2)\n" + OUTER},
        // The handler sees the interpreter's error where it happened, call stack and all.
        {"local t = nil\nt.x = 1", "[string \"test\"]:2: attempt to index local 't' (a nil value)\nCall stack:\ntest(2)\n" + OUTER},
        {"x = (", "Error while compiling Lua: [string \"test\"]:1: unexpected symbol near '<eof>'"},
    };
    for (const Case& c : cases) {
        LuaState state;
        lua_register(state.lua(), "guarded", protectedtest::runGuarded);
        // The calling script goes on after each call, many times over, on a whole stack.
        std::string loop = std::string("for i = 1, 300 do result = guarded([==[") + c.text + "]==]) end after = 'ran'";
        runScript(state, loop.c_str());
        EXPECT_EQ(c.expected, evalGlobal(state, "r", "result")) << c.text;
        EXPECT_EQ("ran", evalGlobal(state, "r", "after")) << c.text;
        // Nothing left on the stack after 300 guarded calls.
        EXPECT_EQ(0, state.top()) << c.text;
    }
}

TEST(LuaState, ProtectedCallPassesNativeExceptionsUnchanged) {
    LuaState state;
    state.pushNumber(7);
    try {
        state.protectedCall([&] {
            // The table pushed inside is removed again when the exception passes: the top returns
            // to 1.
            state.newTable();
            runScript(state, "y = 2");
            throw io::IOException(lang::Format("Failed to write {1} bytes to {0}", "f", 3));
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const io::IOException& e) {
        EXPECT_EQ("Failed to write 3 bytes to f", messageOf(e));
    }
    EXPECT_EQ(1, state.top());
    // Work done before the throw is kept: y stays 2.
    EXPECT_EQ("2", evalGlobal(state, "r", "y"));

    // A memory error skips the handler: the interpreter's message, and the state works on.
    protectedtest::FailingAllocator allocator{nullptr, nullptr, false};
    // The current allocator is saved so the failing one can pass calls on and be swapped back
    // afterwards.
    allocator.next = lua_getallocf(state.lua(), &allocator.nextData);
    lua_setallocf(state.lua(), protectedtest::FailingAllocator::allocate, &allocator);
    try {
        state.protectedCall([&] {
            // failing is set inside the call, so only the table creation, which needs room for
            // 4096 entries, fails.
            allocator.failing = true;
            lua_createtable(state.lua(), 0, 4096);
        });
        ADD_FAILURE() << "nothing thrown";
    } catch (const LuaException& e) {
        EXPECT_EQ("not enough memory", messageOf(e));
    }
    allocator.failing = false;
    // The original allocator goes back before the state is used again.
    lua_setallocf(state.lua(), allocator.next, allocator.nextData);
    EXPECT_EQ(1, state.top());
    EXPECT_EQ("3", evalGlobal(state, "r", "y + 1"));
}
