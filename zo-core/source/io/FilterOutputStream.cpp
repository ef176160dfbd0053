/*
 * Forwards writes to the wrapped stream and adds to m_bytesWritten only after the write returns,
 * so a write that throws is not counted.
 */
#include <io/FilterOutputStream.h>

namespace io {

FilterOutputStream::FilterOutputStream(OutputStream* out) : m_out(out), m_bytesWritten(0) {}

void FilterOutputStream::write(const void* data, int size) {
    m_out->write(data, size);
    m_bytesWritten += size;
}

lang::String FilterOutputStream::toString() const {
    return m_out->toString();
}

} // namespace io
