// The main loop on an X display of its own, woken by a thread that hands the
// GL context back right after each request, as a frame does.
#include <sys/MainLoop.h>
#include <sys/Window.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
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

// Before any pointer event reached the program (as at start-up), the pointer is where the display has it.
TEST(SysMainLoopX, PointerPositionBeforeAnyEvent) {
    int x = -1, y = -1;
    sys::Hooks hooks;
    hooks.launch = [&] {
        sys::openWindow("SysMainLoopX", sys::WindowRect{0, 0, 64, 64});
        sys::showWindow();
        EXPECT_EQ(0, std::system("xdotool mousemove --sync 30 40"));
        sys::pointerPosition(&x, &y);
        sys::requestTerminate(0);
    };
    EXPECT_EQ(0, sys::run(hooks));
    EXPECT_EQ(30, x);
    EXPECT_EQ(40, y);
}

/** The size of the X window whose title is name, as "WxH" (xdotool's getwindowgeometry). */
std::string windowGeometry(const std::string& name) {
    const std::string command = "xdotool search --name '^" + name + "$' getwindowgeometry | sed -n 's/ *Geometry: //p'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[64] = "";
    if (pipe && !fgets(line, sizeof line, pipe))
        line[0] = 0;
    if (pipe)
        pclose(pipe);
    std::string text = line;
    return text.substr(0, text.find('\n'));
}

// On a display without a window manager (as here) full screen is the window covering the screen,
// and the size the program draws at is the window's own.
TEST(SysMainLoopX, FullScreenWithoutAWindowManager) {
    std::string full, back;
    int screenWidth = 0, screenHeight = 0, drawnWidth = 0, drawnHeight = 0;
    sys::Hooks hooks;
    hooks.launch = [&] {
        sys::openWindow("SysMainLoopXFull", sys::WindowRect{10, 10, 64, 48});
        sys::screenSize(&screenWidth, &screenHeight);
        EXPECT_TRUE(sys::setFullScreen(true));
        sys::showWindow();
        sys::drawableSize(&drawnWidth, &drawnHeight);
        full = windowGeometry("SysMainLoopXFull");
        EXPECT_TRUE(sys::setFullScreen(false));
        back = windowGeometry("SysMainLoopXFull");
        sys::requestTerminate(0);
    };
    EXPECT_EQ(0, sys::run(hooks));
    const std::string screen = std::to_string(screenWidth) + "x" + std::to_string(screenHeight);
    EXPECT_EQ(screen, full);
    EXPECT_EQ(screenWidth, drawnWidth);
    EXPECT_EQ(screenHeight, drawnHeight);
    EXPECT_EQ("64x48", back);
}

} // namespace
