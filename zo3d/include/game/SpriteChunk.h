#ifndef GAME_SPRITECHUNK_H
#define GAME_SPRITECHUNK_H

#include <io/DataInputStream.h>
#include <lang/Array.h>
#include <lang/String.h>

namespace game {

/** One sprite as a sheet file stores it: a named rectangle of the image and its pivot. */
struct SpriteRecord {
    lang::String name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int pivotX = 0;
    int pivotY = 0;
};

/**
 * The payload of a "SPRT" chunk (and the whole of a headerless sheet file):
 * the image reference, an int16 count and that many records of a name and
 * six int16 values.
 */
class SpriteChunk {
public:
    static const int TAG = 0x53505254; // "SPRT"

    /**
     * Reads the count and the records that follow the image reference; a negative
     * count reads none.
     * @exception io::IOException when the data ends early or a name's count is negative.
     */
    static void readSprites(io::DataInputStream& in, lang::Array<SpriteRecord>& sprites);
};

} // namespace game

#endif
