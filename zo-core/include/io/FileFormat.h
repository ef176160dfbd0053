#ifndef IO_FILEFORMAT_H
#define IO_FILEFORMAT_H

#include <lang/String.h>

namespace io {

/** File kinds as told by the last three letters of a name. */
enum FileFormat {
    FILEFORMAT_UNKNOWN = 0,
    FILEFORMAT_BMP = 1,
    FILEFORMAT_TGA = 2,
    FILEFORMAT_JPG = 3,
    FILEFORMAT_DDS = 4,
    FILEFORMAT_PSD = 5,
    FILEFORMAT_PNG = 6,
    FILEFORMAT_PCX = 7,
    FILEFORMAT_PNM = 8,
    FILEFORMAT_GIF = 9,
    FILEFORMAT_TIF = 10,
    FILEFORMAT_NTX = 11,
    FILEFORMAT_PVR = 12,
    FILEFORMAT_WAV = 13,
    FILEFORMAT_MP3 = 14,
    FILEFORMAT_HGR = 15
};

/**
 * The format whose letters end name, compared without case. There is no
 * test for a '.', so "mybmp" is a BMP; names shorter than 5 are UNKNOWN.
 */
FileFormat guessFileFormat(const lang::String& name);

} // namespace io

#endif
