#include "StdioFile.h"

#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>

#include <algorithm>
#include <climits>

namespace io {

FileBundle* FileInputStream::sm_fileBundle = nullptr;

FileInputStream::FileInputStream(const lang::String& name, long long maxSize) :
    m_file(nullptr), m_name(name), m_bundleOffset(0), m_entrySize(0), m_left(-1) {
    lang::String path = name;
    long long maxFileSize = maxSize;
    if (sm_fileBundle && sm_fileBundle->containsFile(name)) {
        path = sm_fileBundle->getBundle(name);
        m_bundleOffset = sm_fileBundle->getOffset(name);
        m_entrySize = m_left = sm_fileBundle->getSize(name);
        // The entry is bounded, not the bundle that holds every entry.
        if (m_entrySize > maxSize)
            StdioFile::refuseLarger(name, maxSize);
        maxFileSize = LLONG_MAX;
    }
    m_file = StdioFile::openRegularForReading(path, name, maxFileSize, m_buffer);
    if (m_bundleOffset > 0 && !StdioFile::startAt(m_file, m_bundleOffset)) {
        std::fclose(m_file);
        lang::throwError(IOException(lang::Format("Failed to seek {0}", name)));
    }
}

FileInputStream::~FileInputStream() {
    std::fclose(m_file);
}

int FileInputStream::read(void* data, int size) {
    const int count = inBundle() ? std::min(m_left, size) : size;
    const int got = StdioFile::read(m_file, data, count, m_name);
    if (inBundle())
        m_left -= got;
    return got;
}

// Inside a bundle entry the skip is clamped to the entry, so that it never
// reaches the bytes of a neighbouring entry.
int FileInputStream::skip(int n) {
    int k = std::min(available(), n);
    if (inBundle())
        k = std::max(k, m_left - m_entrySize);
    if (std::fseek(m_file, k, SEEK_CUR) != 0)
        lang::throwError(IOException(lang::Format("Failed to skip {1} bytes from {0}", m_name, k)));
    if (inBundle())
        m_left -= k;
    return k;
}

bool FileInputStream::seek(int offset, SeekMode mode) {
    if (inBundle()) {
        switch (mode) {
        case SEEKMODE_SET:
            return seekInEntry(offset);
        case SEEKMODE_CUR:
            return seekInEntry(static_cast<long long>(m_entrySize) - m_left + offset);
        case SEEKMODE_END:
            return seekInEntry(static_cast<long long>(m_entrySize) + offset);
        default:
            return false;
        }
    }
    return StdioFile::seek(m_file, offset, mode);
}

// A target outside the entry is refused: reads would return other entries' bytes.
bool FileInputStream::seekInEntry(long long target) {
    if (target < 0 || target > m_entrySize || std::fseek(m_file, m_bundleOffset + target, SEEK_SET) != 0)
        return false;
    m_left = m_entrySize - static_cast<int>(target);
    return true;
}

int FileInputStream::available() const {
    return inBundle() ? m_left : StdioFile::bytesToEnd(m_file, m_name);
}

lang::String FileInputStream::toString() const {
    return m_name;
}

} // namespace io
