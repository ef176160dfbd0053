#ifndef IO_APPDATAOUTPUTSTREAM_H
#define IO_APPDATAOUTPUTSTREAM_H

#include <io/OutputStream.h>

namespace io {

class SafeFileWriter;

/**
 * Output stream that creates or replaces a file in the per-user data folder,
 * keeping the old file until close() (or, for a stream never closed, normal
 * destruction) after every write succeeded. No folders are created.
 */
class AppDataOutputStream : public OutputStream {
public:
    /** The folder of later streams, joined as io::appDataPath joins; "" (the start value) uses names unchanged. */
    static void setRootPath(const lang::String& path);
    static const lang::String& rootPath() { return m_rootPath; }
    /**
     * Renames the file name under the root to newName there, without reading
     * or copying it; false, nothing moved, when newName is taken or the rename fails.
     */
    static bool rename(const lang::String& name, const lang::String& newName);

    /** @exception IOException "Failed to open {0} for writing" naming the full path. */
    explicit AppDataOutputStream(const lang::String& name);
    /** Closes a stream not yet closed; a failure then is only printed, and unwinding keeps the old file. */
    ~AppDataOutputStream();

    AppDataOutputStream(const AppDataOutputStream&) = delete;
    AppDataOutputStream& operator=(const AppDataOutputStream&) = delete;

    /** @exception IOException "Failed to write {1} bytes to {0}". */
    void write(const void* data, int size) override;
    /**
     * Replaces the file with the bytes written. Writing after it throws;
     * calling it again does nothing.
     * @exception IOException "Failed to save {0}" when a write failed or the file cannot be replaced; the old file stays.
     */
    void close();
    /** The full path. */
    lang::String toString() const override;

private:
    static lang::String m_rootPath;

    SafeFileWriter* m_file;
    lang::String m_name;
};

} // namespace io

#endif
