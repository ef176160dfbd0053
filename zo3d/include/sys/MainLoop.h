#ifndef SYS_MAINLOOP_H
#define SYS_MAINLOOP_H

#include <sys/Event.h>

#include <functional>

namespace lang {
class Mutex;
}

namespace sys {

/** What the program does at the main loop's turning points; every hook runs on the main thread. */
struct Hooks {
    /** Once, first; the window is usually opened here. */
    std::function<void()> launch;
    /** Keyboard focus of the window gained (true) or lost; the first call is always true. */
    std::function<void(bool active)> activate;
    /** Once, when the program is asked to end. */
    std::function<void()> terminate;
    /** Input and window size changes, in arrival order. */
    std::function<void(const Event&)> input;
};

/**
 * From now on until the process ends, SIGINT, SIGTERM and SIGHUP set lang::EndRequest and
 * wake the main loop, also before it runs (the loop then ends once it has launched); while
 * an alert is up they end the process at once. Main thread; run does it too.
 */
void catchEndSignals();

/**
 * Runs the main loop on the calling thread until the program is asked to end
 * (window closed, SIGINT, SIGTERM or SIGHUP, the display lost, requestTerminate);
 * then stops the frame driver, closes the window and shuts the video down. A
 * signal or the display's loss sets lang::EndRequest: the end then waits for
 * nobody and opens no alert. The display lost before a window is open ends the
 * process at once, with status 1 and a line on standard error.
 * @return The status given to requestTerminate, else 0.
 * @exception lang::Exception when the video cannot start.
 */
int run(const Hooks& hooks);

/** Asks the main loop to end with this status; any thread. The first request wins. */
void requestTerminate(int status = 0);

/**
 * Queues fn to run on the main loop, in order; any thread, returns at once.
 * @return false (fn dropped) when no loop runs or it is ending.
 */
bool postToMain(std::function<void()> fn);

/**
 * Runs fn on the main thread and waits for it; on the main thread, or when no
 * loop runs, fn runs directly.
 * @return false when fn was not run because the loop is ending.
 */
bool callOnMain(std::function<void()> fn);

/** Whether the caller is the running main loop's thread. */
bool isMainThread();

/**
 * Calls tryOnce until it returns true. On the main thread the callOnMain
 * requests of other threads run between tries, so a thread waiting in
 * callOnMain while holding what tryOnce wants cannot deadlock.
 */
void waitServicing(const std::function<bool()>& tryOnce);

/** Takes m (recursive) the way waitServicing waits. */
void lockServicing(lang::Mutex& m);

} // namespace sys

#endif
