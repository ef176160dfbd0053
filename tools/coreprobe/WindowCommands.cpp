// The platform layer seen from outside: a window at 80 % of the screen whose
// frame thread clears it red (green once clicked), with every event the layer
// delivers logged on standard output, one line each, for X test tools.
#include <GL/glew.h>

#include "WindowCommands.h"

#include <io/CommandLineParser.h>
#include <sys/MainLoop.h>
#include <sys/MessageBox.h>
#include <sys/Window.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex s_logMutex;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log(const char* format, ...) {
    std::lock_guard<std::mutex> lock(s_logMutex);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

struct Options {
    int frames = 0;          // quit after so many frames; 0: run until closed
    int alertSet = -1;       // show an alert of this set once started
    int exitFrame = 0;       // at this frame ask the loop to end with exitStatus
    int exitStatus = 0;
    bool capture = false;    // capture the mouse from the first frame
};

class Probe {
public:
    explicit Probe(const Options& options) : m_options(options) {}

    sys::Hooks hooks() {
        sys::Hooks h;
        h.launch = [this] { launch(); };
        h.activate = [](bool active) { log("active %d", active ? 1 : 0); };
        h.terminate = [] {
            log("terminate");
            sys::frameDriver().stop();
        };
        h.input = [this](const sys::Event& e) { input(e); };
        return h;
    }

private:
    const Options m_options;
    std::atomic<bool> m_clicked{false};
    int m_frame = 0;

    void launch() {
        int width = 0, height = 0;
        sys::screenSize(&width, &height);
        sys::openWindow("coreprobe", sys::WindowRect{width / 10, height / 10, width * 4 / 5, height * 4 / 5});
        sys::setMinimumSize(800, 600);
        sys::showWindow();
        {
            sys::ContextLock lock;
            log("gl %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        }
        sys::drawableSize(&width, &height);
        log("window %d %d swap-interval %d", width, height, sys::hasSwapInterval() ? 1 : 0);
        if (m_options.alertSet >= 0) {
            // SDL shows the box from a forked child. Frames start after it: a thread
            // drawing at the fork may hold a sanitizer's allocator lock, and the child hangs.
            const int set = m_options.alertSet;
            sys::postToMain([this, set] {
                log("alert %d", sys::messageBox("Probe alert", "Answer me", set));
                sys::frameDriver().start([this] { frame(); });
            });
        } else {
            sys::frameDriver().start([this] { frame(); });
        }
        log("ready");
    }

    void frame() {
        ++m_frame;
        if (m_frame == 1 && m_options.capture)
            log("captured %d", sys::setMouseCaptured(true) ? 1 : 0);
        {
            sys::ContextLock lock;
            int width = 0, height = 0;
            sys::drawableSize(&width, &height);
            glViewport(0, 0, width, height);
            if (m_clicked)
                glClearColor(0, 1, 0, 1);
            else
                glClearColor(1, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            sys::present();
        }
        if (m_frame == m_options.frames)
            sys::requestTerminate(0);
        if (m_frame == m_options.exitFrame)
            sys::requestTerminate(m_options.exitStatus);
    }

    void input(const sys::Event& e) {
        switch (e.type) {
        case sys::Event::KEY_DOWN:
            log("key down %d%s", e.key, e.repeat ? " repeat" : "");
            // F11 switches between windowed and full-screen mode.
            if (e.key == 51 && !e.repeat)
                toggleFullScreen();
            break;
        case sys::Event::KEY_UP:
            log("key up %d", e.key);
            break;
        case sys::Event::MOUSE_DOWN:
            m_clicked = true;
            log("mouse down %d %d", e.x, e.y);
            break;
        case sys::Event::MOUSE_UP:
            log("mouse up %d %d", e.x, e.y);
            break;
        case sys::Event::MOUSE_MOVE:
            log("move %d %d delta %d %d", e.x, e.y, e.dx, e.dy);
            break;
        case sys::Event::WHEEL:
            log("wheel %g", e.wheel);
            break;
        case sys::Event::TOUCH_DOWN:
        case sys::Event::TOUCH_MOVE:
        case sys::Event::TOUCH_UP:
            log("touch %d %lld %g %g", static_cast<int>(e.type), static_cast<long long>(e.finger), e.tx, e.ty);
            break;
        case sys::Event::RESIZE:
            log("resize %d %d", e.x, e.y);
            break;
        case sys::Event::TOGGLE_FULL_SCREEN:
            log("toggle");
            break;
        }
    }

    void toggleFullScreen() {
        // One window and one context serve both modes; frames pause meanwhile.
        sys::frameDriver().stop();
        const bool on = !sys::isFullScreen();
        const bool ok = sys::setFullScreen(on);
        int width = 0, height = 0;
        sys::drawableSize(&width, &height);
        log("fullscreen %d %s %d %d", on ? 1 : 0, ok ? "ok" : "failed", width, height);
        sys::frameDriver().start([this] { frame(); });
    }
};

} // namespace

int windowCommand(int argc, char** argv) {
    const io::CommandLineParser cl(argc, argv);
    Options options;
    cl.getInt("-frames", &options.frames);
    cl.getInt("-alert", &options.alertSet);
    cl.getInt("-exit-frame", &options.exitFrame);
    cl.getInt("-exit-status", &options.exitStatus);
    options.capture = cl.hasOption("-capture");
    Probe probe(options);
    return sys::run(probe.hooks());
}
