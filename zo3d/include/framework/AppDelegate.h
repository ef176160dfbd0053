#ifndef FRAMEWORK_APPDELEGATE_H
#define FRAMEWORK_APPDELEGATE_H

#include <framework/App.h>
#include <framework/LinuxOSInterface.h>
#include <framework/OpenGLView.h>
#include <lang/Ptr.h>
#include <sys/MainLoop.h>
#include <sys/Window.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace framework {

class WindowSystem;

/** Makes the context of one back end for (width, height, orientation); throws when it cannot. */
using ContextFactory = std::function<gr::Context*(int width, int height, gr::Context::OrientationType orientation)>;

/** What the shell runs: the game's hooks, the back ends and the clock. */
struct ShellHooks {
    void (*configure)(App::Configuration& config, OSInterface& os) = nullptr;
    App* (*init)(OSInterface* os, gr::Context* context) = nullptr;
    ContextFactory createGL2;
    /** The fixed-function back end; an empty one is "Not supported". */
    ContextFactory createGL1;
    int64_t (*clock)() = nullptr;
    /** The window title when the configuration names none. */
    lang::String programName;
};

/**
 * Tries the renderers in order (empty list: OpenGL 2.0, then fixed function,
 * written back into the list) and returns the first context made.
 * @exception gr::GraphicsException with one "... renderer not supported!" block per renderer tried.
 */
lang::Ptr<gr::Context> chooseRenderer(lang::Array<gr::Context::PlatformType>& renderers, int width, int height,
                                      gr::Context::OrientationType orientation, const ShellHooks& hooks);

/** Frame time in seconds for microseconds elapsed: 0 .. 0.1. */
float frameSeconds(int64_t elapsedMicros);

/**
 * Creates a folder and its missing parents with mode 0755. Its steps are
 * notes, failures included: the caller tells the player what failed.
 * @return 0 on success; 1 a parent is no folder; 2 the path is no folder; 3 mkdir failed.
 */
int mkdirs(const lang::String& path);

/** Where the windowed mode lies and how small it may be made. */
struct WindowPlacement {
    sys::WindowRect rect;
    int minimumWidth = 0;
    int minimumHeight = 0;
};

/**
 * The window at start-up: 80 % of the usable area, centred in it, so that its
 * frame fits too; it may be made as small as 800 x 600, or as its own size
 * where the area is too small for that.
 */
WindowPlacement placeWindow(const sys::WindowRect& usable);

/** "/a" gives "/", "/a/b" and "/a/b/" give "/a", "abc" gives "a". */
lang::String removeLastPathComponent(const lang::String& path);

/**
 * The desktop shell: start-up, one game frame per frame of the view, the
 * windowed and full-screen modes, activation and teardown. One window and one
 * context serve both modes; every mode switch stops running frames first.
 */
class AppDelegate : public LinuxOSInterface::Delegate, public OpenGLView::Controller {
public:
    AppDelegate(WindowSystem& windowSystem, const ShellHooks& hooks);
    ~AppDelegate();

    /** The main loop's hooks, bound to this delegate. */
    sys::Hooks hooks();
    /** 0, or 1 after a start-up or frame failure. */
    int exitStatus() const { return m_failed ? 1 : 0; }

    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationWillTerminate();
    void input(const sys::Event& e);

    void update() override;
    bool guard(const std::function<void()>& call) override;

    void startUpdate() override;
    void stopUpdate() override;
    void goWindowed(int width, int height, bool start);
    void goFullScreen(bool start);
    void goWindow(bool start) { goWindowed(-1, -1, start); }
    void goWindowed1024() { goWindowed(1024, 768, true); }
    void goWindowed1280() { goWindowed(1280, 1024, true); }
    void goFullScreenAndStart() override { goFullScreen(true); }
    void goWindowAndStart() override { goWindow(true); }
    void toggleFullScreen();

    bool isInFullscreen() const override { return m_fullScreen; }
    gr::Context* getContext() override { return m_context; }
    bool setMouseCaptured(bool captured) override;
    App::Configuration* getConfig() { return &m_config; }
    LinuxOSInterface* getOSInterface() { return m_os.get(); }
    OpenGLView* view() { return m_view.get(); }

    /** The context the view draws with; start-up sets it, tests give their own. */
    void setContext(gr::Context* context);

private:
    WindowSystem& m_ws;
    ShellHooks m_hooks;
    int64_t m_oldtime = 0;
    lang::Ptr<gr::Context> m_context;
    std::unique_ptr<LinuxOSInterface> m_os;
    std::unique_ptr<OpenGLView> m_view;
    App::Configuration m_config;
    std::atomic<bool> m_fullScreen{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_ending{false};

    void startUp();
    void setDataRoots();
    void startFrames();
    void setResolution(int width, int height);
    void fail(std::exception_ptr error);

    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;
};

} // namespace framework

#endif
