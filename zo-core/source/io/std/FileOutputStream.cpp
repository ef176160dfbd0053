/*
 * Writes a file by name through SafeFileWriter, so the old file stays until a successful close. A
 * file that cannot be created throws FileNotFoundException with errno's reason.
 */
#include "SafeFileWriter.h"

#include <cerrno>
#include <cstring>

#include <io/FileNotFoundException.h>
#include <io/FileOutputStream.h>

namespace io {

FileOutputStream::FileOutputStream(const lang::String& name) : m_file(SafeFileWriter::create(name)), m_name(name) {
    if (!m_file)
        lang::throwError(FileNotFoundException(lang::Format("Failed to open {0} for writing: {1}", name, std::strerror(errno))));
}

FileOutputStream::~FileOutputStream() {
    // Commits the file unless it was closed already or an exception is unwinding.
    delete m_file;
}

void FileOutputStream::write(const void* data, int size) {
    m_file->write(data, size, m_name);
}

void FileOutputStream::close() {
    m_file->close(m_name);
}

lang::String FileOutputStream::toString() const {
    return m_name;
}

} // namespace io
