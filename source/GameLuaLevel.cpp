// Loading and saving levels: the data files every level reads, the level file
// and the editor's save.
#include "GameLua.h"

#include "Box2DAdapter.h"
#include "Particles.h"

#include <framework/App.h>
#include <io/ByteArrayInputStream.h>
#include <io/FileInputStream.h>
#include <io/FileOutputStream.h>
#include <io/PathName.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lua/LuaStackRestore.h>

namespace {

/** A data file of every level load, where its table goes and the line written before it. */
struct DataFile {
    const char* line;
    const char* file;
    /** The global, or the blockTable key; for block definitions only not empty (empty merges into the globals). */
    const char* table;
    bool intoBlockTable;
    bool asBlocks;
};

const DataFile DATA_FILES[] = {
    {"Loading materials...\n", "/materials.lua", "materials", true, false},
    {"Loading damageFactors...\n", "/damagefactors.lua", "damageFactors", true, false},
    {"Loading pigs...\n", "/pigs.lua", "blocks", true, true},
    {"Loading levelgoals...\n", "/levelgoals.lua", "blocks", true, true},
    {"Loading scoreobjects...\n", "/scoreobjects.lua", "blocks", true, true},
    {"Loading birds...\n", "/vozuv.lua", "blocks", true, true},
    {"Loading hazard blocks...\n", "/blocks_hazard.lua", "blocks", true, true},
    {"Loading wood blocks...\n", "/blocks_wood.lua", "blocks", true, true},
    {"Loading steel blocks...\n", "/blocks_stone.lua", "blocks", true, true},
    {"Loading glass blocks...\n", "/blocks_glass.lua", "blocks", true, true},
    {"Loading misc blocks...\n", "/blocks_misc.lua", "blocks", true, true},
    {"Loading static blocks...\n", "/blocks_static.lua", "blocks", true, true},
    {"Loading static fragile blocks...\n", "/blocks_staticfragile.lua", "blocks", true, true},
    {"Loading decoration blocks...\n", "/blocks_decorations.lua", "blocks", true, true},
    {"Loading themes...\n", "/themes.lua", "themes", true, false},
    {"Loading groups...\n", "/groups.lua", "groups", true, false},
    {"Loading particles...\n", "/particles.lua", "particleTable", false, false},
};

/** A few times the largest shipped level (3 KB). */
const int MAX_LEVEL_BYTES = 16 * 1024;

/** Sets the flag for its lifetime: contacts come back even when the load fails. */
class LoadingFlag {
public:
    explicit LoadingFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~LoadingFlag() { m_flag = false; }

    LoadingFlag(const LoadingFlag&) = delete;
    LoadingFlag& operator=(const LoadingFlag&) = delete;

private:
    bool& m_flag;
};

/** True when table[key] is a string itself, not a number that reads as one. */
bool holdsString(const lua::LuaTable& table, const char* key) {
    lua_State* L = table.state()->lua();
    lua::LuaStackRestore restore(L);
    table.pushMember(key);
    return lua_type(L, -1) == LUA_TSTRING;
}

/** A key of a saved level and the type its value must have. */
struct LevelKey {
    const char* name;
    int type;
};

const LevelKey LEVEL_KEYS[] = {
    {"trainCarts", LUA_TTABLE},  {"theme", LUA_TSTRING},    {"birdCameraData", LUA_TTABLE},
    {"castleCameraData", LUA_TTABLE}, {"physicsToWorld", LUA_TNUMBER}, {"joints", LUA_TTABLE},
    {"counts", LUA_TTABLE},      {"doNotWaitForMovingObjects", LUA_TBOOLEAN}, {"themeSprites", LUA_TTABLE},
    {"particlesBG", LUA_TTABLE},
};

/** The keys of an object a saved level keeps only when they have their type. */
const LevelKey OPTIONAL_OBJECT_KEYS[] = {{"startNumber", LUA_TNUMBER}, {"respawn", LUA_TBOOLEAN}};

/** Copies from[key] to to[key] for each key whose value in from has its type (both tables on the stack). */
template <int N>
void copyTyped(lua_State* L, int from, int to, const LevelKey (&keys)[N]) {
    for (const LevelKey& key : keys) {
        lua_pushstring(L, key.name);
        lua_rawget(L, from);
        if (lua_type(L, -1) == key.type) {
            lua_pushstring(L, key.name);
            lua_insert(L, -2);
            lua_rawset(L, to);
        } else {
            lua_pop(L, 1);
        }
    }
}

} // namespace

