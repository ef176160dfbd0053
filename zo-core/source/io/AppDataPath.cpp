#include <io/AppDataPath.h>

#include <io/PathName.h>

namespace io {

lang::String appDataPath(const lang::String& root, const lang::String& name) {
    // Measured joined, so the limits stay those of the paths the game always built.
    const PathName joined(root, name);
    if (root.length() == 0)
        return joined.toString();
    const lang::String file = PathName(name.c_str()).toString();
    return root + "/" + (file.startsWith("/") ? file.c_str() + 1 : file.c_str());
}

} // namespace io
