/*
 * A forked child opens the file, creating it when missing, takes an exclusive flock, reports
 * through one pipe and then blocks on a second pipe until the parent closes its end; the
 * constructor waits for the report, so the lock is held on return.
 */
#include "LockHolder.h"

#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

LockHolder::LockHolder(const std::string& path) : m_child(-1), m_keep(-1) {
    int ready[2];
    int keep[2];
    if (pipe(ready) != 0 || pipe(keep) != 0)
        throw std::runtime_error("pipe failed");
    m_child = fork();
    if (m_child < 0)
        throw std::runtime_error("fork failed");
    if (m_child == 0) {
        close(ready[0]);
        close(keep[1]);
        const int fd = open(path.c_str(), O_RDONLY | O_CREAT, 0600);
        char byte = 0;
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ready[1], "1", 1) != 1)
            _exit(1);
        // Held until the other end closes.
        _exit(read(keep[0], &byte, 1) == 0 ? 0 : 1);
    }
    close(ready[1]);
    close(keep[0]);
    m_keep = keep[1];
    char byte = 0;
    // A child that failed exits without writing, and read then returns 0.
    const bool held = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (!held) {
        release();
        throw std::runtime_error("the child could not lock " + path);
    }
}

LockHolder::~LockHolder() {
    release();
}

void LockHolder::release() {
    if (m_child < 0)
        return;
    close(m_keep);
    int status = 0;
    waitpid(m_child, &status, 0);
    m_child = -1;
}
