// Tables saved for the player in the per-user folder, and plain table files.
#include "GameLua.h"

#include "Crypto.h"

#include <framework/App.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <io/FileOutputStream.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lua/LuaException.h>

void GameLua::saveLuaFile(const lang::String& fileName, const lang::String& tableName, bool persistent) {
    if (!persistent) {
        io::FileOutputStream out(m_app->path(fileName));
        if (isTable(tableName))
            getTable(tableName).write(&out, 0, false);
        out.close();
        return;
    }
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

lua::LuaTable GameLua::loadPersistentFile(const lang::String& name) {
    // The text runs with the result as its only environment: a per-user file is outside input.
    lua::LuaTable result(state());
    try {
        io::AppDataInputStream in(name);
        io::ByteArrayInputStream saved(in);
        if (saved.available() > 0 && !readSaved(saved, result)) {
            // Kept for the player: the next save would otherwise overwrite it.
            const lang::String copy = name + ".unreadable";
            io::AppDataOutputStream out(copy);
            out.write(saved.data(), saved.available());
            out.close();
            lang::Debug::warning("Unreadable saved table %s kept as %s\n", name.c_str(), copy.c_str());
        }
    } catch (const lang::Exception&) {
    }
    return result;
}

bool GameLua::readSaved(io::ByteArrayInputStream& saved, lua::LuaTable& result) {
    io::ByteArrayInputStream text(saved);
    saved.seek(0, io::InputStream::SEEKMODE_SET);
    if (decryptText(m_saveKey, saved.data(), saved.available(), text)) {
        try {
            readProtected(result, text);
            return true;
        } catch (const lua::LuaException&) {
        }
    }
    if (!decryptText(m_emptyKey, saved.data(), saved.available(), text))
        return false;
    try {
        readProtected(result, text);
        return true;
    } catch (const lua::LuaException&) {
        return false;
    }
}
