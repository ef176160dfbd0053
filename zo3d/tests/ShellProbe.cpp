// zo-shellprobe: a probe game for the desktop shell. Its hooks read their
// settings from the command line; its application logs every call with the
// thread it came on ("main" or "frame") and clears to a colour that changes
// with each click or key; the shell's debug lines reach standard output too.
//
//   -windowed              start windowed (default: full screen)
//   -renderer LIST         renderers to try, comma-separated types ("" : the shell's order)
//   -publisher P -product Q  the per-user folder (default Zarmo / Plumora Kez Zoziv Version)
//   -capture               capture the mouse
//   -throw-frame N         throw a lang::Exception at frame N (-other: something else; -script: a script
//                          error with its call stack)
//   -throw-activate        throw from the first activation
//   -quit-frame N          ask to quit at frame N
//   -fullscreen-frame N    setFullscreen(true) at frames N and N + 1
//   -answer-alerts         answer alerts in process, logging them
//   -frames N              quit after N frames (default: run until closed)
#include <framework/App.h>
#include <framework/DesktopShell.h>
#include <framework/OSInterface.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lua/LuaException.h>
#include <sys/MainLoop.h>
#include <sys/MessageBox.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::mutex s_outMutex;

void out(const char* format, ...) __attribute__((format(printf, 1, 2)));
void out(const char* format, ...) {
    std::lock_guard<std::mutex> lock(s_outMutex);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

void debugLine(const char* text) {
    out("%s", text);
}

struct Options {
    bool windowed = false;
    std::vector<int> renderers;
    std::string publisher = "Zarmo";
    std::string product = "Plumora Kez Zoziv Version";
    bool capture = false;
    int throwFrame = 0;
    bool other = false;
    bool script = false;
    bool throwActivate = false;
    int quitFrame = 0;
    int fullscreenFrame = 0;
    bool answerAlerts = false;
    int frames = 0;
};

// The command line, read where the hooks need it: main stays the shell's one call.
Options readOptions() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (size_t at = 0; at < all.size(); at = all.find('\0', at) + 1)
        args.push_back(all.c_str() + at);
    Options o;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const std::string next = i + 1 < args.size() ? args[i + 1] : "";
        const bool takes = a == "-renderer" || a == "-publisher" || a == "-product" || a == "-throw-frame" ||
                           a == "-quit-frame" || a == "-fullscreen-frame" || a == "-frames";
        if (a == "-windowed")
            o.windowed = true;
        else if (a == "-renderer") {
            std::stringstream list(next);
            for (std::string item; std::getline(list, item, ',');)
                o.renderers.push_back(std::atoi(item.c_str()));
        } else if (a == "-publisher")
            o.publisher = next;
        else if (a == "-product")
            o.product = next;
        else if (a == "-capture")
            o.capture = true;
        else if (a == "-throw-frame")
            o.throwFrame = std::atoi(next.c_str());
        else if (a == "-other")
            o.other = true;
        else if (a == "-script")
            o.script = true;
        else if (a == "-throw-activate")
            o.throwActivate = true;
        else if (a == "-quit-frame")
            o.quitFrame = std::atoi(next.c_str());
        else if (a == "-fullscreen-frame")
            o.fullscreenFrame = std::atoi(next.c_str());
        else if (a == "-answer-alerts")
            o.answerAlerts = true;
        else if (a == "-frames")
            o.frames = std::atoi(next.c_str());
        i += takes ? 1 : 0;
    }
    return o;
}

const Options s_options = readOptions();
// Warnings reach standard error as well, as the game's do.
const bool s_capturing = (lang::Debug::setCapture(&debugLine), lang::Debug::showWarnings(true), true);

const char* threadName() {
    return sys::isMainThread() ? "main" : "frame";
}

const unsigned int COLOURS[] = {0xff2040c0, 0xffc02040, 0xff20c040, 0xffc0c020};

class ProbeApp : public framework::App {
public:
    explicit ProbeApp(framework::OSInterface* os) : App(os) {}
    ~ProbeApp() override { out("deleteApp %s\n", threadName()); }

    void update(float dt, gr::Context* context, int mode) override {
        if (mode == 1) {
            out("update %g %d %s\n", dt, mode, threadName());
        } else {
            ++m_frame;
            out("frame %d %s\n", m_frame, threadName());
            if (m_frame == s_options.throwFrame) {
                if (s_options.other)
                    throw 42;
                if (s_options.script)
                    throw lua::LuaException(lang::Format("{0}", "probe.lua:3: attempt to call a nil value\nCall stack:\nprobe.lua(3)\n(end)\n"));
                throw lang::Exception(lang::Format("thrown at frame {0}", m_frame));
            }
            if (s_options.fullscreenFrame > 0 && (m_frame == s_options.fullscreenFrame || m_frame == s_options.fullscreenFrame + 1))
                os()->setFullscreen(true);
            if (m_frame == s_options.quitFrame || m_frame == s_options.frames)
                quit(0);
        }
        context->clear(COLOURS[m_colour % 4], true, false, false);
        context->present();
    }
    void keyDown(KeyType key) override {
        ++m_colour;
        out("keyDown %d %s\n", key, threadName());
    }
    void keyUp(KeyType key) override { out("keyUp %d %s\n", key, threadName()); }
    void mouseMove(int x, int y) override { out("mouseMove %d %d %s\n", x, y, threadName()); }
    void mouseWheel(int delta) override { out("mouseWheel %d %s\n", delta, threadName()); }
    void resolutionChanged() override { out("resolutionChanged %s\n", threadName()); }
    void activate(bool active) override {
        App::activate(active);
        out("activate %d %s\n", active ? 1 : 0, threadName());
        if (active && s_options.throwActivate)
            throw lang::Exception(lang::Format("thrown from activate"));
    }
    bool activateAudio(bool active) override {
        out("activateAudio %d %s\n", active ? 1 : 0, threadName());
        return true;
    }

private:
    int m_frame = 0;
    int m_colour = 0;
};

} // namespace

namespace framework {

void configure(App::Configuration& config, OSInterface&) {
    out("configure %d %d\n", config.width, config.height);
    config.name = "zo-shellprobe";
    config.fullscreen = !s_options.windowed;
    config.captureMouse = s_options.capture;
    config.publisher = s_options.publisher.c_str();
    config.product = s_options.product.c_str();
    for (int r : s_options.renderers)
        config.renderer.add(static_cast<gr::Context::PlatformType>(r));
    if (s_options.answerAlerts) {
        sys::setMessageBoxHook([](const lang::String& title, const lang::String& text, int) {
            out("alert %s|%s\n", title.c_str(), text.c_str());
            return 1;
        });
    }
}

App* init(OSInterface* os, gr::Context* context) {
    out("platform %d\n", static_cast<int>(context->platform()));
    return new ProbeApp(os);
}

} // namespace framework

int main(int argc, char** argv) {
    return framework::runDesktopShell(argc, argv);
}
