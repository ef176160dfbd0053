#ifndef LUA_LUATABLE_H
#define LUA_LUATABLE_H

#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/String.h>

struct lua_State;

namespace io {
class InputStream;
class OutputStream;
} // namespace io

namespace lua {

class LuaState;
class LuaTableVisitor;

/**
 * Handle to one script table, kept alive by a registry reference of its own.
 * Field access is raw: metatables are never consulted. Reads are lenient
 * (missing or mistyped values give false, 0 or ""); writes need a handle
 * that refers to a table. Every handle must die before its LuaState.
 */
class LuaTable : public lang::Object {
public:
    /**
     * A field key: an integer, or a text up to its first NUL byte. The
     * pointer of a text key must stay valid for the call it is passed to.
     */
    class Key {
    public:
        Key(int index) : m_text(nullptr), m_index(index) {}
        Key(const char* text) : m_text(text), m_index(0) {}
        Key(const lang::String& text) : m_text(text.c_str()), m_index(0) {}

        /** Null for an integer key. */
        const char* text() const { return m_text; }
        int index() const { return m_index; }

    private:
        const char* m_text;
        int m_index;
    };

    /** A handle on no table. */
    LuaTable();
    /** A handle on a new empty table; a null state gives an empty handle. */
    explicit LuaTable(LuaState* state);
    LuaTable(const LuaTable& other);
    ~LuaTable() override;

    /** Takes the new reference before releasing the old one, so self-assignment is safe. */
    LuaTable& operator=(const LuaTable& other);

    LuaState* state() const { return m_state; }

    bool isNil(Key key) const;
    bool isBoolean(Key key) const;
    bool isTable(Key key) const;
    /** A number, or a string that reads as one. */
    bool isNumber(Key key) const;
    /** A string or a number. */
    bool isString(Key key) const;

    /** False for nil and false only; the number 0 is true. */
    bool getBoolean(Key key) const;
    /** A number, or a numeric string converted; 0 otherwise. */
    float getNumber(Key key) const;
    /** A string, or a number as "%.6g"; "" otherwise. Cut at the first NUL. */
    lang::String getString(Key key) const;
    /**
     * A new handle on the nested table.
     * @exception LuaException when the value is not a table.
     */
    LuaTable getTable(Key key) const;

    // Setters, remove and pushMember throw LuaException on a handle on no table.
    void setBoolean(Key key, bool value);
    void setNumber(Key key, float value);
    void setString(Key key, const char* value);
    void setString(Key key, const lang::String& value);
    /** A null pointer or a handle on no table removes the key. */
    void setTable(Key key, const LuaTable* value);
    void setTable(Key key, const LuaTable& value);
    void remove(Key key);

    /** Leaves table[key] on the stack; the caller pops it. */
    void pushMember(Key key) const;

    /** Number of key/value pairs. */
    int size() const;

    /** Reports every entry to the visitor between beginTraverse and endTraverse. */
    void traverse(LuaTableVisitor& visitor) const;
    /**
     * Reports every entry, descending into nested tables. A table that is
     * already being walked (a cycle, such as an object's "this") is skipped.
     */
    void traverseRecursively(LuaTableVisitor& visitor) const;

    /**
     * Runs the rest of the stream as Lua text with this table as its
     * environment and its one argument; fields the text does not assign stay.
     * Precompiled chunks are refused.
     * @exception LuaException when the text fails to compile or to run.
     */
    void read(io::InputStream* in);

    /**
     * Writes the table as Lua text: statements when comma is false (as whole
     * files are written), else the body of a table constructor.
     */
    void write(io::OutputStream* out, int indent, bool comma) const;

private:
    friend class LuaState;

    LuaState* m_state;
    int m_ref;

    /** Adopts a registry reference that the caller has taken. */
    LuaTable(LuaState* state, int ref);

    int newReference() const;
    void release();
    /** path: the tables being walked, outermost first. */
    void traverseRecursively(LuaTableVisitor& visitor, lang::Array<const void*>& path) const;
    void requireTable() const;
    /** Pushes the table, then table[key]. */
    void pushField(lua_State* L, Key key) const;
    template <class F>
    auto inspect(Key key, F answer) const;
    template <class F>
    void assign(Key key, F pushValue);
};

} // namespace lua

#endif
