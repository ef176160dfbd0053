/*
 * Finds the build tree root once, by walking up from the running program's path to the first
 * folder holding CMakeCache.txt, and joins relative paths onto it.
 */
#include "TreePath.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace zotest {

namespace {

fs::path findTreeRoot() {
    // /proc/self/exe is a Linux link to the running program.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    for (fs::path folder = program.parent_path();; folder = folder.parent_path()) {
        if (fs::exists(folder / "CMakeCache.txt"))
            return folder;
        // Reaching the filesystem root without a match ends the loop by throwing instead of
        // looping forever.
        if (folder == folder.root_path())
            throw std::runtime_error("no build tree (CMakeCache.txt) above " + program.string());
    }
}

} // namespace

std::string treePath(const std::string& relative) {
    // Found on the first call only; if that search throws, the next call searches again.
    static const fs::path root = findTreeRoot();
    return (root / relative).lexically_normal().string();
}

} // namespace zotest
