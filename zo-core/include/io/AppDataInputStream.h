#ifndef IO_APPDATAINPUTSTREAM_H
#define IO_APPDATAINPUTSTREAM_H

#include <io/InputStream.h>

#include <cstdio>
#include <memory>

namespace io {

/** Input stream over a file in the per-user data folder; the file bundle is never consulted. */
class AppDataInputStream : public InputStream {
public:
    /** The folder of later streams, joined as io::appDataPath joins; "" (the start value) uses names unchanged. */
    static void setRootPath(const lang::String& path);
    static const lang::String& rootPath() { return m_rootPath; }

    /** Whether anything is at the name under the root folder (a link is followed). */
    static bool exists(const lang::String& name);

    /**
     * Opens the name under the root folder: only a regular file (a link is
     * followed to one), so that a pipe or device never holds the caller.
     * @exception IOException "Failed to open {0}" naming the full path, shortened to 128 characters,
     * followed by ": not a regular file" for anything else.
     */
    explicit AppDataInputStream(const lang::String& name);
    ~AppDataInputStream();

    AppDataInputStream(const AppDataInputStream&) = delete;
    AppDataInputStream& operator=(const AppDataInputStream&) = delete;

    int read(void* data, int size) override;
    bool seek(int offset, SeekMode mode) override;
    int available() const override;
    /** The full path. */
    lang::String toString() const override;

private:
    static lang::String m_rootPath;

    FILE* m_file;
    std::unique_ptr<char[]> m_buffer; // the file's stdio buffer, freed after it is closed
    lang::String m_name;
};

} // namespace io

#endif
