#ifndef IO_INPUTSTREAM_H
#define IO_INPUTSTREAM_H

#include <lang/Object.h>
#include <lang/String.h>

namespace io {

/**
 * Abstract source of bytes. Failures are thrown, never returned: read gives
 * 0 only when nothing more is available.
 */
class InputStream : public lang::Object {
public:
    enum SeekMode {
        SEEKMODE_SET = 0,
        SEEKMODE_CUR = 1,
        SEEKMODE_END = 2
    };

    virtual ~InputStream();

    /** Copies up to size bytes into data; returns how many were copied. */
    virtual int read(void* data, int size) = 0;

    /**
     * Passes up to n bytes; returns how many were passed. The default reads
     * and drops chunks of at most 256 bytes, so it works on streams that
     * cannot seek.
     */
    virtual int skip(int n);

    /** False when the stream cannot move there or does not know the mode. */
    virtual bool seek(int offset, SeekMode mode) = 0;

    /** Bytes that can still be read, or -1 when the stream cannot tell. */
    virtual int available() const = 0;

    /** Name of the stream for messages, as a rule the file name. */
    virtual lang::String toString() const = 0;
};

} // namespace io

#endif
