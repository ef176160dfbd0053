#include <sys/Window.h>

#include "DisplayConnection.h"
#include "InputTranslation.h"
#include "Video.h"

#include <lang/Exception.h>
#include <lang/Mutex.h>
#include <sys/MainLoop.h>

#include <atomic>
#include <cassert>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace sys {

namespace {

struct WindowState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool swapInterval = false;
    bool fullScreen = false;
    int windowedX = 0;
    int windowedY = 0;
    int windowedWidth = 0;
    int windowedHeight = 0;
};

WindowState s_window;  // main thread only
std::atomic<int> s_drawableWidth{0};
std::atomic<int> s_drawableHeight{0};
std::atomic<int> s_pointerX{0};
std::atomic<int> s_pointerY{0};

lang::Mutex s_contextMutex;
std::atomic<std::thread::id> s_contextOwner{};
thread_local int t_contextDepth = 0;

std::unique_ptr<FrameDriver> s_frameDriver;
std::mutex s_frameDriverMutex;


void setContextAttributes(const GLAttributes& a) {
    // No version, profile or flags: Mesa then gives its newest compatibility profile.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (a.debug)
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
}

int displayIndex() {
    const int index = s_window.window ? SDL_GetWindowDisplayIndex(s_window.window) : 0;
    return index < 0 ? 0 : index;
}

} // namespace

lang::Exception noPixelFormatError(const char* reason) {
    // The reason is an argument: braces in it are not placeholders.
    return lang::Exception(lang::Format("No OpenGL pixel format: {0}", reason));
}

void startVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Normal priority, so the environment can still override each of them.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Debian's GLEW is the GLX build; under EGL glewInit fails.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw lang::Exception(lang::Format("Cannot start the video: {0}", SDL_GetError()));
    // The main loop sleeps on the X connection.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) {
        const lang::String driver = SDL_GetCurrentVideoDriver();
        SDL_Quit();
        throw lang::Exception(lang::Format("Cannot start the video: X11 is needed, not {0}", driver));
    }
    SDL_StopTextInput();
    // Held until the video stops, so closing a window does not unload the
    // driver, which the next window would load again.
    if (SDL_GL_LoadLibrary(nullptr) != 0)
        throw noPixelFormatError(SDL_GetError());
}

void stopVideo() {
    SDL_GL_UnloadLibrary();
    // Closing a lost display calls into its connections again, where Xlib's requests fail unchecked
    // once XCB has had the socket: the connections end with the process instead.
    if (!displayLost())
        SDL_Quit();
}

void screenSize(int* width, int* height) {
    SDL_DisplayMode mode = {};
    if (SDL_GetDesktopDisplayMode(displayIndex(), &mode) != 0)
        mode.w = mode.h = 0;
    *width = mode.w;
    *height = mode.h;
}

void usableArea(WindowRect* area) {
    SDL_Rect r = {};
    if (SDL_GetDisplayUsableBounds(displayIndex(), &r) != 0 || r.w <= 0 || r.h <= 0) {
        if (SDL_GetDisplayBounds(displayIndex(), &r) != 0)
            r = SDL_Rect();
    }
    *area = {r.x, r.y, r.w, r.h};
}

void openWindow(const lang::String& title, const WindowRect& rect, const GLAttributes& attributes) {
    assert(!s_window.window);
    startVideo();
    setContextAttributes(attributes);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), rect.x, rect.y, rect.width, rect.height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window)
        throw noPixelFormatError(SDL_GetError());
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        throw noPixelFormatError(SDL_GetError());
    }
    s_window.window = window;
    s_window.context = context;
    attachDisplay(window);
    s_window.fullScreen = false;
    // Creation made the context current here; the context lock decides from now on.
    s_window.swapInterval = SDL_GL_SetSwapInterval(1) == 0;
    SDL_GL_MakeCurrent(window, nullptr);
    refreshDrawableSize();
}

void closeWindow() {
    assert(t_contextDepth == 0);
    if (!s_window.window)
        return;
    // A lost display never answers: SDL would wait for the window's unmapping for ever.
    if (!displayLost()) {
        SDL_GL_DeleteContext(s_window.context);
        SDL_DestroyWindow(s_window.window);
    }
    attachDisplay(nullptr);
    s_window = WindowState();
}

bool hasWindow() {
    return s_window.window != nullptr;
}

SDL_Window* alertOwner() {
    // SDL places a box over its owner counting the owner's place on the screen twice: only a shown
    // window from the screen's corner gets its box centred, any other would push it off centre.
    const bool shown = s_window.window && (SDL_GetWindowFlags(s_window.window) & SDL_WINDOW_SHOWN);
    return shown && s_window.fullScreen ? s_window.window : nullptr;
}

void showWindow() {
    // SDL waits for the mapping, which a lost display never reports.
    if (displayLost())
        return;
    SDL_ShowWindow(s_window.window);
    SDL_RaiseWindow(s_window.window);
}

void focusWindow() {
    SDL_SetWindowInputFocus(s_window.window);
}

