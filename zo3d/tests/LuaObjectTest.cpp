// Script-visible objects: their table, member registration and dispatch, and
// native calls of script functions.
#include "LuaTestSupport.h"

#include <lua/LuaException.h>
#include <lua/LuaObject.h>
#include <lua/LuaState.h>

#include <lang/Exception.h>
#include <lang/Format.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lang::String;
using lua::LuaException;
using lua::LuaObject;
using lua::LuaState;

namespace {

/** A script-visible object that records what its members received. */
class Recorder : public LuaObject {
public:
    // Each member is registered under the name scripts call it by. registerMethod adapts a typed
    // C++ signature and checks and converts arguments by position. registerLuaMethod instead hands
    // the member the raw state, so the member reads and pushes values itself.
    explicit Recorder(LuaState* state) : LuaObject(state) {
        registerMethod("move", this, &Recorder::move);
        registerMethod("join", this, &Recorder::join);
        registerMethod("isYes", this, &Recorder::isYes);
        registerMethod("answer", this, &Recorder::answer);
        registerMethod("twelve", this, &Recorder::twelve);
        registerMethod("fail", this, &Recorder::fail);
        registerLuaMethod("pair", this, &Recorder::pair);
    }

    // Holds the text of each void call, in call order. Tests use it to check the arguments
    // received and to confirm that a failed dispatch never reached the member.
    std::vector<std::string> calls;
    // Holds the state that pair was last called with; it differs from the fixture's state when a
    // thread dispatches.
    LuaState* lastState = nullptr;

    void move(float x, float y) { calls.push_back("move " + number(x) + " " + number(y)); }
    String join(String a, String b) { return a + "|" + b; }
    bool isYes(String s) { return s == "yes"; }
    float answer() { return 42.5f; }
    // Twelve parameters of mixed types check that arguments far from the start keep both their
    // positions and their types.
    void twelve(String a, String b, float c, float d, float e, float f, float g, float h, float i, bool j, bool k,
                float l) {
        calls.push_back(std::string(a.c_str()) + " " + b.c_str() + " " + number(c) + " " + number(d) + " " +
                        number(e) + " " + number(f) + " " + number(g) + " " + number(h) + " " + number(i) + " " +
                        (j ? "true" : "false") + " " + (k ? "true" : "false") + " " + number(l));
    }
    void fail() { lang::throwError(lang::Exception(lang::Format("native failure"))); }
    // Reads argument 1 as a number and pushes two values. The returned 2 tells the dispatcher how
    // many pushed values are results, so pair(6) gives 7 and second.
    int pair(LuaState* state) {
        lastState = state;
        state->pushNumber(state->toNumber(1) + 1);
        state->pushString("second");
        return 2;
    }

private:
    // %g prints floats without trailing zeros, so 1.0 becomes 1 and 2.5 stays 2.5, matching the
    // expected call texts.
    static std::string number(float v) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", v);
        return text;
    }
};

/** A state with a Recorder published as the global "obj". */
struct Fixture {
    LuaState state;
    // Declared after state, so it is built on a live state and destroyed before that state.
    Recorder obj{&state};

    Fixture() { state.globals().setTable("obj", obj); }
};

TEST(LuaObject, TableHoldsTheObjectTheGlobalsAndItself) {
    Fixture f;
    // The object's table holds the object itself under this and the global table under _G. At key
    // 0 it holds the object's own address as light userdata.
    f.obj.pushMember("this");
    EXPECT_EQ(&f.obj, LuaState::getThisPtr(f.state.lua(), -1));
    f.state.pop(1);
    EXPECT_EQ("true", evalGlobal(f.state, "r", "tostring(obj._G == _G and obj.this == obj)"));
    f.obj.pushMember(0);
    EXPECT_EQ(&f.obj, f.state.toLightUserData(-1));
    f.state.pop(1);
}

