// The main loop on an X display of its own, woken by a thread that hands the
// GL context back right after each request, as a frame does.
#include <sys/MainLoop.h>
#include <sys/Window.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

TEST(SysMainLoopX, RequestsMadeBeforeAContextHandOverAreNeverLost) {
    constexpr int ROUNDS = 300;
    std::mutex m;
    std::condition_variable changed;
    int ran = 0;
    std::thread worker;
    sys::Hooks hooks;
    hooks.launch = [&] {
        sys::openWindow("SysMainLoopX", sys::WindowRect{0, 0, 64, 64});
        worker = std::thread([&] {
            for (int i = 0; i < ROUNDS; ++i) {
                {
                    sys::ContextLock context;
                    sys::postToMain([&] {
                        std::lock_guard<std::mutex> lock(m);
                        ++ran;
                        changed.notify_all();
                    });
                }
                std::unique_lock<std::mutex> lock(m);
                changed.wait(lock, [&] { return ran > i; });
            }
            // How a game quits from a frame.
            sys::ContextLock context;
            sys::requestTerminate(7);
        });
    };
    // Before the window closes, as the frame driver is stopped.
    hooks.terminate = [&] { worker.join(); };
    EXPECT_EQ(7, sys::run(hooks));
    EXPECT_EQ(ROUNDS, ran);
}

} // namespace
