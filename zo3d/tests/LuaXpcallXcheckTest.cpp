// xpcall checked against Debian's lua5.1 on the same script: what the handler
// gets for every kind of error (error() with a string, a level, a number, nil or
// a table, the interpreter's own errors, a native exception) and what comes
// back. Each case names how our interpreter differs: its error() appends the
// call stack in place of a position, and raises a text for any value.
#include "ImageTestUtil.h"
#include "LuaTestSupport.h"
#include "../../zo-core/tests/TempFolder.h"

#include <lang/Array.h>
#include <lang/Exception.h>
#include <lang/String.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// Where Debian's Lua has no native function that throws, "native" raises the same text.
const char* const PRELUDE = R"(
native = native or function() error("native failure", 0) end
local function fails(m, level) error(m, level) end
local function handler(m) return type(m) .. ":" .. tostring(m) end
local function show(...)
    local t = {}
    for i = 1, select("#", ...) do t[i] = tostring((select(i, ...))) end
    return table.concat(t, " ")
end
out = {}
)";

enum Difference {
    SAME,
    // The call stack follows the message.
    STACK_ADDED,
    // The call stack follows the message instead of the position before it.
    POSITION_BECOMES_STACK,
    // A number is raised as its text, with the call stack.
    NUMBER_BECOMES_TEXT,
    // Any other value is raised as the text below, with the call stack.
    NOT_A_STRING,
};

struct Case {
    const char* call;
    Difference difference;
};

const Case CASES[] = {
    {"xpcall(function() error('x') end, handler)", POSITION_BECOMES_STACK},
    {"xpcall(function() error('x', 0) end, handler)", STACK_ADDED},
    {"xpcall(function() error('x', 1) end, handler)", POSITION_BECOMES_STACK},
    {"xpcall(function() fails('x', 2) end, handler)", POSITION_BECOMES_STACK},
    {"xpcall(function() error(42) end, handler)", POSITION_BECOMES_STACK},
    {"xpcall(function() error(42, 0) end, handler)", NUMBER_BECOMES_TEXT},
    {"xpcall(function() error() end, handler)", NOT_A_STRING},
    {"xpcall(function() error(nil, 2) end, handler)", NOT_A_STRING},
    {"xpcall(function() error({code = 1}) end, handler)", NOT_A_STRING},
    {"xpcall(function() local t = nil return t.x end, handler)", SAME},
    {"xpcall(function() return string.rep() end, handler)", SAME},
    {"xpcall(native, handler)", SAME},
    {"xpcall(function() native() end, handler)", SAME},
    {"xpcall(function() error('x') end, function() error('y') end)", SAME},
    {"xpcall(function() return 1, 'a', nil end, handler)", SAME},
    {"xpcall(function(...) return select('#', ...) end, handler)", SAME},
    {"pcall(xpcall, function() end)", SAME},
};

// Between the cases' records, which hold line breaks.
const char* const RECORD_END = "\x1e";

std::string script() {
    std::string text = PRELUDE;
    for (const Case& c : CASES)
        text += std::string("out[#out + 1] = show(") + c.call + ")\n";
    return text + "out = table.concat(out, '" + RECORD_END + "')\n";
}

lang::Array<lang::String> records(const std::string& out) {
    return lang::String(out.c_str()).split(RECORD_END);
}

/** Debian's record as ours reads once its call stack is taken off. */
std::string withOurDifference(const std::string& theirs, Difference difference) {
    switch (difference) {
    case POSITION_BECOMES_STACK:
        return std::regex_replace(theirs, std::regex(R"(\[string "test"\]:\d+: )"), "",
                                  std::regex_constants::format_first_only);
    case NUMBER_BECOMES_TEXT:
        return std::regex_replace(theirs, std::regex("^false number:"), "false string:");
    case NOT_A_STRING:
        return "false string:(error object is not a string)";
    default:
        return theirs;
    }
}

int throwNative(lua_State*) {
    throw lang::Exception(lang::Format("native failure"));
}

TEST(LuaXpcallXcheck, HandlerArgumentsAndResultsAsInDebiansLua) {
    const std::string text = script();
    const TempFolder folder;
    const std::string file = folder.write("xpcall_xcheck.lua", text);
    // Loaded under the chunk name our test runs it as, so that positions read alike.
    const lang::Array<lang::String> theirs = records(imgtest::commandOutput(
        "lua5.1 -e \"assert(loadstring(io.open('" + file + "'):read('*a'), 'test'))() io.write(out)\""));

    lua::LuaState state;
    state.pushCFunction(throwNative);
    lua_setglobal(state.lua(), "native");
    runScript(state, text.c_str());
    const lang::Array<lang::String> ours = records(state.globals().getString("out").c_str());

    ASSERT_EQ(int(std::size(CASES)), theirs.size());
    ASSERT_EQ(int(std::size(CASES)), ours.size());
    for (int i = 0; i < ours.size(); ++i) {
        const std::string whole = ours[i].c_str();
        const std::string message = lua::withoutCallStack(ours[i]).c_str();
        EXPECT_EQ(withOurDifference(theirs[i].c_str(), CASES[i].difference), message) << CASES[i].call;
        EXPECT_EQ(CASES[i].difference != SAME, message != whole) << CASES[i].call << " gave " << whole;
    }
    EXPECT_EQ("6", evalGlobal(state, "r", "2 * 3"));
}

} // namespace
