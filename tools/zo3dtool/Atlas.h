#ifndef ZO3DTOOL_ATLAS_H
#define ZO3DTOOL_ATLAS_H

#include <cstdint>
#include <string>
#include <vector>

namespace zo3dtool {

/**
 * One picture placed in an atlas; pixels are RGBA bytes, rows top-down. A border
 * repeats the picture's edge pixels around it, so that a filtered draw of the picture
 * alone blends its edge with itself rather than with the gap beside it; x and y are
 * where the picture itself starts.
 */
struct AtlasPicture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    int border = 0;
    int x = 0;
    int y = 0;
};

/** An RGBA canvas. */
struct AtlasImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

/**
 * The size of a PNG or any other image the engine reads.
 * @exception io::IOException for a missing or unreadable image.
 */
void imageSize(const std::string& path, int* width, int* height);

/** Reads an image as RGBA. @exception io::IOException for a missing or unreadable image. */
AtlasPicture readPicture(const std::string& path);

/**
 * Places the pictures with their borders on shelves no wider than maxWidth, tallest
 * first (then by name), left to right, padding pixels apart, and returns the atlas
 * size, without pixels yet. A picture wider than maxWidth with its borders is refused
 * by the caller beforehand.
 */
AtlasImage placeShelves(std::vector<AtlasPicture>& pictures, int maxWidth, int padding);

/** Makes the pixels of a placed atlas, with the pictures and their borders copied in. */
void fillAtlas(AtlasImage& atlas, const std::vector<AtlasPicture>& pictures);

/** Multiplies every colour by its alpha, rounded: what the 2D blend (one, one minus source alpha) expects. */
void premultiply(AtlasImage& image);

/** An 8-bit RGBA PNG with no time stamp, so the same pixels always give the same bytes. */
std::string encodePng(const AtlasImage& image);

} // namespace zo3dtool

#endif
