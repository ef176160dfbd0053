#ifndef LUA_LUATABLEVISITOR_H
#define LUA_LUATABLEVISITOR_H

namespace lua {

/**
 * Receives the entries of a table walked by LuaTable::traverse. String keys
 * come as their text, numeric keys truncated to int; a negative numeric key
 * arrives through the string-key form with a null key text.
 */
class LuaTableVisitor {
public:
    virtual ~LuaTableVisitor() = default;

    virtual void visitString(const char* key, const char* value) = 0;
    virtual void visitNumber(const char* key, double value) = 0;
    virtual void visitBoolean(const char* key, bool value) = 0;
    virtual void visitNil(const char* key) = 0;

    virtual void visitString(int key, const char* value) = 0;
    virtual void visitNumber(int key, double value) = 0;
    virtual void visitBoolean(int key, bool value) = 0;
    virtual void visitNil(int key) = 0;

    /** A nested table follows; key is null for a numeric key. */
    virtual void beginTable(const char* key) = 0;
    virtual void endTable() = 0;

    virtual void beginTraverse() = 0;
    virtual void endTraverse() = 0;
};

} // namespace lua

#endif
