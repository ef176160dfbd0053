/*
 * Writes a Lua table that sits on the stack as Lua source that reads back to equal data. The top
 * level is written as statements, or as constructor fields when comma is set. Path is a linked
 * list on the C stack that holds the tables on the current route, so a table nested inside itself
 * is written as nil. keyForm writes each key as a bare name or in brackets, or drops it. Before
 * writing, hasOnlyNames and isSequence scan the table to choose a form. Every index passed around
 * is absolute, since each step pushes keys and values.
 */
#include <lua/LuaTableWriter.h>

#include <io/OutputStream.h>
#include <lang/Character.h>

#include <lauxlib.h>
#include <lua.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace lua {

namespace {

// A key that equals one of these words cannot appear bare, so it goes in brackets.
const char* const RESERVED_WORDS[] = {
    "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
    "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
};

// "x1" and "_a" are names; "1x", "a-b" and "end" are not and get brackets.
bool isName(const char* s, size_t length) {
    if (length == 0 || (!lang::Character::isLetter(*s) && *s != '_'))
        return false;
    for (const char* p = s + 1; p < s + length; ++p) {
        if (!lang::Character::isLetterOrDigit(*p) && *p != '_')
            return false;
    }
    for (const char* word : RESERVED_WORDS) {
        if (std::strcmp(s, word) == 0)
            return false;
    }
    return true;
}

/** True when text, read as the interpreter reads numerals, gives back the float value. */
bool readsBack(const char* text, const char* end, float value) {
    double parsed = 0;
    std::from_chars_result r = std::from_chars(text, end, parsed);
    return r.ptr == end && static_cast<float>(parsed) == value;
}

} // namespace

// Walks the parent links from this node up to the root.
bool LuaTableWriter::Path::contains(const void* t) const {
    for (const Path* p = this; p; p = p->parent) {
        if (p->table == t)
            return true;
    }
    return false;
}

LuaTableWriter::LuaTableWriter(lua_State* L, io::OutputStream* out) : m_L(L), m_out(out) {}

void LuaTableWriter::write(int index, int indent, bool comma) {
    Path path = {lua_topointer(m_L, index), nullptr};
    if (comma)
        writeFields(index, indent, &path);
    else
        writeStatements(index, indent, &path);
}

// "_G" is dropped, as are keys that are not strings, numbers or booleans. A name that the
// interpreter would also read as a number goes in brackets.
LuaTableWriter::KeyForm LuaTableWriter::keyForm(int index) const {
    switch (lua_type(m_L, index)) {
    case LUA_TSTRING: {
        size_t length = 0;
        const char* key = lua_tolstring(m_L, index, &length);
        if (length == 2 && std::memcmp(key, "_G", 2) == 0)
            return KEY_SKIPPED;
        // lua_isnumber reads the key without converting it, so the walk stays intact.
        return isName(key, length) && !lua_isnumber(m_L, index) ? KEY_NAME : KEY_BRACKETED;
    }
    case LUA_TNUMBER:
    case LUA_TBOOLEAN:
        return KEY_BRACKETED;
    default:
        return KEY_SKIPPED;
    }
}

// Dropped keys count as names, so they never force the local form. When the scan stops early,
// lua_next has left a key on the stack, and that key is popped here; a finished walk has already
// popped it.
bool LuaTableWriter::hasOnlyNames(int index) const {
    bool names = true;
    lua_pushnil(m_L);
    while (names && lua_next(m_L, index)) {
        names = keyForm(-2) != KEY_BRACKETED;
        lua_pop(m_L, 1);
    }
    if (!names)
        lua_pop(m_L, 1);
    return names;
}

// Relies on the order lua_next gives. An empty table counts as a sequence and writes nothing. A
// sequence that is walked out of order is written with bracketed keys instead, which reads back
// the same.
bool LuaTableWriter::isSequence(int index) const {
    lua_Number expected = 1;
    bool sequence = true;
    lua_pushnil(m_L);
    while (sequence && lua_next(m_L, index)) {
        sequence = lua_type(m_L, -2) == LUA_TNUMBER && lua_tonumber(m_L, -2) == expected;
        expected += 1;
        lua_pop(m_L, 1);
    }
    if (!sequence)
        lua_pop(m_L, 1);
    return sequence;
}

void LuaTableWriter::writeStatements(int index, int indent, const Path* path) {
    // Statements "name = value" need every key to be a name; any other key
    // goes through a local bound to the table, which read passes as the chunk's argument.
    bool names = hasOnlyNames(index);
    // {x = 1, [2] = "a"} becomes "local t = ...", then t[2] = "a" and t["x"] = 1: in this form
    // even name keys are bracketed.
    if (!names) {
        writeMargin(indent);
        writeText("local t = ...\n");
    }
    writeEntries(index, indent, path, names ? ENTRY_STATEMENT : ENTRY_LOCAL);
}

void LuaTableWriter::writeFields(int index, int indent, const Path* path) {
    if (isSequence(index))
        writeSequence(index, indent, path);
    else
        writeEntries(index, indent, path, ENTRY_FIELD);
}

