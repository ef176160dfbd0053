/*
 * Exercises lang::Thread under gtest: each test builds a Thread from a Functor bound to a Body or
 * Interrupter on the test's stack, then checks joining and detaching destruction, bodies that
 * throw, repeated joins, priority, sleep and a failed creation. Body's Flag members carry state
 * between the test thread and the new thread under a Mutex, and waitFor polls a flag so a broken
 * Thread makes a test fail instead of hang. CountedValue::live() is read before and after to see
 * whether bound argument copies were released. Tests that leave a thread running past the Ptr
 * sleep briefly at the end, because Body lives on the test's stack.
 */
#include <lang/Exception.h>
#include <lang/Functor.h>
#include <lang/Mutex.h>
#include <lang/Ptr.h>
#include <lang/Thread.h>

#include "CountedValue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

using namespace lang;

namespace {

// A steady clock, so measured sleeps are not skewed by wall-clock changes.
typedef std::chrono::steady_clock Clock;

// Truncates to whole milliseconds: 10.9 ms elapsed gives 10, so an EXPECT_GE against the requested
// time never passes early by rounding up.
long long millisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

/** A flag shared with a thread body, guarded by a Mutex so that race checkers see the hand-over. */
class Flag {
public:
    Flag() : m_value(false) {}
    Flag(const Flag&) = delete;

    void set() {
        m_mutex.lock();
        m_value = true;
        m_mutex.unlock();
    }

    // Reads under the lock so a value set on another thread is seen by this one.
    bool get() {
        m_mutex.lock();
        const bool value = m_value;
        m_mutex.unlock();
        return value;
    }

private:
    Mutex m_mutex;
    bool m_value;
};

/** Waits up to 10 s for the flag; thread tests must not hang on a fault. */
bool waitFor(Flag& flag) {
    // 10000 one-millisecond sleeps give the 10 s cap; the loop stops early once the flag is set,
    // and the final get returns false on timeout.
    for (int i = 0; i < 10000 && !flag.get(); ++i)
        Thread::sleep(1);
    return flag.get();
}

// Member functions used as thread bodies: the test sets m_gate to release a waiting body, and the
// body sets m_done to report that it ran.
class Body {
public:
    void setDone() { m_done.set(); }

    void sleepThenSetDone() {
        Thread::sleep(50);
        m_done.set();
    }

    void waitForGateThenSetDone() {
        waitFor(m_gate);
        m_done.set();
    }

    // Takes CountedValue by value, so a copy of the bound argument exists while the call throws.
    void throwException(CountedValue) { throwError(Exception(Format("body failed"))); }
    void throwInt(CountedValue) { throw 42; }

    void recordThread() {
        m_thread = pthread_self();
        m_done.set();
    }

    // Drops the last reference to its own Thread, so the destructor runs on the thread itself.
    void releaseSelf() {
        // The test has already dropped its own Ptr, so clearing m_self releases the last reference
        // from inside the thread.
        waitFor(m_gate);
        m_self = nullptr;
        m_done.set();
    }

    Flag m_gate;
    Flag m_done;
    pthread_t m_thread{};
    Ptr<Thread> m_self;
};

} // namespace

TEST(Thread, RunsTheBodyOnANewThread) {
    Body body;
    // The tests expect true to make the destructor join and false to make it detach.
    Ptr<Thread> t = new Thread(Functor(&Body::recordThread, &body), true);
    // Dropping the last reference joins, so m_done must already be set on the next line.
    t = nullptr;
    EXPECT_TRUE(body.m_done.get());
    EXPECT_FALSE(pthread_equal(body.m_thread, pthread_self()));
}

TEST(Thread, JoiningDestructorWaitsForTheBody) {
    Body body;
    // The 50 ms sleep keeps the body running when the destructor is reached, so only a real join
    // makes m_done true.
    Ptr<Thread> t = new Thread(Functor(&Body::sleepThenSetDone, &body), true);
    t = nullptr;
    EXPECT_TRUE(body.m_done.get());
}

TEST(Thread, DetachingDestructorReturnsAtOnce) {
    Body body;
    Ptr<Thread> t = new Thread(Functor(&Body::waitForGateThenSetDone, &body), false);
    t = nullptr;
    // The body is still blocked on m_gate, so m_done can only be false if the destructor returned
    // without waiting.
    EXPECT_FALSE(body.m_done.get());
    body.m_gate.set();
    EXPECT_TRUE(waitFor(body.m_done));
    Thread::sleep(20); // let the detached thread finish with its stack before body goes
}

