#include "SafeFileWriter.h"

#include <io/AppDataOutputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>

namespace io {

lang::String AppDataOutputStream::m_rootPath;

void AppDataOutputStream::setRootPath(const lang::String& path) {
    m_rootPath = path;
}

AppDataOutputStream::AppDataOutputStream(const lang::String& name) : m_file(nullptr), m_name(PathName(m_rootPath, name).toString()) {
    m_file = SafeFileWriter::create(m_name);
    if (!m_file)
        lang::throwError(IOException(lang::Format("Failed to open {0} for writing", m_name)));
}

AppDataOutputStream::~AppDataOutputStream() {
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
