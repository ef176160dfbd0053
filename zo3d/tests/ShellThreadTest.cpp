// The view, the frame driver and the main-thread dispatcher between two
// threads, with a plain lock for the context; also built in the
// ThreadSanitizer tree. The test thread plays the main loop.
#include "../source/sys/Dispatcher.h"
#include "ShellTestSupport.h"
#include "support/StubContext.h"

#include <framework/LinuxOSInterface.h>
#include <framework/OpenGLView.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using shelltest::FakeWindowSystem;
using shelltest::StubShell;

// Counts calls; flags activation that overlaps a frame.
class CountingApp : public framework::App {
public:
    // moves counts deliveries; inFrame is set by a test's frame body, and overlaps counts activate
    // calls that arrive while it is set.
    std::atomic<int> moves{0};
    std::atomic<bool> inFrame{false};
    std::atomic<int> overlaps{0};

    using App::App;
    void update(float, gr::Context*, int) override {}
    void mouseMove(int, int) override { ++moves; }
    void activate(bool active) override {
        App::activate(active);
        overlaps += inFrame ? 1 : 0;
    }
};

class ShellThreads : public ::testing::Test {
protected:
    // Members are built in declaration order and torn down in reverse: the shell, OS interface and
    // view hold references to members declared above them, and the app gets the OS interface.
    sys::Dispatcher dispatcher{[] {}};
    FakeWindowSystem ws{0};  // frames back to back
    StubShell shell{ws};
    framework::LinuxOSInterface os{shell};
    framework::OpenGLView view{ws, shell, os};
    lang::Ptr<StubContext> context = new StubContext(800, 600);
    CountingApp app{&os};

    void SetUp() override {
        dispatcher.open();
        // The scope is static; it is installed after open() in each SetUp and dropped after
        // close() in TearDown.
        s_scope.reset(new sys::Dispatcher::Scope(&dispatcher));
        ws.drawableWidth = 800;
        ws.drawableHeight = 600;
        shell.context = context;
        view.setContext(context);
    }
    void TearDown() override {
        view.stopAnimation();
        dispatcher.close();
        s_scope.reset();
    }

    static std::unique_ptr<sys::Dispatcher::Scope> s_scope;
};

std::unique_ptr<sys::Dispatcher::Scope> ShellThreads::s_scope;

TEST_F(ShellThreads, EventsQueuedWhileFramesReplayAllArrive) {
    view.startAnimation();  // queues a move of its own
    sys::Event move;
    move.type = sys::Event::MOUSE_MOVE;
    for (int i = 0; i < 10000; ++i) {
        move.x = i;
        view.queue(move);
        // Reshape runs at i = 0, 100, ..., 9900, 100 times in all, with widths 800 or 900, mixed
        // in with the queued moves.
        if (i % 100 == 0)
            view.reshape(800 + i % 200, 600);
    }
    view.stopAnimation();
    // Moves still queued after the stop are delivered here; 10000 queued plus the one from
    // startAnimation gives 10001.
    view.delegateEvents();
    EXPECT_EQ(10001, app.moves.load());
}

TEST_F(ShellThreads, StoppingWaitsForTheFrameInProgress) {
    shell.onFrame = [this] {
        app.inFrame = true;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        app.inFrame = false;
    };
    // The wait grows from 0 to 1980 microseconds in 20-microsecond steps, so stops land at many
    // points inside and between the 300-microsecond frames.
    for (int i = 0; i < 100; ++i) {
        view.startAnimation();
        std::this_thread::sleep_for(std::chrono::microseconds(i * 20));
        view.stopAnimation();
        EXPECT_FALSE(app.inFrame.load());
    }
    EXPECT_EQ(0, app.overlaps.load());
}

TEST_F(ShellThreads, AFrameWaitingInCaptureNeverBlocksTheStop) {
    std::atomic<int> captures{0};
    shell.onFrame = [&] {
        os.captureMouse(captures % 2 == 0);
        ++captures;
    };
    for (int i = 0; i < 100; ++i) {
        view.startAnimation();
        std::this_thread::sleep_for(std::chrono::microseconds(i * 20));
        view.stopAnimation();
    }
    EXPECT_GT(captures.load(), 0);
    // Every capture the frames counted must appear in the log, so each main-thread call ran its
    // body even when a stop came while a frame waited on it.
    EXPECT_EQ(captures.load(), ws.log.count("capture 1") + ws.log.count("capture 0"));
}

} // namespace
