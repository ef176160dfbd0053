#ifndef SYS_DISPATCHER_H
#define SYS_DISPATCHER_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sys {

/**
 * The main loop's queue of calls from other threads. Asynchronous posts run
 * only from the loop; synchronous calls also run inside the main thread's
 * servicing waits. How the loop is woken is given, so no window system is
 * needed to drive it.
 */
class Dispatcher {
public:
    explicit Dispatcher(std::function<void()> wake);

    /** The calling thread becomes the main thread (until the next open); calls are accepted from now on. */
    void open();
    /** Drops everything queued; waiting and later calls report "not run". */
    void close();

    bool isMainThread() const;
    bool post(std::function<void()> fn);
    bool call(std::function<void()> fn);

    /** Runs what was queued before this call, posts and calls in order; main thread. */
    void runQueued();
    /** Calls tryOnce until true, running synchronous calls between tries on the main thread. */
    void wait(const std::function<bool()>& tryOnce);

    /** The dispatcher the free functions use, set for the life of a Scope. */
    static Dispatcher* current();

    class Scope {
    public:
        explicit Scope(Dispatcher* d);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    struct Request {
        std::function<void()> fn;
        bool synchronous = false;
        bool done = false;
        bool ran = false;
    };
    using RequestPtr = std::shared_ptr<Request>;

    std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RequestPtr> m_queue;
    std::thread::id m_owner;
    bool m_open = false;

    bool enqueue(const RequestPtr& r);
    void finish(const RequestPtr& r, bool ran);
    bool runNextCall();
};

} // namespace sys

#endif
