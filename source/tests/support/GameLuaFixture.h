#ifndef ZO_GAME_TESTS_GAMELUAFIXTURE_H
#define ZO_GAME_TESTS_GAMELUAFIXTURE_H

#include "UserFolder.h"
#include "../../../zo-core/tests/TempFolder.h"
#include "../../../zo3d/tests/support/DebugCapture.h"
#include "../../../zo3d/tests/support/NullContext.h"

#include <GameLua.h>

#include <framework/App.h>
#include <framework/OSInterface.h>
#include <game/Resources.h>
#include <lang/Ptr.h>
#include <lua/LuaState.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

/** The platform, recording each call as one line ("setResolution 1023 767"). */
class RecordingOS : public framework::OSInterface {
public:
    std::vector<std::string> calls;
    std::string dataPath;
    bool fullscreen = false;
    bool mouseCaptured = false;
    /** What savingOff answers: set, the shell could not make the per-user folder. */
    std::string savingOffReason;

    void loadShaders(const lang::String& path, bool reload) override;
    lang::String getDefaultDataPath() override;
    void setResolution(int width, int height) override;
    void setOrientation(gr::Context::OrientationType orientation) override;
    void allowSleep(bool allow) override;
    bool isSilentProfile() override;
    void startUpdate() override;
    void stopUpdate() override;
    void setFullscreen(bool fullscreen) override;
    bool isFullscreen() const override;
    void captureMouse(bool capture) override;
    bool isMouseCaptured() const override;
    void setCursor(const lang::String& name) override;
    lang::String savingOff() const override { return savingOffReason.c_str(); }
};

/** The game application as the host sees it: zoom state it is told, audio off unless set. */
class TestApp : public framework::App, public GameLua::AppLink {
public:
    float appZoom = 1.0f;
    float appPreviousZoom = 1.0f;
    float maxZoom = 0.0f;
    bool smoothZoom = true;
    bool wheelDuringGesture = true;
    bool audio = false;

    explicit TestApp(framework::OSInterface* os) : framework::App(os) {}

    void update(float, gr::Context*, int) override {}

    float zoom() const override { return appZoom; }
    float previousZoom() const override { return appPreviousZoom; }
    bool audioActive() const override { return audio; }
    void setZoom(float zoom) override { appZoom = zoom; }
    void setPreviousZoom(float zoom) override { appPreviousZoom = zoom; }
    void setMaxZoom(float zoom) override { maxZoom = zoom; }
    void setSmoothZoom(bool smooth) override { smoothZoom = smooth; }
    void setWheelDuringGesture(bool enabled) override { wheelDuringGesture = enabled; }
};

/**
 * A script host over a headless world: an interpreter, the registry over the
 * null rendering context (with a started silent audio output when asked), the
 * test application and platform, fresh data and per-user folders, and the
 * debug lines. A case whose script raised an error needs a fresh fixture.
 */
class GameLuaFixture {
public:
    TempFolder data;
    UserFolder user;
    RecordingOS os;
    TestApp app;
    NullContext context;
    lang::Ptr<lua::LuaState> lua;
    std::unique_ptr<game::Resources> resources;
    DebugCapture debug;
    /** The alerts shown meanwhile, each "title|text"; none waits for an answer. */
    std::vector<std::string> alerts;
    std::unique_ptr<GameLua> host;

    explicit GameLuaFixture(bool withAudio = false);
    ~GameLuaFixture();

    /**
     * The one fixture of a whole fuzzing run, made on first use. It is never
     * destroyed (at exit the crypto library that saving settings needs is
     * gone already); at exit its audio output closes, before the sound
     * library's own teardown, and its folders are removed.
     */
    static GameLuaFixture& lasting(bool withAudio);
    /**
     * Frees what a fuzz input left behind on a lasting fixture: the script
     * values nothing reaches (a full collection) and the debug lines. An
     * input that ends with more allocations than frees is run again under
     * a leak check, which costs several inputs' time.
     */
    void endInput();

    GameLuaFixture(const GameLuaFixture&) = delete;
    GameLuaFixture& operator=(const GameLuaFixture&) = delete;

    /** Runs Lua text with the host table as its environment. @exception lua::LuaException */
    void run(const std::string& text);
    /** The error the text raised, a script's or a host call's, "" when it ran. */
    std::string error(const std::string& text);
    /**
     * What body returns, run in a child process: the limits or the user it takes there
     * stay there. "" when the child reported nothing.
     */
    static std::string inChild(const std::function<std::string()>& body);

    /** The value of a Lua expression over the host's globals, as text. */
    std::string eval(const std::string& expression);

    /** What the host reported while a body ran. */
    struct Reported {
        /** Debug lines, without the core's note of every exception it creates. */
        std::vector<std::string> lines;
        /** Standard output ("EXCEPTION: ..." lines). */
        std::string out;
    };
    Reported report(const std::function<void()>& body);

    /** The whole file, "" when it cannot be read. */
    static std::string fileBytes(const std::string& path);

    /** Which key a test file is encrypted with. */
    enum Key { SCRIPT_KEY, SAVE_KEY, EMPTY_KEY };
    /** The text encrypted with the key. */
    static std::string encrypted(const std::string& text, Key key);
    /** Writes the text encrypted with the key into the data folder; returns the path. */
    std::string writeData(const std::string& name, const std::string& text, Key key = SCRIPT_KEY);
    /** Writes the text encrypted with the key into the per-user folder; returns the path. */
    std::string writeSaved(const std::string& name, const std::string& text, Key key = SAVE_KEY);
};

#endif
