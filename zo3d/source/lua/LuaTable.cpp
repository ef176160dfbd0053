/*
 * A LuaTable is a handle on one Lua table, kept alive by a registry reference in its LuaState;
 * each copy takes its own reference and each handle releases only its own. Reads go through
 * inspect, which pushes table[key] by raw access and hands the top of the stack to a lambda.
 * Writes go through assign, which sets by raw access. A handle whose m_ref is below zero refers to
 * no table: reads answer as for a nil value, while the writing methods throw LuaException.
 * traverse feeds the pairs to a LuaTableVisitor, and write hands the table to LuaTableWriter.
 */
#include <lua/LuaTable.h>

#include <lua/LuaException.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>
#include <lua/LuaTableVisitor.h>
#include <lua/LuaTableWriter.h>

#include <io/InputStream.h>
#include <lang/Format.h>

#include <lauxlib.h>

#include <climits>
#include <cstring>

namespace lua {

namespace {

// Names a key in error messages: a text key as it is, an index key as a number, so index 3 shows
// from 3.0.
lang::Formattable keyName(LuaTable::Key key) {
    if (key.text())
        return lang::Formattable(key.text());
    return lang::Formattable(static_cast<double>(key.index()));
}

/** A numeric key truncated to int; saturated, since a float key may lie far outside int. */
int keyIndex(float key) {
    if (key >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (key <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(key);
}

/** The type of the value on top; nil for the null state of a handle on no table. */
int topType(lua_State* L) {
    return L ? lua_type(L, -1) : LUA_TNIL;
}

} // namespace

// A handle on no table; m_ref below zero is the mark the methods check.
LuaTable::LuaTable() : m_state(nullptr), m_ref(-1) {}

// Creates an empty table; luaL_ref pops it into a registry slot, so the stack ends as it began. A
// null state leaves the handle on no table.
LuaTable::LuaTable(LuaState* state) : m_state(state), m_ref(-1) {
    if (!state)
        return;
    lua_createtable(state->lua(), 0, 0);
    m_ref = luaL_ref(state->lua(), LUA_REGISTRYINDEX);
}

// Adopts ref without taking a new reference, so this handle releases it when it ends; getTable
// relies on this.
LuaTable::LuaTable(LuaState* state, int ref) : m_state(state), m_ref(ref) {}

// The copy holds its own registry reference; copying a handle on no table gives another handle on
// no table.
LuaTable::LuaTable(const LuaTable& other) : lang::Object(), m_state(other.m_state), m_ref(other.newReference()) {}

LuaTable::~LuaTable() {
    release();
}

// The new reference is taken before the old one is released, so assigning a handle to itself keeps
// its table alive. A source on no table also leaves a null state.
LuaTable& LuaTable::operator=(const LuaTable& other) {
    int ref = other.newReference();
    LuaState* state = ref >= 0 ? other.m_state : nullptr;
    release();
    m_state = state;
    m_ref = ref;
    return *this;
}

// Pushes the table and references it again, giving a second registry slot for the same table, or
// -1 for no table.
int LuaTable::newReference() const {
    if (!m_state || m_ref < 0)
        return -1;
    LuaState::pushTable(m_state->lua(), this);
    return luaL_ref(m_state->lua(), LUA_REGISTRYINDEX);
}

// m_ref is left unchanged: the destructor ends the handle, and operator= overwrites it at once.
void LuaTable::release() {
    if (m_state && m_ref >= 0)
        luaL_unref(m_state->lua(), LUA_REGISTRYINDEX, m_ref);
}

// Guards the writing methods, which, unlike the reads, have no nil-like answer when there is no
// table.
void LuaTable::requireTable() const {
    if (m_ref < 0)
        lang::throwError(LuaException(lang::Format("Table handle refers to no table")));
}

// Leaves two slots: the table, then table[key] (nil when absent). The access is raw, so no
// metamethod runs.
void LuaTable::pushField(lua_State* L, Key key) const {
    LuaState::pushTable(L, this);
    if (key.text()) {
        lua_pushstring(L, key.text());
        lua_rawget(L, -2);
    } else {
        lua_rawgeti(L, -1, key.index());
    }
}

/**
 * Calls answer(L) with table[key] on top of the stack. A handle on no table
 * answers with a null L, which topType reads as nil: as for an absent key.
 */
template <class F>
auto LuaTable::inspect(Key key, F answer) const {
    if (m_ref < 0)
        return answer(nullptr);
    lua_State* L = m_state->lua();
    LuaStackRestore restore(L);
    pushField(L, key);
    return answer(L);
}

/** table[key] = the value that pushValue(L) pushes. */
template <class F>
void LuaTable::assign(Key key, F pushValue) {
    requireTable();
    lua_State* L = m_state->lua();
    LuaStackRestore restore(L);
    LuaState::pushTable(L, this);
    if (key.text()) {
        lua_pushstring(L, key.text());
        pushValue(L);
        lua_rawset(L, -3);
    } else {
        pushValue(L);
        lua_rawseti(L, -2, key.index());
    }
}

bool LuaTable::isNil(Key key) const {
    return inspect(key, [](lua_State* L) { return topType(L) == LUA_TNIL; });
}

bool LuaTable::isBoolean(Key key) const {
    return inspect(key, [](lua_State* L) { return topType(L) == LUA_TBOOLEAN; });
}

bool LuaTable::isTable(Key key) const {
    return inspect(key, [](lua_State* L) { return topType(L) == LUA_TTABLE; });
}

// A string counts only when the interpreter can convert it: "12" does, "12a" does not.
bool LuaTable::isNumber(Key key) const {
    return inspect(key, [](lua_State* L) {
        const int type = topType(L);
        return type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, -1));
    });
}

// Numbers count as strings because getString converts them.
bool LuaTable::isString(Key key) const {
    return inspect(key, [](lua_State* L) {
        const int type = topType(L);
        return type == LUA_TSTRING || type == LUA_TNUMBER;
    });
}

bool LuaTable::getBoolean(Key key) const {
    // The interpreter's truth is exactly this: only nil and false are false.
    return inspect(key, [](lua_State* L) { return L && lua_toboolean(L, -1); });
}

// The double is narrowed to float, so 16777217 comes back as 16777216.
float LuaTable::getNumber(Key key) const {
    // The interpreter converts numbers and numeric strings and gives 0 for anything else.
    return inspect(key, [](lua_State* L) { return L ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f; });
}

// Any other type, and a handle on no table, gives an empty String.
lang::String LuaTable::getString(Key key) const {
    return inspect(key, [](lua_State* L) {
        const int type = topType(L);
        // The value is a copy on the stack, so converting a number in place leaves the table alone.
        return type == LUA_TSTRING || type == LUA_TNUMBER ? lang::String(lua_tostring(L, -1)) : lang::String();
    });
}

LuaTable LuaTable::getTable(Key key) const {
    // A handle on no table reaches the lambda with a null L, which reads as nil, so it throws just
    // as for a missing key.
    int ref = inspect(key, [key](lua_State* L) {
        const int type = topType(L);
        if (type != LUA_TTABLE)
            lang::throwError(LuaException(lang::Format("Tried to get value {0} from table, but type was {1} instead of {2}",
                                                       keyName(key), LuaState::toString(static_cast<LuaState::Type>(type)),
                                                       "TABLE")));
        // luaL_ref pops the nested table into a registry slot; the returned handle adopts that
        // slot and releases it when it ends.
        return luaL_ref(L, LUA_REGISTRYINDEX);
    });
    return LuaTable(m_state, ref);
}

void LuaTable::setBoolean(Key key, bool value) {
    assign(key, [value](lua_State* L) { lua_pushboolean(L, value); });
}

// lua_pushnumber widens the float exactly, so getNumber gives the same value back.
void LuaTable::setNumber(Key key, float value) {
    assign(key, [value](lua_State* L) { lua_pushnumber(L, value); });
}

void LuaTable::setString(Key key, const char* value) {
    assign(key, [value](lua_State* L) { lua_pushstring(L, value); });
}

void LuaTable::setString(Key key, const lang::String& value) {
    setString(key, value.c_str());
}

void LuaTable::setTable(Key key, const LuaTable* value) {
    assign(key, [value](lua_State* L) { LuaState::pushTable(L, value); });
}

void LuaTable::setTable(Key key, const LuaTable& value) {
    setTable(key, &value);
}

// Assigning nil deletes the entry; removing an absent key changes nothing.
void LuaTable::remove(Key key) {
    assign(key, [](lua_State* L) { lua_pushnil(L); });
}

// Unlike the reads, this leaves table[key] pushed for the caller, one slot above where the stack
// began; lua_remove drops the table beneath it.
void LuaTable::pushMember(Key key) const {
    requireTable();
    lua_State* L = m_state->lua();
    pushField(L, key);
    lua_remove(L, -2);
}

// Counts every pair, not just the sequence: {10, 20, x = 1} gives 3. Popping only the value leaves
// the key that lua_next needs for its next step.
int LuaTable::size() const {
    if (m_ref < 0)
        return 0;
    lua_State* L = m_state->lua();
    LuaStackRestore restore(L);
    LuaState::pushTable(L, this);
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        ++count;
        lua_pop(L, 1);
    }
    return count;
}

