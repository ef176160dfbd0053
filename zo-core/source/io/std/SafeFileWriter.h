#ifndef IO_STD_SAFEFILEWRITER_H
#define IO_STD_SAFEFILEWRITER_H

#include <lang/String.h>

#include <cstdio>

namespace io {

/**
 * Writes a file so that a crash or a failure in the middle leaves the old
 * file in place: the bytes go to a temporary file beside the target, which
 * replaces the target only when the writer is destroyed normally after
 * every write succeeded. A target that exists and is not a regular file
 * (a device, a pipe) is written in place. Every write is flushed, so a
 * full disk shows up at the write that meets it.
 */
class SafeFileWriter {
public:
    /** Null when the file cannot be created (a missing folder, no permission). */
    static SafeFileWriter* create(const lang::String& target);

    /** Replaces the target, or drops the temporary file after a failure or during unwinding. */
    ~SafeFileWriter();

    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    /** @exception IOException "Failed to write {1} bytes to {0}" naming name. */
    void write(const void* data, int size, const lang::String& name);

private:
    FILE* m_file;
    lang::String m_target;
    lang::String m_temp;
    bool m_failed;
    int m_uncaught;

    SafeFileWriter(FILE* file, const lang::String& target, const lang::String& temp);
    bool commit();
};

} // namespace io

#endif
