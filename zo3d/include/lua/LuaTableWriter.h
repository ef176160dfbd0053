#ifndef LUA_LUATABLEWRITER_H
#define LUA_LUATABLEWRITER_H

#include <cstddef>

struct lua_State;

namespace io {
class OutputStream;
}

namespace lua {

/**
 * Writes a table as Lua text that loads back into an equal table:
 * statements for a whole file, table constructors for nested tables.
 * Functions, userdata, threads and tables already being written (cycles)
 * become nil; entries under "_G" and under keys that are neither strings,
 * numbers nor booleans are left out. Strings are written whole, a NUL byte as "\000".
 */
class LuaTableWriter {
public:
    LuaTableWriter(lua_State* L, io::OutputStream* out);

    /**
     * Writes the table at the absolute stack index at a margin of indent
     * spaces: as statements when comma is false, else as the body of a table
     * constructor with "," after each entry.
     */
    void write(int index, int indent, bool comma);

private:
    /** The tables being written, innermost first. */
    struct Path {
        const void* table;
        const Path* parent;

        bool contains(const void* t) const;
    };

    enum KeyForm { KEY_SKIPPED, KEY_NAME, KEY_BRACKETED };
    /** "name = value", "t[key] = value" after "local t = ...", or a constructor's "key = value,". */
    enum EntryForm { ENTRY_STATEMENT, ENTRY_LOCAL, ENTRY_FIELD };

    lua_State* m_L;
    io::OutputStream* m_out;

    void writeStatements(int index, int indent, const Path* path);
    void writeFields(int index, int indent, const Path* path);
    void writeEntries(int index, int indent, const Path* path, EntryForm form);
    void writeSequence(int index, int indent, const Path* path);
    void writeValue(int index, int indent, const Path* path);
    void writeBracketedKey(int index);
    void writeNumber(double value);
    void writeString(const char* text, size_t length);
    void writeMargin(int n);
    void writeText(const char* text);
    void writeBytes(const char* bytes, size_t n);

    KeyForm keyForm(int index) const;
    bool isSequence(int index) const;
    bool hasOnlyNames(int index) const;
};

} // namespace lua

#endif
