// The linked Lua library as binutils' nm sees it: the float API under C++-mangled
// names only, so a mistaken link against a double build of Lua fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "TreePath.h"

TEST(LuaBuildExt, LinkedLibraryHasOnlyTheMangledFloatApi) {
    FILE* pipe = popen(("nm -C " + zotest::treePath(ZO_LUA_LIBRARY)).c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string symbols;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        symbols.append(buffer, n);
    ASSERT_EQ(0, pclose(pipe));
    int defined = 0, unmangled = 0;
    std::istringstream lines(symbols);
    for (std::string line; std::getline(lines, line);) {
        defined += line.size() > 19 && line.compare(17, 2, "T ") == 0 &&
                   line.substr(19) == "lua_pushnumber(lua_State*, float)";
        unmangled += line.size() >= 15 && line.compare(line.size() - 15, 15, " lua_pushnumber") == 0;
    }
    EXPECT_EQ(1, defined);
    EXPECT_EQ(0, unmangled);
}
