#ifndef GAME_FONTCHUNK_H
#define GAME_FONTCHUNK_H

#include <io/DataInputStream.h>
#include <lang/Array.h>

namespace game {

/** One glyph as a font file stores it: a UTF-16 unit, its rectangle of the image and its baseline. */
struct GlyphRecord {
    unsigned short code = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int baseline = 0; // from the rectangle's top
};

/**
 * The payload of a "FONT" chunk (and the whole of a headerless font file): the
 * image reference, int16 leading, tracking and count, and that many records of
 * six int16 values.
 */
class FontChunk {
public:
    /** Leading and tracking of a font body. */
    struct Metrics {
        int leading = 0;
        int tracking = 0;
    };

    /**
     * Reads what follows the image reference: the metrics, the count and the records;
     * a negative count reads none.
     * @exception io::IOException when the data ends early.
     */
    static Metrics readGlyphs(io::DataInputStream& in, lang::Array<GlyphRecord>& glyphs);
};

} // namespace game

#endif
