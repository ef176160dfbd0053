// Table handles: references, lenient reads, writes, the empty handle and traversal.
#include "LuaTestSupport.h"

#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <lua/LuaTableVisitor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using lua::LuaException;
using lua::LuaState;
using lua::LuaTable;

namespace {

/** True while the table made by watch() is still alive after a full collection. */
class Liveness {
public:
    explicit Liveness(LuaState& state) : m_state(state) {
        // The weak-valued table holds its entries without keeping them alive, so an entry vanishes
        // once no handle references the table.
        runScript(state, "watched = setmetatable({}, {__mode = 'v'})");
    }
    void watch(const LuaTable& table) { m_state.globals().getTable("watched").setTable(1, table); }
    bool alive() {
        // A full collection first, so a table with no remaining references is gone before the
        // check.
        lua_gc(m_state.lua(), LUA_GCCOLLECT, 0);
        return m_state.globals().getTable("watched").isTable(1);
    }

private:
    LuaState& m_state;
};

/** A new table published as the global "t" and filled by script. */
LuaTable scriptTable(LuaState& state, const char* script) {
    LuaTable t(&state);
    // The global "t" and the handle name the same table, so the script's writes to t show through
    // the returned handle.
    state.globals().setTable("t", t);
    runScript(state, script);
    return t;
}

TEST(LuaTable, CopiesAndAssignmentsTakeTheirOwnReferences) {
    LuaState state;
    Liveness table(state);
    {
        LuaTable source(&state);
        table.watch(source);
        // The copy refers to the same table: a write through it is visible through source.
        LuaTable copy(source);
        copy.setNumber("x", 1);
        EXPECT_FLOAT_EQ(1.0f, source.getNumber("x"));

        LuaTable assigned;
        assigned = copy;
        {
            // Destroying a temporary copy releases only its own reference; assigned still reads x.
            LuaTable temporary(copy);
        }
        EXPECT_FLOAT_EQ(1.0f, assigned.getNumber("x"));

        LuaTable& alias = assigned;
        // Assigning a handle to itself keeps its reference.
        assigned = alias;
        EXPECT_FLOAT_EQ(1.0f, assigned.getNumber("x"));
        EXPECT_EQ(&state, assigned.state());

        // Assigning an empty handle drops the reference: no state and size 0.
        assigned = LuaTable();
        EXPECT_EQ(nullptr, assigned.state());
        EXPECT_EQ(0, assigned.size());
        EXPECT_TRUE(table.alive());
        source = LuaTable();
        // copy still references the table, so it survives the collection.
        EXPECT_TRUE(table.alive());
        copy = LuaTable(&state);
        // The last handle now points elsewhere, and the weak entry alone does not keep the table
        // alive.
        EXPECT_FALSE(table.alive());
    }
    EXPECT_EQ(0, state.top());
}

TEST(LuaTable, LenientReads) {
    LuaState state;
    LuaTable t = scriptTable(state, "t.num = 2.5 t.text = '2.5' t.zero = 0 t.no = false t.sub = {} t.word = 'abc' "
                                    "t.tenth = 0.1 t.nul = 'ab\\0cd' t[3] = 'three' t['a'] = 'A'");
    // getNumber yields 0 for values that do not convert and for absent keys; getBoolean follows
    // the script's truth, so 0 is true; getString converts numbers, yields "" for tables and
    // absent keys, and stops at a NUL.
    struct Case {
        const char* what;
        std::function<std::string()> read;
        std::string expected;
    } cases[] = {
        {"getNumber of a numeric string", [&] { return std::to_string(t.getNumber("text")); }, std::to_string(2.5f)},
        {"getNumber of a boolean", [&] { return std::to_string(t.getNumber("no")); }, std::to_string(0.0f)},
        {"getNumber of a word", [&] { return std::to_string(t.getNumber("word")); }, std::to_string(0.0f)},
        {"getNumber of an absent key", [&] { return std::to_string(t.getNumber("absent")); }, std::to_string(0.0f)},
        {"getBoolean of 0", [&] { return std::to_string(t.getBoolean("zero")); }, "1"},
        {"getBoolean of false", [&] { return std::to_string(t.getBoolean("no")); }, "0"},
        {"getBoolean of an absent key", [&] { return std::to_string(t.getBoolean("absent")); }, "0"},
        {"getString of 0.1", [&] { return std::string(t.getString("tenth").c_str()); }, "0.1"},
        {"getString of 2.5", [&] { return std::string(t.getString("num").c_str()); }, "2.5"},
        {"getString of a table", [&] { return std::string(t.getString("sub").c_str()); }, ""},
        {"getString of an absent key", [&] { return std::string(t.getString("absent").c_str()); }, ""},
        {"getString cut at NUL", [&] { return std::string(t.getString("nul").c_str()); }, "ab"},
        {"getString by int key", [&] { return std::string(t.getString(3).c_str()); }, "three"},
        {"String key cut at NUL", [&] { lang::String k; k.assign("a\0b", 3); return std::string(t.getString(k).c_str()); }, "A"},
        {"isString of a number", [&] { return std::to_string(t.isString("num")); }, "1"},
        {"isNumber of a numeric string", [&] { return std::to_string(t.isNumber("text")); }, "1"},
        {"isNumber of a word", [&] { return std::to_string(t.isNumber("word")); }, "0"},
        {"isTable of an absent key", [&] { return std::to_string(t.isTable("absent")); }, "0"},
        {"isNil of an absent key", [&] { return std::to_string(t.isNil("absent")); }, "1"},
        {"isBoolean of false", [&] { return std::to_string(t.isBoolean("no")); }, "1"},
    };
    // The "a\0b" key is cut at its NUL, so it reads t.a, which is "A".
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.read()) << c.what;
    EXPECT_EQ(0, state.top());
    // The reads converted nothing in place.
    EXPECT_EQ("number", evalGlobal(state, "r", "type(t.num)"));
}

