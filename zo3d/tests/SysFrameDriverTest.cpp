// The frame driver and the main-thread dispatcher, without a window system:
// the test thread plays the main loop.
#include "../source/sys/Dispatcher.h"

#include <lang/Mutex.h>
#include <sys/FrameDriver.h>
#include <sys/MainLoop.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// The rule behind the cases: the next deadline is one period after the last one. If that moment
// has already passed, the next deadline is now.
TEST(SysFrameDriver, DeadlinesNeverBurstAfterAnOverrun) {
    struct Case {
        int64_t deadline, now, period, next;
    };
    const Case cases[] = {
        {0, 5, 16, 16},    // on time: one period after the last deadline
        {0, 16, 16, 16},   // ended exactly at the next deadline
        {0, 40, 16, 40},   // overran two periods: due now, the missed ones are not owed
        {40, 41, 16, 56},  // and paced again from there
        {100, 100, 0, 100} // unpaced: always due
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.next, sys::nextFrameDeadline(c.deadline, c.now, c.period)) << c.deadline << " " << c.now;
}

// The period is a million microseconds divided by the rate and truncated: 60 Hz gives 16666 and 75
// gives 13333. A display rate of 0 falls back to 60 Hz. ZO_FRAME_HZ overrides the display rate:
// "0" gives period 0, meaning unpaced, and text that is not a number is ignored.
TEST(SysFrameDriver, PeriodFromDisplayRateOrEnvironment) {
    struct Case {
        int displayHz;
        const char* env;
        int64_t period;
    };
    const Case cases[] = {
        {60, nullptr, 16666}, {0, nullptr, 16666}, {75, nullptr, 13333},
        {60, "0", 0},         {60, "120", 8333},   {60, "x", 16666},
    };
    for (const Case& c : cases) {
        if (c.env)
            setenv("ZO_FRAME_HZ", c.env, 1);
        else
            unsetenv("ZO_FRAME_HZ");
        EXPECT_EQ(c.period, sys::framePeriodMicros(c.displayHz)) << c.displayHz << " " << (c.env ? c.env : "-");
    }
    // Cleared so no later test inherits an override.
    unsetenv("ZO_FRAME_HZ");
}

TEST(SysFrameDriver, PacesFramesAtItsPeriod) {
    // Held to the time that passed: a busy machine makes frames late, a free-running loop early.
    const int64_t PERIOD_MICROS = 5000;
    const int FRAMES = 10;
    sys::FrameDriver driver(PERIOD_MICROS);
    std::atomic<int> frames{0};
    const auto start = std::chrono::steady_clock::now();
    driver.start([&] { ++frames; });
    // Polled every millisecond, with a 10-second cap so a stalled driver fails instead of hanging.
    while (frames < FRAMES && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int64_t elapsedMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    // Stopped before the assertions, so a failing ASSERT does not return with the driver still
    // running.
    driver.stop();
    ASSERT_GE(frames, FRAMES) << "frames within 10 s";
    // The first frame is due at once, each later one a period after the one before.
    EXPECT_GE(elapsedMicros, (FRAMES - 1) * PERIOD_MICROS) << frames << " frames";
}

// The first frame signals that it has started, then blocks until another thread releases it 50 ms
// later. stop is called meanwhile and must return only after that frame ends, with no frame
// running or starting afterward. first is a plain bool because only the driver's thread touches
// it.
TEST(SysFrameDriver, StopWaitsForTheFrameInProgress) {
    sys::FrameDriver driver(0);
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> inFrame{false};
    std::atomic<int> frames{0};
    bool first = true;
    driver.start([&] {
        inFrame = true;
        if (first) {
            first = false;
            entered.set_value();
            released.wait();
        }
        ++frames;
        inFrame = false;
    });
    entered.get_future().wait();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });
    driver.stop();
    EXPECT_FALSE(inFrame);
    EXPECT_FALSE(driver.isRunning());
    const int after = frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(after, frames);
    releaser.join();
}

