/*
 * Supplies the saved-table test cases: each one pairs a Lua script that fills a table T with the
 * exact text a save of T should produce, or no text for the rich case. buildCase runs a script
 * against a fresh table. savedText and readText move a table to and from that text through
 * in-memory streams. savedTableDifference then walks an original table and its reloaded copy side
 * by side. The walk applies the save's own rules: values a save turns into nil, keys it leaves out
 * and tables met again on their own path are expected to be absent rather than equal. It returns
 * the first mismatch as a dotted path, or an empty string.
 */
#include "SavedTableCases.h"

#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>

#include <lauxlib.h>

#include <cstring>

namespace {

// Golden text for the nested case: four spaces per level, a comma after each record entry and a
// blank line before each closing brace.
const char* const GOLDEN_LEVELS =
    "levels = {\n"
    "    a = 1,\n"
    "    b = {\n"
    "        c = 2,\n"
    "\n"
    "    },\n"
    "\n"
    "}\n";

// Records inside a sequence are joined as "},{" and have no comma after the last one.
const char* const GOLDEN_RECORDS_IN_SEQUENCE =
    "x = {\n"
    "    {\n"
    "        a = 1,\n"
    "\n"
    "    },{\n"
    "        a = 2,\n"
    "\n"
    "    }\n"
    "}\n";

// The key [{}] = 7 of the script has no line here, because keys other than strings, numbers and
// booleans are left out; string keys that are not plain names, such as "10", "end" and the empty
// one, are bracketed and quoted.
const char* const GOLDEN_KEY_FORMS =
    "k = {\n"
    "    [\"10\"] = 5,\n"
    "    [\"end\"] = 1,\n"
    "    [\"with space\"] = 2,\n"
    "    [1.5] = 3,\n"
    "    [true] = 4,\n"
    "    [false] = 6,\n"
    "    [\"inf\"] = 8,\n"
    "    [\"0x10\"] = 12,\n"
    "    ok_name = 9,\n"
    "    [\"\"] = 10,\n"
    "    [\"a\\\"b\"] = 11,\n"
    "\n"
    "}\n";

// A wide script with no golden text, meant for round trips through the comparison: quotes and
// backslashes, float extremes, negative and numeric keys, a reserved word as a key, deeply nested
// tables, functions inside and outside a list, and 40 records.
const char* const RICH =
    "T.settings = {volume = 0.7, name = 'Red \"bird\"\\n', levels = {1, 2, 3, {stars = 3, best = 12345}},"
    " flags = {[true] = 'y', [false] = 'n'}, path = 'C:\\\\games\\\\x', big = 123456.7, tiny = 1e-45,"
    " least = 1.17549435e-38, huge = 3.4028235e38, neg = -0.000123, [7] = 'seven', [-1] = 'minus',"
    " ['1e3'] = 'text key', deep = {{{{{{{{{{'bottom'}}}}}}}}}}, f = print, list = {1, print, 3}}"
    " T.highscores = {} for i = 1, 40 do T.highscores[i] = {score = i * 1000 + 0.5, name = 'p' .. i} end"
    " T['local'] = 'reserved' T[2] = 'two'";

} // namespace

