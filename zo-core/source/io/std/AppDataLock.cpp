#include <io/AppDataLock.h>

#include <io/AppDataOutputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace io {

AppDataLock::AppDataLock(const lang::String& name) : m_fd(-1) {
    const lang::String path = PathName(AppDataOutputStream::rootPath(), name).toString();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    int error = fd < 0 ? errno : 0;
    // Polled, not waited for in flock: a stopped holder must not hold this program for ever.
    const int STEP_MILLIS = 10;
    for (int waited = 0; !error; waited += STEP_MILLIS) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return;
        }
        if (errno != EWOULDBLOCK || waited >= MAX_WAIT_MILLIS)
            error = errno;
        else
            usleep(STEP_MILLIS * 1000);
    }
    if (fd >= 0)
        close(fd);
    lang::throwError(IOException(lang::Format("Failed to lock {0}: {1}", path, std::strerror(error))));
}

AppDataLock::~AppDataLock() {
    close(m_fd);
}

} // namespace io
