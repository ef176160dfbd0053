// The desktop shell without a window system: paths, frame time, renderer
// choice, input replay, the platform object and the mode switches.
#include "../source/sys/Dispatcher.h"
#include "ShellTestSupport.h"
#include "support/DebugCapture.h"
#include "support/StubContext.h"
#include "support/WriteRightDropped.h"

#include <framework/AppDelegate.h>
#include <gr/GraphicsException.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using framework::AppDelegate;
using framework::OpenGLView;
using shelltest::FakeWindowSystem;
using shelltest::RecordingApp;
using Lines = std::vector<std::string>;

// mkdtemp fills in the X's in place and creates the folder; an empty string reports failure, which
// the test asserts against before using the folder.
std::string scratchFolder() {
    char pattern[] = "/tmp/zo-shell-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

// A one-byte regular file, used where a path component must exist but not be a directory.
void writeFile(const std::string& path) {
    std::ofstream(path) << "x";
}

// Sets only type, position, key and repeat; tests that need wheel, touch or motion deltas set
// those fields on the result.
sys::Event event(sys::Event::Type type, int x, int y, int key = 0, bool repeat = false) {
    sys::Event e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.key = key;
    e.repeat = repeat;
    return e;
}

// Only the permission bits, masked with 0777; -1 when stat fails, so a missing folder fails a mode
// check rather than passing it.
int modeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// --- The delegate and its view over the fake window system

int64_t s_now = 0;
// The shell's clock hook reads this, so tests move time by hand in the units frameSeconds takes:
// 16667 gives 0.016667 s.
int64_t fakeClock() {
    return s_now;
}

// A stub at 1024x819 whose readiness and time the tests set, and which logs every reset as "WxH".
class ReadyContext : public StubContext {
public:
    ReadyContext() : StubContext(1024, 819) {}
    bool ready() const override { return m_ready; }
    float time() const override { return m_time; }
    void setTime(float t) override { m_time = t; }
    // The base reset still runs, so the context takes the new size as well as logging it.
    void reset(int width, int height) override {
        resets.push_back(std::to_string(width) + "x" + std::to_string(height));
        StubContext::reset(width, height);
    }
    bool m_ready = true;
    float m_time = 0;
    Lines resets;
};

class Shell : public ::testing::Test {
protected:
    FakeWindowSystem ws{1000000};  // one frame at start, then one a second
    framework::ShellHooks hooks;
    lang::Ptr<ReadyContext> context = new ReadyContext;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<RecordingApp> app;

    // The clock hook is set before the delegate is built from the hooks, and the context is set
    // before the app is made on the delegate's platform object.
    void SetUp() override {
        hooks.clock = &fakeClock;
        delegate.reset(new AppDelegate(ws, hooks));
        delegate->setContext(context);
        app.reset(new RecordingApp(delegate->getOSInterface()));
    }
    // Frames are stopped before the app goes, so no frame runs against a destroyed app.
    void TearDown() override {
        ws.frameDriver().stop();
        app.reset();
    }

    OpenGLView& view() { return *delegate->view(); }
    bool running() { return ws.frameDriver().isRunning(); }
    /** Whether the window system is told to end within 10 s: a run ending on the frame thread stops its frames first. */
    bool toldToEnd(const std::string& terminate) {
        // 2000 polls of 5 ms make up the 10 s.
        for (int i = 0; i < 2000 && ws.log.count(terminate) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ws.log.count(terminate) > 0;
    }

    void queue(sys::Event::Type type, int x = 0, int y = 0) { view().queue(event(type, x, y)); }
    // The app's log is cleared first, so only the calls made by this replay are returned.
    Lines replayed() {
        app->log.clear();
        view().delegateEvents();
        return app->calls();
    }
};

TEST_F(Shell, MkdirsCreatesWhatIsMissingOrSaysWhy) {
    const std::string root = scratchFolder();
    ASSERT_FALSE(root.empty());
    writeFile(root + "/file");
    ASSERT_EQ(0, symlink("loop", (root + "/loop").c_str()));
    ASSERT_EQ(0, mkdir((root + "/read-only").c_str(), 0555));
    struct Case {
        std::string path;
        int result;
        Lines lines;
        int error; // errno after a failure; 0: not looked at
    };
    // Return codes: 0 when the path exists or was made, 1 when a middle component is not a
    // directory, 2 when the last one is not, 3 when a folder cannot be made. Missing components
    // are reported walking up from the full path, and the folders are then created walking down.
    const Case cases[] = {
        {root, 0, {}, 0},
        {root + "/pub/prod", 0,
         {"mkdirs(): component not found in: " + root + "/pub/prod\n",
          "mkdirs(): component not found in: " + root + "/pub\n", "mkdirs(): created directory: " + root + "/pub\n",
          "mkdirs(): created directory: " + root + "/pub/prod\n"}, 0},
        {root + "/file", 2, {"mkdirs(): last component not a directory: " + root + "/file\n"}, 0},
        {root + "/file/prod", 1, {"mkdirs(): component not a directory: " + root + "/file/prod\n"}, 0},
        {root + "/read-only/pub/prod", 3,
         {"mkdirs(): component not found in: " + root + "/read-only/pub/prod\n",
          "mkdirs(): component not found in: " + root + "/read-only/pub\n",
          "mkdirs(): failed to create directory: " + root + "/read-only/pub\n"}, EACCES},
        // A link loop is said as one, not as the "File exists" of a mkdir over the link.
        {root + "/loop/prod", 3, {}, ELOOP},
    };
    // The read-only folder refuses root too.
    const WriteRightDropped readOnly;
    for (const Case& c : cases) {
        DebugCapture capture;
        EXPECT_EQ(c.result, framework::mkdirs(c.path.c_str())) << c.path;
        // errno is saved right after the call, before the checks below can change it.
        const int error = errno;
        EXPECT_EQ(c.lines, capture.lines()) << c.path;
        if (c.error != 0) {
            // Comparing the strerror texts makes a mismatch print readable reasons.
            EXPECT_STREQ(std::strerror(c.error), std::strerror(error)) << c.path;
        }
    }
    // Folders that mkdirs creates get mode 0755.
    EXPECT_EQ(0755, modeOf(root + "/pub"));
    EXPECT_EQ(0755, modeOf(root + "/pub/prod"));
    std::system(("rm -rf '" + root + "'").c_str());
}

TEST_F(Shell, RemoveLastPathComponent) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a", "/"}, {"/a/b", "/a"}, {"/a/b/", "/a"}, {"abc", "a"}, {"a/", "a"}, {"/a/bc/def", "/a/bc"},
    };
    // A trailing slash is ignored before the last component is cut, and cutting the only component
    // after the leading slash leaves "/".
    for (const auto& c : cases)
        EXPECT_STREQ(c.second, framework::removeLastPathComponent(c.first).c_str()) << c.first;
}

