/*
 * Implements pack-font, which renders the chosen characters of a FreeType font at one pixel size
 * into white, premultiplied glyph cells, packs them into a 1024-pixel-wide atlas written as a PNG,
 * and writes a version-1 font chunk that names the PNG and gives each glyph's code, rectangle and
 * baseline; dumpFont prints such a chunk back. Cells are named by their four-digit hex code, and
 * the glyphs map ties each name back to its code and baseline after placeShelves has reordered the
 * cells.
 */
#include "FontCommands.h"

#include "Atlas.h"
#include "ChunkWriter.h"
#include "ToolInput.h"

#include <game/BitmapFont.h>
#include <game/ChunkFile.h>
#include <game/FontChunk.h>
#include <lang/UTFConverter.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace zo3dtool {

namespace {

// Glyph shelves no wider than this; a wider glyph is refused.
const int ATLAS_WIDTH = 1024;
// Glyph rectangles are written as shorts, so the atlas height stays within 32767.
const int MAX_ATLAS_HEIGHT = 32767;
const int MAX_PIXEL_SIZE = 1024;

struct FontOptions {
    std::string ttf;
    int px = 0;
    std::string chars;
    bool charsGiven = false;
    int tracking = 0;
    int padding = 1;
    std::string output;
};

FontOptions fontOptions(int argc, char** argv) {
    FontOptions o;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // Every option takes a value, so an argument in last place, known or not, is a usage
        // error.
        if (i + 1 == argc)
            throw UsageError();
        const char* value = argv[++i];
        if (a == "--ttf")
            o.ttf = value;
        else if (a == "--px")
            o.px = intOption(value, 1, MAX_PIXEL_SIZE);
        else if (a == "--chars")
            o.chars = value, o.charsGiven = true;
        else if (a == "--tracking")
            o.tracking = intOption(value, -32768, 32767);
        else if (a == "--padding")
            o.padding = intOption(value, 0, 255);
        else if (a == "-o")
            o.output = value;
        else
            throw UsageError();
    }
    // px stays 0 only when --px is absent, since intOption is given a minimum of 1.
    if (o.ttf.empty() || o.px == 0 || o.output.empty())
        throw UsageError();
    return o;
}

