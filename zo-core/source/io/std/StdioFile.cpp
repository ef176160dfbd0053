#include "StdioFile.h"

#include <io/IOException.h>

#include <algorithm>
#include <climits>

#include <sys/stat.h>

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

bool isFolder(FILE* file) {
    struct stat st;
    return fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

FILE* StdioFile::openForReading(const lang::String& path, const lang::String& shownName) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file && isFolder(file)) {
        std::fclose(file);
        file = nullptr;
    }
    if (!file)
        lang::throwError(IOException(lang::Format("Failed to open {0}", shortened(shownName))));
    return file;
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
