#include "StdioFile.h"

#include <io/FileNotFoundException.h>
#include <io/IOException.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

namespace {

// Long names show their end, where the file name is.
lang::String shortened(const lang::String& name) {
    const int MAX_SHOWN = 128;
    const int TAIL = 124;
    if (name.length() <= MAX_SHOWN)
        return name;
    return lang::String("... ") + lang::String().assign(name, name.length() - TAIL, TAIL);
}

// A regular file gets its stdio buffer, of the size stdio would pick from the
// same figures; without memory stdio allocates its own.
void giveBuffer(FILE* file, const struct stat& st, StdioFile::Buffer& buffer) {
    const size_t size = st.st_blksize > 0 && st.st_blksize < BUFSIZ ? st.st_blksize : BUFSIZ;
    buffer.reset(new (std::nothrow) char[size]);
    if (buffer)
        std::setvbuf(file, buffer.get(), _IOFBF, size);
}

} // namespace

void StdioFile::refuseLarger(const lang::String& shownName, long long maxSize) {
    lang::throwError(IOException(lang::Format("Failed to open {0}: too large, over {1d} bytes", shortened(shownName),
                                              static_cast<double>(maxSize))));
}

FILE* StdioFile::openRegularForReading(const lang::String& path, const lang::String& shownName, long long maxSize,
                                       Buffer& buffer, long long* measured) {
    // Without O_NONBLOCK opening a pipe waits for a writer, for ever. It stays on: it has
    // no effect on reading a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const bool missing = errno == ENOENT;
        const lang::Format message("Failed to open {0}", shortened(shownName));
        if (missing)
            lang::throwError(FileNotFoundException(message));
        lang::throwError(IOException(message));
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        lang::throwError(IOException(lang::Format("Failed to open {0}: not a regular file", shortened(shownName))));
    }
    if (st.st_size > maxSize) {
        close(fd);
        refuseLarger(shownName, maxSize);
    }
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        lang::throwError(IOException(lang::Format("Failed to open {0}", shortened(shownName))));
    }
    giveBuffer(file, st, buffer);
    if (measured)
        *measured = st.st_size;
    return file;
}

bool StdioFile::startAt(FILE* file, long offset) {
    return lseek(fileno(file), offset, SEEK_SET) == offset;
}

int StdioFile::read(FILE* file, void* data, int size, const lang::String& name) {
    if (size <= 0)
        return 0;
    const int got = static_cast<int>(fread_unlocked(data, 1, size, file));
    if (got < size && ferror_unlocked(file))
        lang::throwError(IOException(lang::Format("Failed to read {1} bytes from {0}", name, size)));
    return got;
}

bool StdioFile::seek(FILE* file, int offset, InputStream::SeekMode mode) {
    switch (mode) {
    case InputStream::SEEKMODE_SET:
        return std::fseek(file, offset, SEEK_SET) == 0;
    case InputStream::SEEKMODE_CUR:
        return std::fseek(file, offset, SEEK_CUR) == 0;
    case InputStream::SEEKMODE_END:
        return std::fseek(file, offset, SEEK_END) == 0;
    default:
        return false;
    }
}

int StdioFile::bytesToEnd(FILE* file, const lang::String& name) {
    const long pos = std::ftell(file);
    long end = -1;
    if (pos >= 0 && std::fseek(file, 0, SEEK_END) == 0)
        end = std::ftell(file);
    if (end < 0 || std::fseek(file, pos, SEEK_SET) != 0)
        lang::throwError(IOException(lang::Format("Failed to seek {0}", name)));
    // Files are limited to 2 GiB: a larger rest reports the most an int holds.
    return static_cast<int>(std::min<long>(end - pos, INT_MAX));
}

} // namespace io
