// Tables saved for the player in the per-user folder, and plain table files.
#include "GameLua.h"

#include "Crypto.h"

#include <framework/App.h>
#include <framework/OSInterface.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataLock.h>
#include <io/AppDataOutputStream.h>
#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <io/FileOutputStream.h>
#include <io/IOException.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lua/LuaStackRestore.h>
#include <lua/SavedTableReader.h>
#include <lang/EndRequest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The game writes a few hundred bytes: a file this large is no table it saved,
// and is set aside unread.
const int MAX_SAVED_BYTES = 1 << 20;
// Encrypted, a text grows by 1 to 16 bytes of padding.
const int MAX_SAVED_TEXT = MAX_SAVED_BYTES - 16;

const char* const SETTINGS_FILE = "settings.lua";
// Locked around reading, merging and replacing, by every game over the folder.
const char* const BEST_SCORES_FILE = "highscores.lua";
// Copies of damaged files are numbered on; the folder is checked up front for this many.
const int KEPT_COPIES_CHECKED = 99;
// Past 2^24 float numbers skip whole numbers; a level scores a few ten thousands.
const int MAX_BEST_SCORE = 1 << 24;

/**
 * The table's text as it is saved; false when it passes what a saved file holds. A string
 * read once and shared, or a loop of numbers, writes far more than its text took.
 */
bool savedText(const lua::LuaTable& table, lang::Array<unsigned char>& text) {
    try {
        io::ByteArrayOutputStream buffer(&text, MAX_SAVED_TEXT);
        table.write(&buffer, 0, false);
        return true;
    } catch (const io::IOException&) {
        return false;
    }
}

// Processor time varies from one moment to the next, memory and instruction counts do not: a text
// read back at save within half the time a start allows reads at the next start too.
const int READ_BACK_MILLIS = lua::SavedTableReader::MAX_MILLIS / 2;

/** Why the next start's reader would refuse the text saved as name; "" when it reads it. */
lang::String readBackFailure(lua::LuaState* state, const lang::String& name, const lang::Array<unsigned char>& text) {
    lua::LuaTable table(state);
    lua::SavedTableReader reader(nullptr, READ_BACK_MILLIS);
    reader.read(reinterpret_cast<const char*>(text.begin()), text.size(), name, table);
    return reader.failure();
}

/** Whether the number is a score the game can make, which float numbers hold exactly. */
bool wholeScore(lua_Number score) {
    return score >= 0 && score <= MAX_BEST_SCORE && score == std::floor(score);
}

/** Whether every best score (a number under a name, as merged) is one the game can make. */
bool wholeScores(const lua::LuaTable& scores) {
    lua_State* L = scores.state()->lua();
    lua::LuaStackRestore restore(L);
    scores.state()->pushTable(scores);
    const int table = lua_gettop(L);
    for (lua_pushnil(L); lua_next(L, table); lua_pop(L, 1)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TNUMBER && !wholeScore(lua_tonumber(L, -1)))
            return false;
    }
    return true;
}

/** The name of the n-th copy kept of a damaged file: the first has no number. */
lang::String keptName(const lang::String& name, int n) {
    return n == 1 ? name + ".unreadable" : lang::Format("{0}.unreadable.{1}", name, n).format();
}

/** Whether the settings' last score, when a number, is one the game can make. */
bool wholeLastScore(const lua::LuaTable& settings) {
    lua_State* L = settings.state()->lua();
    lua::LuaStackRestore restore(L);
    settings.state()->pushTable(settings);
    lua_pushstring(L, "lastScore");
    lua_rawget(L, -2);
    return lua_type(L, -1) != LUA_TNUMBER || wholeScore(lua_tonumber(L, -1));
}

/** Why a table read whole is refused all the same; "" when it is kept. */
lang::String refusal(const lang::String& name, const lua::LuaTable& table) {
    lang::Array<unsigned char> text;
    // Refused now rather than lost at the next start, which would refuse the file it saves.
    if (!savedText(table, text))
        return lang::Format("saved again its text would pass {0} bytes, more than a saved table holds",
                            std::to_string(MAX_SAVED_TEXT).c_str())
            .format();
    if (name == BEST_SCORES_FILE && !wholeScores(table))
        return lang::Format("it holds a best score that is not a whole number from 0 to {0}",
                            std::to_string(MAX_BEST_SCORE).c_str())
            .format();
    if (name == SETTINGS_FILE && !wholeLastScore(table))
        return lang::Format("it holds a last score that is not a whole number from 0 to {0}",
                            std::to_string(MAX_BEST_SCORE).c_str())
            .format();
    return lang::String();
}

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
    saveToFolder(fileName, tableName, 0);
}

