/*
 * Guesses a file format from the last three letters of a name, lowercased, so "a.PNG" gives
 * FILEFORMAT_BMP + 5; names under five characters give FILEFORMAT_UNKNOWN.
 */
#include <io/FileFormat.h>

#include <cstring>

namespace io {

FileFormat guessFileFormat(const lang::String& name) {
    static const char* const LETTERS[] = {"bmp", "tga", "jpg", "dds", "psd", "png", "pcx", "pnm",
                                          "gif", "tif", "ntx", "pvr", "wav", "mp3", "hgr"};
    const int n = name.length();
    if (n < 5)
        return FILEFORMAT_UNKNOWN;
    const lang::String last = lang::String().assign(name, n - 3, 3).toLowerCase();
    for (int i = 0; i < static_cast<int>(sizeof(LETTERS) / sizeof(LETTERS[0])); ++i) {
        if (std::strcmp(last.c_str(), LETTERS[i]) == 0)
            return static_cast<FileFormat>(FILEFORMAT_BMP + i);
    }
    return FILEFORMAT_UNKNOWN;
}

} // namespace io
