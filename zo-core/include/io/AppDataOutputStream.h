#ifndef IO_APPDATAOUTPUTSTREAM_H
#define IO_APPDATAOUTPUTSTREAM_H

#include <io/OutputStream.h>

namespace io {

class SafeFileWriter;

/**
 * Output stream that creates or replaces a file in the per-user data folder,
 * keeping the old file until the stream is destroyed normally after every
 * write succeeded. No folders are created.
 */
class AppDataOutputStream : public OutputStream {
public:
    /** The folder of later streams; "" (the start value) uses names unchanged. */
    static void setRootPath(const lang::String& path);

    /** @exception IOException "Failed to open {0} for writing" naming the full path. */
    explicit AppDataOutputStream(const lang::String& name);
    ~AppDataOutputStream();

    AppDataOutputStream(const AppDataOutputStream&) = delete;
    AppDataOutputStream& operator=(const AppDataOutputStream&) = delete;

    /** @exception IOException "Failed to write {1} bytes to {0}". */
    void write(const void* data, int size) override;
    /** The full path. */
    lang::String toString() const override;

private:
    static lang::String m_rootPath;

    SafeFileWriter* m_file;
    lang::String m_name;
};

} // namespace io

#endif