const std::vector<SavedTableCase>& savedTableCases() {
    // Built once on the first call and returned by reference; each entry holds a name, the build
    // script, the expected text or null, and a flag.
    static const std::vector<SavedTableCase> cases = {
        // The worked examples of the text form.
        {"record", "T.a = true T.b = 0.8 T.c = 'en'", "a = true\nb = 0.8\nc = \"en\"\n", false},
        {"nested", "T.levels = {a = 1, b = {c = 2}}", GOLDEN_LEVELS, false},
        {"list", "T.list = {10, 20, 30}", "list = {\n    10,20,30\n}\n", true},
        {"empty_nested", "T.t = {}", "t = {\n\n}\n", true},
        {"records_in_sequence", "T.x = {{a = 1}, {a = 2}}", GOLDEN_RECORDS_IN_SEQUENCE, true},
        {"globals_skipped", "T._G = _G T.sub = {_G = _G, v = 1}", "sub = {\n    v = 1,\n\n}\n", true},
        {"values", "T.yes = true T.no = false T.n = -2.5 T.s = 'text' T.f = print",
         "yes = true\nno = false\nn = -2.5\ns = \"text\"\nf = nil\n", false},
        {"empty", "", "", true},
        {"sequence_with_function", "T.q = {1, print, 3}", "q = {\n    1,nil,3\n}\n", true},
        // Strings: five escapes, every other byte as it is.
        {"escapes", "T.s = 'a\"b\\\\c\\nd\\re {0}'", "s = \"a\\\"b\\\\c\\nd\\re {0}\"\n", true},
        {"raw_bytes", "T.s = '\\1\\255\\t~'", "s = \"\x01\xff\t~\"\n", true},
        {"nul", "T.note = 'Zo\\0e'", "note = \"Zo\\000e\"\n", true},
        {"nul_then_digits", "T.s = '\\0' .. '12\\0' .. '9'", "s = \"\\00012\\0009\"\n", true},
        // Keys that differ after a NUL stay apart; one is never taken for another, nor for a name.
        {"nul_keys", "T.k = {['k\\0a'] = 1, ['k\\0b'] = 2}", "k = {\n    [\"k\\000a\"] = 1,\n    [\"k\\000b\"] = 2,\n\n}\n", false},
        {"nul_top_key", "T.lastScore = 5 T['lastScore\\0x'] = 7",
         "local t = ...\nt[\"lastScore\"] = 5\nt[\"lastScore\\000x\"] = 7\n", false},
        // Numbers: "%g" unless more digits are needed to restore the float.
        {"numbers", "T.a = 0.8 T.b = 1e6 T.c = 1234567 T.d = 16777215 T.e = 0.1 T.f = 1/3 T.g = 0.00001",
         "a = 0.8\nb = 1e+06\nc = 1234567\nd = 16777215\ne = 0.1\nf = 0.33333334\ng = 1e-05\n", false},
        {"non_finite", "T.up = 1/0 T.down = -1/0 T.undefined = 0/0", "up = 1/0\ndown = -1/0\nundefined = 0/0\n", false},
        // -0 is written 0: a "-0" constant would stand for every later 0 of the chunk, 1/0 included.
        {"negative_zero", "local z, big = 0, 1e30 T.s = {-z, -big * big, big * big}", "s = {\n    0,-1/0,1/0\n}\n", true},
        // Keys that are not names are bracketed; other key types are left out.
        {"key_forms",
         "T.k = {['10'] = 5, ['end'] = 1, ['with space'] = 2, [1.5] = 3, [true] = 4, [false] = 6, [{}] = 7,"
         " inf = 8, ['0x10'] = 12, ok_name = 9, [''] = 10, ['a\"b'] = 11}",
         GOLDEN_KEY_FORMS, false},
        // A top level with any key that is not a name goes through a local bound to the table.
        {"top_numeric_string", "T['10'] = 5", "local t = ...\nt[\"10\"] = 5\n", true},
        {"top_sequence", "T[1] = 10 T[2] = 20", "local t = ...\nt[1] = 10\nt[2] = 20\n", true},
        {"top_mixed", "T.a = 1 T['b c'] = {2} T[true] = 'yes'",
         "local t = ...\nt[\"a\"] = 1\nt[\"b c\"] = {\n    2\n}\nt[true] = \"yes\"\n", false},
        // Only the keys 1 to n in traversal order make a sequence.
        {"gap", "T.g = {[5] = 'x'}", "g = {\n    [5] = \"x\",\n\n}\n", true},
        {"sparse", "T.s = {[101] = 'a', [205] = 'b'}", "s = {\n    [101] = \"a\",\n    [205] = \"b\",\n\n}\n", false},
        {"mixed_nested", "T.m = {1, 2, x = 3}", "m = {\n    [1] = 1,\n    [2] = 2,\n    x = 3,\n\n}\n", false},
        // A table already being written is nil; one reached twice without a cycle is written twice.
        {"cycle", "T.self = T T.a = {} T.a.back = T.a T.a.up = T",
         "self = nil\na = {\n    back = nil,\n    up = nil,\n\n}\n", false},
        {"shared_twice", "local s = {v = 1} T.p = s T.q = s", "p = {\n    v = 1,\n\n}\nq = {\n    v = 1,\n\n}\n", false},
        {"rich", RICH, nullptr, false},
    };
    return cases;
}

// The script reaches the fresh table through the global T, which is removed again afterwards, so
// later scripts in the same state do not see it; the returned handle keeps the table.
lua::LuaTable buildCase(lua::LuaState& state, const SavedTableCase& c) {
    lua::LuaTable table(&state);
    state.globals().setTable("T", table);
    state.compile(c.build, static_cast<int>(std::strlen(c.build)), c.name, nullptr);
    state.globals().remove("T");
    return table;
}

// Copies the written bytes together with their count, so bytes such as \xff in the raw_bytes case
// reach the string unchanged.
std::string savedText(const lua::LuaTable& table) {
    io::ByteArrayOutputStream out(256);
    table.write(&out, 0, false);
    const lang::Array<unsigned char>& bytes = out.toByteArray();
    return std::string(reinterpret_cast<const char*>(bytes.begin()), bytes.size());
}

// Reads the text back through an in-memory stream over the string's own bytes.
void readText(lua::LuaTable& table, const std::string& text) {
    io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
    table.read(&in);
}

namespace {

// Compares an original table with its saved-and-loaded copy by walking both on the Lua stack;
// m_path holds the identities of the original tables now being compared, outermost first, to
// mirror how a save writes a table it is already inside as nil.
class Comparison {
public:
    explicit Comparison(lua_State* L) : m_L(L) {}

