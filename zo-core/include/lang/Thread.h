#ifndef LANG_THREAD_H
#define LANG_THREAD_H

#include <lang/Functor.h>
#include <lang/Object.h>

#include <pthread.h>

namespace lang {

/**
 * A thread running a copy of a Functor, started by the constructor. Anything
 * the body throws ends the thread quietly. Hold threads that must be waited
 * for with join = true in a Ptr: releasing the last reference joins.
 */
class Thread : public Object {
public:
    /**
     * @param join true: the destructor waits for the body; false: it detaches.
     * @exception Exception "Creating thread failed".
     */
    Thread(const Functor& f, bool join);
    /** Joins or detaches; run on the thread itself (the body dropped the last Ptr) it detaches. */
    ~Thread() override;

    /** Waits for the body to return; later calls and the destructor do not join again. */
    void join();

    /** Scheduling priority; 0 under the default policy. */
    int priority() const;
    /** Keeps the scheduling policy; a priority the policy refuses changes nothing. */
    void setPriority(int p);

    /** Sleeps the full time, resuming after signals. */
    static void sleep(unsigned ms);
    static void yield();

private:
    pthread_t m_thread;
    bool m_join;
    bool m_joined;

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
};

} // namespace lang

#endif
