#include "GameLua.h"

#include "Box2DAdapter.h"
#include "Crypto.h"
#include "GameKeys.h"
#include "MaskedImage.h"
#include "Particles.h"

#include <framework/App.h>
#include <gr/Context.h>
#include <io/AppDataLock.h>
#include <lua/LuaException.h>
#include <pf/AlertBox.h>
#include <pf/DeviceID.h>

GameLua::GameLua(framework::App* app, game::Resources* resources, lua::LuaState* lua, gr::Context* context)
    : lua::LuaObject(lua),
      m_app(app),
      m_resources(resources),
      m_context(context),
      m_keyPressed(lua),
      m_keyReleased(lua),
      m_keyHold(lua),
      m_cursor(lua),
      m_deterministicPhysics(false),
      m_multitouchSweep(lua),
      m_multitouchZoom(lua),
      m_world(nullptr),
      m_objectsTable(lua),
      m_clippedText(lua),
      m_blockTable(lua),
      m_worldScale(1.0f),
      m_bgColor(0xFFFFFFFFu),
      m_snapshotIndex(0),
      // Rolling clip ids read before the scripts' first rolling sound starts name no clip.
      m_rockRollingClip(-1),
      m_woodRollingClip(-1),
      m_lightRollingClip(-1),
      m_physicsScale(1.0f),
      m_physicsEnabled(false),
      m_editing(false),
      m_ready(false),
      m_loading(false),
      m_topLeft(0.0f, 0.0f),
      m_accumulator(0.0f),
      m_levelMinX(0),
      m_levelMaxX(0),
      m_levelMinY(0),
      m_skyColor{0, 0, 0},
      m_groundColor{0, 0, 0},
      m_trajectorySlot(0),
      m_particles(nullptr),
      m_inGameParticlesEnabled(true) {
    m_maskedImage = new MaskedImage(context);
    GameKeys::scriptKey(m_scriptKey);
    GameKeys::saveKey(m_saveKey);

    registerFunctions();

    setString("uniqueDeviceId", pf::DeviceID().getDeviceIDHash());
    setNumber("screenWidth", static_cast<float>(m_context->width()));
    setNumber("screenHeight", static_cast<float>(m_context->height()));

    setTable("keyPressed", m_keyPressed);
    setTable("keyReleased", m_keyReleased);
    setTable("keyHold", m_keyHold);
    setTable("cursor", m_cursor);
    setTable("multitouchSweep", m_multitouchSweep);
    setTable("multitouchZoom", m_multitouchZoom);
    m_multitouchZoom.setNumber("zoomCoolingTime", -1.0f);
    setTable("clippedText", m_clippedText);
    setTable("objects", m_objectsTable);

    createWorld();

    lua::LuaTable bestScores(lua);
    const lang::String bestScoresAside = readPersistentFile("highscores.lua", bestScores, true);
    setTable("highscores", bestScores);
    setTable("settings", loadPersistentFile("settings.lua"));
    // Ended by a signal before it plays, the game leaves a file a read was cut short of as it is.
    if (signalCutsReads())
        keepSettingsUnsaved();
    // Told once, as a failed save is: later starts find the file gone or its copy kept already.
    if (bestScoresAside.length() > 0)
        pf::AlertBox().show("Best scores not read", "The best scores in " + bestScoresAside, 0, nullptr);

    m_particles = new Particles(lua, this, resources);
    m_videoPlayer = new pf::VideoPlayer();
}

GameLua::~GameLua() {
    m_updateCheck.release();
    // The last chance for best scores a held lock kept back: the holder is waited for a while,
    // not at all when the game must end at once (a signal); a score still kept back is said.
    // The scores on disk are read whole: a merge a signal cut short kept them back for this.
    m_signalCutsReads = false;
    saveWaitingBestScores(io::AppDataLock::MAX_WAIT_MILLIS);
    // A destructor must not throw: a failed save (said on stderr already) is shown to the
    // player, whose program output is unseen, and the rest still goes.
    try {
        if (m_savesSettings)
            saveLuaFile("settings.lua", "settings", true);
    } catch (const lang::Exception& e) {
        pf::AlertBox().show("Settings not saved", unsavedSettings(e.getMessage().format()), 0, nullptr);
    }
    m_vozuv.destroy();
    m_characters.destroy();
    m_objects.destroy();
    delete m_world;
    delete m_particles;
    m_videoPlayer = nullptr;
    m_newsView = nullptr;
    wipeKey(m_emptyKey);
    wipeKey(m_saveKey);
    wipeKey(m_scriptKey);
    m_maskedImage = nullptr;
    m_fileObjects.clear();
    m_deadBlocks = lua::LuaTable();
    m_blockTable = lua::LuaTable();
    m_clippedText = lua::LuaTable();
    m_objectsTable = lua::LuaTable();
    m_multitouchZoom = lua::LuaTable();
    m_multitouchSweep = lua::LuaTable();
    m_cursor = lua::LuaTable();
    m_keyHold = lua::LuaTable();
    m_keyReleased = lua::LuaTable();
    m_keyPressed = lua::LuaTable();
}

void GameLua::createWorld() {
    m_world = Box2DAdapter::createWorld(b2Vec2(0.0f, 20.0f), this, this);
}

GameLua::AppLink* GameLua::appLink() const {
    return dynamic_cast<AppLink*>(m_app);
}

// Zoom settings of the game application.

void GameLua::setIsMultitouchMouseWheelSimulationEnabled(bool enabled) {
    if (AppLink* link = appLink())
        link->setWheelDuringGesture(enabled);
}

bool GameLua::doesMouseClickSetsTouchCount() {
    return false;
}

void GameLua::enableSmoothZooming(bool enabled) {
    if (AppLink* link = appLink())
        link->setSmoothZoom(enabled);
}

void GameLua::setMaxWorldScale(float scale) {
    if (AppLink* link = appLink())
        link->setMaxZoom(scale);
}

void GameLua::setWorldScale(float scale) {
    m_worldScale = scale;
    if (AppLink* link = appLink()) {
        link->setZoom(scale);
        link->setPreviousZoom(scale);
    }
}