void setMinimumSize(int width, int height) {
    SDL_SetWindowMinimumSize(s_window.window, width, height);
}

void setContentSize(int width, int height) {
    SDL_SetWindowSize(s_window.window, width, height);
    refreshDrawableSize();
}

namespace {

// Without a window manager nobody answers a full-screen request (SDL waits for one in vain and then
// reports the screen's size for a window that kept its own): the window covers its screen itself.
void coverScreen(bool on) {
    if (on) {
        SDL_Rect screen = {};
        SDL_GetDisplayBounds(displayIndex(), &screen);
        SDL_SetWindowPosition(s_window.window, screen.x, screen.y);
        SDL_SetWindowSize(s_window.window, screen.w, screen.h);
    } else {
        SDL_SetWindowPosition(s_window.window, s_window.windowedX, s_window.windowedY);
        SDL_SetWindowSize(s_window.window, s_window.windowedWidth, s_window.windowedHeight);
    }
}

} // namespace

bool setFullScreen(bool on) {
    if (on == s_window.fullScreen)
        return true;
    if (on) {
        SDL_GetWindowSize(s_window.window, &s_window.windowedWidth, &s_window.windowedHeight);
        SDL_GetWindowPosition(s_window.window, &s_window.windowedX, &s_window.windowedY);
    }
    if (!displayHasWindowManager()) {
        coverScreen(on);
    } else {
        if (SDL_SetWindowFullscreen(s_window.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return false;
        if (!on)
            SDL_SetWindowSize(s_window.window, s_window.windowedWidth, s_window.windowedHeight);
    }
    s_window.fullScreen = on;
    refreshDrawableSize();
    return true;
}

bool isFullScreen() {
    return s_window.fullScreen;
}

bool hasSwapInterval() {
    return s_window.swapInterval;
}

void refreshDrawableSize() {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(s_window.window, &width, &height);
    s_drawableWidth = width;
    s_drawableHeight = height;
}

void drawableSize(int* width, int* height) {
    *width = s_drawableWidth;
    *height = s_drawableHeight;
}

void notePointer(int x, int y) {
    s_pointerX = x;
    s_pointerY = y;
}

void pointerPosition(int* x, int* y) {
    // Before the first pointer event (at start-up) only the server knows where the pointer is.
    if (isMainThread() && s_window.window) {
        int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
        SDL_GetGlobalMouseState(&globalX, &globalY);
        SDL_GetWindowPosition(s_window.window, &windowX, &windowY);
        notePointer(globalX - windowX, globalY - windowY);
    }
    *x = s_pointerX;
    *y = s_pointerY;
}

void updateCursor(int x, int y) {
    int width = 0, height = 0;
    SDL_GetWindowSize(s_window.window, &width, &height);
    SDL_ShowCursor(showsArrowAt(x, y, width, height, s_window.fullScreen) ? SDL_ENABLE : SDL_DISABLE);
}

bool setMouseCaptured(bool captured) {
    bool ok = false;
    const bool ran = callOnMain([&] { ok = SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) == 0; });
    return ran && ok;
}

void lockContext() {
    if (isMainThread())
        lockServicing(s_contextMutex);
    else
        s_contextMutex.lock();
    if (++t_contextDepth == 1) {
        // GLX lets a context be current on one thread only.
        assert(s_contextOwner.load() == std::thread::id());
        s_contextOwner = std::this_thread::get_id();
        // Nothing draws on a lost display: Mesa's GLX takes its window for a bad one.
        if (!displayLost())
            SDL_GL_MakeCurrent(s_window.window, s_window.context);
    }
}

void unlockContext() {
    assert(t_contextDepth > 0 && s_contextOwner.load() == std::this_thread::get_id());
    if (--t_contextDepth == 0) {
        SDL_GL_MakeCurrent(s_window.window, nullptr);
        s_contextOwner = std::thread::id();
        // Every hand-over syncs with the X server: events read off the socket
        // here would wait unseen while the main loop sleeps on it.
        if (displayHasQueuedEvents())
            wakeLoop();
    }
    s_contextMutex.unlock();
}

void present() noexcept {
    assert(t_contextDepth > 0);
    if (displayLost())
        return;
    if (SDL_Window* window = SDL_GL_GetCurrentWindow())
        SDL_GL_SwapWindow(window);
}

FrameDriver& frameDriver() {
    std::lock_guard<std::mutex> lock(s_frameDriverMutex);
    if (!s_frameDriver) {
        SDL_DisplayMode mode = {};
        const int hz = SDL_GetDesktopDisplayMode(displayIndex(), &mode) == 0 ? mode.refresh_rate : 0;
        s_frameDriver.reset(new FrameDriver(framePeriodMicros(hz)));
    }
    return *s_frameDriver;
}

void stopFrameDriver() {
    FrameDriver* driver;
    {
        // Not held while stopping: the last frame may still ask for the driver.
        std::lock_guard<std::mutex> lock(s_frameDriverMutex);
        driver = s_frameDriver.get();
    }
    if (driver)
        driver->stop();
}

} // namespace sys