std::string codeText(int code) {
    char text[16];
    // At least four hex digits: 0x41 gives "U+0041", and 0x1F600 gives "U+1F600".
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

/** The characters to pack, in code order: the given ones, or printable ASCII and Latin-1. */
std::set<int> characters(const FontOptions& o) {
    std::set<int> codes;
    if (!o.charsGiven) {
        for (int c = 0x20; c <= 0x7E; ++c)
            codes.insert(c);
        for (int c = 0xA0; c <= 0xFF; ++c)
            codes.insert(c);
        return codes;
    }
    std::vector<int> given;
    if (!decodeUtf8(o.chars, &given))
        throw Refusal{"--chars", "not UTF-8 text"};
    for (int c : given) {
        // A font file's codes are single UTF-16 units.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0xFFFF)
            throw Refusal{"--chars", codeText(c) + " is not a single UTF-16 unit (surrogates and characters "
                                                   "beyond U+FFFF are refused)"};
        codes.insert(c);
    }
    if (codes.empty())
        throw Refusal{"--chars", "no characters"};
    // Codes and counts are written as shorts, hence the 32767 limit.
    if (codes.size() > 32767)
        throw Refusal{"--chars", "more than 32767 characters"};
    return codes;
}

/** A FreeType face at one pixel size, released on every way out. */
class Face {
public:
    Face(const std::string& path, int px) {
        // No destructor runs for a refused face: the library goes here.
        try {
            open(path, px);
        } catch (...) {
            release();
            throw;
        }
    }
    ~Face() { release(); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    FT_Face get() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;

    void open(const std::string& path, int px) {
        if (FT_Init_FreeType(&m_library))
            throw Refusal{path, "FreeType cannot start"};
        const FT_Error opened = FT_New_Face(m_library, path.c_str(), 0, &m_face);
        // A file that cannot be opened is told apart from one that FreeType opens but cannot
        // parse.
        if (opened == FT_Err_Cannot_Open_Resource)
            throw Refusal{path, "cannot be read"};
        if (opened)
            throw Refusal{path, "not a font FreeType can read"};
        if (FT_Set_Pixel_Sizes(m_face, 0, px))
            throw Refusal{path, "has no " + std::to_string(px) + " px size"};
    }

    // Clearing both handles keeps a second call, as from the destructor, from freeing them again;
    // the face goes before the library that made it.
    void release() {
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
        m_face = nullptr;
        m_library = nullptr;
    }
};

struct Glyph {
    int code;
    int baseline;
};

/**
 * The glyph's cell: as tall as its bitmap, from min(0, left) to max(advance, left + width)
 * across, so drawing at the advance never cuts a pixel. Pixels are premultiplied white.
 */
AtlasPicture renderGlyph(FT_Face face, int code, const std::string& where, int* baseline) {
    if (FT_Load_Char(face, code, FT_LOAD_RENDER))
        throw Refusal{where, codeText(code) + " cannot be rendered"};
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph with no rows, such as a space, has nothing to convert, so its pixel mode is not
    // checked.
    if (bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        throw Refusal{where, codeText(code) + " is not rendered in 8-bit grey"};
    const int left = slot->bitmap_left, width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    // The advance is in 1/64 pixels; adding 32 before the shift rounds to nearest, e.g. 600 gives
    // 632 >> 6 = 9.
    const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const int x0 = std::min(0, left);
    AtlasPicture p;
    char name[8];
    // Codes are at most 0xFFFF, so names are exactly four upper-case hex digits and sort in code
    // order.
    std::snprintf(name, sizeof name, "%04X", static_cast<unsigned>(code));
    p.name = name;
    // Example: left -1, width 8 and advance 7 give x0 -1 and a cell 8 wide; left 2, width 5 and
    // advance 10 give x0 0 and a cell 10 wide, with the bitmap from column 2.
    p.width = std::max(advance, left + width) - x0;
    p.height = rows;
    if (p.width > ATLAS_WIDTH)
        throw Refusal{where, codeText(code) + " is " + std::to_string(p.width) + " pixels wide, more than " +
                                 std::to_string(ATLAS_WIDTH)};
    p.rgba.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
    // Rows run down from buffer, or up from it when the pitch is negative.
    const unsigned char* top = bitmap.pitch < 0 ? bitmap.buffer - (rows - 1) * bitmap.pitch : bitmap.buffer;
    for (int r = 0; r < rows; ++r) {
        const unsigned char* row = top + r * bitmap.pitch;
        uint8_t* cell = &p.rgba[(static_cast<size_t>(r) * p.width + (left - x0)) * 4];
        for (int c = 0; c < width; ++c, cell += 4)
            cell[0] = cell[1] = cell[2] = cell[3] = row[c];
    }
    *baseline = slot->bitmap_top;
    return p;
}

void writeFontBody(io::DataOutputStream& out, const std::string& image, int leading, int tracking,
                   const std::vector<AtlasPicture>& cells, const std::map<std::string, Glyph>& glyphs) {
    out.writeUTF(image.c_str());
    out.writeShort(leading);
    out.writeShort(tracking);
    out.writeShort(static_cast<int>(cells.size()));
    for (const AtlasPicture& p : cells) {
        // Each cell was entered in glyphs under its name when it was rendered, so at() finds it.
        const Glyph& g = glyphs.at(p.name);
        for (int v : {g.code, p.x, p.y, p.width, p.height, g.baseline})
            out.writeShort(v);
    }
}

/** The character of a unit, or U+FFFD for one a terminal would not show as itself. */
std::string printable(unsigned short code) {
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    char text[8] = {0};
    int written = 0;
    const lang::UTFConverter utf8(lang::UTFConverter::ENCODING_UTF8);
    // The last byte is kept zero, so the text stays terminated.
    utf8.encode(text, text + sizeof text - 1, &written, control || surrogate ? 0xFFFD : code);
    return text;
}

} // namespace

int packFont(int argc, char** argv) {
    const FontOptions o = fontOptions(argc, argv);
    const std::set<int> codes = characters(o);
    const Face face(o.ttf, o.px);
    std::vector<AtlasPicture> cells;
    std::map<std::string, Glyph> glyphs;
    int64_t area = 0;
    for (int code : codes) {
        // Index 0 is FreeType's missing glyph, so such codes are warned about and skipped.
        if (FT_Get_Char_Index(face.get(), code) == 0) {
            warn(o.ttf, codeText(code) + " is not in the font, skipped");
            continue;
        }
        int baseline = 0;
        cells.push_back(renderGlyph(face.get(), code, o.ttf, &baseline));
        glyphs[cells.back().name] = {code, baseline};
        // Cells beyond the largest atlas would only fill memory.
        area += int64_t(cells.back().width) * cells.back().height;
        // The bound is 1024 × 32767 = 33,553,408 pixels of cells, checked as each cell is added.
        if (area > int64_t(ATLAS_WIDTH) * MAX_ATLAS_HEIGHT)
            throw Refusal{o.ttf, "the glyphs need more than a " + std::to_string(ATLAS_WIDTH) + "x" +
                                     std::to_string(MAX_ATLAS_HEIGHT) + " atlas"};
    }
    if (cells.empty())
        throw Refusal{o.ttf, "holds none of the characters"};
    AtlasImage atlas = placeShelves(cells, ATLAS_WIDTH, o.padding);
    // Padding and uneven shelves can still need more rows than the area bound allowed for.
    if (atlas.height > MAX_ATLAS_HEIGHT)
        throw Refusal{o.ttf, "the glyphs need an atlas of " + std::to_string(atlas.height) + " rows, more than " +
                                 std::to_string(MAX_ATLAS_HEIGHT)};
    fillAtlas(atlas, cells);
    // placeShelves left the cells in height order; sorting by name puts them back in code order
    // for the chunk, after their positions are fixed.
    std::sort(cells.begin(), cells.end(),
              [](const AtlasPicture& a, const AtlasPicture& b) { return a.name < b.name; });

    // The PNG is named after the output's stem: output out/title.fnt gives title.png.
    const std::string image = std::filesystem::path(o.output).stem().string() + ".png";
    checkStringLength(image, o.output);
    // The face's line height is in 1/64 pixels and is rounded like the advance.
    const int leading = static_cast<int>((face.get()->size->metrics.height + 32) >> 6);
    ChunkWriter w;
    w.beginChunk(game::BitmapFont::TAG, 1);
    writeFontBody(w.out(), image, leading, o.tracking, cells, glyphs);
    w.endChunk();
    const std::string png = encodePng(atlas);
    // The PNG is saved before the font file that names it.
    saveFile(game::ChunkFile::imagePath(o.output.c_str(), image.c_str()).c_str(), png);
    saveFile(o.output, w.file());
    return 0;
}

void dumpFont(game::ChunkFile& f, const std::string& file) {
    // The image name comes first in the payload, before the metrics and glyphs that readGlyphs
    // reads.
    const lang::String image = f.in().readUTF();
    lang::Array<game::GlyphRecord> glyphs;
    const game::FontChunk::Metrics m = game::FontChunk::readGlyphs(f.in(), glyphs);
    std::printf("  image %s (%s)\n", image.c_str(), game::ChunkFile::imagePath(file.c_str(), image).c_str());
    std::printf("  leading %d, tracking %d, %d glyphs\n", m.leading, m.tracking, glyphs.size());
    for (const game::GlyphRecord& g : glyphs) {
        std::printf("  %s %s rect %d %d %d %d baseline %d\n", codeText(g.code).c_str(), printable(g.code).c_str(),
                    g.x, g.y, g.width, g.height, g.baseline);
    }
}

} // namespace zo3dtool
