/*
 * Loads a bitmap font from a chunk file and draws or measures UTF-16 text with it. Each glyph
 * table names an atlas image and lists glyph rectangles. Every glyph becomes a sprite whose pivot
 * sits on its baseline, stored in a map by character code. Text is turned into a 0-terminated
 * UTF-16 buffer and the requested range is clamped to its length. Drawing shifts the start point
 * for the anchor, then walks the range. Leading and tracking come from the last table read, while
 * ascent and descent are the largest over all glyphs.
 */
#include <game/BitmapFont.h>

#include <game/ChunkFile.h>
#include <game/FontChunk.h>
#include <gr/Context.h>
#include <gr/Image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

namespace game {

namespace {

/** A few times the largest shipped font (2 KB; its picture is read as an image). */
const int MAX_FONT_BYTES = 16 * 1024;

/** A text's UTF-16 units, 0-terminated, in room for byte length + 1 units. */
class Units {
public:
    // Short text is held in the buffer inside the object and longer text on the heap. m_units
    // points into whichever one was filled, so the pointer is good only while this object lives.
    explicit Units(const lang::String& text) {
        const int room = text.length() + 1;
        short* buf = m_local;
        if (room > LOCAL) {
            m_heap.resize(room);
            buf = m_heap.data();
        }
        text.getUTF16(buf, room);
        m_units = reinterpret_cast<const unsigned short*>(buf);
    }

