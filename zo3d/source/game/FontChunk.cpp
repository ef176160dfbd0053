/*
 * Reads a glyph table: leading, tracking and a count, then six 16-bit fields for each glyph. The
 * code is read as unsigned, and a negative count reads no glyphs.
 */
#include <game/FontChunk.h>

namespace game {

FontChunk::Metrics FontChunk::readGlyphs(io::DataInputStream& in, lang::Array<GlyphRecord>& glyphs) {
    Metrics m;
    m.leading = in.readShort();
    m.tracking = in.readShort();
    const int count = in.readShort();
    for (int i = 0; i < count; ++i) {
        GlyphRecord g;
        g.code = static_cast<unsigned short>(in.readShort());
        g.x = in.readShort();
        g.y = in.readShort();
        g.width = in.readShort();
        g.height = in.readShort();
        g.baseline = in.readShort();
        glyphs.add(g);
    }
    return m;
}

} // namespace game
