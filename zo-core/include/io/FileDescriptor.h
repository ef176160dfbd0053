#ifndef IO_FILEDESCRIPTOR_H
#define IO_FILEDESCRIPTOR_H

#include <lang/String.h>

namespace io {

/** Where a bundle entry lies: its bundle file and its byte range there. */
struct FileDescriptor {
    lang::String bundle; // full path of the bundle file
    int offset = 0;
    int size = 0;
};

} // namespace io

#endif
