/*
 * Builds the binary sheet, composite and font files the resource tests load, each as a
 * ChunkBuilder header, one chunk of version 1 with its records, then end(). DataFolder pairs a
 * temporary folder with a NullContext whose default images are 256 x 256 without a texture. Its
 * log and corner lines have the folder path stripped, so tests can compare them against fixed
 * strings.
 */
#include "ResourceTestUtil.h"

namespace restest {

using zotest::ChunkBuilder;

std::string sheetFile(const std::string& image, const std::vector<SpriteDef>& sprites) {
    ChunkBuilder b;
    // The sprites() call writes the image name and record count; one sprite record per SpriteDef
    // follows.
    b.header().chunk("SPRT").i16(1).sprites(image, static_cast<int>(sprites.size()));
    for (const SpriteDef& s : sprites)
        b.sprite(s.name, s.x, s.y, s.width, s.height, s.pivotX, s.pivotY);
    return b.end().bytes();
}

std::string compoFile(const std::vector<CompoDef>& composites) {
    ChunkBuilder b;
    // Count of composites, then for each one its name, part count, and each part's sprite name
    // with x and y.
    b.header().chunk("COMP").i16(1).i16(static_cast<int>(composites.size()));
    for (const CompoDef& c : composites) {
        b.utf(c.name).i16(static_cast<int>(c.parts.size()));
        for (const PartDef& p : c.parts)
            b.utf(p.sprite).i16(p.x).i16(p.y);
    }
    return b.end().bytes();
}

// Each byte of glyphs becomes one code, with 8-pixel glyphs and tracking 1.
std::string fontFile(const std::string& image, const std::string& glyphs) {
    std::vector<int> codes;
    for (unsigned char c : glyphs)
        codes.push_back(c);
    return fontFile(image, codes, 8, 1);
}

std::string fontFile(const std::string& image, const std::vector<int>& codes, int glyphWidth, int tracking) {
    ChunkBuilder b;
    // After the image name come leading 12, the tracking value and the glyph count.
    b.header().chunk("FONT").i16(1).utf(image).i16(12).i16(tracking).i16(static_cast<int>(codes.size()));
    // In rows of 10 px, as many glyphs a row as the tests' 256-pixel images hold: a glyph outside its image is damage.
    const int perRow = 256 / glyphWidth;
    // With glyphWidth 8, perRow = 32, so glyph 33 lands at x = 1*8 = 8, y = 3*10... wait, y =
    // (33/32)*10 = 10.
    for (size_t i = 0; i < codes.size(); ++i) {
        const int n = static_cast<int>(i);
        // Each record holds the code's low 16 bits, x, y, width, height 10 and baseline 8.
        b.i16(codes[i] & 0xFFFF).i16(n % perRow * glyphWidth).i16(n / perRow * 10).i16(glyphWidth).i16(10).i16(8);
    }
    return b.end().bytes();
}

DataFolder::DataFolder() {
    ctx.defaults().texture = false;
    ctx.defaults().fixedWidth = 256;
    ctx.defaults().fixedHeight = 256;
}

std::string DataFolder::relative(std::string line) const {
    const std::string prefix = folder.path() + "/";
    // Every occurrence is erased, so a line naming several images loses each prefix.
    for (size_t at; (at = line.find(prefix)) != std::string::npos;)
        line.erase(at, prefix.size());
    return line;
}

std::vector<std::string> DataFolder::log() const {
    std::vector<std::string> out;
    for (const std::string& line : ctx.log())
        out.push_back(relative(line));
    return out;
}

std::vector<std::string> DataFolder::corners() const {
    std::vector<std::string> out;
    for (const std::string& line : ctx.corners())
        out.push_back(relative(line));
    return out;
}

} // namespace restest