// stop called from the driver's own thread must return rather than wait on itself, and no second
// frame may follow. A later start must work again and run at least two more frames.
TEST(SysFrameDriver, StopFromInsideTheCallbackReturnsAndEndsTheFrames) {
    sys::FrameDriver driver(0);
    std::atomic<int> frames{0};
    driver.start([&] {
        ++frames;
        driver.stop();
    });
    while (frames == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(1, frames);
    EXPECT_FALSE(driver.isRunning());
    // The next start joins the ended thread and runs again.
    driver.start([&] { ++frames; });
    while (frames < 3)
        std::this_thread::yield();
    driver.stop();
}

// A start while running is ignored, so the second callback never runs.
TEST(SysFrameDriver, StartWhileRunningKeepsTheFirstCallback) {
    sys::FrameDriver driver(1000);
    std::atomic<int> first{0}, second{0};
    driver.start([&] { ++first; });
    driver.start([&] { ++second; });
    while (first < 3)
        std::this_thread::yield();
    driver.stop();
    EXPECT_EQ(0, second);
}

// Each start is stopped at once. The frame count must be stable afterward, so no cycle leaves a
// frame thread behind.
TEST(SysFrameDriver, ThousandStartStopCycles) {
    sys::FrameDriver driver(0);
    std::atomic<int> frames{0};
    for (int i = 0; i < 1000; ++i) {
        driver.start([&] { ++frames; });
        driver.stop();
        ASSERT_FALSE(driver.isRunning());
    }
    const int after = frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(after, frames);
}

// The test thread is the main thread of a dispatcher that nothing else drives.
class SysMainThread : public ::testing::Test {
protected:
    // m_wakes is declared before m_dispatcher, so it is constructed before the wake callback can
    // touch it. The Scope is constructed last and ties the dispatcher to the test thread, which
    // the tests below treat as main.
    SysMainThread() : m_dispatcher([this] { ++m_wakes; }), m_scope(&m_dispatcher) { m_dispatcher.open(); }

    std::atomic<int> m_wakes{0};
    sys::Dispatcher m_dispatcher;
    sys::Dispatcher::Scope m_scope;
};

// The frame calls callOnMain while the test thread is inside stop. Unless stop runs that call, the
// frame never ends and stop never returns. ranOnMain records that the call ran on the test thread.
TEST_F(SysMainThread, StopServicesACallOnMainOfTheLastFrame) {
    sys::FrameDriver driver(0);
    std::promise<void> entered;
    std::atomic<bool> ranOnMain{false};
    const std::thread::id main = std::this_thread::get_id();
    bool first = true;
    driver.start([&] {
        if (!first)
            return;
        first = false;
        entered.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(sys::callOnMain([&] { ranOnMain = std::this_thread::get_id() == main; }));
    });
    entered.get_future().wait();
    driver.stop();
    EXPECT_TRUE(ranOnMain);
}

// The frame thread holds updateLock when it calls callOnMain, so lockServicing must run queued
// calls while it waits for the mutex. It returns holding the lock, after the call has run.
TEST_F(SysMainThread, LockServicingTakesAMutexAFrameHoldsWhileCallingMain) {
    lang::Mutex updateLock;
    std::promise<void> locked;
    std::atomic<bool> ran{false};
    std::thread frame([&] {
        updateLock.lock();
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sys::callOnMain([&] { ran = true; });
        updateLock.unlock();
    });
    locked.get_future().wait();
    sys::lockServicing(updateLock);
    EXPECT_TRUE(ran);
    updateLock.unlock();
    frame.join();
}

TEST_F(SysMainThread, PostsRunInOrderFromTheLoopOnly) {
    std::vector<int> order;
    std::thread other([&] {
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(sys::postToMain([&order, i] { order.push_back(i); }));
    });
    other.join();
    // A wait whose condition is already true returns without running the queued posts.
    sys::waitServicing([] { return true; });
    EXPECT_TRUE(order.empty());
    // Only runQueued runs them, in the order they were posted.
    m_dispatcher.runQueued();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), order);
}

TEST_F(SysMainThread, CallOnTheMainThreadRunsDirectly) {
    bool ran = false;
    EXPECT_TRUE(sys::isMainThread());
    EXPECT_TRUE(sys::callOnMain([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST_F(SysMainThread, ClosingDropsQueuedCallsAndReleasesWaiters) {
    std::atomic<int> ran{0};
    EXPECT_TRUE(sys::postToMain([&] { ++ran; }));
    std::atomic<bool> result{true};
    std::thread waiter([&] { result = sys::callOnMain([&] { ++ran; }); });
    // The post and the blocking call each wake the dispatcher once.
    while (m_wakes < 2)  // both queued
        std::this_thread::yield();
    // Closing drops both queued items. The blocked callOnMain returns false, later posts are
    // refused, and runQueued finds nothing to run.
    m_dispatcher.close();
    waiter.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(sys::postToMain([&] { ++ran; }));
    m_dispatcher.runQueued();
    EXPECT_EQ(0, ran);
}

} // namespace
