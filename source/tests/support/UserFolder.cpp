/*
 * Remembers the stream roots it found, points both per-user streams at this folder, and gives the
 * found roots back at its end.
 */
#include "UserFolder.h"

#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>

UserFolder::UserFolder()
    : m_foundInput(io::AppDataInputStream::rootPath()), m_foundOutput(io::AppDataOutputStream::rootPath()) {
    use();
}

UserFolder::~UserFolder() {
    io::AppDataInputStream::setRootPath(m_foundInput);
    io::AppDataOutputStream::setRootPath(m_foundOutput);
}

void UserFolder::use() const {
    io::AppDataInputStream::setRootPath(path().c_str());
    io::AppDataOutputStream::setRootPath(path().c_str());
}
