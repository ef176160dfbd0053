#ifndef IO_APPDATALOCK_H
#define IO_APPDATALOCK_H

#include <lang/String.h>

namespace io {

/**
 * An advisory lock on a file of the per-user data folder (the output root),
 * held while the object lives: programs that take the same lock around a
 * read and the rewrite that depends on it never interleave. The lock file is
 * created when missing and stays.
 */
class AppDataLock {
public:
    /** How long another holder is waited for: holders keep it for one save. */
    static const int MAX_WAIT_MILLIS = 3000;

    /** @exception IOException "Failed to lock {0}: {1}" naming the full path and the system's reason. */
    explicit AppDataLock(const lang::String& name);
    ~AppDataLock();

    AppDataLock(const AppDataLock&) = delete;
    AppDataLock& operator=(const AppDataLock&) = delete;

private:
    int m_fd;
};

} // namespace io

#endif
