#include <io/AppDataLock.h>

#include <io/AppDataOutputStream.h>
#include <io/AppDataPath.h>
#include <io/IOException.h>
#include <lang/EndRequest.h>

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

// Sleeps unless the program is asked to end, before or during the sleep (a signal cuts it short):
// whether it is not. A program asked to end tries the lock no more.
bool pauseUnlessEnding(int millis) {
    if (lang::EndRequest::isSet())
        return false;
    usleep(millis * 1000);
    return !lang::EndRequest::isSet();
}

} // namespace

AppDataLock::AppDataLock(const lang::String& fileName, int waitMillis) : m_fd(-1), m_held(false) {
    const lang::String lockName = AppDataLock::lockName(fileName);
    const lang::String path = appDataPath(AppDataOutputStream::rootPath(), lockName);
    // Never through a link: its target would be made and locked instead.
    m_fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    struct stat st = {};
    lang::String failure;
    if (m_fd < 0 || fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        failure = refusal(path, lockName, errno);
    // Polled, not waited for in flock: a stopped holder must not hold this program for ever,
    // and a program asked to end at once waits for no holder.
    const int STEP_MILLIS = 10;
    for (int waited = 0; failure.length() == 0 && !m_held; waited += STEP_MILLIS) {
        if (flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            m_held = true;
        else if (errno != EWOULDBLOCK)
            failure = lockName + ": " + std::strerror(errno);
        else if (waitMillis == 0)
            return;
        else if (waited >= waitMillis || !pauseUnlessEnding(STEP_MILLIS))
            failure = "another program holds " + lockName;
    }
    if (m_held)
        return;
    if (m_fd >= 0)
        close(m_fd);
    const lang::String guarded = appDataPath(AppDataOutputStream::rootPath(), fileName);
    lang::throwError(IOException(lang::Format("Failed to save {0}: {1}", guarded, failure)));
}

AppDataLock::~AppDataLock() {
    if (m_fd >= 0)
        close(m_fd);
}

} // namespace io