// getNumber and getBoolean convert directly; the script's own tonumber and truth are the reference.
TEST(LuaTable, NumberAndTruthMatchTheScriptForEveryKindOfValue) {
    LuaState state;
    // Index 14 stays absent.
    LuaTable t = scriptTable(state, "local v = {2.5, -0, '7', ' 0x10 ', '1e3', '', 'abc', '3x', true, false, {},"
                                    " function() end, '-.5'} for i = 1, 13 do t[i] = v[i] end");
    // The script's reference values: tonumber or 0 in n, and truth as a boolean in b, for all 14
    // indexes including the absent one.
    runScript(state, "n = {} b = {} for i = 1, 14 do n[i] = tonumber(t[i]) or 0 b[i] = t[i] and true or false end");
    const LuaTable numbers = state.globals().getTable("n");
    const LuaTable truths = state.globals().getTable("b");
    for (int i = 1; i <= 14; ++i) {
        // Exact comparison, since both sides read their number through getNumber.
        EXPECT_EQ(numbers.getNumber(i), t.getNumber(i)) << "value " << i;
        EXPECT_EQ(truths.isBoolean(i) && truths.getBoolean(i), t.getBoolean(i)) << "value " << i;
        // getNumber gives the script's number exactly when isNumber holds, and 0 otherwise.
        EXPECT_EQ(t.isNumber(i) ? numbers.getNumber(i) : 0.0f, t.getNumber(i)) << "value " << i;
    }
    EXPECT_EQ(0, state.top());
}

TEST(LuaTable, GetTableThrowsForAnythingButATable) {
    LuaState state;
    LuaTable t(&state);
    t.setNumber(3, 1);
    t.setString("s", "x");
    LuaTable sub(&state);
    sub.setNumber("v", 9);
    t.setTable("sub", sub);
    EXPECT_FLOAT_EQ(9.0f, t.getTable("sub").getNumber("v"));
    struct Case {
        // A Key accepts a string or an int, so the cases cover both.
        LuaTable::Key key;
        const char* expected;
    } cases[] = {
        {"absent", "Tried to get value absent from table, but type was NIL instead of TABLE"},
        {"s", "Tried to get value s from table, but type was STRING instead of TABLE"},
        {3, "Tried to get value 3 from table, but type was NUMBER instead of TABLE"},
    };
    for (const Case& c : cases) {
        try {
            t.getTable(c.key);
            ADD_FAILURE() << c.expected;
        } catch (const LuaException& e) {
            EXPECT_EQ(c.expected, messageOf(e));
        }
    }
    EXPECT_EQ(0, state.top());
}

