// Script functions around the game's data files.
#include "GameLua.h"

#include "Crypto.h"

#include <framework/App.h>
#include <io/ByteArrayInputStream.h>
#include <io/FileInputStream.h>
#include <io/FileNotFoundException.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lua/LuaStackRestore.h>
#include <lua/SavedTableReader.h>

#include <cstring>

namespace {

/** A few times the largest shipped script, the game logic (34 KB). */
const int MAX_SCRIPT_BYTES = 128 * 1024;
/** A few times the largest shipped table of data (3 KB); the load list is one too. */
const int MAX_TABLE_BYTES = 16 * 1024;

// Used by both failure paths of loadLuaFile: it logs the path and shows the exception's dialog.
void unableToLoad(const lang::String& path, const lang::Exception& e) {
    lang::Debug::warning("Unable to load lua file %s\n", path.c_str());
    e.showExceptionDialog();
}

} // namespace

lang::String GameLua::failureText(const lang::Exception& e) {
    const lang::String message = e.getMessage().format();
    // When the formatted message is empty, the fixed text is reported instead.
    return message.length() > 0 ? message : lang::String("not a script encrypted with the game's key");
}

// The bytes are copied into cipher before text is reset. This lets the source be text's own
// buffer, as the single-stream overload passes. The memcpy is skipped for size 0. On a failed
// decrypt the stream is left as it was.
bool GameLua::decryptText(const lang::Array<unsigned char>& key, const char* bytes, int size,
                          io::ByteArrayInputStream& text) {
    lang::Array<unsigned char> cipher;
    cipher.resize(size);
    if (size > 0)
        std::memcpy(cipher.begin(), bytes, size);
    lang::Array<unsigned char> plain;
    if (!decrypt(key, cipher, plain))
        return false;
    text.reset(plain.begin(), plain.size());
    return true;
}

// A failed decrypt becomes an exception, so each caller's catch block handles bad keys and bad
// files alike.
void GameLua::decryptText(const lang::Array<unsigned char>& key, io::ByteArrayInputStream& text) {
    if (!decryptText(key, text.data(), text.available(), text))
        throw lang::Exception();
}

// Used for the load list, which loadLuaFile reads into GameLua's own table, meaning the scripts'
// globals.
void GameLua::readProtected(lua::LuaTable& table, io::ByteArrayInputStream& text) {
    state()->protectedCall([&] { table.read(&text); });
}

void GameLua::readData(lua::LuaTable& table, const io::ByteArrayInputStream& text) {
    // Levels and data tables are data: read like a saved table, bounded, and without the
    // string methods, whose patterns can stall a single call beyond any instruction count.
    lua::SavedTableReader reader;
    // A reader failure becomes an exception carrying the reader's text. loadLuaFile then stores
    // that text in m_dataFailure.
    if (!reader.read(text.data(), text.available(), text.toString(), table))
        lang::throwError(lang::Exception(lang::Format("{0}", reader.failure())));
}

// After decrypting the file, it chooses a destination. An empty tableName runs the file as the
// load list. Otherwise it reads a data table and stores it as a global, as a field of
// m_blockTable, or merged into the block definitions.
void GameLua::loadLuaFile(const lang::String& path, const lang::String& tableName, bool intoBlockTable, bool asBlocks) {
    const lang::String file = m_app->path(path);
    try {
        io::FileInputStream in(file, MAX_TABLE_BYTES);
        io::ByteArrayInputStream text(in);
        decryptText(m_scriptKey, text);
        if (tableName.length() == 0) {
            // The load list runs among the scripts' globals, as the game logic does.
            readProtected(*this, text);
            return;
        }
        lua::LuaTable table(state());
        readData(table, text);
        if (!intoBlockTable)
            setTable(tableName, table);
        else if (!asBlocks)
            m_blockTable.setTable(tableName, table);
        else
            addToBlocksTable(table);
    } catch (const io::FileNotFoundException& e) {
        // A missing file keeps the table loaded before.
        unableToLoad(path, e);
    } catch (const lang::Exception& e) {
        // One that is there but unreadable, a pipe say, is named.
        unableToLoad(path, e);
        // The message names the resolved path. Each failure replaces the last, so only the most
        // recent one is kept.
        m_dataFailure = lang::Format("Unable to load {0}: {1}", file, failureText(e)).format();
    }
}

