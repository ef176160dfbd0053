#ifndef LANG_MUTEX_H
#define LANG_MUTEX_H

#include <lang/Ptr.h>

namespace lang {

/**
 * Recursive lock. Copies share one underlying mutex, which lives until the
 * last copy is gone. An unlock by a thread that does not hold it is a no-op.
 */
class Mutex {
public:
    class MutexImpl;

    Mutex();
    Mutex(const Mutex& other);
    Mutex& operator=(const Mutex& other);
    ~Mutex();

    void lock();
    /** Releases one level of the lock. */
    void unlock();
    /** Takes the lock when it is free or already held by the caller. */
    bool tryLock();

private:
    Ptr<MutexImpl> m_impl;
};

} // namespace lang

#endif