void GameLua::saveToFolder(const lang::String& fileName, const lang::String& tableName, int lockWaitMillis) {
    try {
        std::unique_ptr<io::AppDataLock> lock;
        if (fileName == BEST_SCORES_FILE) {
            m_bestScoresWaiting = lang::String();
            lock.reset(new io::AppDataLock(fileName, lockWaitMillis));
            // Another program is saving: this frame goes on, a later one saves.
            if (!lock->held()) {
                m_bestScoresWaiting = tableName;
                return;
            }
            // Unmerged, the scores on disk would be lost: kept back as for a held lock.
            if (isTable(tableName) && !keepBestScores(fileName, tableName)) {
                m_bestScoresWaiting = tableName;
                return;
            }
        }
        writeSaved(fileName, tableName);
    } catch (const lang::Exception& e) {
        // Said here once, with the file and the system's reason; the caller tells the player.
        lang::Debug::warning("%s\n", e.getMessage().format().c_str());
        throw;
    }
}

void GameLua::saveWaitingBestScores(int lockWaitMillis) {
    if (m_bestScoresWaiting.length() == 0)
        return;
    const lang::String tableName = m_bestScoresWaiting;
    try {
        saveToFolder(BEST_SCORES_FILE, tableName, lockWaitMillis);
    } catch (const lang::Exception&) {
        // Said on stderr by the save; the win that kept the table is over.
    }
}

void GameLua::writeSaved(const lang::String& fileName, const lang::String& tableName) {
    io::AppDataOutputStream out(fileName);
    if (isTable(tableName)) {
        lang::Array<unsigned char> text;
        // The next start would set a larger file aside: the old file stays instead.
        if (!savedText(getTable(tableName), text))
            throw lang::Exception(lang::Format("Failed to save {0}: its text passes {1} bytes, more than a saved table holds",
                                               out.toString(), std::to_string(MAX_SAVED_TEXT).c_str()));
        // A table read within the bounds may write a text that passes them (names made in a
        // loop, numbers that collide among the text's constants): the old file stays instead.
        const lang::String refused = readBackFailure(state(), fileName, text);
        if (refused.length() > 0)
            throw lang::Exception(
                lang::Format("Failed to save {0}: its text would not be read back: {1}", out.toString(), refused));
        // Written unencrypted it could never be read again: the old file stays instead.
        lang::Array<unsigned char> encrypted;
        if (!encrypt(m_saveKey, text, encrypted))
            throw lang::Exception(lang::Format("Failed to encrypt {0}", fileName));
        out.write(encrypted.begin(), encrypted.size());
    }
    out.close();
}

lang::String GameLua::longestSavedName() {
    // A save's temporary file is named by appending to a path that passed these, never through the
    // path class: only the system's limits (255 bytes a name, 4096 a path) bound it, far above.
    const lang::String names[] = {keptName(SETTINGS_FILE, KEPT_COPIES_CHECKED),
                                  keptName(BEST_SCORES_FILE, KEPT_COPIES_CHECKED),
                                  io::AppDataLock::lockName(BEST_SCORES_FILE)};
    lang::String longest;
    for (const lang::String& name : names) {
        if (name.length() > longest.length())
            longest = name;
    }
    return longest;
}

lang::String GameLua::savingOff() const {
    framework::OSInterface* os = m_app->os();
    return os ? os->savingOff() : lang::String();
}

lua::LuaTable GameLua::loadPersistentFile(const lang::String& name) {
    lua::LuaTable result(state());
    readPersistentFile(name, result, true);
    return result;
}

lang::String GameLua::readPersistentFile(const lang::String& name, lua::LuaTable& result, bool sayRefused) {
    // A folder the game cannot use is not read either: it may be one whose paths pass the limits.
    if (savingOff().length() > 0 || !io::AppDataInputStream::exists(name))
        return lang::String();
    std::unique_ptr<io::AppDataInputStream> in;
    try {
        in.reset(new io::AppDataInputStream(name));
    } catch (const lang::Exception& e) {
        // A pipe, a device, a folder: refused unopened, and left where it is.
        if (sayRefused)
            lang::Debug::warning("Saved table %s not read: %s\n", name.c_str(), e.getMessage().format().c_str());
        return lang::String();
    }
    const int size = in->available();
    if (size > MAX_SAVED_BYTES) {
        in.reset();
        return moveUnreadable(name, lang::String(std::to_string(size).c_str()) + " bytes, more than a saved table holds");
    }
    // No further than measured: a file that grows meanwhile is not followed.
    io::ByteArrayInputStream saved(*in, size);
    in.reset();
    lang::String failure;
    if (saved.available() == 0)
        return lang::String();
    if (readSaved(name, saved, result, &failure)) {
        failure = refusal(name, result);
        if (failure.length() == 0)
            return lang::String();
        result = lua::LuaTable(state());
    } else if (signalCutsReads()) {
        // Cut short, the text may be a good one: it stays for the next start.
        return lang::String();
    }
    return keepUnreadable(name, saved, failure);
}

