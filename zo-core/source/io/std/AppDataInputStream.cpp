/*
 * Reads a named file under a root path that every instance shares, so setRootPath must come before
 * streams are made. Each stream opens its file once as a regular file, and StdioFile handles its
 * reads, seeks and counts.
 */
#include "StdioFile.h"

#include <io/AppDataInputStream.h>
#include <io/AppDataPath.h>

#include <climits>

#include <sys/stat.h>

namespace io {

lang::String AppDataInputStream::m_rootPath;

void AppDataInputStream::setRootPath(const lang::String& path) {
    m_rootPath = path;
}

bool AppDataInputStream::exists(const lang::String& name) {
    struct stat st;
    return stat(appDataPath(m_rootPath, name).c_str(), &st) == 0;
}

AppDataInputStream::AppDataInputStream(const lang::String& name) : m_file(nullptr), m_name(appDataPath(m_rootPath, name)) {
    // LLONG_MAX sets no size limit, and the measured size is not needed. A throw here means no
    // file is open, and the destructor does not run.
    m_file = StdioFile::openRegularForReading(m_name, m_name, LLONG_MAX, m_buffer, nullptr);
}

AppDataInputStream::~AppDataInputStream() {
    std::fclose(m_file);
}

int AppDataInputStream::read(void* data, int size) {
    return StdioFile::read(m_file, data, size, m_name);
}

bool AppDataInputStream::seek(int offset, SeekMode mode) {
    return StdioFile::seek(m_file, offset, mode);
}

int AppDataInputStream::available() const {
    return StdioFile::bytesToEnd(m_file, m_name);
}

lang::String AppDataInputStream::toString() const {
    return m_name;
}

} // namespace io
