#ifndef IO_FILEOUTPUTSTREAM_H
#define IO_FILEOUTPUTSTREAM_H

#include <io/OutputStream.h>

namespace io {

class SafeFileWriter;

/**
 * Output stream that creates or replaces a file. The old file stays until
 * the stream is destroyed normally after every write succeeded, so a crash
 * or a full disk in the middle never leaves a half-written file.
 */
class FileOutputStream : public OutputStream {
public:
    /** @exception FileNotFoundException "Failed to open {0} for writing". */
    explicit FileOutputStream(const lang::String& name);
    ~FileOutputStream();

    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    /** @exception IOException "Failed to write {1} bytes to {0}". */
    void write(const void* data, int size) override;
    lang::String toString() const override;

private:
    SafeFileWriter* m_file;
    lang::String m_name;
};

} // namespace io

#endif
