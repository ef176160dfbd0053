/*
 * Writes a named file under a root path that every instance shares, through SafeFileWriter. The
 * target is replaced only on close or on a normal destruction, and a failure leaves the old file.
 */
#include "SafeFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>

#include <io/AppDataOutputStream.h>
#include <io/AppDataPath.h>
#include <io/IOException.h>

namespace io {

lang::String AppDataOutputStream::m_rootPath;

void AppDataOutputStream::setRootPath(const lang::String& path) {
    m_rootPath = path;
}

bool AppDataOutputStream::rename(const lang::String& name, const lang::String& newName) {
    const lang::String from = appDataPath(m_rootPath, name);
    const lang::String to = appDataPath(m_rootPath, newName);
    // RENAME_NOREPLACE makes the rename fail when newName already exists, instead of overwriting
    // it; this is false on any failure.
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

AppDataOutputStream::AppDataOutputStream(const lang::String& name) : m_file(nullptr), m_name(appDataPath(m_rootPath, name)) {
    m_file = SafeFileWriter::create(m_name);
    if (!m_file)
        lang::throwError(IOException(lang::Format("Failed to open {0} for writing: {1}", m_name, std::strerror(errno))));
}

AppDataOutputStream::~AppDataOutputStream() {
    // Deleting the writer commits the file unless it was closed already or an exception is
    // unwinding.
    delete m_file;
}

void AppDataOutputStream::write(const void* data, int size) {
    m_file->write(data, size, m_name);
}

void AppDataOutputStream::close() {
    m_file->close(m_name);
}

lang::String AppDataOutputStream::toString() const {
    return m_name;
}

} // namespace io
