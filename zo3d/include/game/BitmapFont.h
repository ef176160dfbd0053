#ifndef GAME_BITMAPFONT_H
#define GAME_BITMAPFONT_H

#include <game/IFont.h>
#include <game/SpriteSheet.h>
#include <lang/Array.h>
#include <lang/Hash.h>
#include <lang/Hashtable.h>

namespace io {
class ByteArrayInputStream;
}

namespace game {

class ChunkFile;

/**
 * A font of glyph sprites cut from an atlas image, one per UTF-16 code unit,
 * each pivoted on its baseline. A character outside the basic plane is two
 * units, looked up one by one.
 */
class BitmapFont : public IFont {
public:
    static const int TAG = 0x464F4E54; // "FONT"

    /**
     * Reads a font file (or a headerless one). Every version-1 "FONT" chunk makes a sheet
     * over its image; the font keeps all of them, so every glyph stays drawable. Later
     * glyphs replace earlier ones of their code; leading and tracking are the last chunk's.
     * @exception io::IOException for a missing, malformed or cut file, also for a glyph table
     * that does not fill its chunk exactly, a glyph outside its image or a code given twice.
     * @exception lang::Exception from ctx->createImage, unchanged.
     */
    BitmapFont(gr::Context* ctx, const lang::String& fileName);
    /** The same from a file's bytes in memory; fileName names it and places its image. */
    BitmapFont(gr::Context* ctx, io::ByteArrayInputStream* bytes, const lang::String& fileName);

    void drawString(gr::Context* ctx, const lang::String& text, float x, float y, Anchor anchor) const override;
    void drawString(gr::Context* ctx, const lang::String& text, int begin, int count, float x, float y,
                    Anchor anchor) const override;
    lang::String filter(const lang::String& text) const override;
    int getStringWidth(const lang::String& text, int begin, int count) const override;
    int getMaxAscending() const override { return m_maxAscending; }
    int getMaxDescending() const override { return m_maxDescending; }
    int getLeading() const override { return m_leading; }
    int getTracking() const override { return m_tracking; }

    /**
     * The glyph widths of count units from begin of a 0-terminated text, plus tracking
     * between each two of them, also for units without a glyph: 0 units give -tracking.
     */
    int getStringWidth(const unsigned short* text, int begin, int count) const;
    /**
     * Draws count units from begin with the baseline and the start placed by the anchor;
     * a unit without a glyph is skipped without advancing.
     */
    void drawString(gr::Context* ctx, const unsigned short* text, int begin, int count, float x, float y,
                    Anchor anchor) const;

private:
    lang::Hashtable<unsigned short, Sprite*, lang::Hash<unsigned short> > m_glyphs;
    lang::Array<lang::Ptr<SpriteSheet> > m_sheets;
    int m_tracking;
    int m_maxAscending;
    int m_maxDescending;
    int m_leading;

    void read(gr::Context* ctx, io::ByteArrayInputStream* bytes, const lang::String& fileName);
    void readBody(gr::Context* ctx, ChunkFile& file, const lang::String& fileName);
    /** The units [begin, begin + count) cut to the text; an empty range for a negative begin or count. */
    static void clampRange(const unsigned short* text, int& begin, int& count);
};

} // namespace game

#endif
