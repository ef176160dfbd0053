#ifndef ZO3D_TESTS_RESOURCETESTUTIL_H
#define ZO3D_TESTS_RESOURCETESTUTIL_H

#include "../../zo-core/tests/TempFolder.h"
#include "ChunkBuilder.h"
#include "NullContext.h"

#include <lang/Throwable.h>

#include <string>
#include <vector>

namespace restest {

/** One sprite record of a sheet file. */
struct SpriteDef {
    std::string name;
    int x, y, width, height, pivotX, pivotY;
};

/** A sheet file over image with the sprites. */
std::string sheetFile(const std::string& image, const std::vector<SpriteDef>& sprites);

/** A composite file: each composite is (name, {(sprite, x, y)...}). */
struct PartDef {
    std::string sprite;
    int x, y;
};
struct CompoDef {
    std::string name;
    std::vector<PartDef> parts;
};
std::string compoFile(const std::vector<CompoDef>& composites);

/**
 * A font file over image: glyphs 8 x 10 in a row, baseline 8 (ascending 8,
 * descending 2), leading 12, tracking 1.
 */
std::string fontFile(const std::string& image, const std::string& glyphs);
/** A font file over image: one glyph per UTF-16 code, glyphWidth x 10 in a row, baseline 8, leading 12. */
std::string fontFile(const std::string& image, const std::vector<int>& codes, int glyphWidth, int tracking);

/** The message of whatever f throws, or "<nothing thrown>". */
template <class F>
std::string thrown(F f) {
    try {
        f();
    } catch (const lang::Throwable& e) {
        return e.getMessage().format().c_str();
    }
    return "<nothing thrown>";
}

/**
 * A folder of data files and a headless context whose images need no files:
 * every image is 256 x 256 without a texture, so draws log source rectangles.
 */
struct DataFolder {
    TempFolder folder;
    NullContext ctx;

    DataFolder();

    std::string write(const std::string& name, const std::string& bytes) { return folder.write(name, bytes); }
    /** The log with the folder's path taken out of image names. */
    std::vector<std::string> log() const;
    /** "IMAGE X Y" of each draw, with the folder's path taken out. */
    std::vector<std::string> corners() const;
    std::string relative(std::string line) const;
};

} // namespace restest

#endif
