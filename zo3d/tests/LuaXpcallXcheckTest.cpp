// xpcall checked against Debian's lua5.1 on one script: the handler gets every
// kind of error (error() with a string or a table, the interpreter's own errors,
// a native exception) and its result comes back after false.
#include "ImageTestUtil.h"
#include "LuaTestSupport.h"

#include <lang/Exception.h>
#include <lua/LuaState.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Where Debian's Lua has no native function that throws, "native" raises the same text.
const char* const SCRIPT = R"(
native = native or function() error("native failure", 0) end
local lines, calls = {}, 0
local function show(...)
    local t = {}
    for i = 1, select("#", ...) do t[i] = tostring((select(i, ...))) end
    lines[#lines + 1] = table.concat(t, " ")
end
local function handler(m)
    calls = calls + 1
    return "handled " .. (type(m) == "string" and (m:match("native failure") or m:match("x") or m:match(": (.*)$")) or "value")
end
show(xpcall(function() error("x") end, handler))
show(xpcall(function() error({code = 1}) end, function() calls = calls + 1 return "handled table" end))
show(xpcall(function() local t = nil return t.x end, handler))
show(xpcall(function() return string.rep() end, handler))
show(xpcall(native, handler))
show(xpcall(function() native() end, handler))
show(xpcall(function() error("x") end, function() error("y") end))
show(xpcall(function() return 1, "a", nil end, handler))
show(xpcall(function(...) return select("#", ...) end, handler))
show(pcall(xpcall, function() end))
show(calls)
out = table.concat(lines, "\n")
)";

int throwNative(lua_State*) {
    throw lang::Exception(lang::Format("native failure"));
}

TEST(LuaXpcallXcheck, HandlerAndResultsAsInDebiansLua) {
    const std::string file = "xpcall_xcheck.lua";
    imgtest::saveFile(file, imgtest::Bytes(SCRIPT, SCRIPT + std::strlen(SCRIPT)));
    const std::string expected = imgtest::commandOutput("lua5.1 -e \"dofile('" + file + "') io.write(out)\"");
    ASSERT_NE("", expected);

    lua::LuaState state;
    state.pushCFunction(throwNative);
    lua_setglobal(state.lua(), "native");
    runScript(state, SCRIPT);
    EXPECT_EQ(expected, state.globals().getString("out").c_str());
    EXPECT_EQ("6", evalGlobal(state, "r", "2 * 3"));
}

} // namespace
