#ifndef LANG_MUTEXLOCK_H
#define LANG_MUTEXLOCK_H

#include <lang/Mutex.h>

namespace lang {

/** Holds a Mutex for one scope, so that an exception never leaves it locked. */
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~MutexLock() { m_mutex.unlock(); }

    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_mutex;
};

} // namespace lang

#endif
