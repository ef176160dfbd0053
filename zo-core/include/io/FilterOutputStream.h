#ifndef IO_FILTEROUTPUTSTREAM_H
#define IO_FILTEROUTPUTSTREAM_H

#include <io/OutputStream.h>

namespace io {

/**
 * Output stream over a borrowed stream that counts the bytes written.
 * The wrapped stream is neither owned nor referenced and must outlive the filter.
 */
class FilterOutputStream : public OutputStream {
public:
    explicit FilterOutputStream(OutputStream* out);

    /** Counts the requested size once the wrapped stream has taken it. */
    void write(const void* data, int size) override;

    lang::String toString() const override;

    int bytesWritten() const { return m_bytesWritten; }

private:
    OutputStream* m_out;
    int m_bytesWritten;
};

} // namespace io

#endif
