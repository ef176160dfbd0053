/*
 * Resolves a folder to an absolute path without links or dot parts. It returns an empty string
 * when the path cannot be resolved, and also when the result is not a folder, setting errno to
 * ENOTDIR in that case.
 */
#include <io/ResolvedFolder.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace io {

lang::String resolvedFolder(const lang::String& folder) {
    // realpath allocates the result with malloc, so it is released with free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(folder.c_str(), nullptr), &std::free);
    if (!resolved)
        return lang::String();
    struct stat st;
    if (stat(resolved.get(), &st) != 0)
        return lang::String();
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return lang::String();
    }
    return resolved.get();
}

} // namespace io