TEST(LuaTable, WritesAndRemovals) {
    LuaState state;
    LuaTable t(&state);
    LuaTable sub(&state);
    lang::String key("name");
    t.setBoolean("flag", true);
    t.setNumber(1, 10);
    t.setString(2, "two");
    t.setString(key, lang::String("value"));
    t.setString(3, lang::String("three"));
    t.setTable("sub", sub);
    EXPECT_TRUE(t.getBoolean("flag"));
    EXPECT_FLOAT_EQ(10.0f, t.getNumber(1));
    EXPECT_STREQ("two", t.getString(2).c_str());
    EXPECT_STREQ("value", t.getString("name").c_str());
    EXPECT_TRUE(t.isTable("sub"));
    // Six pairs: flag, 1, 2, name, 3 and sub.
    EXPECT_EQ(6, t.size());

    // Setting nullptr removes the entry, and so does setting an empty handle below.
    t.setTable("sub", nullptr);
    EXPECT_TRUE(t.isNil("sub"));
    t.setTable("sub", sub);
    t.setTable("sub", LuaTable());
    EXPECT_TRUE(t.isNil("sub"));
    t.remove(1);
    t.remove(key);
    // With sub, 1 and name gone, three pairs remain: flag, 2 and 3.
    EXPECT_EQ(3, t.size());

    t.pushMember(2);
    // pushMember leaves the value on the stack; the caller must pop it.
    EXPECT_EQ(1, state.top());
    EXPECT_STREQ("two", state.toString(-1));
    state.pop(1);
}

TEST(LuaTable, SizeCountsEveryPair) {
    LuaState state;
    LuaTable t = scriptTable(state, "t[1] = 1 t[2] = 2 t[3] = 3 t.a = 'a' t.b = 'b'");
    // Counts every key, array part and hash part alike, so two string keys add to the three
    // numbered ones.
    EXPECT_EQ(5, t.size());
}

TEST(LuaTable, RawAccessIgnoresMetatables) {
    LuaState state;
    LuaTable t = scriptTable(state, "setmetatable(t, {__index = function() return 1 end,"
                                    " __newindex = function() error('no') end})");
    // The raw read ignores __index, which would give 1, and the raw write bypasses the __newindex
    // that raises an error.
    EXPECT_TRUE(t.isNil("x"));
    t.setNumber("x", 2);
    EXPECT_FLOAT_EQ(2.0f, t.getNumber("x"));
}

TEST(LuaTable, EmptyHandle) {
    LuaTable empty;
    // Reads on a handle with no table give the same defaults as an absent key.
    EXPECT_TRUE(empty.isNil("x"));
    EXPECT_FALSE(empty.isTable(1));
    EXPECT_FALSE(empty.getBoolean("x"));
    EXPECT_EQ(0.0f, empty.getNumber("x"));
    EXPECT_STREQ("", empty.getString(1).c_str());
    EXPECT_EQ(0, empty.size());
    try {
        empty.getTable("x");
        FAIL();
    } catch (const LuaException& e) {
        // getTable reports an empty handle just as it reports an absent key.
        EXPECT_EQ("Tried to get value x from table, but type was NIL instead of TABLE", messageOf(e));
    }
    std::function<void()> writes[] = {
        [&] { empty.setBoolean("x", true); },
        [&] { empty.setNumber(1, 1); },
        [&] { empty.setString("x", "y"); },
        [&] { empty.setTable("x", nullptr); },
        [&] { empty.remove("x"); },
        [&] { empty.pushMember("x"); },
    };
    for (auto& write : writes) {
        try {
            write();
            ADD_FAILURE();
        } catch (const LuaException& e) {
            // Every write, removal and push on an empty handle throws the same message.
            EXPECT_EQ("Table handle refers to no table", messageOf(e));
        }
    }
}

/** Records every callback as one line of text. */
class RecordingVisitor : public lua::LuaTableVisitor {
public:
    std::vector<std::string> events;

    void visitString(const char* key, const char* value) override { add("string", key, value); }
    // std::to_string prints a double with six decimals, so 1.5 records as "1.500000".
    void visitNumber(const char* key, double value) override { add("number", key, std::to_string(value)); }
    void visitBoolean(const char* key, bool value) override { add("boolean", key, value ? "true" : "false"); }
    void visitNil(const char* key) override { add("nil", key, ""); }
    void visitString(int key, const char* value) override { add("string", key, value); }
    void visitNumber(int key, double value) override { add("number", key, std::to_string(value)); }
    void visitBoolean(int key, bool value) override { add("boolean", key, value ? "true" : "false"); }
    void visitNil(int key) override { add("nil", key, ""); }
    // key is null when a nested table sits under a numeric key.
    void beginTable(const char* key) override { events.push_back(std::string("begin ") + (key ? key : "(null)")); }
    void endTable() override { events.push_back("end"); }
    void beginTraverse() override { events.push_back("begin traverse"); }
    void endTraverse() override { events.push_back("end traverse"); }

private:
    void add(const char* kind, const char* key, const std::string& value) {
        events.push_back(std::string(kind) + " [" + (key ? key : "(null)") + "] " + value);
    }
    void add(const char* kind, int key, const std::string& value) {
        events.push_back(std::string(kind) + " #" + std::to_string(key) + " " + value);
    }
};

