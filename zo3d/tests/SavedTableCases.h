#ifndef ZO3D_TESTS_SAVEDTABLECASES_H
#define ZO3D_TESTS_SAVEDTABLECASES_H

#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include <string>
#include <vector>

/** One table to save: how to build it and, where pinned, its exact text. */
struct SavedTableCase {
    const char* name;
    /** Lua run in the globals with T bound to the new table. */
    const char* build;
    /** The text write gives, or null when only the round trip is checked. */
    const char* text;
    /** False when the lines follow Lua's traversal order: they are compared as a multiset. */
    bool ordered;
};

/** Every saved-table case: the worked examples, the mended shapes and round-trip tables. */
const std::vector<SavedTableCase>& savedTableCases();

/** A new table built by c's script. */
lua::LuaTable buildCase(lua::LuaState& state, const SavedTableCase& c);

/** The text that write(out, 0, false) gives for table. */
std::string savedText(const lua::LuaTable& table);

/** Runs text through read into table. */
void readText(lua::LuaTable& table, const std::string& text);

/**
 * Empty when the table at stack index loaded holds exactly what a save keeps
 * of the table at stack index original; else the first difference found.
 * A save keeps entries under string, number and boolean keys except "_G",
 * strings whole, and nested tables that are not
 * already being compared (cycles come back as nil).
 */
std::string savedTableDifference(lua_State* L, int original, int loaded);

#endif
