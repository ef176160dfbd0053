#ifndef IO_STD_STDIOFILE_H
#define IO_STD_STDIOFILE_H

#include <io/InputStream.h>

#include <cstdio>

namespace io {

/** The stdio steps that the file input streams share, with their failure messages. */
class StdioFile {
public:
    /**
     * Opens path with mode "rb"; folders are refused.
     * @exception IOException "Failed to open {0}" naming shownName, shortened to 128 characters.
     */
    static FILE* openForReading(const lang::String& path, const lang::String& shownName);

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
