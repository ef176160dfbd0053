// Script functions around the game's data files.
#include "support/GameLuaFixture.h"

#include <lang/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(GameLuaFiles, CheckForLuaFileLooksInTheDataFolder) {
    GameLuaFixture f;
    f.data.write("here.lua", "x = 1");
    f.run("found, missing, folder = checkForLuaFile('here.lua'), checkForLuaFile('gone.lua'), checkForLuaFile('')");
    EXPECT_TRUE(f.host->getBoolean("found"));
    EXPECT_FALSE(f.host->getBoolean("missing"));
    EXPECT_FALSE(f.host->getBoolean("folder"));
    // Only the core's own note of each failed open.
    for (const std::string& line : f.debug.lines())
        EXPECT_EQ(0u, line.find("Created Throwable( \"Failed to open ")) << line;
}

TEST(GameLuaFiles, PrintGlobalsNamesEveryKeyWhoseValueIsNoFunction) {
    GameLuaFixture f;
    // Lua's own walk of the host table gives the expected lines, in the same order.
    f.run("count = 0 answer = 42 _G.rawset(this, 2.5, 'half') _G.rawset(this, true, 'yes') "
          "expected = {} for k, v in _G.pairs(this) do "
          "  if _G.type(v) ~= 'function' then "
          "    if _G.type(k) == 'string' then expected[#expected + 1] = 'Name: ' .. k .. '\\n' "
          "    elseif _G.type(k) == 'number' then expected[#expected + 1] = _G.string.format('Number: %f\\n', k) end "
          "  end end "
          "count = #expected");
    const int count = static_cast<int>(f.host->getNumber("count"));
    std::vector<std::string> expected;
    const lua::LuaTable lines = f.host->getTable("expected");
    for (int i = 1; i <= count; ++i)
        expected.push_back(lines.getString(i).c_str());
    f.run("printGlobals()");
    EXPECT_EQ(expected, f.debug.lines());
    EXPECT_NE(expected.end(), std::find(expected.begin(), expected.end(), "Number: 2.500000\n"));
    EXPECT_NE(expected.end(), std::find(expected.begin(), expected.end(), "Name: answer\n"));
    EXPECT_EQ(expected.end(), std::find(expected.begin(), expected.end(), "Name: printGlobals\n"));
}

TEST(GameLuaFiles, ThrowExceptionRaisesAnEmptyError) {
    GameLuaFixture f;
    try {
        f.run("throwException('not used')");
        FAIL() << "nothing thrown";
    } catch (const lang::Exception& e) {
        EXPECT_EQ(std::string::npos, std::string(e.getMessage().format().c_str()).find("not used"));
    }
}

} // namespace
