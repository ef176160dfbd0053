#include <io/AppDataLock.h>

#include <io/AppDataOutputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

namespace {

// The lock file is named where it is at fault; one the folder cannot make fails for the folder's reason.
lang::String refusal(const lang::String& path, const lang::String& lockName, int error) {
    struct stat st = {};
    if (lstat(path.c_str(), &st) != 0)
        return std::strerror(error);
    if (S_ISLNK(st.st_mode))
        return lockName + " is a link";
    if (!S_ISREG(st.st_mode))
        return lockName + " is not a regular file";
    return lockName + ": " + std::strerror(error);
}

} // namespace

AppDataLock::AppDataLock(const lang::String& fileName) : m_fd(-1) {
    const lang::String lockName = fileName + ".lock";
    const lang::String path = PathName(AppDataOutputStream::rootPath(), lockName).toString();
    // Never through a link: its target would be made and locked instead.
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    struct stat st = {};
    lang::String failure;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        failure = refusal(path, lockName, errno);
    // Polled, not waited for in flock: a stopped holder must not hold this program for ever.
    const int STEP_MILLIS = 10;
    for (int waited = 0; failure.length() == 0; waited += STEP_MILLIS) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return;
        }
        if (errno != EWOULDBLOCK || waited >= MAX_WAIT_MILLIS)
            failure = lockName + ": " + std::strerror(errno);
        else
            usleep(STEP_MILLIS * 1000);
    }
    if (fd >= 0)
        close(fd);
    const lang::String guarded = PathName(AppDataOutputStream::rootPath(), fileName).toString();
    lang::throwError(IOException(lang::Format("Failed to save {0}: {1}", guarded, failure)));
}

AppDataLock::~AppDataLock() {
    close(m_fd);
}

} // namespace io
