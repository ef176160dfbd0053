/*
 * Collects written bytes at the end of a byte array, either one it creates and deletes itself or a
 * borrowed one that it only clears, and refuses any write that would go past the limit.
 */
#include <io/ByteArrayOutputStream.h>
#include <io/IOException.h>

#include <algorithm>
#include <cstring>

namespace io {

ByteArrayOutputStream::ByteArrayOutputStream(int capacity) : m_target(new lang::Array<unsigned char>), m_borrowed(false), m_limit(INT_MAX) {
    m_target->resize(std::max(capacity, 0));
    m_target->clear();
}

ByteArrayOutputStream::ByteArrayOutputStream(lang::Array<unsigned char>* target, int limit)
    : m_target(target), m_borrowed(true), m_limit(limit) {
    m_target->clear();
}

ByteArrayOutputStream::~ByteArrayOutputStream() {
    if (!m_borrowed)
        delete m_target;
}

void ByteArrayOutputStream::write(const void* data, int size) {
    const int end = m_target->size();
    // Compares against m_limit - end so that end + size is never formed when it is too large; with
    // a limit of 100 and 90 bytes held, 10 bytes fit and 11 throw.
    if (size < 0 || size > m_limit - end)
        lang::throwError(IOException(lang::Format("Failed to write {1} bytes to {0}", toString(), size)));
    m_target->resize(end + size);
    if (size > 0)
        std::memcpy(m_target->begin() + end, data, size);
}

lang::String ByteArrayOutputStream::toString() const {
    return "ByteArrayInputStream";
}

} // namespace io

