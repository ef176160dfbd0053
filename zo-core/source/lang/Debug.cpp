#include <lang/Debug.h>

namespace lang {

void Debug::printf(const char*, ...) {
}

const char* Debug::stripSourceFilename(const char* path) {
    const char* p = path;
    while (*p)
        ++p;
    for (int slashes = 0; p > path; --p) {
        if (p[-1] == '/' && ++slashes == 2)
            return p;
    }
    return path;
}

} // namespace lang