TEST(LuaTable, TraverseReportsEveryEntryThroughItsCallback) {
    LuaState state;
    LuaTable t = scriptTable(state, "t.s = 'x' t.n = 1.5 t.b = true t[3] = 'three' t[4] = 4 t[5] = false t[-2] = 'neg' "
                                    "t.sub = {7} t[9] = {a = 1} t._G = _G t.f = print t.u = coroutine.create(function() end)");
    RecordingVisitor visitor;
    t.traverse(visitor);
    // 15 events: the traverse pair, seven scalar entries and three each for sub and t[9]; the
    // count leaves no events for the _G, f and u entries.
    ASSERT_EQ(15u, visitor.events.size());
    EXPECT_EQ("begin traverse", visitor.events.front());
    EXPECT_EQ("end traverse", visitor.events.back());
    std::vector<std::string> expected = {
        "string [s] x", "number [n] 1.500000", "boolean [b] true", "string #3 three", "number #4 4.000000",
        "boolean #5 false", "string [(null)] neg",
    };
    for (const std::string& e : expected)
        EXPECT_NE(visitor.events.end(), std::find(visitor.events.begin(), visitor.events.end(), e)) << e;
    auto sub = std::find(visitor.events.begin(), visitor.events.end(), "begin sub");
    ASSERT_NE(visitor.events.end(), sub);
    EXPECT_EQ("number #1 7.000000", sub[1]);
    EXPECT_EQ("end", sub[2]);
    // The table under key 9 begins with a null key, like other tables under numeric keys.
    auto numbered = std::find(visitor.events.begin(), visitor.events.end(), "begin (null)");
    ASSERT_NE(visitor.events.end(), numbered);
    EXPECT_EQ("number [a] 1.000000", numbered[1]);
    EXPECT_EQ("end", numbered[2]);
    EXPECT_EQ(0, state.top());
}

TEST(LuaTable, TraverseSkipsTablesAlreadyBeingWalked) {
    LuaState state;
    // t.this and child.parent lead back to t, child.again to child itself, and shared is reached
    // twice, through shared and other.
    LuaTable t = scriptTable(state, "t.this = t t.child = {n = 1} t.child.parent = t t.child.again = t.child "
                                    "t.shared = {} t.other = t.shared");
    RecordingVisitor visitor;
    t.traverse(visitor);
    const std::vector<std::string> expected = {"begin child", "number [n] 1.000000", "end"};
    auto child = std::find(visitor.events.begin(), visitor.events.end(), "begin child");
    ASSERT_NE(visitor.events.end(), child);
    // child's walk shows only n: parent and again lead to tables still being walked and are
    // skipped.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), child));
    // child, and the shared table twice: reaching a table again outside a cycle walks it again.
    EXPECT_EQ(3, std::count(visitor.events.begin(), visitor.events.end(), "end"));
    // t.this is skipped, since t itself is being walked.
    EXPECT_EQ(visitor.events.end(), std::find(visitor.events.begin(), visitor.events.end(), "begin this"));
    EXPECT_EQ(0, state.top());
}

TEST(LuaTable, TraverseRejectsKeysThatAreNeitherStringsNorNumbers) {
    LuaState state;
    LuaTable t = scriptTable(state, "t[true] = 1");
    RecordingVisitor visitor;
    try {
        t.traverse(visitor);
        FAIL();
    } catch (const LuaException& e) {
        // The true key fails a NUMBER check at -2, where the key lies below its value during the
        // walk.
        EXPECT_EQ("Excepted type NUMBER at stack position -2 but found BOOLEAN (call stack not available)", messageOf(e));
    }
    // The stack is back to empty even though traverse threw.
    EXPECT_EQ(0, state.top());
}

} // namespace