TEST(Thread, ThrowingBodyEndsQuietlyAndFreesItsCopy) {
    Body body;
    const int live = CountedValue::live();
    {
        // f outlives the threads, so its CountedValue(1) is the one copy still counted at the
        // check below.
        Functor f(&Body::throwException, &body, CountedValue(1));
        Ptr<Thread> a = new Thread(f, true);
        Ptr<Thread> b = new Thread(Functor(&Body::throwInt, &body, CountedValue(2)), true);
        a->join();
        b->join();
        EXPECT_EQ(live + 1, CountedValue::live()) << "only f's own argument is left";
    }
    EXPECT_EQ(live, CountedValue::live());
}

TEST(Thread, JoinThenDestroyJoinsOnce) {
    Body body;
    Ptr<Thread> t = new Thread(Functor(&Body::setDone, &body), true);
    t->join();
    EXPECT_TRUE(body.m_done.get());
    // A second join on a finished thread must return at once, and the destructor below must not
    // join again.
    t->join();
    EXPECT_EQ(0, t->priority());
    t = nullptr;
}

TEST(Thread, DestructorOnTheThreadItselfDetaches) {
    Body body;
    Ptr<Thread> t = new Thread(Functor(&Body::releaseSelf, &body), true);
    // The thread now holds a Ptr to itself, so once t is cleared its Thread is destroyed on its
    // own thread.
    body.m_self = t;
    t = nullptr;
    body.m_gate.set();
    EXPECT_TRUE(waitFor(body.m_done));
    Thread::sleep(20);
}

TEST(Thread, PriorityKeepsTheDefaultPolicy) {
    Body body;
    Ptr<Thread> t = new Thread(Functor(&Body::waitForGateThenSetDone, &body), true);
    // Under the default scheduling policy the only priority is 0.
    EXPECT_EQ(0, t->priority());
    t->setPriority(t->priority() + 5); // refused under SCHED_OTHER
    EXPECT_EQ(0, t->priority());
    // Releasing the gate lets the body finish, so the joining destructor at scope end returns.
    body.m_gate.set();
}

TEST(Thread, SleepTakesAtLeastTheTime) {
    Clock::time_point start = Clock::now();
    Thread::sleep(10);
    EXPECT_GE(millisSince(start), 10);
    // Only checks that a zero sleep and a yield return.
    Thread::sleep(0);
    Thread::yield();
}

namespace {

// An empty handler replaces SIGUSR1's default action, which would end the process.
void ignoreSignal(int) {}

class Interrupter {
public:
    explicit Interrupter(pthread_t target) : m_target(target) {}

    void run() {
        Thread::sleep(10);
        // Fires 10 ms in, while the target thread is inside its 60 ms sleep.
        pthread_kill(m_target, SIGUSR1);
    }

private:
    pthread_t m_target;
};

} // namespace

TEST(Thread, SleepResumesAfterASignal) {
    struct sigaction action = {};
    struct sigaction old = {};
    action.sa_handler = ignoreSignal; // no SA_RESTART: nanosleep returns EINTR
    sigaction(SIGUSR1, &action, &old);
    Interrupter interrupter(pthread_self());
    Clock::time_point start = Clock::now();
    Ptr<Thread> t = new Thread(Functor(&Interrupter::run, &interrupter), true);
    Thread::sleep(60);
    // Passes only if sleep goes on with the time left after the interruption instead of returning
    // early.
    EXPECT_GE(millisSince(start), 60);
    // Joins the interrupter before the old handler is restored, so no SIGUSR1 can arrive
    // afterwards.
    t = nullptr;
    sigaction(SIGUSR1, &old, nullptr);
}

namespace {

/** Makes every new thread ask for a stack larger than the address space. */
class HugeDefaultStack {
public:
    HugeDefaultStack() {
        // Saves the process-wide default attributes so the destructor can put them back.
        pthread_getattr_default_np(&m_saved);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        // 2^50 bytes is far more than the address space can give, so pthread_create fails for
        // every thread made while this object lives.
        pthread_attr_setstacksize(&huge, size_t(1) << 50);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~HugeDefaultStack() {
        pthread_setattr_default_np(&m_saved);
        pthread_attr_destroy(&m_saved);
    }

private:
    pthread_attr_t m_saved;
};

} // namespace

TEST(Thread, CreationFailureThrowsAndFreesTheCopy) {
    Body body;
    const int live = CountedValue::live();
    // f is made before huge and outlives the try block, so its own argument is the one copy
    // counted at the end.
    const Functor f(&Body::throwInt, &body, CountedValue(1));
    HugeDefaultStack huge;
    try {
        Thread t(f, true);
        FAIL() << "a thread was created";
    } catch (const Exception& e) {
        EXPECT_EQ(String("Creating thread failed"), e.getMessage().format());
    }
    EXPECT_EQ(live + 1, CountedValue::live());
}
