#ifndef SCRIPTVALUES_H
#define SCRIPTVALUES_H

#include <lang/String.h>
#include <lua/LuaTable.h>

/** Reads of script table fields that fall back to a default when the field is absent or of another type. */
namespace scriptvalues {

/** A number or a numeric string; otherwise when neither. */
inline float numberOr(const lua::LuaTable& table, lua::LuaTable::Key key, float otherwise) {
    return table.isNumber(key) ? table.getNumber(key) : otherwise;
}

/** A string, or a number as text; empty when neither. */
inline lang::String textOr(const lua::LuaTable& table, lua::LuaTable::Key key) {
    return table.isString(key) ? table.getString(key) : lang::String();
}

/** A boolean; otherwise for any other type. */
inline bool flagOr(const lua::LuaTable& table, lua::LuaTable::Key key, bool otherwise) {
    return table.isBoolean(key) ? table.getBoolean(key) : otherwise;
}

} // namespace scriptvalues

#endif