// Each entry goes on its own line. Fields end in ",", which a constructor accepts even after its
// last entry. Only the value is popped, so lua_next can continue.
void LuaTableWriter::writeEntries(int index, int indent, const Path* path, EntryForm form) {
    lua_pushnil(m_L);
    while (lua_next(m_L, index)) {
        int value = lua_gettop(m_L);
        KeyForm key = keyForm(value - 1);
        if (key != KEY_SKIPPED) {
            writeMargin(indent);
            if (form == ENTRY_LOCAL)
                writeText("t");
            if (key == KEY_NAME && form != ENTRY_LOCAL) {
                writeText(lua_tostring(m_L, value - 1));
            } else {
                writeText("[");
                writeBracketedKey(value - 1);
                writeText("]");
            }
            writeText(" = ");
            writeValue(value, indent, path);
            writeText(form == ENTRY_FIELD ? ",\n" : "\n");
        }
        lua_pop(m_L, 1);
    }
}

// The values go on one line, with positions standing in for keys: {1, 2, 3} at indent 4 gives "
// 1,2,3".
void LuaTableWriter::writeSequence(int index, int indent, const Path* path) {
    bool first = true;
    lua_pushnil(m_L);
    while (lua_next(m_L, index)) {
        if (first)
            writeMargin(indent);
        else
            writeText(",");
        first = false;
        writeValue(lua_gettop(m_L), indent, path);
        lua_pop(m_L, 1);
    }
}

// Functions and any other value that is not plain data are written as nil. A nested table gets its
// fields four columns deeper than its braces.
void LuaTableWriter::writeValue(int index, int indent, const Path* path) {
    switch (lua_type(m_L, index)) {
    case LUA_TBOOLEAN:
        writeText(lua_toboolean(m_L, index) ? "true" : "false");
        break;
    case LUA_TNUMBER:
        writeNumber(lua_tonumber(m_L, index));
        break;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(m_L, index, &length);
        writeString(text, length);
        break;
    }
    case LUA_TTABLE: {
        Path nested = {lua_topointer(m_L, index), path};
        if (path->contains(nested.table)) {
            writeText("nil");
            break;
        }
        // Each nesting level holds a key and a value, and briefly two more, on the stack.
        luaL_checkstack(m_L, 4, "table nested too deeply");
        writeText("{\n");
        writeFields(index, indent + 4, &nested);
        writeText("\n");
        writeMargin(indent);
        writeText("}");
        break;
    }
    default:
        writeText("nil");
        break;
    }
}

void LuaTableWriter::writeBracketedKey(int index) {
    // A copy is read, never the key slot itself: converting a key in place breaks lua_next.
    lua_pushvalue(m_L, index);
    // path can be null here: keyForm brackets only strings, numbers and booleans, so the table
    // branch that reads path is never reached.
    writeValue(lua_gettop(m_L), 0, nullptr);
    lua_pop(m_L, 1);
}

void LuaTableWriter::writeNumber(double value) {
    if (std::isnan(value)) {
        writeText("0/0");
        return;
    }
    if (std::isinf(value)) {
        writeText(value > 0 ? "1/0" : "-1/0");
        return;
    }
    // A chunk keeps one constant for 0 and -0, so a "-0" would turn a later "1/0" into -1/0.
    if (value == 0)
        value = 0;
    // "%g" as long as it restores the float; otherwise the fewest digits that do.
    char text[32];
    std::to_chars_result r = {text, std::errc()};
    // With 16777216, precision 6 gives 1.67772e+07 and 7 gives 1.677722e+07, neither of which
    // restores the float; 8 gives 16777216. For 0.1f, 6 digits already suffice. Nine digits always
    // restore a float.
    for (int precision = 6; precision <= 9; ++precision) {
        r = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, precision);
        if (readsBack(text, r.ptr, static_cast<float>(value)))
            break;
    }
    writeBytes(text, r.ptr - text);
}

// Copies the runs between escapes in one write each. Other bytes, tabs and high bytes included, go
// out as they are, which a quoted Lua string accepts: a"b becomes "a\"b".
void LuaTableWriter::writeString(const char* text, size_t length) {
    writeText("\"");
    const char* run = text;
    const char* end = text + length;
    for (const char* p = text; p < end; ++p) {
        const char* escape = nullptr;
        switch (*p) {
        case '"': escape = "\\\""; break;
        case '\\': escape = "\\\\"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        // Three digits: a digit after it is never read as part of the escape.
        case '\0': escape = "\\000"; break;
        default: continue;
        }
        writeBytes(run, p - run);
        writeText(escape);
        run = p + 1;
    }
    writeBytes(run, end - run);
    writeText("\"");
}

// Writes the margin in pieces no longer than SPACES; zero or a negative n writes nothing.
void LuaTableWriter::writeMargin(int n) {
    static const char SPACES[] = "                                ";
    const int chunk = sizeof(SPACES) - 1;
    for (; n > 0; n -= chunk)
        writeBytes(SPACES, n < chunk ? n : chunk);
}

void LuaTableWriter::writeText(const char* text) {
    writeBytes(text, std::strlen(text));
}

// Skips empty writes; the length is narrowed to the int the stream takes.
void LuaTableWriter::writeBytes(const char* bytes, size_t n) {
    if (n > 0)
        m_out->write(bytes, static_cast<int>(n));
}

} // namespace lua
