#ifndef IO_DATACORRUPTEDEXCEPTION_H
#define IO_DATACORRUPTEDEXCEPTION_H

#include <io/IOException.h>

namespace io {

/** Damaged data, such as a malformed bundle index. */
class DataCorruptedException : public IOException {
public:
    using IOException::IOException;
};

} // namespace io

#endif