// Expects groups shaped as { group = { [n] = definition } }. Each definition with a numeric key
// and a string "definition" field gains index n and its group name, then is stored in blocks under
// that name. For example, { wood = { [3] = { definition = "woodBox" } } } sets blocks.woodBox,
// with index 3 and group "wood". Entries with other key or value types are skipped. A repeated
// name overwrites the earlier one, in lua_next's unspecified order.
void GameLua::addToBlocksTable(lua::LuaTable& table) {
    const lua::LuaTable blocks = m_blockTable.getTable("blocks");
    lua_State* L = state()->lua();
    lua::LuaStackRestore restore(L);
    state()->pushTable(blocks);
    const int target = lua_gettop(L);
    state()->pushTable(table);
    const int groups = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, groups)) {
        const int group = lua_gettop(L);
        if (lua_type(L, group - 1) == LUA_TSTRING && lua_type(L, group) == LUA_TTABLE) {
            lua_pushnil(L);
            while (lua_next(L, group)) {
                const int definition = lua_gettop(L);
                if (lua_type(L, definition - 1) == LUA_TNUMBER && lua_type(L, definition) == LUA_TTABLE) {
                    lua_pushstring(L, "index");
                    lua_pushvalue(L, definition - 1);
                    lua_rawset(L, definition);
                    lua_pushstring(L, "group");
                    lua_pushvalue(L, group - 1);
                    lua_rawset(L, definition);
                    lua_pushstring(L, "definition");
                    lua_rawget(L, definition);
                    // A definition without a name has no place to go.
                    if (lua_type(L, -1) == LUA_TSTRING) {
                        lua_pushvalue(L, definition);
                        lua_rawset(L, target);
                    }
                }
                // The stack is cut back to the key so lua_next can continue. The LuaStackRestore
                // puts the whole stack back on return.
                lua_settop(L, definition - 1);
            }
        }
        lua_settop(L, group - 1);
    }
}

// m_ready is set only when reading, decrypting, compiling and the "updateValues" call all succeed.
// activate relies on it before calling into the scripts.
void GameLua::compile(const lang::String& path) {
    try {
        io::FileInputStream in(path, MAX_SCRIPT_BYTES);
        io::ByteArrayInputStream text(in);
        decryptText(m_scriptKey, text);
        state()->protectedCall([&] {
            state()->compile(&text, text.available(), text.toString(), this);
            call("updateValues");
        });
        m_ready = true;
    } catch (const lang::Exception& e) {
        m_compileFailure = failureText(e);
        e.showExceptionDialog();
    }
}

// Script arguments are (file, target table, key). The new object gets a "gamelua" field pointing
// back here, runs the decrypted file, and is stored as target[key]. m_fileObjects keeps it owned
// for GameLua's lifetime. If reading throws, the unique_ptr deletes it. Any failure is reported,
// and the script gets no return values either way.
int GameLua::loadLuaFileToObject(lua::LuaState* lua) {
    const lang::String file = lua->toString(1);
    lua::LuaTable target = lua->toTable(2);
    const lang::String key = lua->toString(3);
    try {
        io::FileInputStream in(m_app->path(file), MAX_SCRIPT_BYTES);
        io::ByteArrayInputStream text(in);
        decryptText(m_scriptKey, text);
        std::unique_ptr<lua::LuaObject> object(new lua::LuaObject(state()));
        object->setTable("gamelua", *this);
        lua->protectedCall([&] { object->read(&text); });
        target.setTable(key, *object);
        m_fileObjects.push_back(std::move(object));
    } catch (const lang::Exception& e) {
        lang::Debug::warning("Unable to load lua file %s\n", file.c_str());
        e.showExceptionDialog();
    }
    return 0;
}

// True when the resolved path opens; any exception gives false.
bool GameLua::checkForLuaFile(const lang::String& name) {
    try {
        io::FileInputStream in(m_app->path(name));
        return true;
    } catch (const lang::Exception&) {
        return false;
    }
}

void GameLua::printGlobals() {
    lua_State* L = state()->lua();
    lua::LuaStackRestore restore(L);
    state()->pushTable(this);
    lua_pushnil(L);
    // Walks GameLua's table and prints the keys of non-function values. String and number keys are
    // printed; other key types are skipped. Popping only the value leaves the key on the stack for
    // the next lua_next.
    while (lua_next(L, -2)) {
        if (lua_type(L, -1) != LUA_TFUNCTION) {
            if (lua_type(L, -2) == LUA_TSTRING)
                lang::Debug::printf("Name: %s\n", lua_tostring(L, -2));
            else if (lua_type(L, -2) == LUA_TNUMBER)
                lang::Debug::printf("Number: %f\n", static_cast<double>(lua_tonumber(L, -2)));
        }
        lua_pop(L, 1);
    }
}

void GameLua::throwException(const lang::String&) {
    throw lang::Exception();
}