    // The original's identity stays on the path only while its entries are compared, so a table
    // reached again through a sibling is compared again, as in shared_twice, while a loop back
    // into it is expected to be nil.
    std::string tables(int original, int loaded, const std::string& where) {
        m_path.push_back(lua_topointer(m_L, original));
        std::string difference = entries(original, loaded, where);
        m_path.pop_back();
        return difference;
    }

private:
    lua_State* m_L;
    std::vector<const void*> m_path;

    // Tells whether a save keeps a value: booleans, numbers and strings always, tables unless they
    // are on the current path, and functions and all other types never.
    bool kept(int value) const {
        switch (lua_type(m_L, value)) {
        case LUA_TBOOLEAN:
        case LUA_TNUMBER:
        case LUA_TSTRING:
            return true;
        case LUA_TTABLE:
            for (const void* p : m_path) {
                if (p == lua_topointer(m_L, value))
                    return false;
            }
            return true;
        default:
            return false;
        }
    }

    /** Pushes the key as a save writes it; false for keys that a save leaves out. */
    bool pushSavedKey(int key, std::string* name) const {
        switch (lua_type(m_L, key)) {
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(m_L, key, &length);
            *name = std::string(text, length);
            // A key named _G is skipped, as the globals_skipped case expects.
            if (*name == "_G")
                return false;
            lua_pushvalue(m_L, key);
            return true;
        }
        case LUA_TNUMBER:
            *name = std::to_string(lua_tonumber(m_L, key));
            lua_pushvalue(m_L, key);
            return true;
        case LUA_TBOOLEAN:
            *name = lua_toboolean(m_L, key) ? "true" : "false";
            lua_pushvalue(m_L, key);
            return true;
        default:
            return false;
        }
    }

    // Looks up every saved key of the original in the loaded table and compares the two values,
    // then counts the loaded entries to catch any that the original lacks; expected counts only
    // the entries whose value a save keeps.
    std::string entries(int original, int loaded, const std::string& where) {
        int expected = 0;
        std::string difference;
        lua_pushnil(m_L);
        while (difference.empty() && lua_next(m_L, original)) {
            // The key sits just below the value and has to stay on the stack for the next
            // lua_next.
            int value = lua_gettop(m_L);
            std::string name;
            if (pushSavedKey(value - 1, &name)) {
                // rawget replaces the pushed copy of the key with the loaded value and bypasses
                // metatables.
                lua_rawget(m_L, loaded);
                expected += kept(value);
                difference = values(value, lua_gettop(m_L), where + "." + name);
                lua_pop(m_L, 1);
            }
            // Pops the original's value and leaves the key for lua_next.
            lua_pop(m_L, 1);
        }
        if (!difference.empty()) {
            // Leaving the loop on a difference leaves the iteration key on the stack, so it is
            // popped here; a loop that ran out has already had its key popped by lua_next.
            lua_pop(m_L, 1);
            return difference;
        }
        int found = 0;
        lua_pushnil(m_L);
        while (lua_next(m_L, loaded)) {
            ++found;
            lua_pop(m_L, 1);
        }
        // Example: in the cycle case, a.back and a.up both point at tables on the path, so
        // expected for a is 0 and the loaded a has to be empty too.
        if (found != expected)
            return where + ": " + std::to_string(found) + " entries instead of " + std::to_string(expected);
        return "";
    }

    std::string values(int original, int loaded, const std::string& where) {
        int type = lua_type(m_L, loaded);
        // A value that the save drops has to come back absent.
        if (!kept(original))
            return type == LUA_TNIL ? "" : where + ": not nil";
        if (type != lua_type(m_L, original))
            return where + ": " + lua_typename(m_L, type) + " instead of " + luaL_typename(m_L, original);
        switch (type) {
        case LUA_TBOOLEAN:
            return lua_toboolean(m_L, original) == lua_toboolean(m_L, loaded) ? "" : where + ": other boolean";
        case LUA_TNUMBER: {
            // Both sides go through float, so a double such as 1/3 matches its saved 0.33333334,
            // and NaN matches NaN through a != a.
            float a = lua_tonumber(m_L, original);
            float b = lua_tonumber(m_L, loaded);
            return a == b || (a != a && b != b) ? "" : where + ": " + std::to_string(b) + " instead of " + std::to_string(a);
        }
        case LUA_TSTRING:
            // Raw equality compares every byte, so strings that differ only after a NUL are told
            // apart.
            return lua_rawequal(m_L, original, loaded) ? "" : where + ": other text";
        default:
            // Both values are tables here, so the walk goes down into them with the path extended.
            return tables(original, loaded, where);
        }
    }
};

} // namespace

// Negative indices are made absolute first, since the walk pushes values and would shift them;
// with five values on the stack, -1 becomes 5.
std::string savedTableDifference(lua_State* L, int original, int loaded) {
    if (original < 0)
        original = lua_gettop(L) + original + 1;
    if (loaded < 0)
        loaded = lua_gettop(L) + loaded + 1;
    return Comparison(L).tables(original, loaded, "table");
}
