#ifndef IO_FILEOUTPUTSTREAM_H
#define IO_FILEOUTPUTSTREAM_H

#include <io/OutputStream.h>

namespace io {

class SafeFileWriter;

/**
 * Output stream that creates or replaces a file. The old file stays until
 * close() (or, for a stream never closed, normal destruction) after every
 * write succeeded, so a crash or a full disk in the middle never leaves a
 * half-written file. Whole-file saves call close(), which reports failure.
 */
class FileOutputStream : public OutputStream {
public:
    /** @exception FileNotFoundException "Failed to open {0} for writing". */
    explicit FileOutputStream(const lang::String& name);
    /** Closes a stream not yet closed; a failure then is only printed, and unwinding keeps the old file. */
    ~FileOutputStream();

    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    /** @exception IOException "Failed to write {1} bytes to {0}". */
    void write(const void* data, int size) override;
    /**
     * Replaces the file with the bytes written. Writing after it throws;
     * calling it again does nothing.
     * @exception IOException "Failed to save {0}" when a write failed or the file cannot be replaced; the old file stays.
     */
    void close();
    lang::String toString() const override;

private:
    SafeFileWriter* m_file;
    lang::String m_name;
};

} // namespace io

#endif
