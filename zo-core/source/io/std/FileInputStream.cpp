#include "StdioFile.h"

#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>

#include <algorithm>
#include <climits>

namespace io {

FileBundle* FileInputStream::sm_fileBundle = nullptr;

FileInputStream::FileInputStream(const lang::String& name, long long maxSize) :
    m_file(nullptr), m_name(name), m_start(0), m_size(0), m_left(0) {
    lang::String path = name;
    long long maxFileSize = maxSize;
    const bool inBundle = sm_fileBundle && sm_fileBundle->containsFile(name);
    if (inBundle) {
        path = sm_fileBundle->getBundle(name);
        m_start = sm_fileBundle->getOffset(name);
        m_size = sm_fileBundle->getSize(name);
        // The entry is bounded, not the bundle that holds every entry.
        if (m_size > maxSize)
            StdioFile::refuseLarger(name, maxSize);
        maxFileSize = LLONG_MAX;
    }
    long long measured = 0;
    m_file = StdioFile::openRegularForReading(path, name, maxFileSize, m_buffer, &measured);
    // A plain file ends where it ended when checked: bytes written to it later are never read.
    if (!inBundle)
        m_size = measured;
    m_left = m_size;
    if (m_start > 0 && !StdioFile::startAt(m_file, m_start)) {
        std::fclose(m_file);
        lang::throwError(IOException(lang::Format("Failed to seek {0}", name)));
    }
}

FileInputStream::~FileInputStream() {
    std::fclose(m_file);
}

int FileInputStream::read(void* data, int size) {
    const int got = StdioFile::read(m_file, data, static_cast<int>(std::min<long long>(m_left, size)), m_name);
    m_left -= got;
    return got;
}

// The skip is clamped to the stream's bytes, so that it never reaches those of a
// neighbouring entry or those a file gained after it was opened.
int FileInputStream::skip(int n) {
    const int k = static_cast<int>(std::clamp<long long>(n, m_left - m_size, m_left));
    if (std::fseek(m_file, k, SEEK_CUR) != 0)
        lang::throwError(IOException(lang::Format("Failed to skip {1} bytes from {0}", m_name, k)));
    m_left -= k;
    return k;
}

bool FileInputStream::seek(int offset, SeekMode mode) {
    switch (mode) {
    case SEEKMODE_SET:
        return seekWithin(offset);
    case SEEKMODE_CUR:
        return seekWithin(m_size - m_left + offset);
    case SEEKMODE_END:
        return seekWithin(m_size + offset);
    default:
        return false;
    }
}

// A target outside the stream's bytes is refused: reads would return other entries' bytes.
bool FileInputStream::seekWithin(long long target) {
    if (target < 0 || target > m_size || std::fseek(m_file, m_start + target, SEEK_SET) != 0)
        return false;
    m_left = m_size - target;
    return true;
}

int FileInputStream::available() const {
    return static_cast<int>(std::min<long long>(m_left, INT_MAX));
}

lang::String FileInputStream::toString() const {
    return m_name;
}

} // namespace io
