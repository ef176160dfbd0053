#ifndef ZO_GAME_TESTS_GAMEAPPWORLD_H
#define ZO_GAME_TESTS_GAMEAPPWORLD_H

#include "GameLuaFixture.h"
#include "TreePath.h"

#include <GameApp.h>

#include <lang/Throwable.h>
#include <lua/LuaState.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

/**
 * The null context logging the frame's brackets beside the draws, without the
 * clip rectangles: "begin scene", "clear RRGGBBAA 1 1 1", "end scene",
 * "present with N images" (N counts the fills since the last statistics reset).
 */
class FrameLogContext : public NullContext {
public:
    int nativeWidth() const override { return 1280; }
    int nativeHeight() const override { return 960; }
    void beginScene() override { mark("begin scene"); }
    void endScene() override { mark("end scene"); }
    void clear(unsigned int color, bool clearColor, bool clearDepth, bool clearStencil) override {
        char line[64];
        std::snprintf(line, sizeof line, "clear %08x %d %d %d", color, clearColor, clearDepth, clearStencil);
        mark(line);
    }
    void present() override {
        mark("present with " + std::to_string(statistics().renderedImages) + " images");
        countPresent();
    }
    void fillRect2D(unsigned int color, int x, int y, int width, int height) override {
        NullContext::fillRect2D(color, x, y, width, height);
        ++statistics().renderedImages;
    }

    /** The lines since the last clearLog, each cut before its clip rectangle. */
    std::vector<std::string> log() {
        std::vector<std::string> lines;
        for (const std::string& line : drawLog().lines)
            lines.push_back(line.substr(0, line.find(" clip ")));
        return lines;
    }
    void clearLog() { drawLog().lines.clear(); }

private:
    void mark(const std::string& line) { drawLog().lines.push_back(line); }
};

/**
 * A game application started the way the shell starts it (configure, then
 * the application) over a fresh data folder holding the encrypted test scripts
 * (ZO_GAMEAPP_DATA/scripts, then the files of one variant over them), with the
 * recording platform and a fresh per-user folder.
 */
class GameAppWorld {
public:
    struct Point {
        int x;
        int y;
    };

    TempFolder root;
    UserFolder user;
    RecordingOS os;
    lang::Ptr<FrameLogContext> context = new FrameLogContext();
    /** Where the application draws: the logging null context unless a test sets another. */
    gr::Context* target = context;
    DebugCapture debug;
    std::unique_ptr<GameApp> app;

    explicit GameAppWorld(const std::string& variant = "") {
        namespace fs = std::filesystem;
        const fs::path data = fs::path(zotest::treePath(ZO_GAMEAPP_DATA));
        const fs::copy_options options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::create_directories(root.path("data/scripts"));
        fs::copy(data / "scripts", root.path("data/scripts"), options);
        if (!variant.empty())
            fs::copy(data / "variants" / variant, root.path("data/scripts"), options);
        os.dataPath = root.path();
    }

    /** The application over a data folder that already exists (root/data), with a fresh per-user folder. */
    struct Existing {
        std::string root;
    };
    explicit GameAppWorld(const Existing& existing) { os.dataPath = existing.root; }

    ~GameAppWorld() {
        // The application saves its settings at its end: into this world's folder, whatever the case set.
        user.use();
        app.reset();
    }

    GameAppWorld(const GameAppWorld&) = delete;
    GameAppWorld& operator=(const GameAppWorld&) = delete;

    GameApp& start() {
        framework::App::Configuration config;
        framework::configure(config, os);
        app.reset(new GameApp(target, &os));
        return *app;
    }

    /** A file of the data folder. */
    void write(const std::string& name, const std::string& bytes) { root.write("data/" + name, bytes); }
    void remove(const std::string& name) { std::filesystem::remove(root.path("data/" + name)); }

    void frame(float dt = 1.0f / 60.0f) { app->update(dt, target, 0); }

    /** Runs frames; the message of the script error that stopped them, or "" when none did. */
    std::string frames(int count, float dt = 1.0f / 60.0f) {
        try {
            for (int i = 0; i < count; ++i)
                frame(dt);
        } catch (const lang::Throwable& e) {
            return e.getMessage().format().c_str();
        }
        return "";
    }

    /** Moves, adds or lifts fingers so that exactly these touch the screen (ids 0, 1, ...), then a frame. */
    void touch(const std::vector<Point>& points, float dt = 1.0f / 60.0f) {
        const int before = app->touches().size();
        const int after = static_cast<int>(points.size());
        for (int id = 0; id < after; ++id) {
            const framework::TouchEvent touch = {id, points[id].x, points[id].y};
            if (id < before)
                app->touchMoved(touch);
            else
                app->touchBegan(touch);
        }
        for (int id = after; id < before; ++id)
            app->touchEnded({id, 0, 0});
        frame(dt);
    }

    /**
     * A mouse drag with the left button: the cursor rests on from for two frames, the button
     * goes down for two more, the cursor moves to to in steps of a frame each, the button comes up
     * for one last frame.
     */
    void drag(Point from, Point to, int steps = 10) {
        app->mouseMove(from.x, from.y);
        frame();
        frame();
        app->keyDown(framework::App::KEY_LBUTTON);
        frame();
        frame();
        for (int step = 1; step <= steps; ++step) {
            app->mouseMove(from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps);
            frame();
        }
        app->keyUp(framework::App::KEY_LBUTTON);
        frame();
    }

    /** Runs Lua text with the host table as its environment. @exception lua::LuaException */
    void run(const std::string& text) {
        GameLua* host = app->getGameLua();
        host->state()->compile(text.c_str(), static_cast<int>(text.size()), "test", host);
    }

    /** The entries 1, 2, ... of a list global, space-separated. */
    std::string luaList(const char* name) {
        const lua::LuaTable list = app->getGameLua()->getTable(name);
        std::string text;
        for (int i = 1; !list.isNil(i); ++i) {
            text += i > 1 ? " " : "";
            text += list.isBoolean(i) ? (list.getBoolean(i) ? "true" : "false") : list.getString(i).c_str();
        }
        return text;
    }

    /** The callbacks the test game logic recorded. */
    std::string calls() { return luaList("calls"); }

    game::Resources& resources() { return app->resources(); }
};

#endif
