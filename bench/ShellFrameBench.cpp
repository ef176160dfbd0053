// Frames per second of the desktop shell's frame path (update lock, context
// hand-over, replay of 10 queued events, an empty game update, clear,
// present) beside the platform layer's bare frame driver with the same clear
// and present. Run under Xvfb with ZO_FRAME_HZ=0 so that neither side waits
// for a refresh.
#include <GL/glew.h>

#include <framework/App.h>
#include <framework/LinuxOSInterface.h>
#include <framework/OpenGLView.h>
#include <framework/SysWindowSystem.h>
#include <sys/Window.h>

#include "../zo3d/tests/ShellTestSupport.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int EVENTS_PER_FRAME = 10;

void clearAndPresent() {
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    sys::present();
}

// Frames counted on the frame thread, awaited on the benchmark's.
class FrameCounter {
public:
    void frameDone() {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_frames;
        m_framed.notify_one();
    }
    void awaitNext() {
        std::unique_lock<std::mutex> lock(m_mutex);
        const long next = m_frames + 1;
        m_framed.wait(lock, [&] { return m_frames >= next; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_framed;
    long m_frames = 0;
};

class EmptyGame : public framework::App {
public:
    using App::App;
    void update(float, gr::Context*, int) override {}
};

void fps(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void shellFrames(benchmark::State& state) {
    sys::openWindow("bench", sys::WindowRect{0, 0, WIDTH, HEIGHT});
    sys::showWindow();
    framework::SysWindowSystem ws;
    shelltest::StubShell shell(ws);
    FrameCounter counter;
    shell.onFrame = [&counter] {
        framework::App::get()->update(0.016f, nullptr, 3);
        clearAndPresent();
        counter.frameDone();
    };
    framework::LinuxOSInterface os(shell);
    EmptyGame game(&os);
    framework::OpenGLView view(ws, shell, os);
    view.startAnimation();
    sys::Event move;
    move.type = sys::Event::MOUSE_MOVE;
    for (auto _ : state) {
        for (int i = 0; i < EVENTS_PER_FRAME; ++i) {
            move.x = i;
            view.queue(move);
        }
        counter.awaitNext();
    }
    view.stopAnimation();
    fps(state);
    sys::closeWindow();
}
BENCHMARK(shellFrames)->UseRealTime();

void layerFrames(benchmark::State& state) {
    sys::openWindow("bench", sys::WindowRect{0, 0, WIDTH, HEIGHT});
    sys::showWindow();
    FrameCounter counter;
    sys::FrameDriver& driver = sys::frameDriver();
    driver.start([&] {
        {
            sys::ContextLock lock;
            clearAndPresent();
        }
        counter.frameDone();
    });
    for (auto _ : state)
        counter.awaitNext();
    driver.stop();
    fps(state);
    sys::closeWindow();
}
BENCHMARK(layerFrames)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
