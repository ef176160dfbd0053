#ifndef ZO_GAME_TESTS_LOCKHOLDER_H
#define ZO_GAME_TESTS_LOCKHOLDER_H

#include <string>

#include <sys/types.h>

/**
 * Another program holding a file's lock (flock, the file created when missing): a
 * child process that takes it before the constructor returns and keeps it until
 * release() or the end of the holder.
 */
class LockHolder {
public:
    explicit LockHolder(const std::string& path);
    ~LockHolder();

    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    /** Ends the child; the lock is free when this returns. */
    void release();

private:
    pid_t m_child;
    int m_keep;
};

#endif
