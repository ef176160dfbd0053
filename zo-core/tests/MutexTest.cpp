/*
 * Checks lang::Mutex through Prober, which calls tryLock on a new thread and reports whether it
 * got the lock, unlocking there so the probe leaves no hold behind. The tests show that the lock
 * is recursive for its owner and that copies and assignments share one lock. They also show that
 * an unlock from a thread holding nothing leaves the owner's hold in place.
 */
#include <lang/Functor.h>
#include <lang/Mutex.h>
#include <lang/Ptr.h>
#include <lang/Thread.h>

#include <gtest/gtest.h>

using namespace lang;

namespace {

/** Tries a mutex on another thread and releases it there when taken. */
class Prober {
public:
    explicit Prober(Mutex m) : m_mutex(m), m_taken(false) {}

    bool probe() {
        // m_taken is read only after the last Ptr to the thread is dropped, so the answer relies
        // on run() having finished by then.
        Ptr<Thread> t = new Thread(Functor(&Prober::run, this), true);
        t = nullptr;
        return m_taken;
    }

private:
    void run() {
        m_taken = m_mutex.tryLock();
        if (m_taken)
            m_mutex.unlock();
    }

    Mutex m_mutex;
    bool m_taken;
};

} // namespace

TEST(Mutex, IsRecursiveAndNeedsOneUnlockPerLock) {
    Mutex m;
    m.lock();
    m.lock();
    // lock, lock and tryLock make three holds, so three unlocks are needed before another thread
    // can take the lock.
    EXPECT_TRUE(m.tryLock()) << "the owner takes it again";
    Prober prober(m);
    EXPECT_FALSE(prober.probe());
    m.unlock();
    m.unlock();
    EXPECT_FALSE(prober.probe());
    m.unlock();
    EXPECT_TRUE(prober.probe());
}

TEST(Mutex, CopiesShareOneLock) {
    Mutex a;
    Mutex copy(a);
    Mutex assigned;
    assigned = a;
    Mutex separate;
    a.lock();
    EXPECT_FALSE(Prober(copy).probe());
    EXPECT_FALSE(Prober(assigned).probe());
    EXPECT_TRUE(Prober(separate).probe());
    a.unlock();
    EXPECT_TRUE(Prober(copy).probe());
}

TEST(Mutex, UnlockByAnotherThreadLeavesTheLockHeld) {
    Mutex m;
    m.lock();
    class Stray {
    public:
        explicit Stray(Mutex mutex) : m_mutex(mutex) {}
        void run() { m_mutex.unlock(); }
        Mutex m_mutex;
    } stray(m);
    // Stray holds its own copy of m, which shares the lock, and calls unlock() from a thread that
    // never locked it; the main thread's hold must survive that call.
    Ptr<Thread> t = new Thread(Functor(&Stray::run, &stray), true);
    t = nullptr;
    EXPECT_FALSE(Prober(m).probe());
    m.unlock();
    EXPECT_TRUE(Prober(m).probe());
}
