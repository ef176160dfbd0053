#ifndef IO_BYTEARRAYOUTPUTSTREAM_H
#define IO_BYTEARRAYOUTPUTSTREAM_H

#include <io/OutputStream.h>
#include <lang/Array.h>

#include <climits>

namespace io {

/** Output stream that appends everything written to a byte array. */
class ByteArrayOutputStream : public OutputStream {
public:
    /** Collects into an array of its own with room for capacity bytes. */
    explicit ByteArrayOutputStream(int capacity);
    /**
     * Collects into the caller's array, which is emptied now and never deleted,
     * at most limit bytes: a write that would pass them throws, the array keeping what came before.
     */
    explicit ByteArrayOutputStream(lang::Array<unsigned char>* target, int limit = INT_MAX);
    ~ByteArrayOutputStream();

    ByteArrayOutputStream(const ByteArrayOutputStream&) = delete;
    ByteArrayOutputStream& operator=(const ByteArrayOutputStream&) = delete;

    /** A negative size, or one past the limit, throws and leaves the array unchanged. */
    void write(const void* data, int size) override;

    int size() const { return m_target->size(); }
    /** The bytes written so far. */
    const lang::Array<unsigned char>& toByteArray() const { return *m_target; }
    /** Empties the array; its capacity stays. */
    void reset() { m_target->clear(); }

    /** "ByteArrayInputStream", the name its messages have always shown. */
    lang::String toString() const override;

private:
    lang::Array<unsigned char>* m_target;
    bool m_borrowed;
    int m_limit;
};

} // namespace io

#endif