TEST(LuaObject, DispatchPassesEachArgumentAtItsPosition) {
    Fixture f;
    runScript(f.state,
              "obj.move(1, 2.5, 'ignored extra')\n"
              "joined = obj.join('a', 'b')\n"
              "yes, no = obj.isYes('yes'), obj.isYes('no')\n"
              "answer = obj.answer()\n"
              "moved = obj.move(3, 4)\n"
              "obj.twelve('s1', 's2', 3, 4, 5, 6, 7, 8, 9, true, false, 12)\n"
              "p1, p2 = obj.pair(6)\n");
    // The first move drops its extra string argument. The second move appears even though its void
    // result leaves moved nil.
    EXPECT_EQ((std::vector<std::string>{"move 1 2.5", "move 3 4", "s1 s2 3 4 5 6 7 8 9 true false 12"}), f.obj.calls);
    lua::LuaTable& g = f.state.globals();
    EXPECT_STREQ("a|b", g.getString("joined").c_str());
    EXPECT_TRUE(g.isBoolean("yes") && g.getBoolean("yes"));
    EXPECT_TRUE(g.isBoolean("no") && !g.getBoolean("no"));
    EXPECT_FLOAT_EQ(42.5f, g.getNumber("answer"));
    EXPECT_TRUE(g.isNil("moved"));
    EXPECT_FLOAT_EQ(7.0f, g.getNumber("p1"));
    EXPECT_STREQ("second", g.getString("p2").c_str());
    EXPECT_EQ(&f.state, f.obj.lastState);
    // Every dispatch left the native stack as it found it.
    EXPECT_EQ(0, f.state.top());
}

TEST(LuaObject, ArgumentMismatchNamesTheFirstBadPosition) {
    struct Case {
        const char* call;
        const char* expected;
    } cases[] = {
        {"obj.move('1', 2)", "Excepted type NUMBER at stack position 1 but found STRING"},
        {"obj.move(1)", "Excepted type NUMBER at stack position 2 but found INVALID"},
        {"obj.move(1, nil)", "Excepted type NUMBER at stack position 2 but found NIL"},
        // Positions are checked in increasing order: the first of two bad ones is named.
        {"obj.move('a', 'b')", "Excepted type NUMBER at stack position 1 but found STRING"},
        {"obj.join('a', 1)", "Excepted type STRING at stack position 2 but found NUMBER"},
        {"obj.isYes(true)", "Excepted type STRING at stack position 1 but found BOOLEAN"},
        {"obj.twelve('s1', 's2', 3, 4, 5, 6, 7, 8, 9, true, 1, 12)",
         "Excepted type BOOLEAN at stack position 11 but found NUMBER"},
        // Colon syntax passes the table first, which fails by design.
        {"obj:move(1, 2)", "Excepted type NUMBER at stack position 1 but found TABLE"},
    };
    for (const Case& c : cases) {
        // A native exception outside any pcall leaves the interpreter's call records: use a fresh state each time.
        Fixture f;
        try {
            runScript(f.state, c.call, nullptr, "site");
            ADD_FAILURE() << c.call;
        } catch (const LuaException& e) {
            EXPECT_EQ(std::string(c.expected) + "\nCall stack:\nsite(1)\n(end)\n", messageOf(e)) << c.call;
        }
        EXPECT_TRUE(f.obj.calls.empty());
    }
}

TEST(LuaObject, MismatchCallStackIsClippedTo999Bytes) {
    // The type-mismatch message builds its call stack in a 1000-byte buffer.
    for (size_t length : {5u, 970u, 986u, 5000u}) {
        const std::string name(length, 'n');
        // The stack part is length + 23 bytes. With 970 it is 993 bytes and fits whole. With 986
        // it is 1009 bytes, so the last 10 are cut. With 5000 only its first 999 bytes remain.
        const std::string stack = "\nCall stack:\n" + name + "(1)\n(end)\n";
        Fixture f;
        try {
            runScript(f.state, "obj.move('1', 2)", nullptr, name.c_str());
            ADD_FAILURE() << length;
        } catch (const LuaException& e) {
            EXPECT_EQ("Excepted type NUMBER at stack position 1 but found STRING" + stack.substr(0, 999), messageOf(e))
                << length;
        }
    }
}

TEST(LuaObject, PcallCatchesNativeExceptionsOfMembers) {
    Fixture f;
    runScript(f.state, "ok1, e1 = pcall(obj.move, '1', 2)\nok2 = pcall(obj.fail)\nok3 = pcall(obj.move, 1, 2)");
    EXPECT_FALSE(f.state.globals().getBoolean("ok1"));
    // Only the mismatch sentence is compared, because the message goes on with a call stack.
    EXPECT_EQ("Excepted type NUMBER at stack position 1 but found STRING",
              std::string(f.state.globals().getString("e1").c_str()).substr(0, 57));
    EXPECT_FALSE(f.state.globals().getBoolean("ok2"));
    EXPECT_TRUE(f.state.globals().getBoolean("ok3"));
    EXPECT_EQ("3", evalGlobal(f.state, "r", "1 + 2"));
}

