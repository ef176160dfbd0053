/*
 * Passes reads, skips and seeks on to the wrapped stream while keeping m_bytesRead, the position
 * this stream has moved through.
 */
#include <io/FilterInputStream.h>

namespace io {

FilterInputStream::FilterInputStream(InputStream* in) : m_in(in), m_bytesRead(0) {}

int FilterInputStream::read(void* data, int size) {
    const int got = m_in->read(data, size);
    m_bytesRead += got;
    return got;
}

int FilterInputStream::skip(int n) {
    const int skipped = m_in->skip(n);
    m_bytesRead += skipped;
    return skipped;
}

bool FilterInputStream::seek(int offset, SeekMode mode) {
    if (!m_in->seek(offset, mode))
        return false;
    // The counter follows a successful seek only for SEEKMODE_SET and SEEKMODE_CUR; other modes
    // leave it unchanged.
    if (mode == SEEKMODE_SET)
        m_bytesRead = offset;
    else if (mode == SEEKMODE_CUR)
        m_bytesRead += offset;
    return true;
}

int FilterInputStream::available() const {
    return m_in->available();
}

lang::String FilterInputStream::toString() const {
    return m_in->toString();
}

} // namespace io
