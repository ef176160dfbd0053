/*
 * Test doubles for running the shell without a display. Log collects formatted lines under a mutex
 * and hands back copied snapshots. FakeWindowSystem answers size and pointer queries from public
 * fields and records window operations in its Log, marking those made while its frame driver runs.
 * RecordingApp records each app callback in its own Log and can throw from a chosen one. StubShell
 * sits between the view and the OS interface: it runs the frame callback directly and forwards
 * mouse capture to the window system it holds by reference.
 */
#ifndef ZO_TESTS_SHELLTESTSUPPORT_H
#define ZO_TESTS_SHELLTESTSUPPORT_H

#include <framework/App.h>
#include <framework/LinuxOSInterface.h>
#include <framework/OpenGLView.h>
#include <framework/WindowSystem.h>
#include <lang/Exception.h>
#include <lang/Mutex.h>
#include <sys/MainLoop.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace shelltest {

/** A thread-safe list of lines. */
class Log {
public:
    // Formats into a 256-byte stack buffer before taking the lock, so longer lines are cut to 255
    // characters and formatting never runs under the mutex.
    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buf[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(buf);
    }
    // Returns a copy made under the lock, so callers can iterate over it while other threads keep
    // adding.
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }
    // Counts exact whole-line matches in a snapshot; e.g. after add("capture 1") twice,
    // count("capture 1") is 2 and count("capture") is 0.
    int count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : lines())
            n += l == line ? 1 : 0;
        return n;
    }

private:
    // Mutable so the const readers can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

/**
 * A window system without windows: the real frame driver, a plain lock for
 * the context, and a log of the window operations with whether frames ran
 * at the time.
 */
class FakeWindowSystem : public framework::WindowSystem {
public:
    Log log;
    // The drawable size and the lock counter are atomic; the screen and pointer fields are plain
    // ints.
    int screenWidth = 1280;
    int screenHeight = 1024;
    std::atomic<int> drawableWidth{1024};
    std::atomic<int> drawableHeight{819};
    int pointerX = 0;
    int pointerY = 0;
    // The value setMouseCaptured reports back, so a test can make capture fail.
    bool captureTakes = true;
    // Raised on each lockContext but never lowered by unlockContext, so it is a running total of
    // acquisitions.
    std::atomic<int> contextLocks{0};

    // The period goes straight to the real frame driver.
    explicit FakeWindowSystem(int64_t framePeriodMicros = 1000) : m_driver(framePeriodMicros) {}
    // Stopping happens in the destructor body, which runs before any member is destroyed.
    ~FakeWindowSystem() override { m_driver.stop(); }

    void screenSize(int* width, int* height) override {
        *width = screenWidth;
        *height = screenHeight;
    }
    void usableArea(sys::WindowRect* area) override { *area = {0, 0, screenWidth, screenHeight}; }
    void drawableSize(int* width, int* height) override {
        *width = drawableWidth;
        *height = drawableHeight;
    }
    void pointerPosition(int* x, int* y) override {
        *x = pointerX;
        *y = pointerY;
    }
    void openWindow(const lang::String& title, const sys::WindowRect& r) override {
        log.add("open %s %d %d %d %d", title.c_str(), r.x, r.y, r.width, r.height);
    }
    // Each logged operation can carry the " while running" suffix from running(), e.g. "fullscreen
    // 1 while running", so a test can tell whether the window was touched while frames ran.
    void showWindow() override { log.add("show%s", running()); }
    void setMinimumSize(int width, int height) override { log.add("minimum %d %d", width, height); }
    void setContentSize(int width, int height) override {
        log.add("content %d %d%s", width, height, running());
        drawableWidth = width;
        drawableHeight = height;
    }
    /** Like the layer: the drawable fills the screen, and leaving gives the windowed size back. */
    bool setFullScreen(bool on) override {
        // Entering saves the drawable size and switches it to the screen size; leaving restores
        // the saved size. Asking for the current state changes nothing, but it is still logged and
        // returns true. Example: drawable 1024x819, setFullScreen(true) gives 1280x1024, and
        // setFullScreen(false) gives 1024x819 back.
        log.add("fullscreen %d%s", on ? 1 : 0, running());
        if (on && !m_fullScreen) {
            m_windowedWidth = drawableWidth;
            m_windowedHeight = drawableHeight;
            drawableWidth = screenWidth;
            drawableHeight = screenHeight;
        } else if (!on && m_fullScreen) {
            drawableWidth = m_windowedWidth;
            drawableHeight = m_windowedHeight;
        }
        m_fullScreen = on;
        return true;
    }
    /** Like the layer: carried out on the main thread. */
    bool setMouseCaptured(bool captured) override {
        // The logging and the read of captureTakes happen inside the main-thread call; the result
        // is whatever that call stored in took, and stays false if the lambda has not run.
        bool took = false;
        sys::callOnMain([&] {
            log.add("capture %d", captured ? 1 : 0);
            took = captureTakes;
        });
        return took;
    }
    void lockContext() override {
        m_context.lock();
        // The count rises only once the lock is held, so it never runs ahead of a successful
        // acquisition.
        ++contextLocks;
    }
    void unlockContext() override { m_context.unlock(); }
    sys::FrameDriver& frameDriver() override { return m_driver; }
    // Logs title, text and button set joined by '|', and always answers 1.
    int messageBox(const lang::String& title, const lang::String& text, int set) override {
        log.add("alert %s|%s|%d", title.c_str(), text.c_str(), set);
        return 1;
    }
    void requestTerminate(int status) override { log.add("terminate %d", status); }

private:
    sys::FrameDriver m_driver;
    lang::Mutex m_context;
    bool m_fullScreen = false;
    int m_windowedWidth = 0;
    int m_windowedHeight = 0;

