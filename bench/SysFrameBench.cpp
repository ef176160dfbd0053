// Frames through the platform layer (frame driver, context-lock hand-over,
// clear, present) beside a bare one-thread SDL loop doing the same clear and
// swap; and the context lock beside std::recursive_mutex. Run under Xvfb with
// ZO_FRAME_HZ=0 so that neither side waits for a refresh.
#include <GL/glew.h>

#include <sys/Window.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;

void layerFrames(benchmark::State& state) {
    sys::openWindow("bench", sys::WindowRect{0, 0, WIDTH, HEIGHT});
    sys::showWindow();
    std::mutex mutex;
    std::condition_variable framed;
    long frames = 0;
    sys::FrameDriver driver(0);
    driver.start([&] {
        {
            // The context lock covers only the GL work. It is released before the counter's mutex
            // is taken, so the waiting thread never contends for it.
            sys::ContextLock lock;
            glClearColor(0.2f, 0.4f, 0.6f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            sys::present();
        }
        std::lock_guard<std::mutex> lock(mutex);
        ++frames;
        framed.notify_one();
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(mutex);
        // next is read under the mutex. Each iteration therefore waits for a frame that finishes
        // after it starts, and the predicate absorbs spurious wake-ups as well as frames that end
        // before the wait begins.
        const long next = frames + 1;
        framed.wait(lock, [&] { return frames >= next; });
    }
    // The driver stops before the window closes, because its callback still draws into that
    // window's context.
    driver.stop();
    // kIsRate divides by the elapsed time; with UseRealTime that time is wall-clock, which makes
    // the counter frames per second.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    sys::closeWindow();
}
BENCHMARK(layerFrames)->UseRealTime();

void bareSdlLoop(benchmark::State& state) {
    sys::startVideo();
    // The bare loop makes its own SDL window and GL context and uses neither the platform window
    // nor its lock.
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_OPENGL);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // A swap interval of 0 turns off vertical sync, so SDL_GL_SwapWindow does not wait for a
    // refresh.
    SDL_GL_SetSwapInterval(0);
    for (auto _ : state) {
        SDL_Event e;
        // Events are drained and dropped each frame, with no handling.
        while (SDL_PollEvent(&e)) {
        }
        glClearColor(0.2f, 0.4f, 0.6f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
BENCHMARK(bareSdlLoop)->UseRealTime();

void contextLockHandOver(benchmark::State& state) {
    sys::openWindow("bench", sys::WindowRect{0, 0, 64, 64});
    for (auto _ : state) {
        // The lock and unlock are paired with no outer level held, so each pair is a full
        // hand-over.
        sys::lockContext();
        sys::unlockContext();
    }
    sys::closeWindow();
}
BENCHMARK(contextLockHandOver);

void contextLockNested(benchmark::State& state) {
    sys::openWindow("bench", sys::WindowRect{0, 0, 64, 64});
    sys::lockContext();  // the frame's own level: inner levels only count
    for (auto _ : state) {
        sys::lockContext();
        sys::unlockContext();
    }
    // Balances the outer level taken before the loop, before the window closes.
    sys::unlockContext();
    sys::closeWindow();
}
BENCHMARK(contextLockNested);

void recursiveMutex(benchmark::State& state) {
    std::recursive_mutex mutex;
    // An uncontended lock and unlock on one thread, the baseline for both context-lock runs.
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(recursiveMutex);

} // namespace

BENCHMARK_MAIN();
