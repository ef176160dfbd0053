#ifndef IO_STD_SAFEFILEWRITER_H
#define IO_STD_SAFEFILEWRITER_H

#include <lang/String.h>

#include <cstdio>

namespace io {

/**
 * Writes a file so that a crash or a failure in the middle leaves the old
 * file in place: the bytes go to a temporary file beside the target, which
 * replaces the target only when the writer is closed (or destroyed
 * normally) after every write succeeded. Temporary files that killed
 * writers left beside the same target are removed on creation. A target
 * that exists and is not a regular file (a device, a pipe) is written in
 * place. A link is never replaced: its resolved target is. Every write is
 * flushed, so a full disk shows up at the write that meets it.
 */
class SafeFileWriter {
public:
    /**
     * Null, errno telling why, when the file cannot be created (a missing
     * folder, no permission, a pipe with no reader).
     * @exception IOException "Failed to save {0}: {1}" naming target and the
     * reason, a link that cannot be resolved (dangling, or into a closed descriptor).
     */
    static SafeFileWriter* create(const lang::String& target);

    /**
     * Unless closed: replaces the target, or drops the temporary file after
     * a failure or during unwinding. A failure to replace is only printed.
     */
    ~SafeFileWriter();

    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    /** @exception IOException "Failed to write {1} bytes to {0}: {2}" naming name and the system's reason, also once closed. */
    void write(const void* data, int size, const lang::String& name);

    /**
     * Replaces the target with the bytes written; after a failed write, or
     * when flushing, syncing or renaming fails, the old target stays and the
     * temporary file is removed. Later calls do nothing.
     * @exception IOException "Failed to save {0}: {1}" naming name and the system's reason.
     */
    void close(const lang::String& name);

private:
    FILE* m_file; // null once closed
    lang::String m_target;
    lang::String m_temp;
    bool m_failed;
    int m_error; // errno of the first step that failed
    int m_uncaught;

    SafeFileWriter(FILE* file, const lang::String& target, const lang::String& temp);
    bool commit();
    /** done, keeping errno as the reason when it is the first failure. */
    bool kept(bool done);
    void discard();
};

} // namespace io

#endif
