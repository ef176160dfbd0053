/*
 * Lets other threads hand work to the main thread. post queues a function and returns at once;
 * call queues it and blocks until it has run or been dropped. The main loop drains the queue with
 * runQueued, while a main thread blocked in wait runs only the synchronous calls, so a worker
 * waiting in call still gets served. One mutex guards the queue, the open flag, the owner and
 * every request's done and ran flags. One condition variable announces both new and finished
 * requests. The free functions use whichever dispatcher a Scope has made current.
 */
#include "Dispatcher.h"

#include <lang/Mutex.h>
#include <sys/MainLoop.h>

#include <atomic>
#include <chrono>

namespace sys {

namespace {

// One dispatcher is current for the whole process; Scope sets and clears it.
std::atomic<Dispatcher*> s_current{nullptr};

// How long a servicing wait sleeps when no request wakes it.
constexpr std::chrono::milliseconds RETRY{1};

} // namespace

Dispatcher::Dispatcher(std::function<void()> wake) : m_wake(std::move(wake)) {}

void Dispatcher::open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_owner = std::this_thread::get_id();
    m_open = true;
}

void Dispatcher::close() {
    // Requests are finished after the lock is released, because finish takes the same
    // non-recursive mutex.
    std::deque<RequestPtr> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = false;
        dropped.swap(m_queue);
    }
    for (const RequestPtr& r : dropped)
        finish(r, false);
}

bool Dispatcher::isMainThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_owner == std::this_thread::get_id();
}

bool Dispatcher::enqueue(const RequestPtr& r) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open)
            return false;
        m_queue.push_back(r);
    }
    m_changed.notify_all();
    // Both kinds of waiter are told: the condition variable reaches a main thread inside wait, and
    // m_wake reaches the loop.
    m_wake();
    return true;
}

void Dispatcher::finish(const RequestPtr& r, bool ran) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        r->done = true;
        r->ran = ran;
    }
    m_changed.notify_all();
}

bool Dispatcher::post(std::function<void()> fn) {
    auto r = std::make_shared<Request>();
    r->fn = std::move(fn);
    return enqueue(r);
}

bool Dispatcher::call(std::function<void()> fn) {
    // On the main thread the function runs at once, since queueing it and waiting would block the
    // only thread that can run it.
    if (isMainThread()) {
        fn();
        return true;
    }
    auto r = std::make_shared<Request>();
    r->fn = std::move(fn);
    r->synchronous = true;
    if (!enqueue(r))
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Every enqueue or finish wakes this. The predicate keeps it waiting until this request is
    // done, either run or dropped by close, in which case ran stays false.
    m_changed.wait(lock, [&] { return r->done; });
    return r->ran;
}

void Dispatcher::runQueued() {
    std::deque<RequestPtr> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The whole queue is taken and the lock released, so functions in the batch can post or
        // call without blocking; what they queue waits for the next runQueued.
        batch.swap(m_queue);
    }
    while (!batch.empty()) {
        RequestPtr r = batch.front();
        batch.pop_front();
        // A request may close the loop: the rest is then dropped like the queue.
        bool open;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            open = m_open;
        }
        if (open)
            r->fn();
        // Finishing with open false makes a waiting call return false, just as close does.
        finish(r, open);
    }
}

bool Dispatcher::runNextCall() {
    RequestPtr r;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the first synchronous request is taken; posts stay queued, in order, for runQueued.
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if ((*it)->synchronous) {
                r = *it;
                m_queue.erase(it);
                break;
            }
        }
    }
    if (!r)
        return false;
    r->fn();
    finish(r, true);
    return true;
}

void Dispatcher::wait(const std::function<bool()>& tryOnce) {
    const bool main = isMainThread();
    while (!tryOnce()) {
        // Other threads never run requests, so they just retry every RETRY.
        if (!main) {
            std::this_thread::sleep_for(RETRY);
            continue;
        }
        // After running a call, try again at once without sleeping.
        if (runNextCall())
            continue;
        std::unique_lock<std::mutex> lock(m_mutex);
        // Sleeps up to RETRY but wakes early for a queued synchronous request; a wake for a plain
        // post or a finish re-checks the predicate and sleeps on.
        m_changed.wait_for(lock, RETRY, [&] {
            for (const RequestPtr& r : m_queue) {
                if (r->synchronous)
                    return true;
            }
            return false;
        });
    }
}

Dispatcher* Dispatcher::current() {
    return s_current.load(std::memory_order_acquire);
}

Dispatcher::Scope::Scope(Dispatcher* d) {
    s_current.store(d, std::memory_order_release);
}

Dispatcher::Scope::~Scope() {
    s_current.store(nullptr, std::memory_order_release);
}

bool postToMain(std::function<void()> fn) {
    Dispatcher* d = Dispatcher::current();
    // With no current dispatcher, or one that is closed, nothing is queued and the result is
    // false.
    return d && d->post(std::move(fn));
}

bool callOnMain(std::function<void()> fn) {
    Dispatcher* d = Dispatcher::current();
    // With no dispatcher the calling thread is treated as main, so the function runs at once.
    if (!d) {
        fn();
        return true;
    }
    return d->call(std::move(fn));
}

bool isMainThread() {
    Dispatcher* d = Dispatcher::current();
    // False whenever no dispatcher is current.
    return d && d->isMainThread();
}

void waitServicing(const std::function<bool()>& tryOnce) {
    Dispatcher* d = Dispatcher::current();
    if (d) {
        d->wait(tryOnce);
        return;
    }
    // With no dispatcher this is plain polling every RETRY.
    while (!tryOnce())
        std::this_thread::sleep_for(RETRY);
}

void lockServicing(lang::Mutex& m) {
    // Takes the mutex by repeated tryLock, so a main thread waiting for it keeps running queued
    // synchronous calls in between.
    waitServicing([&m] { return m.tryLock(); });
}

} // namespace sys
