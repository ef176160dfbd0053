#ifndef IO_FILENOTFOUNDEXCEPTION_H
#define IO_FILENOTFOUNDEXCEPTION_H

#include <io/IOException.h>

namespace io {

/** A file that cannot be opened or created. */
class FileNotFoundException : public IOException {
public:
    using IOException::IOException;
};

} // namespace io

#endif
