#ifndef IO_BYTEARRAYINPUTSTREAM_H
#define IO_BYTEARRAYINPUTSTREAM_H

#include <io/InputStream.h>
#include <lang/Array.h>

#include <climits>

namespace io {

/**
 * Input stream over a private copy of a block of bytes. The position may
 * lie past the end after a seek (available() is then negative and the next
 * read returns that negative count), but never below 0.
 */
class ByteArrayInputStream : public InputStream {
public:
    ByteArrayInputStream();
    /** A null data gives size zero bytes; a negative size counts as 0. */
    ByteArrayInputStream(const void* data, int size);
    /**
     * Drains in into memory, at most most bytes whatever in holds or announces;
     * the stream is named after in.
     */
    explicit ByteArrayInputStream(InputStream& in, int most = INT_MAX);

    /** Holds a copy of size bytes of data (zero bytes when data is null) at position 0. */
    void reset(const void* data, int size);

    /** The first owned byte, valid until the next reset. */
    char* data() { return m_bytes.begin(); }
    const char* data() const { return m_bytes.begin(); }

    int read(void* data, int size) override;
    int skip(int n) override;
    /** True unless the target lies below 0 or beyond INT_MAX. */
    bool seek(int offset, SeekMode mode) override;
    int available() const override;
    /** The name, or "ByteArrayInputStream" when it is empty. */
    lang::String toString() const override;

private:
    lang::Array<char> m_bytes;
    lang::String m_name;
    int m_pos;

    int advance(int n);
    void drainUnknownSize(InputStream& in, int most);
};

} // namespace io

#endif
