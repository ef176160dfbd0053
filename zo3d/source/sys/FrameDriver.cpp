/*
 * Runs a callback once per frame period on a dedicated thread, spacing calls by deadlines on the
 * steady clock. m_mutex guards the running, stopping, finished and pending state shared with that
 * thread. m_control serialises start and stop from other threads, so one of them at a time creates
 * or joins the thread. The callback may itself stop the driver or restart it with a new callback;
 * these only change flags, which the thread reads after the callback returns.
 */
#include <sys/FrameDriver.h>

#include <lang/Thread.h>
#include <sys/MainLoop.h>

#include <chrono>
#include <cstdlib>
#include <pthread.h>

namespace sys {

namespace {

using Clock = std::chrono::steady_clock;

int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

Clock::time_point timePoint(int64_t micros) {
    return Clock::time_point(std::chrono::microseconds(micros));
}

} // namespace

int64_t nextFrameDeadline(int64_t deadline, int64_t now, int64_t period) {
    const int64_t next = deadline + period;
    // Deadlines advance by whole periods, and a late frame restarts from now rather than catching
    // up: deadline 1000, period 16667 and now 20000 give 20000, not 17667.
    return next < now ? now : next;
}

int64_t framePeriodMicros(int displayHz) {
    // A zero or negative display rate falls back to 60 Hz.
    long hz = displayHz > 0 ? displayHz : 60;
    if (const char* text = std::getenv("ZO_FRAME_HZ")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // ZO_FRAME_HZ overrides the rate only when it is an entire non-negative decimal number;
        // "0" means no period, so frames run back to back.
        if (end != text && *end == 0 && value >= 0)
            hz = value;
    }
    // 60 Hz gives 1000000 / 60 = 16666 microseconds.
    return hz > 0 ? 1000000 / hz : 0;
}

FrameDriver::FrameDriver(int64_t periodMicros) : m_period(periodMicros) {}

FrameDriver::~FrameDriver() {
    stop();
}

bool FrameDriver::onFrameThread() const {
    return m_threadId == std::this_thread::get_id();
}

void FrameDriver::start(std::function<void()> callback) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the frame thread matches m_threadId, so this branch is the callback itself calling
        // start.
        if (onFrameThread()) {
            // Restarted by the callback that stopped it: the thread goes on.
            if (!m_running && !m_stopping) {
                m_running = true;
                // The new callback is installed by loop after the current one returns; a start
                // during a stop is ignored.
                m_pending = std::move(callback);
            }
            return;
        }
    }
    std::lock_guard<std::mutex> control(m_control);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Already running and not being stopped: the call is ignored and the first callback stays.
        if (m_running && !m_stopping)
            return;
    }
    // A thread that ended on its own, by being stopped from its callback or by a throw, is joined
    // before a new one is made.
    if (m_thread)
        reap();
    m_callback = std::move(callback);
    m_running = true;
    // loop sets the thread id itself, so onFrameThread stays false until the thread has begun.
    m_thread = new lang::Thread(lang::Functor(&FrameDriver::loop, this), true);
}

void FrameDriver::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (onFrameThread()) {
            // From the callback only the flag is cleared, because joining its own thread would
            // never return; loop leaves after the call.
            m_running = false;
            return;
        }
    }
    std::lock_guard<std::mutex> control(m_control);
    if (m_thread)
        reap();
}

bool FrameDriver::isRunning() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

// Ends the thread and joins it; the caller holds m_control.
void FrameDriver::reap() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        m_stopping = true;
    }
    m_changed.notify_all();
    // On the main thread the wait also runs queued synchronous calls, so a frame blocked in
    // callOnMain can finish and let the thread end.
    if (isMainThread()) {
        waitServicing([this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_finished;
        });
    } else {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_finished; });
    }
    m_thread->join();
    m_thread = nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Resetting the id and flags lets a later start make a fresh thread.
    m_threadId = std::thread::id();
    m_pending = nullptr;
    m_stopping = false;
    m_finished = false;
}

void FrameDriver::loop() {
    // Named, so a look at the process tells it from the threads of the GL driver.
    pthread_setname_np(pthread_self(), "frames");
    std::unique_lock<std::mutex> lock(m_mutex);
    m_threadId = std::this_thread::get_id();
    // The first deadline is now, so the first callback runs without waiting.
    int64_t deadline = nowMicros();
    while (m_running) {
        if (m_period > 0)
            m_changed.wait_until(lock, timePoint(deadline), [this] { return !m_running; });
        if (!m_running)
            break;
        // The callback runs unlocked, because start, stop and isRunning take m_mutex.
        lock.unlock();
        try {
            m_callback();
        } catch (...) {
            lock.lock();
            m_running = false;
            break;
        }
        lock.lock();
        // A restart requested by the callback installs its new callback for the next frame.
        if (m_pending)
            m_callback = std::move(m_pending);
        m_pending = nullptr;
        deadline = nextFrameDeadline(deadline, nowMicros(), m_period);
    }
    // Tells reap the loop has left, whether it was stopped or ended on its own.
    m_finished = true;
    lock.unlock();
    m_changed.notify_all();
}

} // namespace sys