void GameLua::loadLevel(const lang::String& name) {
    Box2DAdapter::checkUnlocked(m_world, "loadLevel");
    m_rockRollingClip = -1;
    m_woodRollingClip = -1;
    m_lightRollingClip = -1;
    m_accumulator = 0.0f;
    LoadingFlag loading(m_loading);

    setTable("blockTable", m_blockTable);
    lua::LuaTable ground(state());
    ground.setString("type", "box");
    ground.setString("sprite", "");
    ground.setString("texture", "");
    ground.setString("theme", "");
    ground.setString("material", "immovable");
    lua::LuaTable blocks(state());
    blocks.setTable("Ground", ground);
    m_blockTable.setTable("blocks", blocks);
    m_deadBlocks = getTable("deadBlocks");

    loadDataFiles();
    removePhysicsObjects();
    if (m_deterministicPhysics) {
        delete m_world;
        m_world = nullptr;
        createWorld();
    }
    loadLevelFile(name);
}

void GameLua::loadDataFiles() {
    const lang::String scriptPath = getString("scriptPath");
    for (const DataFile& file : DATA_FILES) {
        lang::Debug::printf("%s", file.line);
        loadLuaFile(scriptPath + file.file, file.table, file.intoBlockTable, file.asBlocks);
    }
}

void GameLua::removePhysicsObjects() {
    lang::Debug::printf("Removing physics objects...\n");
    for (ObjectTable::Iterator it = m_objects.begin(); it != m_objects.end(); ++it) {
        RenderObjectData* record = it.value();
        if (record->m_body)
            m_world->DestroyBody(record->m_body);
        record->m_body = nullptr;
    }
    // Destroying the bodies destroyed their joints too.
    m_joints.clear();
    m_jointRecords.clear();
    m_vozuv.destroy();
    m_characters.destroy();
    m_objects.destroy();
    m_zOrder.destroy();
    // Trajectories belong to the shots, not to the level: they stay.
    m_particles->clearAll();
}

void GameLua::loadLevelFile(const lang::String& name) {
    lang::Debug::printf("Loading level from file...\n");
    remove("levelFailure");
    try {
        const io::PathName path(m_app->path(name + ".lua"));
        io::FileInputStream in(path.toString(), MAX_LEVEL_BYTES);
        io::ByteArrayInputStream text(in);
        decryptText(m_scriptKey, text);
        lua::LuaTable level(state());
        readData(level, text);
        // Only a file that names itself is a level: not an editor save, not some other table.
        if (!holdsString(level, "filename") || level.getString("filename") != path.filename())
            throw lang::Exception(lang::Format("not a level named {0}", path.filename()));
        setTable("loadedObjects", level);
    } catch (const lang::Exception& e) {
        lang::Debug::warning("Unable to load level %s.lua\n", name.c_str());
        setString("levelFailure", failureText(e));
    }
}

void GameLua::saveLevel(const lang::String& name) {
    lua_State* L = state()->lua();
    lua::LuaStackRestore restore(L);
    lua::LuaTable level(state());
    state()->pushTable(level);
    const int to = lua_gettop(L);
    state()->pushTable(m_objectsTable);
    const int from = lua_gettop(L);
    copyTyped(L, from, to, LEVEL_KEYS);

    lua::LuaTable world(state());
    level.setTable("world", world);
    state()->pushTable(world);
    const int savedWorld = lua_gettop(L);
    lua_pushstring(L, "world");
    lua_rawget(L, from);
    const int objects = lua_gettop(L);
    if (lua_type(L, objects) == LUA_TTABLE) {
        lua_pushnil(L);
        while (lua_next(L, objects)) {
            if (lua_type(L, -1) == LUA_TTABLE) {
                const lua::LuaTable object = state()->toTable(-1);
                lua::LuaTable saved(state());
                saved.setNumber("angle", object.getNumber("angle"));
                saved.setNumber("x", object.getNumber("x"));
                saved.setNumber("y", object.getNumber("y"));
                saved.setString("name", object.getString("name"));
                saved.setString("definition", object.getString("definition"));
                state()->pushTable(saved);
                const int entry = lua_gettop(L);
                copyTyped(L, entry - 1, entry, OPTIONAL_OBJECT_KEYS);
                lua_pushvalue(L, -3);
                lua_insert(L, -2);
                lua_rawset(L, savedWorld);
            }
            lua_pop(L, 1);
        }
    }

    io::FileOutputStream out(m_app->path(name + ".lua"));
    level.write(&out, 0, false);
    out.close();
}
