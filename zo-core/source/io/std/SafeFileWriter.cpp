#include "SafeFileWriter.h"

#include <io/IOException.h>
#include <lang/Character.h>
#include <lang/Debug.h>
#include <lang/Integer.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

namespace {

// A link is followed, so that the file it points to is replaced and the link
// stays. A link to a pipe or socket (a /proc/self/fd link) is written in place.
// A link that leads nowhere, dangling or into a closed descriptor, is refused:
// a file renamed over it would replace the link itself.
lang::String resolveLink(const lang::String& target) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return target;
    if (char* real = realpath(target.c_str(), nullptr)) {
        lang::String path(real);
        std::free(real);
        return path;
    }
    const int unresolved = errno;
    const int error = stat(target.c_str(), &st) != 0 ? errno : S_ISREG(st.st_mode) ? unresolved : 0;
    if (error)
        lang::throwError(IOException(lang::Format("Failed to save {0}: {1}", target, std::strerror(error))));
    return target;
}

// The writer's process id when name is prefix followed by "<pid>_<n>", else 0.
int temporaryOwner(const char* name, const char* prefix) {
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0 || !lang::Character::isDigit(name[length]))
        return 0;
    const char* end = nullptr;
    const int pid = lang::Integer::parse(name + length, &end);
    if (*end != '_' || !lang::Character::isDigit(end[1]))
        return 0;
    lang::Integer::parse(end + 1, &end);
    return *end == 0 ? pid : 0;
}

// A writer killed before its rename leaves its temporary file behind; those
// of path whose process is gone are removed. Live writers' files stay.
void removeLeftovers(const lang::String& path) {
    const char* slash = std::strrchr(path.c_str(), '/');
    lang::String folder(".");
    if (slash)
        folder.assign(path.c_str(), slash == path.c_str() ? 1 : slash - path.c_str());
    const lang::String prefix = lang::String(slash ? slash + 1 : path.c_str()) + ".tmp";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        const int pid = temporaryOwner(entry->d_name, prefix.c_str());
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// A stdio file over the descriptor; on failure the descriptor is closed and the
// file at temp (when given) removed, errno telling why.
FILE* openedForWriting(int fd, const lang::String& temp) {
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        close(fd);
        if (temp.length() != 0)
            unlink(temp.c_str());
        errno = error;
    }
    return file;
}

// The temporary name holds the target's name, so that searches excluding
// the target by name exclude it too. Names are unique within the process;
// O_EXCL steps over leftovers of an earlier process with the same id.
FILE* createTemporary(const lang::String& path, lang::String* temp) {
    static std::atomic<unsigned> counter(0);
    const int ATTEMPTS = 100;
    for (int i = 0; i < ATTEMPTS; ++i) {
        char suffix[48];
        std::snprintf(suffix, sizeof(suffix), ".tmp%ld_%u", static_cast<long>(getpid()), counter++);
        *temp = path + suffix;
        const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return nullptr;
        return openedForWriting(fd, *temp);
    }
    return nullptr;
}

// A pipe with no reader must not hold the writer: it is refused (ENXIO) instead.
FILE* openInPlace(const lang::String& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int error = errno;
        if (fd >= 0)
            close(fd);
        errno = error;
        return nullptr;
    }
    return openedForWriting(fd, lang::String());
}

} // namespace

SafeFileWriter* SafeFileWriter::create(const lang::String& target) {
    const lang::String path = resolveLink(target);
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        FILE* file = openInPlace(path);
        return file ? new SafeFileWriter(file, path, lang::String()) : nullptr;
    }
    removeLeftovers(path);
    lang::String temp;
    FILE* file = createTemporary(path, &temp);
    // A replaced file keeps its permissions, as when it is rewritten in place.
    if (file && exists)
        fchmod(fileno(file), st.st_mode & 07777);
    return file ? new SafeFileWriter(file, path, temp) : nullptr;
}

SafeFileWriter::SafeFileWriter(FILE* file, const lang::String& target, const lang::String& temp) :
    m_file(file), m_target(target), m_temp(temp), m_failed(false), m_error(0), m_uncaught(std::uncaught_exceptions()) {}

SafeFileWriter::~SafeFileWriter() {
    if (!m_file)
        return;
    if (m_failed || std::uncaught_exceptions() > m_uncaught)
        discard();
    else if (!commit())
        lang::Debug::warning("Failed to save %s, the old file stays\n", m_target.c_str());
}

void SafeFileWriter::close(const lang::String& name) {
    if (!m_file)
        return;
    if (m_failed)
        discard();
    if (m_failed || !commit())
        lang::throwError(IOException(lang::Format("Failed to save {0}: {1}", name, std::strerror(m_error))));
}

// The data reaches the disk before the rename, so after a crash the target
// holds either all old or all new bytes. A file written in place is only closed.
bool SafeFileWriter::commit() {
    FILE* file = m_file;
    m_file = nullptr;
    if (m_temp.length() == 0)
        return kept(std::fclose(file) == 0);
    const bool synced = kept(std::fflush(file) == 0 && fsync(fileno(file)) == 0);
    const bool closed = kept(std::fclose(file) == 0);
    if (synced && closed && kept(std::rename(m_temp.c_str(), m_target.c_str()) == 0))
        return true;
    unlink(m_temp.c_str());
    return false;
}

bool SafeFileWriter::kept(bool done) {
    if (!done && m_error == 0)
        m_error = errno;
    return done;
}

void SafeFileWriter::discard() {
    std::fclose(m_file);
    m_file = nullptr;
    if (m_temp.length() != 0)
        unlink(m_temp.c_str());
}

void SafeFileWriter::write(const void* data, int size, const lang::String& name) {
    const bool written = m_file && size >= 0 && (size == 0 || std::fwrite(data, 1, size, m_file) == static_cast<size_t>(size)) && std::fflush(m_file) == 0;
    if (!written) {
        m_failed = true;
        m_error = !m_file ? EBADF : size < 0 ? EINVAL : errno;
        lang::throwError(IOException(lang::Format("Failed to write {1} bytes to {0}: {2}", name, size, std::strerror(m_error))));
    }
}

} // namespace io