lang::String GameLua::keepUnreadable(const lang::String& name, const io::ByteArrayInputStream& saved,
                                     const lang::String& why) {
    // Kept for the player: the next save would otherwise overwrite it. The same bytes found
    // again at a later start are kept once.
    try {
        lang::String copy = keptName(name, 1);
        for (int n = 2; io::AppDataInputStream::exists(copy); ++n) {
            try {
                io::AppDataInputStream in(copy);
                // One byte more tells a longer copy, however large it is or grows.
                io::ByteArrayInputStream kept(in, saved.available() + 1);
                if (kept.available() == saved.available() &&
                    std::memcmp(kept.data(), saved.data(), static_cast<size_t>(saved.available())) == 0)
                    return lang::String();
            } catch (const lang::Exception&) {
            }
            copy = keptName(name, n);
        }
        io::AppDataOutputStream out(copy);
        out.write(saved.data(), saved.available());
        out.close();
        return toldUnreadable(name, copy, why);
    } catch (const lang::Exception& e) {
        return toldNotKept(name, why, e.getMessage().format());
    }
}

lang::String GameLua::moveUnreadable(const lang::String& name, const lang::String& why) {
    // Too large to copy, or even to read: the file itself goes aside.
    try {
        lang::String aside = keptName(name, 1);
        for (int n = 2; !io::AppDataOutputStream::rename(name, aside); ++n) {
            if (!io::AppDataInputStream::exists(aside))
                return toldNotKept(name, why, "it could not be moved aside");
            aside = keptName(name, n);
        }
        return toldUnreadable(name, aside, why);
    } catch (const lang::Exception& e) {
        return toldNotKept(name, why, e.getMessage().format());
    }
}

lang::String GameLua::toldUnreadable(const lang::String& name, const lang::String& aside, const lang::String& why) {
    lang::Debug::warning("Unreadable saved table %s kept as %s: %s\n", name.c_str(), aside.c_str(), why.c_str());
    return lang::Format("{0} could not be read ({1}); it is kept as {2} in {3}.", name, why, aside,
                        io::AppDataOutputStream::rootPath())
        .format();
}

lang::String GameLua::toldNotKept(const lang::String& name, const lang::String& why, const lang::String& failure) {
    // A copy that cannot be made (its name past the path limits, say) must not stop the start:
    // the damaged file stays where it is until the next save replaces it.
    lang::Debug::warning("Unreadable saved table %s not kept (%s): %s\n", name.c_str(), why.c_str(), failure.c_str());
    return lang::Format("{0} could not be read ({1}) nor kept aside ({2}); the next save replaces it.", name, why,
                        failure)
        .format();
}

lang::String GameLua::unsavedSettings(const lang::String& reason) const {
    // The settings hold the last score, which the next start shows.
    if (isTable("settings") && getTable("settings").isNumber("lastScore"))
        return lang::Format("The settings and the last score ({0}) could not be saved: {1}",
                            getTable("settings").getNumber("lastScore"), reason)
            .format();
    return "The settings could not be saved: " + reason;
}

bool GameLua::signalCutsReads() const {
    return m_signalCutsReads && lang::EndRequest::isSet();
}

bool GameLua::keepBestScores(const lang::String& fileName, const lang::String& tableName) {
    // Another game may have saved since this one read the file: a score on disk is never lowered.
    // A file that is refused was said at start, and the save that follows fails with a reason.
    lua::LuaTable saved(state());
    readPersistentFile(fileName, saved, false);
    if (signalCutsReads())
        return false;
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
    return true;
}

bool GameLua::readSaved(const lang::String& name, const io::ByteArrayInputStream& saved, lua::LuaTable& result,
                        lang::String* failure) {
    // Outside input is data: it is read so that it cannot run code, bounded in time and memory;
    // a signal ends a read at once, the game's end waiting on it.
    lua::SavedTableReader reader(m_signalCutsReads ? &lang::EndRequest::isSet : nullptr);
    io::ByteArrayInputStream text;
    *failure = "it does not decrypt with the save key";
    if (decryptText(m_saveKey, saved.data(), saved.available(), text)) {
        if (reader.read(text.data(), text.available(), name, result))
            return true;
        *failure = reader.failure();
    }
    return decryptText(m_emptyKey, saved.data(), saved.available(), text) &&
           reader.read(text.data(), text.available(), name, result);
}
