#ifndef IO_FILEINPUTSTREAM_H
#define IO_FILEINPUTSTREAM_H

#include <io/InputStream.h>

#include <climits>
#include <cstdio>
#include <memory>

namespace io {

class FileBundle;

/**
 * Input stream over a file. When the process-wide bundle lists the name, the
 * stream reads that entry of its bundle file instead: it starts at the
 * entry's offset, ends at its size and cannot seek out of it. A plain file
 * ends likewise at the size it had when opened: what it gains later is
 * neither read nor counted.
 */
class FileInputStream : public InputStream {
public:
    /**
     * The bundle consulted by every new stream; set once at start-up and
     * never owned. Null means plain files only.
     */
    static FileBundle* sm_fileBundle;

    /**
     * Only a regular file opens, never waiting: a pipe, a device or a folder is refused.
     * @exception IOException "Failed to open {0}" naming name, shortened to 128 characters,
     * with ": not a regular file" for anything else; FileNotFoundException when nothing has that name.
     * A file, or bundle entry, of more than maxSize bytes is refused before anything is read:
     * IOException "Failed to open {0}: too large, over {1} bytes".
     */
    explicit FileInputStream(const lang::String& name, long long maxSize = LLONG_MAX);
    ~FileInputStream();

    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    int read(void* data, int size) override;
    int skip(int n) override;
    bool seek(int offset, SeekMode mode) override;
    int available() const override;
    /** The name given to the constructor, also for a bundle entry. */
    lang::String toString() const override;

private:
    FILE* m_file;
    std::unique_ptr<char[]> m_buffer; // the file's stdio buffer, freed after it is closed
    lang::String m_name;
    long long m_start; // where the stream's bytes begin in the file: the entry's offset, or 0
    long long m_size;  // the entry's size, or the file's when it was opened
    long long m_left;  // bytes left of m_size

    bool seekWithin(long long target);
};

} // namespace io

#endif
