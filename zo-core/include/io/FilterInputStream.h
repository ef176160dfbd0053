#ifndef IO_FILTERINPUTSTREAM_H
#define IO_FILTERINPUTSTREAM_H

#include <io/InputStream.h>

namespace io {

/**
 * Input stream over a borrowed stream that counts the bytes passing through.
 * The wrapped stream is neither owned nor referenced and must outlive the filter.
 */
class FilterInputStream : public InputStream {
public:
    explicit FilterInputStream(InputStream* in);

    int read(void* data, int size) override;
    int skip(int n) override;

    /** A successful SET sets the counter, CUR moves it, END leaves it. */
    bool seek(int offset, SeekMode mode) override;

    int available() const override;
    lang::String toString() const override;

    int bytesRead() const { return m_bytesRead; }

private:
    InputStream* m_in;
    int m_bytesRead;
};

} // namespace io

#endif
