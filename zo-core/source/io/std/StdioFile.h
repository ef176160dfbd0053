#ifndef IO_STD_STDIOFILE_H
#define IO_STD_STDIOFILE_H

#include <io/InputStream.h>

#include <cstdio>
#include <memory>

namespace io {

/** The stdio steps that the file input streams share, with their failure messages. */
class StdioFile {
public:
    /** Storage of a stream's stdio buffer, released after the stream is closed. */
    using Buffer = std::unique_ptr<char[]>;

    /**
     * Opens path with mode "rb" only when it is a regular file (a link is
     * followed to one), without ever waiting: a pipe with no writer or a
     * device is refused, not opened.
     * @exception IOException "Failed to open {0}" as above, with ": not a
     * regular file" for anything else, with ": too large, over {1} bytes" for a file of more
     * than maxSize bytes (its size as the open descriptor shows it); FileNotFoundException
     * when nothing has that name. That size goes to measured unless it is null.
     */
    static FILE* openRegularForReading(const lang::String& path, const lang::String& shownName, long long maxSize,
                                       Buffer& buffer, long long* measured);

    /** @exception IOException "Failed to open {0}: too large, over {1} bytes" always. */
    [[noreturn]] static void refuseLarger(const lang::String& shownName, long long maxSize);

    /**
     * Moves a file that has not been read yet to offset from its start,
     * straight on its descriptor: stdio would first read from the block boundary.
     */
    static bool startAt(FILE* file, long offset);

    /**
     * One fread of up to size bytes; a short read is an error only when the
     * file's error indicator is set. Unlocked: a stream belongs to one thread.
     */
    static int read(FILE* file, void* data, int size, const lang::String& name);

    /** fseek from the start, the current position or the end; false for other modes. */
    static bool seek(FILE* file, int offset, InputStream::SeekMode mode);

    /** Bytes from the current position to the end, at most INT_MAX, leaving the position where it was. */
    static int bytesToEnd(FILE* file, const lang::String& name);
};

} // namespace io

#endif
