// Tables saved for the player in the per-user folder, and plain table files.
#include "GameLua.h"

#include "Crypto.h"

#include <framework/App.h>
#include <framework/OSInterface.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <io/FileOutputStream.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lua/LuaException.h>
#include <lua/LuaInstructionLimit.h>
#include <lua/LuaStackRestore.h>

#include <cstring>

namespace {

// Far beyond what any table the game saves needs to run, far below a noticeable wait.
const int SAVED_TABLE_INSTRUCTIONS = 1000000;

const char* const BEST_SCORES_FILE = "highscores.lua";

} // namespace

void GameLua::saveLuaFile(const lang::String& fileName, const lang::String& tableName, bool persistent) {
    if (!persistent) {
        io::FileOutputStream out(m_app->path(fileName));
        if (isTable(tableName))
            getTable(tableName).write(&out, 0, false);
        out.close();
        return;
    }
    // The player was told at start that nothing is saved, and why.
    if (savingOff().length() > 0)
        return;
    if (fileName == BEST_SCORES_FILE && isTable(tableName))
        keepBestScores(fileName, tableName);
    io::AppDataOutputStream out(fileName);
    if (isTable(tableName)) {
        lang::Array<unsigned char> text;
        {
            io::ByteArrayOutputStream buffer(&text);
            getTable(tableName).write(&buffer, 0, false);
        }
        // Written unencrypted it could never be read again: the old file stays instead.
        lang::Array<unsigned char> encrypted;
        if (!encrypt(m_saveKey, text, encrypted))
            throw lang::Exception(lang::Format("Failed to encrypt {0}", fileName));
        out.write(encrypted.begin(), encrypted.size());
    }
    out.close();
}

lang::String GameLua::savingOff() const {
    framework::OSInterface* os = m_app->os();
    return os ? os->savingOff() : lang::String();
}

lua::LuaTable GameLua::loadPersistentFile(const lang::String& name) {
    // The text runs with the result as its only environment: a per-user file is outside input.
    lua::LuaTable result(state());
    try {
        io::AppDataInputStream in(name);
        io::ByteArrayInputStream saved(in);
        if (saved.available() > 0 && !readSaved(saved, result))
            keepUnreadable(name, saved);
    } catch (const lang::Exception&) {
    }
    return result;
}

void GameLua::keepUnreadable(const lang::String& name, const io::ByteArrayInputStream& saved) {
    // Kept for the player: the next save would otherwise overwrite it. The same bytes found
    // again at a later start are kept once.
    lang::String copy = name + ".unreadable";
    for (int n = 2;; ++n) {
        try {
            io::AppDataInputStream in(copy);
            io::ByteArrayInputStream kept(in);
            if (kept.available() == saved.available() &&
                std::memcmp(kept.data(), saved.data(), static_cast<size_t>(saved.available())) == 0)
                return;
        } catch (const lang::Exception&) {
            break;
        }
        copy = lang::Format("{0}.unreadable.{1}", name, n).format();
    }
    io::AppDataOutputStream out(copy);
    out.write(saved.data(), saved.available());
    out.close();
    lang::Debug::warning("Unreadable saved table %s kept as %s\n", name.c_str(), copy.c_str());
}

void GameLua::keepBestScores(const lang::String& fileName, const lang::String& tableName) {
    // Another game may have saved since this one read the file: a score on disk is never lowered.
    lua::LuaTable saved(state());
    try {
        io::AppDataInputStream in(fileName);
        io::ByteArrayInputStream bytes(in);
        if (bytes.available() == 0 || !readSaved(bytes, saved))
            return;
    } catch (const lang::Exception&) {
        return;
    }
    lua_State* L = state()->lua();
    lua::LuaStackRestore restore(L);
    state()->pushTable(getTable(tableName));
    const int scores = lua_gettop(L);
    state()->pushTable(saved);
    const int onDisk = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, onDisk)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TNUMBER) {
            lua_pushvalue(L, -2);
            lua_rawget(L, scores);
            const bool higher = lua_type(L, -1) != LUA_TNUMBER || lua_tonumber(L, -1) < lua_tonumber(L, -2);
            lua_pop(L, 1);
            if (higher) {
                lua_pushvalue(L, -2);
                lua_pushvalue(L, -2);
                lua_rawset(L, scores);
            }
        }
        lua_pop(L, 1);
    }
}

bool GameLua::readSaved(io::ByteArrayInputStream& saved, lua::LuaTable& result) {
    io::ByteArrayInputStream text(saved);
    saved.seek(0, io::InputStream::SEEKMODE_SET);
    if (decryptText(m_saveKey, saved.data(), saved.available(), text)) {
        try {
            readBounded(result, text);
            return true;
        } catch (const lua::LuaException&) {
        }
    }
    if (!decryptText(m_emptyKey, saved.data(), saved.available(), text))
        return false;
    try {
        readBounded(result, text);
        return true;
    } catch (const lua::LuaException&) {
        return false;
    }
}

void GameLua::readBounded(lua::LuaTable& table, io::ByteArrayInputStream& text) {
    // A saved file is outside input: one that loops for ever must not hang the game.
    lua::LuaInstructionLimit limit(state(), SAVED_TABLE_INSTRUCTIONS);
    readProtected(table, text);
}
