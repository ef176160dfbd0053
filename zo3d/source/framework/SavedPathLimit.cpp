#include <framework/SavedPathLimit.h>

#include <io/AppDataPath.h>
#include <io/IOException.h>
#include <lang/Format.h>

#include <cstring>

namespace framework {

namespace {

bool holds(const lang::String& folder, const lang::String& name) {
    try {
        io::appDataPath(folder, name);
        return true;
    } catch (const io::IOException&) {
        return false;
    }
}

} // namespace

lang::String savedPathTooLong(const lang::String& folder, const lang::String& name) {
    if (holds(folder, name))
        return lang::String();
    // The class's limits count the bytes of the folder's parts (a drive among them): the limit
    // named is the longest end of this very folder that holds the name.
    const int length = static_cast<int>(std::strlen(folder.c_str()));
    int fits = length - 1;
    while (fits > 0 && !holds(lang::String(folder.c_str() + length - fits), name))
        --fits;
    return lang::Format("The path of the folder for saved games \"{0}\" is too long: {1} bytes, where the "
                        "game's files need at most {2}. The game plays without saving.",
                        folder, length, fits)
        .format();
}

} // namespace framework
