#ifndef IO_APPDATALOCK_H
#define IO_APPDATALOCK_H

#include <lang/String.h>

namespace io {

/**
 * An advisory lock guarding a file of the per-user data folder (the output root),
 * held, once taken, while the object lives: programs that take the same lock around
 * a read and the rewrite that depends on it never interleave. The lock file is the
 * guarded name with ".lock", created when missing, and stays. It is opened for reading
 * only, all a lock needs: one another user made read-only serves too.
 */
class AppDataLock {
public:
    /** How long a holder is worth waiting for: holders keep it for one save. */
    static const int MAX_WAIT_MILLIS = 3000;

    /**
     * Opens the lock file and takes the lock. With waitMillis 0 it is tried once, and
     * held() says whether it was taken; otherwise another holder is waited for that long,
     * or no longer once the program is asked to end (lang::EndRequest).
     * @exception IOException "Failed to save {0}: {1}" naming the guarded file's full path
     * and the reason: the system's, the lock file named where it is at fault (a link, not a
     * regular file), or another program holding it still after the wait.
     */
    AppDataLock(const lang::String& fileName, int waitMillis);
    /** The name of the lock file beside fileName. */
    static lang::String lockName(const lang::String& fileName) { return fileName + ".lock"; }
    ~AppDataLock();

    /** Whether this object holds the lock. */
    bool held() const { return m_held; }

    AppDataLock(const AppDataLock&) = delete;
    AppDataLock& operator=(const AppDataLock&) = delete;

private:
    int m_fd;
    bool m_held;
};

} // namespace io

#endif