    const unsigned short* get() const { return m_units; }

private:
    static const int LOCAL = 128;
    short m_local[LOCAL];
    std::vector<short> m_heap;
    const unsigned short* m_units;
};

bool insideImage(const GlyphRecord& g, const gr::Image& image) {
    return g.x >= 0 && g.y >= 0 && g.width >= 0 && g.height >= 0 && g.x + g.width <= image.width() &&
           g.y + g.height <= image.height();
}

} // namespace

BitmapFont::BitmapFont(gr::Context* ctx, const lang::String& fileName)
    : m_tracking(0), m_maxAscending(0), m_maxDescending(0), m_leading(0) {
    io::ByteArrayInputStream bytes;
    ChunkFile::load(fileName, bytes, MAX_FONT_BYTES);
    read(ctx, &bytes, fileName);
}

BitmapFont::BitmapFont(gr::Context* ctx, io::ByteArrayInputStream* bytes, const lang::String& fileName)
    : m_tracking(0), m_maxAscending(0), m_maxDescending(0), m_leading(0) {
    read(ctx, bytes, fileName);
}

void BitmapFont::read(gr::Context* ctx, io::ByteArrayInputStream* bytes, const lang::String& fileName) {
    ChunkFile file(bytes, fileName);
    // readHeader rewinds when the magic is absent, so the body is then read from the first byte.
    if (!file.readHeader(ChunkFile::SIZE_UNSIGNED)) {
        readBody(ctx, file, fileName);
        // A headerless file is one glyph table and nothing after it.
        if (bytes->available() != 0)
            file.malformed();
        return;
    }
    while (file.findChunk(TAG)) {
        // The glyph table fills its chunk: a count that disagrees with the chunk's length is damage.
        const int rest = bytes->available() - (file.chunkLength() - 2);
        readBody(ctx, file, fileName);
        if (bytes->available() != rest)
            file.malformed();
    }
}

void BitmapFont::readBody(gr::Context* ctx, ChunkFile& file, const lang::String& fileName) {
    io::DataInputStream& in = file.in();
    // Each table creates its own image and sheet, and the font keeps every sheet in m_sheets.
    gr::Image* image = ctx->createImage(ChunkFile::imagePath(fileName, in.readUTF()));
    lang::Ptr<SpriteSheet> sheet = new SpriteSheet(image);
    m_sheets.add(sheet);
    lang::Array<GlyphRecord> glyphs;
    const FontChunk::Metrics metrics = FontChunk::readGlyphs(in, glyphs);
    m_leading = metrics.leading;
    m_tracking = metrics.tracking;
    // Duplicate codes are caught only within one table. A glyph in a later table replaces an
    // earlier glyph with the same code.
    std::set<unsigned short> codes;
    for (const GlyphRecord& g : glyphs) {
        // A glyph outside its atlas, or a code given twice, is a damaged table, not a font.
        if (!insideImage(g, *image) || !codes.insert(g.code).second)
            file.malformed();
        // The largest baseline sets the ascent and the largest depth below the baseline sets the
        // descent, across every table read.
        m_maxAscending = std::max(m_maxAscending, g.baseline);
        m_maxDescending = std::max(m_maxDescending, g.height - g.baseline);
        char name[8];
        // A 16-bit code has at most five decimal digits, which fits the eight-byte name with its
        // terminator.
        std::snprintf(name, sizeof(name), "%u", static_cast<unsigned>(g.code));
        m_glyphs.put(g.code, sheet->createSprite(name, g.x, g.y, g.width, g.height, 0, g.baseline));
    }
}

// A negative begin or count gives an empty range. The end is the larger of the text length and
// begin, so a begin past the text gives a count of 0. With length 5, begin 3 and count INT_MAX,
// the 64-bit sum exceeds 5, so count becomes 2.
void BitmapFont::clampRange(const unsigned short* text, int& begin, int& count) {
    int n = 0;
    while (text[n])
        ++n;
    if (begin < 0 || count < 0) {
        begin = count = 0;
        return;
    }
    const int64_t end = std::max(n, begin);
    if (int64_t(begin) + count > end)
        count = static_cast<int>(end - begin);
}

int BitmapFont::getStringWidth(const unsigned short* text, int begin, int count) const {
    clampRange(text, begin, count);
    // Tracking is added between adjacent characters: glyphs 5 and 6 wide with tracking 1 give 1 +
    // 11 = 12.
    int64_t width = int64_t(count - 1) * m_tracking;
    for (int i = begin; i < begin + count; ++i) {
        if (const Sprite* glyph = m_glyphs.get(text[i]))
            width += glyph->getWidth();
    }
    return static_cast<int>(width);
}

void BitmapFont::drawString(gr::Context* ctx, const unsigned short* text, int begin, int count, float x, float y,
                            Anchor anchor) const {
    clampRange(text, begin, count);
    // Glyphs are drawn at their baseline pivot, so y is moved to the baseline. With ascent 10 and
    // descent 4, VCENTER adds 10 - 7 = 3.
    switch (anchor.vertical()) {
    case Anchor::TOP:
        y += m_maxAscending;
        break;
    case Anchor::VCENTER:
        y += m_maxAscending - ((m_maxAscending + m_maxDescending) >> 1);
        break;
    case Anchor::BOTTOM:
        y -= m_maxDescending;
        break;
    case Anchor::BASELINE:
    case Anchor::VPIVOT:
        break;
    }
    // The width is measured only when the anchor needs it: HCENTER moves left by half of it and
    // RIGHT by all of it.
    if (anchor.horizontal() == Anchor::HCENTER || anchor.horizontal() == Anchor::RIGHT) {
        const int width = getStringWidth(text, begin, count);
        x -= anchor.horizontal() == Anchor::HCENTER ? width >> 1 : width;
    }
    for (int i = begin; i < begin + count; ++i) {
        // Characters with no glyph are skipped and do not advance x.
        if (const Sprite* glyph = m_glyphs.get(text[i])) {
            glyph->draw(ctx, x, y, Anchor(Anchor::VPIVOT, Anchor::HPIVOT));
            x += glyph->getWidth() + m_tracking;
        }
    }
}

void BitmapFont::drawString(gr::Context* ctx, const lang::String& text, float x, float y, Anchor anchor) const {
    // The largest int count is cut down to the text's length by clampRange.
    drawString(ctx, text, 0, 2147483647, x, y, anchor);
}

void BitmapFont::drawString(gr::Context* ctx, const lang::String& text, int begin, int count, float x, float y,
                            Anchor anchor) const {
    // Empty text draws nothing. The Units temporary lives until the call returns, so its pointer
    // stays valid for the whole draw.
    if (text.length() > 0)
        drawString(ctx, Units(text).get(), begin, count, x, y, anchor);
}

int BitmapFont::getStringWidth(const lang::String& text, int begin, int count) const {
    return text.length() > 0 ? getStringWidth(Units(text).get(), begin, count) : 0;
}

lang::String BitmapFont::filter(const lang::String& text) const {
    const Units units(text);
    std::vector<short> kept;
    for (const unsigned short* u = units.get(); *u; ++u) {
        if (m_glyphs.containsKey(*u))
            kept.push_back(static_cast<short>(*u));
    }
    // fromUTF16 reads up to a 0 unit, so the terminator is appended after the kept units.
    kept.push_back(0);
    return lang::String::fromUTF16(kept.data());
}

} // namespace game