    // Supplies the suffix for the log format strings; it is empty when the driver is idle.
    const char* running() { return m_driver.isRunning() ? " while running" : ""; }
};

/** Logs every call with its arguments; throws a lang::Exception "boom" (or an int) from the named call. */
class RecordingApp : public framework::App {
public:
    Log log;
    // Name of the callback that throws after logging itself, e.g. "keyDown"; throwOther makes it
    // throw the int 42 instead of the lang::Exception.
    std::string throwIn;
    bool throwOther = false;
    // Counts only mode-3 updates, which calls() treats as frame updates.
    std::atomic<int> frames{0};

    explicit RecordingApp(framework::OSInterface* os) : App(os) {}

    void update(float dt, gr::Context*, int mode) override {
        // The frame count is raised before call(), so a frame still counts when update is the
        // throwing callback.
        if (mode == 3)
            ++frames;
        call("update", "%g %d", dt, mode);
    }
    void keyDown(KeyType key) override { call("keyDown", "%d", key); }
    void keyUp(KeyType key) override { call("keyUp", "%d", key); }
    void mouseMove(int x, int y) override { call("mouseMove", "%d %d", x, y); }
    void mouseWheel(int delta) override { call("mouseWheel", "%d", delta); }
    void touchBegan(const framework::TouchEvent& t) override { call("touchBegan", "%d %d %d", t.id, t.x, t.y); }
    void touchMoved(const framework::TouchEvent& t) override { call("touchMoved", "%d %d %d", t.id, t.x, t.y); }
    void touchEnded(const framework::TouchEvent& t) override { call("touchEnded", "%d %d %d", t.id, t.x, t.y); }
    void activate(bool active) override {
        // The base activate runs before logging, so the base state is updated even when this call
        // then throws.
        App::activate(active);
        call("activate", "%d", active ? 1 : 0);
    }
    bool activateAudio(bool active) override {
        call("activateAudio", "%d", active ? 1 : 0);
        return true;
    }
    // Passing "" makes call() log the bare name, e.g. "resolutionChanged".
    void resolutionChanged() override { call("resolutionChanged", "%s", ""); }
    void orientationChanged() override { call("orientationChanged", "%s", ""); }

    /** The calls other than frame updates (mode 3). */
    std::vector<std::string> calls() const {
        // Drops lines that both start with "update " and end in " 3": "update 0.016 3" goes,
        // "update 0.016 1" stays. Any other line fails the first test, so the tail compare only
        // runs on lines of at least seven characters.
        std::vector<std::string> out;
        for (const std::string& l : log.lines()) {
            if (l.compare(0, 7, "update ") != 0 || l.compare(l.size() - 2, 2, " 3") != 0)
                out.push_back(l);
        }
        return out;
    }

private:
    // Formats the arguments into 128 bytes, cutting longer text, then logs the name with a space
    // before non-empty arguments, e.g. "mouseMove 3 4". The throw comes after logging, so a
    // throwing call still shows in the log.
    void call(const char* name, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        char args[128];
        va_list list;
        va_start(list, format);
        std::vsnprintf(args, sizeof args, format, list);
        va_end(list);
        log.add(args[0] ? "%s %s" : "%s%s", name, args);
        if (throwIn == name) {
            if (throwOther)
                throw 42;
            throw lang::Exception(lang::Format("boom"));
        }
    }
};

/**
 * The shell's side of a frame without the delegate: onFrame is the game
 * frame, calls into the game run unguarded, capture goes to the window system.
 */
class StubShell : public framework::OpenGLView::Controller, public framework::LinuxOSInterface::Delegate {
public:
    // Keeps only a reference to the window system, so that object must outlive the shell.
    explicit StubShell(framework::WindowSystem& ws) : m_ws(ws) {}

    // Run as the frame body by update(); when left empty, frames do nothing.
    std::function<void()> onFrame;
    gr::Context* context = nullptr;

    void update() override {
        if (onFrame)
            onFrame();
    }
    // Runs the call with no try block, so exceptions from the game reach the caller; it always
    // reports success.
    bool guard(const std::function<void()>& call) override {
        call();
        return true;
    }
    gr::Context* getContext() override { return context; }
    void startUpdate() override {}
    void stopUpdate() override {}
    void goFullScreenAndStart() override {}
    void goWindowAndStart() override {}
    bool isInFullscreen() const override { return false; }
    // Forwards to the window system; with FakeWindowSystem, that routes through the main-thread
    // call.
    bool setMouseCaptured(bool captured) override { return m_ws.setMouseCaptured(captured); }

private:
    framework::WindowSystem& m_ws;
};

} // namespace shelltest

#endif
