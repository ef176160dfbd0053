#ifndef SYS_FRAMEDRIVER_H
#define SYS_FRAMEDRIVER_H

#include <lang/Ptr.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace lang {
class Thread;
}

namespace sys {

/**
 * When the frame after one due at deadline is due, the first one having
 * ended at now (microseconds). A late frame makes the next one due at once
 * but never owes the frames it missed.
 */
int64_t nextFrameDeadline(int64_t deadline, int64_t now, int64_t period);

/**
 * Frame period in microseconds for a display refreshing displayHz times a
 * second (0: unknown, taken as 60). ZO_FRAME_HZ overrides the rate; a rate of
 * 0 gives period 0: frames back to back.
 */
int64_t framePeriodMicros(int displayHz);

/** One thread calling back once per period between start and stop. */
class FrameDriver {
public:
    explicit FrameDriver(int64_t periodMicros);
    ~FrameDriver();

    /** Starts frames; does nothing while running. A callback that throws ends the frames. */
    void start(std::function<void()> callback);
    /**
     * Stops frames. From another thread it returns once no callback runs or
     * will run before the next start (servicing main-thread calls meanwhile);
     * from inside the callback it only marks the driver stopped.
     */
    void stop();
    bool isRunning() const;

private:
    const int64_t m_period;
    std::mutex m_control;  // serialises start and stop from outside the frame thread
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_callback;
    std::function<void()> m_pending;
    lang::Ptr<lang::Thread> m_thread;
    std::thread::id m_threadId;
    bool m_running = false;
    bool m_stopping = false;
    bool m_finished = false;

    void loop();
    bool onFrameThread() const;
    void reap();

    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;
};

} // namespace sys

#endif