void LuaTable::traverse(LuaTableVisitor& visitor) const {
    visitor.beginTraverse();
    traverseRecursively(visitor);
    visitor.endTraverse();
}

void LuaTable::traverseRecursively(LuaTableVisitor& visitor) const {
    lang::Array<const void*> path;
    traverseRecursively(visitor, path);
}

// path holds the identity of each table on the route from the root, so a table that contains
// itself, directly or deeper, is not entered again.
void LuaTable::traverseRecursively(LuaTableVisitor& visitor, lang::Array<const void*>& path) const {
    if (m_ref < 0)
        return;
    lua_State* L = m_state->lua();
    LuaStackRestore restore(L);
    LuaState::pushTable(L, this);
    path.add(lua_topointer(L, -1));
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        const char* key = nullptr;
        int index = -1;
        // Only string keys are read as text. lua_tostring on a number key would convert it in
        // place and break lua_next.
        if (lua_type(L, -2) == LUA_TSTRING) {
            key = lua_tostring(L, -2);
            // The value is popped before continuing, so the key stays on top for lua_next.
            if (std::strcmp(key, "_G") == 0) {
                lua_pop(L, 1);
                continue;
            }
        } else {
            // Numeric keys become ints through float, saturating. String keys keep index at -1,
            // which selects the name overloads below.
            index = keyIndex(m_state->toNumber(-2));
        }
        switch (lua_type(L, -1)) {
        case LUA_TNIL:
            index < 0 ? visitor.visitNil(key) : visitor.visitNil(index);
            break;
        case LUA_TBOOLEAN:
            index < 0 ? visitor.visitBoolean(key, lua_toboolean(L, -1) != 0)
                      : visitor.visitBoolean(index, lua_toboolean(L, -1) != 0);
            break;
        case LUA_TNUMBER:
            index < 0 ? visitor.visitNumber(key, lua_tonumber(L, -1)) : visitor.visitNumber(index, lua_tonumber(L, -1));
            break;
        case LUA_TSTRING:
            index < 0 ? visitor.visitString(key, lua_tostring(L, -1)) : visitor.visitString(index, lua_tostring(L, -1));
            break;
        case LUA_TTABLE:
            if (path.indexOf(lua_topointer(L, -1)) >= 0)
                break;
            visitor.beginTable(key);
            // Descends through a handle made on the nested table; that call pushes the table again
            // and extends path.
            m_state->toTable(-1).traverseRecursively(visitor, path);
            visitor.endTable();
            break;
        default:
            break;
        }
        lua_pop(L, 1);
    }
    // Drops this table from path, so a table shared by two siblings is walked under each of them.
    path.resize(path.size() - 1);
}

// All the bytes available() reports are compiled into this table as one chunk, named by the
// stream's toString.
void LuaTable::read(io::InputStream* in) {
    requireTable();
    lang::String name = in->toString();
    int size = in->available();
    m_state->compileTable(in, size, name, this);
}

// Passes the table's absolute index, because the writer pushes keys and values above it and a
// relative index would drift. comma selects constructor fields over top-level statements.
void LuaTable::write(io::OutputStream* out, int indent, bool comma) const {
    requireTable();
    lua_State* L = m_state->lua();
    LuaStackRestore restore(L);
    LuaState::pushTable(L, this);
    LuaTableWriter(L, out).write(lua_gettop(L), indent, comma);
}

} // namespace lua
