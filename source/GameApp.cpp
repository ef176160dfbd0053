// The game application's start-up and end, and the two hooks the shell calls.
#include "GameApp.h"

#include <framework/OSInterface.h>
#include <game/LuaResources.h>
#include <io/DataCorruptedException.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/FileNotFoundException.h>
#include <io/ResolvedFolder.h>
#include <lang/Debug.h>
#include <lang/Throwable.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <pf/Locale.h>

namespace {

// Folder names from configure; the start-up publishes them and empties them.
lang::String s_datapath;
lang::String s_imagePath;
lang::String s_fontPath;
lang::String s_audioPath;
lang::String s_localizationPath;
lang::String s_levelPath;
lang::String s_scriptPath;
lang::String s_deviceModel;

// The 2D effects of the shader back ends, in creation order.
const char* const EFFECTS[] = {"shaders/2d-sprite-alpha-masked", "shaders/2d-sprite", "shaders/2d-sprite-alpha",
                               "shaders/2d-vertexcolor-alpha", "shaders/2d-vertexcolor"};

} // namespace

namespace framework {

void configure(App::Configuration& config, OSInterface&) {
    config.fullscreen = true;
    config.showCursor = false;
    s_datapath = "data";
    s_imagePath = "images";
    s_fontPath = "fonts";
    s_audioPath = "audio";
    s_localizationPath = "localization";
    s_levelPath = "levels";
    s_scriptPath = "scripts";
    s_deviceModel = "osx";
    // The per-user folders: saved tables live there, so the names stay as shipped.
    config.publisher = "Zarmo";
    config.product = "Plumora Kez Zoziv Version";
    config.longestSavedName = GameLua::longestSavedName();
    // The window's title.
    config.name = "Plumora Kez Zoziv";
}

App* init(OSInterface* os, gr::Context* context) {
    return new GameApp(context, os);
}

} // namespace framework

GameApp::GameApp(gr::Context* context, framework::OSInterface* os) : framework::App(os) {
    try {
        start(context);
    } catch (...) {
        // The destructor will not run: nothing made so far may outlive us. The
        // settings were never in use: the player's file stays as it was.
        if (m_gameLua)
            m_gameLua->keepSettingsUnsaved();
        release();
        throw;
    }
}

GameApp::~GameApp() {
    s_datapath = "";
    release();
}

game::Resources& GameApp::resources() const {
    return m_luaResources->getResources();
}

void GameApp::release() {
    m_luaResources.reset();
    m_gameLua.reset();
    m_lua = nullptr;
    // The streams never own the bundle: they lose it before it goes.
    if (io::FileInputStream::sm_fileBundle == m_bundle)
        io::FileInputStream::sm_fileBundle = nullptr;
    m_bundle = nullptr;
}

void GameApp::start(gr::Context* context) {
    m_lua = new lua::LuaState();
    m_luaResources.reset(new game::LuaResources(m_lua, context));
    setDataPath(s_datapath);
    // Named here: otherwise the first file read from it (a shader) is blamed.
    if (io::resolvedFolder(dataFolder()).length() == 0)
        throw lang::Exception(lang::Format("The data folder {0} is missing", dataFolder()));
    context->setShaderPath(path("shaders/"));
    m_luaResources->setPath(path(""));
    installBundle();

    m_gameLua.reset(new GameLua(this, &resources(), m_lua, context));
    GameLua& host = *m_gameLua;
    host.setTable("res", *m_luaResources);
    host.setString("imagePath", s_imagePath);
    host.setString("fontPath", s_fontPath);
    host.setString("audioPath", s_audioPath);
    host.setString("localizationPath", s_localizationPath);
    host.setString("levelPath", s_levelPath);
    host.setString("scriptPath", s_scriptPath);
    host.setString("deviceModel", s_deviceModel);
    host.setBoolean("isHDVersion", false);

    host.loadLuaFile(s_scriptPath + "/starLimits.lua", "starTable", false, false);
    host.loadLuaFile(s_scriptPath + "/loadlist.lua", "", false, false);
    failOnDamagedData();
    const lang::String logic = path(s_scriptPath + "/gamelogic.lua");
    host.compile(logic);
    // Without its game logic the game cannot run: say which file failed, not what failed after it.
    if (!host.ready())
        throw lua::LuaException(lang::Format("Unable to load the game logic {0}: {1}", logic, host.compileFailure()));

    for (lang::String* folder : {&s_datapath, &s_imagePath, &s_fontPath, &s_audioPath, &s_localizationPath,
                                 &s_levelPath, &s_scriptPath, &s_deviceModel})
        *folder = "";

    createEffects(context);
    // Nothing is pressed yet: this writes every key name false into the three tables.
    publishKeys();
    host.createAssets();
    // The text language is fixed; the platform is asked all the same.
    pf::Locale().getPreferedLanguages();
    resources().loadLocale("TEXTS_BASIC", "en_EN");
    resources().useLocale("en_EN");

    float volume = 1.0f;
    if (host.isTable("settings")) {
        const lua::LuaTable settings = host.getTable("settings");
        if (settings.isNumber("volume"))
            volume = settings.getNumber("volume");
    }
    resources().setMasterVolume(volume);

    // Whatever the start-up scripts asked, input starts idle.
    m_zoomTime = -1.0f;
    m_zoomDuration = -1.0f;
    m_smoothZoom = true;
    m_sweepPosition = m_sweepOtherPosition = {-1, -1};
    m_sweepTime = 0.0f;
    m_sweepDistance = 0;
    m_sweepSpeed = 0.0f;
    m_gestureState = m_previousGestureState = 0;
    m_gestureDistance = -1.0f;
    m_wheelDuringGesture = true;
}

void GameApp::failOnDamagedData() const {
    const lang::String& failure = m_gameLua->dataFailure();
    if (failure.length() > 0)
        throw lang::Exception(lang::Format("{0}", failure));
}

void GameApp::installBundle() {
    try {
        lang::Ptr<io::FileBundle> bundle = new io::FileBundle();
        bundle->parseIndex(path("bundleIndex.idx"), path(""));
        m_bundle = bundle;
        io::FileInputStream::sm_fileBundle = m_bundle;
    } catch (const io::FileNotFoundException&) {
        lang::Debug::printf("Can't find bundle, using files directly...\n");
    } catch (const io::DataCorruptedException&) {
        lang::Debug::printf("Can't read bundle index, using files directly...\n");
    }
}

void GameApp::createEffects(gr::Context* context) {
    const gr::Context::PlatformType platform = context->platform();
    if (platform != gr::Context::PLATFORM_GLES2 && platform != gr::Context::PLATFORM_GL2)
        return;
    for (const char* name : EFFECTS)
        context->createShader(path(name), 0);
}