TEST_F(Shell, FrameSecondsClampToATenth) {
    // Microseconds become seconds, negatives give 0, and anything past 100000 is held at 0.1 s,
    // even 2^40.
    const std::pair<int64_t, float> cases[] = {
        {-5, 0.0f}, {0, 0.0f}, {16667, 0.016667f}, {100000, 0.1f}, {250000, 0.1f}, {int64_t(1) << 40, 0.1f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.second, framework::frameSeconds(c.first)) << c.first;
}

// Whole on the usable area, frame room included, at every size down to 800x600; never below 800x600 where it fits.
TEST_F(Shell, WindowLiesWholeOnTheUsableArea) {
    // Each expected window is 80% of the usable size, truncated, and centred in it with half
    // pixels dropped: 1024x768 gives 819x614 at (102, 77), and on the second screen 1536x840 sits
    // at 1920 + 192, 30 + 105. The minimum is 800x600 unless the window is smaller, in which case
    // it is the window's own size.
    struct Case {
        sys::WindowRect usable;
        sys::WindowRect window;
        int minimumWidth, minimumHeight;
    } cases[] = {
        {{0, 0, 1280, 1024}, {128, 102, 1024, 819}, 800, 600},
        {{0, 0, 800, 600}, {80, 60, 640, 480}, 640, 480},
        {{0, 0, 1024, 768}, {102, 77, 819, 614}, 800, 600},
        {{0, 0, 900, 700}, {90, 70, 720, 560}, 720, 560},
        // A panel on top and one on the left of a second screen.
        {{1920, 30, 1920, 1050}, {2112, 135, 1536, 840}, 800, 600},
    };
    for (const Case& c : cases) {
        const framework::WindowPlacement p = framework::placeWindow(c.usable);
        const sys::WindowRect& r = p.rect;
        EXPECT_EQ(c.window.x, r.x) << c.usable.width;
        EXPECT_EQ(c.window.y, r.y) << c.usable.width;
        EXPECT_EQ(c.window.width, r.width) << c.usable.width;
        EXPECT_EQ(c.window.height, r.height) << c.usable.width;
        EXPECT_EQ(c.minimumWidth, p.minimumWidth) << c.usable.width;
        EXPECT_EQ(c.minimumHeight, p.minimumHeight) << c.usable.width;
        // Whatever the size, the rect must stay inside the usable area.
        EXPECT_GE(r.x, c.usable.x);
        EXPECT_GE(r.y, c.usable.y);
        EXPECT_LE(r.x + r.width, c.usable.x + c.usable.width);
        EXPECT_LE(r.y + r.height, c.usable.y + c.usable.height);
    }
}

// --- Renderer choice

class TypedContext : public StubContext {
public:
    // Reports the platform type it was made with, so the test sees which factory chooseRenderer
    // used.
    explicit TypedContext(PlatformType type) : m_type(type) {}
    PlatformType platform() const override { return m_type; }

private:
    PlatformType m_type;
};

// Each call records the type, size and orientation it was asked for, then throws the given failure
// or makes a TypedContext. The failure passes through "{0}", so braces in it arrive as written, as
// the "no {0} 2.0" case shows.
framework::ContextFactory factory(gr::Context::PlatformType type, const char* failure, Lines* tried) {
    return [type, failure, tried](int width, int height, gr::Context::OrientationType orientation) -> gr::Context* {
        tried->push_back(std::to_string(type) + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
                         std::to_string(orientation));
        if (failure)
            throw gr::GraphicsException(lang::Format("{0}", failure));
        return new TypedContext(type);
    };
}

TEST_F(Shell, RendererChoiceCollectsEveryReason) {
    using P = gr::Context::PlatformType;
    struct Case {
        std::vector<P> list;
        const char* gl2Failure;
        const char* gl1Failure;
        int chosen;  // -1: none
        Lines tried;
        const char* message;
    };
    // With an empty list the shell's own order is tried, and it falls to the second renderer when
    // the first fails. GLES2 has no factory in the hooks, so it fails as "Not supported" without
    // being tried. When all fail, one exception carries each renderer's reason in list order.
    const Case cases[] = {
        {{}, nullptr, nullptr, 7, {"7 640x400 1"}, ""},
        {{}, "no 2.0", nullptr, 6, {"7 640x400 1", "6 640x400 1"}, ""},
        {{gr::Context::PLATFORM_GLES2}, nullptr, nullptr, -1, {},
         "OpenGL ES 2.0 renderer not supported! Reason:\nNot supported\n\n"},
        {{gr::Context::PLATFORM_GL2, gr::Context::PLATFORM_GL1}, "no {0} 2.0", "no 1.3", -1,
         {"7 640x400 1", "6 640x400 1"},
         "OpenGL 2.0 renderer not supported! Reason:\nno {0} 2.0\n\n"
         "OpenGL 1.4 renderer not supported! Reason:\nno 1.3\n\n"},
    };
    for (const Case& c : cases) {
        Lines tried;
        framework::ShellHooks hooks;
        hooks.createGL2 = factory(gr::Context::PLATFORM_GL2, c.gl2Failure, &tried);
        hooks.createGL1 = factory(gr::Context::PLATFORM_GL1, c.gl1Failure, &tried);
        lang::Array<P> list;
        for (P p : c.list)
            list.add(p);
        try {
            lang::Ptr<gr::Context> context = framework::chooseRenderer(list, 640, 400, gr::Context::ORIENTATION_90, hooks);
            EXPECT_EQ(c.chosen, context->platform());
        } catch (const gr::GraphicsException& e) {
            EXPECT_EQ(-1, c.chosen);
            EXPECT_STREQ(c.message, e.getMessage().format().c_str());
        }
        EXPECT_EQ(c.tried, tried) << c.message;
        // An empty list is filled in place with GL2 and then GL1.
        if (c.list.empty()) {
            ASSERT_EQ(2, list.size());
            EXPECT_EQ(gr::Context::PLATFORM_GL2, list[0]);
            EXPECT_EQ(gr::Context::PLATFORM_GL1, list[1]);
        }
    }
}

TEST_F(Shell, UpdateMeasuresFromTheLastReadingEvenWhenNotReady) {
    s_now = 1000000;
    // startUpdate takes the first reading at 1000000; stopping the driver leaves only the manual
    // updates below.
    delegate->startUpdate();
    ws.frameDriver().stop();
    app->log.clear();
    // A not-ready update calls no game code but still takes a reading, so the next update measures
    // 20000, not 70000.
    context->m_ready = false;
    s_now += 50000;
    delegate->update();
    EXPECT_TRUE(app->log.lines().empty());
    context->m_ready = true;
    s_now += 20000;
    delegate->update();
    // A clock going back by 5 gives 0 s, and 250000 is clamped to 0.1 s; the context's time sums
    // 0.02 + 0 + 0.1.
    s_now -= 5;
    delegate->update();
    s_now += 250000;
    delegate->update();
    EXPECT_EQ((Lines{"update 0.02 3", "update 0 3", "update 0.1 3"}), app->log.lines());
    EXPECT_FLOAT_EQ(0.12f, context->m_time);
}

TEST_F(Shell, ClicksAndKeysReplayOncePerChange) {
    struct Step {
        std::vector<sys::Event> events;
        Lines calls;
    };
    // A mouse press is replayed as a move to its point followed by key 57 down; a press while the
    // button is held, or a release while it is up, gives only the move. Key repeats are dropped,
    // and a key that goes down and up within one replay, like 56, makes no call.
    const Step steps[] = {
        {{event(sys::Event::MOUSE_DOWN, 10, 20)}, {"mouseMove 10 20", "keyDown 57"}},
        {{event(sys::Event::MOUSE_DOWN, 11, 21)}, {"mouseMove 11 21"}},
        {{event(sys::Event::MOUSE_MOVE, 12, 22), event(sys::Event::MOUSE_UP, 13, 23)},
         {"mouseMove 12 22", "mouseMove 13 23", "keyUp 57"}},
        {{event(sys::Event::MOUSE_UP, 14, 24)}, {"mouseMove 14 24"}},
        {{event(sys::Event::KEY_DOWN, 0, 0, 1), event(sys::Event::KEY_DOWN, 0, 0, 1, true),
          event(sys::Event::KEY_DOWN, 0, 0, 1, true), event(sys::Event::KEY_UP, 0, 0, 1)},
         {"keyDown 1", "keyUp 1"}},
        {{event(sys::Event::KEY_DOWN, 0, 0, 56), event(sys::Event::KEY_UP, 0, 0, 56), event(sys::Event::KEY_DOWN, 0, 0, 55)},
         {"keyDown 55"}},
    };
    for (const Step& s : steps) {
        for (const sys::Event& e : s.events)
            view().queue(e);
        EXPECT_EQ(s.calls, replayed());
    }
    EXPECT_FALSE(app->isKeyDown(framework::App::KEY_DOWN));
    EXPECT_TRUE(app->isKeyDown(framework::App::KEY_UP));
}

TEST_F(Shell, WheelTouchAndCapturedMotion) {
    auto wheel = [this](float w) {
        sys::Event e = event(sys::Event::WHEEL, 0, 0);
        e.wheel = w;
        view().queue(e);
    };
    // Only the sign of the wheel reaches the game, one step each way; zero sends nothing.
    wheel(0.3f);
    wheel(-5.0f);
    wheel(0);
    EXPECT_EQ((Lines{"mouseWheel 1", "mouseWheel -1"}), replayed());

    ws.drawableWidth = 800;
    ws.drawableHeight = 600;
    auto touch = [this](sys::Event::Type type, int64_t finger, float x, float y) {
        sys::Event e = event(type, 0, 0);
        e.finger = finger;
        e.tx = x;
        e.ty = y;
        view().queue(e);
    };
    // Touch points are fractions of the drawable, 800x600 here, with y flipped: (0, 1) lands at 0
    // 0 and (0.5, 0.5) at 400 300. A finger id beyond int range arrives as 9.
    touch(sys::Event::TOUCH_DOWN, 7, 0, 1);
    touch(sys::Event::TOUCH_MOVE, (int64_t(1) << 40) + 9, 0.5f, 0.5f);
    touch(sys::Event::TOUCH_UP, 7, 1, 0);
    EXPECT_EQ((Lines{"touchBegan 7 0 0", "touchMoved 9 400 300", "touchEnded 7 800 600"}), replayed());

    // Under capture a move reports its deltas, not its point, and a press reports a move of 0 0
    // before its key.
    delegate->getOSInterface()->captureMouse(true);
    ASSERT_TRUE(delegate->getOSInterface()->isMouseCaptured());
    sys::Event move = event(sys::Event::MOUSE_MOVE, 300, 200);
    move.dx = 4;
    move.dy = -3;
    view().queue(move);
    queue(sys::Event::MOUSE_DOWN, 300, 200);
    EXPECT_EQ((Lines{"mouseMove 4 -3", "mouseMove 0 0", "keyDown 57"}), replayed());
}

TEST_F(Shell, ReplayTurnsPointsWithTheContext) {
    // Turned 180 degrees, a point maps to width minus x and height minus y: (10, 20) on 800x600
    // becomes (790, 580).
    lang::Ptr<StubContext> turned = new StubContext(800, 600, gr::Context::ORIENTATION_180);
    delegate->setContext(turned);
    queue(sys::Event::MOUSE_MOVE, 10, 20);
    EXPECT_EQ((Lines{"mouseMove 790 580"}), replayed());
}

TEST_F(Shell, QueueKeepsItsCapacityOnceWarm) {
    auto burst = [this] {
        for (int i = 0; i < 10; ++i)
            queue(sys::Event::MOUSE_MOVE, i, i);
        view().delegateEvents();
    };
    // Two bursts warm the queue; a hundred more of the same size must not change its capacity, so
    // replay reuses its storage.
    burst();
    burst();
    const size_t warm = view().queueCapacity();
    EXPECT_GE(warm, 20u);
    for (int i = 0; i < 100; ++i)
        burst();
    EXPECT_EQ(warm, view().queueCapacity());
}

// --- Platform object

class FakeDelegate : public framework::LinuxOSInterface::Delegate {
public:
    // Records the calls it receives; captureTakes decides whether a capture request succeeds, and
    // the fake always reports full screen.
    Lines calls;
    gr::Context* context = nullptr;
    bool captureTakes = false;
    gr::Context* getContext() override { return context; }
    void startUpdate() override { calls.push_back("startUpdate"); }
    void stopUpdate() override { calls.push_back("stopUpdate"); }
    void goFullScreenAndStart() override { calls.push_back("goFullScreenAndStart"); }
    void goWindowAndStart() override { calls.push_back("goWindowAndStart"); }
    bool isInFullscreen() const override { return true; }
    bool setMouseCaptured(bool) override { return captureTakes; }
};

TEST_F(Shell, PlatformObjectSlots) {
    FakeDelegate delegate;
    framework::LinuxOSInterface os(delegate);
    RecordingApp app(&os);
    os.setOrientation(gr::Context::ORIENTATION_90);  // no context: nothing
    lang::Ptr<StubContext> context = new StubContext(640, 480, gr::Context::ORIENTATION_90);
    delegate.context = context;
    // Repeating the context's orientation tells the app nothing; only the change to 180 and the
    // new resolution reach it, and both are applied to the context.
    os.setOrientation(gr::Context::ORIENTATION_90);
    os.setOrientation(gr::Context::ORIENTATION_180);
    os.setResolution(320, 200);
    EXPECT_EQ((Lines{"orientationChanged", "resolutionChanged"}), app.calls());
    EXPECT_EQ(gr::Context::ORIENTATION_180, context->orientation());
    EXPECT_EQ(320, context->width());

    // The captured state follows the delegate's answer, so a refused capture leaves it off.
    os.captureMouse(true);
    EXPECT_FALSE(os.isMouseCaptured()) << "refused capture";
    delegate.captureTakes = true;
    os.captureMouse(true);
    EXPECT_TRUE(os.isMouseCaptured());

    os.setDefaultDataPath("/data");
    EXPECT_STREQ("/data", os.getDefaultDataPath().c_str());
    // A null path sets the empty string.
    os.setDefaultDataPath(nullptr);
    EXPECT_STREQ("", os.getDefaultDataPath().c_str());
    EXPECT_FALSE(os.isSilentProfile());
    EXPECT_TRUE(os.isFullscreen());
}

TEST_F(Shell, PlatformObjectPostsFromOtherThreads) {
    FakeDelegate delegate;
    framework::LinuxOSInterface os(delegate);
    // With a dispatcher opened and in scope, posted work waits until runQueued and runs there in
    // the order it was posted.
    sys::Dispatcher dispatcher([] {});
    dispatcher.open();
    sys::Dispatcher::Scope scope(&dispatcher);

    // Full-screen switches are posted even from the main thread.
    os.setFullscreen(true);
    os.setFullscreen(false);
    EXPECT_TRUE(delegate.calls.empty()) << "the switch waits for the main loop";
    // From another thread, stopUpdate sets the game's flag at once but posts the call to the
    // delegate.
    std::thread frame([&] {
        os.stopUpdate();
        EXPECT_TRUE(os.userDisabledUpdate()) << "the flag changes at once";
    });
    frame.join();
    EXPECT_TRUE(delegate.calls.empty());
    dispatcher.runQueued();
    EXPECT_EQ((Lines{"goFullScreenAndStart", "goWindowAndStart", "stopUpdate"}), delegate.calls);
    os.startUpdate();  // on the main thread: at once
    EXPECT_FALSE(os.userDisabledUpdate());
    EXPECT_EQ("startUpdate", delegate.calls.back());
    dispatcher.close();
}

TEST_F(Shell, GameStopKeepsFramesStoppedAcrossActivation) {
    framework::LinuxOSInterface& os = *delegate->getOSInterface();
    delegate->applicationDidBecomeActive();
    EXPECT_TRUE(running());
    // The game's stop is remembered: losing and regaining activation does not restart frames until
    // the game calls startUpdate.
    os.stopUpdate();
    EXPECT_FALSE(running());
    delegate->applicationWillResignActive();
    delegate->applicationDidBecomeActive();
    EXPECT_FALSE(running());
    os.startUpdate();
    EXPECT_TRUE(running());
}

// --- Mode switches

TEST_F(Shell, SwitchesStopFramesAndRestartByTheRule) {
    delegate->applicationDidBecomeActive();
    ASSERT_TRUE(running());
    ws.log.clear();
    // Each switch to full screen, a repeat included, sets the mode and shows the window, and the
    // context is reset to the full-screen size while frames keep running.
    delegate->goFullScreen(true);
    delegate->goFullScreen(true);
    EXPECT_TRUE(running());
    EXPECT_TRUE(delegate->isInFullscreen());
    EXPECT_EQ((Lines{"fullscreen 1", "show", "fullscreen 1", "show"}), ws.log.lines()) << "never switched while running";
    EXPECT_EQ("1280x1024", context->resets.back());

    ws.log.clear();
    // Leaving full screen sets windowed mode, sizes the content to 1024x768 and resets the context
    // to match.
    delegate->goWindowed1024();
    EXPECT_EQ((Lines{"fullscreen 0", "content 1024 768", "show"}), ws.log.lines());
    EXPECT_TRUE(running()) << "restarted from full screen";
    EXPECT_EQ("1024x768", context->resets.back());

    ws.log.clear();
    // When already windowed, only the content size and show are needed.
    delegate->goWindowed1280();
    EXPECT_EQ((Lines{"content 1280 1024", "show"}), ws.log.lines());
    EXPECT_TRUE(running()) << "windowed to windowed keeps frames";

    // After the game's stopUpdate, no switch restarts frames.
    delegate->getOSInterface()->stopUpdate();
    delegate->goFullScreen(true);
    delegate->goWindow(true);
    EXPECT_FALSE(running()) << "the game's stop holds";
}

TEST_F(Shell, WindowedSwitchKeepsStoppedFramesStopped) {
    // Frames were never started here, so neither switch starts them.
    delegate->goWindowed1024();
    EXPECT_FALSE(running());
    delegate->goFullScreen(false);
    EXPECT_FALSE(running());
}

TEST_F(Shell, RestartResyncsAStaleSize) {
    // Activating and then resigning leaves frames stopped before the resize arrives.
    delegate->applicationDidBecomeActive();
    delegate->applicationWillResignActive();
    ws.drawableWidth = 900;
    ws.drawableHeight = 700;
    const sys::Event resize = event(sys::Event::RESIZE, 900, 700);
    delegate->input(resize);
    EXPECT_TRUE(context->resets.empty()) << "stopped frames keep the size";
    app->log.clear();
    // On restart the stale size is applied once: the context is reset to 900x700, and the app
    // hears resolutionChanged before activation, with no extra zero-time draw.
    delegate->applicationDidBecomeActive();
    // Stopping the driver ends the frame calls, so the log can be checked.
    ws.frameDriver().stop();
    EXPECT_EQ(Lines{"900x700"}, context->resets);
    const Lines calls = app->calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ((Lines{"resolutionChanged", "activate 1", "activateAudio 1"}), Lines(calls.begin(), calls.begin() + 3));
    EXPECT_EQ(0, app->log.count("update 0 1"));
}

TEST_F(Shell, ResizeWhileRunningDrawsOnceWithoutTime) {
    delegate->applicationDidBecomeActive();
    app->log.clear();
    const sys::Event resize = event(sys::Event::RESIZE, 900, 700);
    delegate->input(resize);
    // The repeated resize to the same size is ignored: there is one reset, one resolutionChanged
    // and one update with dt 0 in mode 1.
    delegate->input(resize);
    EXPECT_EQ(Lines{"900x700"}, context->resets);
    EXPECT_EQ((Lines{"resolutionChanged", "update 0 1"}), app->calls());
}

// --- Failures

TEST_F(Shell, GameErrorsOnTheMainThreadEndTheRun) {
    // A lang::Exception is shown in an alert with its message; anything else gets no alert and a
    // generic line. Both end the run with status 1.
    struct Case {
        bool other;
        Lines windowCalls;
        const char* line;
    };
    const Case cases[] = {
        {false, {"alert Error!|boom|0", "terminate 1"}, "Exception from game: boom\n"},
        {true, {"terminate 1"}, "Unknown exception from game!\n"},
    };
    for (const Case& c : cases) {
        // Each case rebuilds the delegate and the app, so one case's failure does not carry into
        // the next.
        SetUp();
        app->throwIn = "activate";
        app->throwOther = c.other;
        DebugCapture capture;
        delegate->applicationDidBecomeActive();
        EXPECT_FALSE(running());
        EXPECT_EQ(c.windowCalls, ws.log.lines());
        EXPECT_NE(capture.lines().end(), std::find(capture.lines().begin(), capture.lines().end(), c.line));
        EXPECT_EQ(1, delegate->exitStatus());
        ws.log.clear();
        // After a failure, becoming active again starts no frames.
        delegate->applicationDidBecomeActive();
        EXPECT_FALSE(running()) << "no frames after a failure";
    }
}

TEST_F(Shell, AFailedRunSaysItsFailureOnce) {
    DebugCapture capture;
    const auto boom = [] { throw lang::Exception(lang::Format("boom")); };
    // guard returns false when its call throws; the second failure adds no alert, terminate or log
    // line.
    EXPECT_FALSE(delegate->guard(boom));
    EXPECT_FALSE(delegate->guard(boom)) << "the same error again before the run has ended";
    EXPECT_EQ((Lines{"alert Error!|boom|0", "terminate 1"}), ws.log.lines());
    EXPECT_EQ(1, std::count(capture.lines().begin(), capture.lines().end(), "Exception from game: boom\n"));
}

TEST_F(Shell, FrameErrorEndsFramesAndAlertsOnce) {
    app->throwIn = "update";
    DebugCapture capture;
    delegate->applicationDidBecomeActive();
    // The frame thread throws in update, so the test waits for the end; exactly one frame ran and
    // the alert came once.
    ASSERT_TRUE(toldToEnd("terminate 1"));
    EXPECT_FALSE(running());
    EXPECT_EQ((Lines{"alert Error!|boom|0", "terminate 1"}), ws.log.lines());
    EXPECT_EQ(1, app->frames.load());
}

TEST_F(Shell, QuitEndsWithZero) {
    // The code given to quit does not reach the exit status: quitting with 3 still ends with 0.
    app->quit(3);
    delegate->applicationDidBecomeActive();
    ASSERT_TRUE(toldToEnd("terminate 0"));
    EXPECT_FALSE(running());
    EXPECT_EQ(Lines{"terminate 0"}, ws.log.lines());
    EXPECT_EQ(0, delegate->exitStatus());
}

TEST_F(Shell, TerminateReleasesInOrder) {
    delegate->applicationDidBecomeActive();
    // terminate takes the app down, as App::get() being null shows, so the fixture gives up
    // ownership first and TearDown deletes nothing.
    RecordingApp* raw = app.release();
    raw->log.clear();
    delegate->applicationWillTerminate();
    EXPECT_FALSE(running());
    EXPECT_EQ(nullptr, framework::App::get());
    EXPECT_EQ(nullptr, delegate->getContext());
    EXPECT_EQ(nullptr, delegate->getOSInterface());
    // The delegate has dropped its reference to the context.
    EXPECT_EQ(1, context->references()) << "only the test holds the context";
}

} // namespace