TEST(LuaObject, RegisteringANameAgainReplacesTheClosure) {
    Fixture f;
    // Registering move again with answer's signature replaces the old closure: obj.move now
    // returns 42.5 and records nothing.
    f.obj.registerMethod("move", &f.obj, &Recorder::answer);
    EXPECT_EQ("42.5", evalGlobal(f.state, "r", "obj.move()"));
    EXPECT_TRUE(f.obj.calls.empty());
}

TEST(LuaObject, NativeCallsScriptFunctionsByName) {
    Fixture f;
    runScript(f.state,
              "function obj.take(s, a, b, c) got = s .. ',' .. a .. ',' .. b .. ',' .. c end\n"
              "function obj.flags(a, b) got = tostring(a) .. ',' .. b end\n"
              "function obj.none() got = 'none' end\n"
              "function obj.broken(s) local t = nil; t.x = s end\n"
              "function take() got = 'global' end\n");
    lua::LuaTable& g = f.state.globals();
    // A value is pushed first so that the later top checks show each call, even a failing one,
    // leaves the stack at 1.
    f.state.pushNumber(1);
    // call finds take in the object's table rather than the global take, and passes only the given
    // arguments. The parameter s therefore receives the string s, and got becomes s,1.5,2,3.
    f.obj.call("take", String("s"), 1.5f, 2.0f, 3.0f);
    EXPECT_STREQ("s,1.5,2,3", g.getString("got").c_str());
    f.obj.call("flags", true, "text");
    EXPECT_STREQ("true,text", g.getString("got").c_str());
    f.obj.call("none");
    EXPECT_STREQ("none", g.getString("got").c_str());
    EXPECT_EQ(1, f.state.top());
    try {
        f.obj.call("broken", String("x"), 1.0f, 2.0f, 3.0f);
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_EQ("[string \"test\"]:4: attempt to index local 't' (a nil value) (call stack not available)",
                  messageOf(e));
    }
    EXPECT_EQ(1, f.state.top());
}

TEST(LuaObject, CallOfAnAbsentNameThrows) {
    Fixture f;
    // The absent name yields nil, so call fails with attempt to call a nil value. The pushed nil
    // stays the only stack entry.
    f.state.pushNil();
    try {
        f.obj.call("absent");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_EQ("attempt to call a nil value (call stack not available)", messageOf(e));
    }
    EXPECT_EQ(1, f.state.top());
}

TEST(LuaObject, ThreadStatesDispatchWithTheirOwnState) {
    Fixture f;
    // The thread's own LuaState is the one handed to pair. Globals are shared, so p1, set by the
    // thread, is read back through the main state.
    LuaState* thread = f.state.newThread();
    runScript(*thread, "p1 = obj.pair(1)");
    EXPECT_EQ(thread, f.obj.lastState);
    EXPECT_FLOAT_EQ(2.0f, f.state.globals().getNumber("p1"));
    delete thread;
}

TEST(LuaObject, ScriptCoroutinesHaveNoStateToDispatchWith) {
    Fixture f;
    // A coroutine created by script has no LuaState to hand to members. The call fails inside the
    // coroutine, resume returns false with the message, and the member never runs.
    runScript(f.state, "ok, msg = coroutine.resume(coroutine.create(function() obj.move(1, 2) end))");
    EXPECT_FALSE(f.state.globals().getBoolean("ok"));
    EXPECT_STREQ("[string \"test\"]:1: native function called on a thread without a LuaState",
                 f.state.globals().getString("msg").c_str());
    EXPECT_TRUE(f.obj.calls.empty());
    EXPECT_EQ("3", evalGlobal(f.state, "r", "1 + 2"));
}

TEST(LuaObject, ResumeStartsACoroutineOfTheState) {
    {
        Fixture f;
        runScript(f.state, "function obj.done() finished = true end");
        // resume returns 0 when the function finishes and LUA_YIELD when it yields.
        EXPECT_EQ(0, f.obj.resume("done"));
        EXPECT_TRUE(f.state.globals().getBoolean("finished"));
    }
    {
        Fixture f;
        runScript(f.state, "function obj.pause() coroutine.yield() end");
        EXPECT_EQ(LUA_YIELD, f.obj.resume("pause"));
    }
    {
        Fixture f;
        runScript(f.state, "function obj.broken() error('stop') end");
        // An error while resuming throws LuaException. The second resume throws too, because the
        // state's status stays nonzero.
        EXPECT_THROW(f.obj.resume("broken"), LuaException);
        // After an error the main state stays marked and cannot resume again.
        EXPECT_NE(0, f.state.status());
        EXPECT_THROW(f.obj.resume("broken"), LuaException);
    }
}

} // namespace
