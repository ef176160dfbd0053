#ifndef GR_COMPRESSEDBLOCKS_H
#define GR_COMPRESSEDBLOCKS_H

#include <gr/SurfaceFormat.h>

#include <cstdint>

namespace gr {

/** The colour part of a DXT block: two RGB565 endpoints and 16 two-bit indices, four per row. */
struct DXTColBlock {
    uint16_t col0;
    uint16_t col1;
    uint8_t rows[4];
};

/**
 * Pixel (x, y) of a "DXT1", "DXT3" or "DXT5" surface as an A8R8G8B8 value.
 * pitch is the byte size of one row of 4x4 blocks.
 */
uint32_t decodeDXTPixel(SurfaceFormat::SurfaceFormatType type, const uint8_t* data, int pitch, int x, int y);

/** Pixel (x, y) of an ETC1 surface with blocksPerRow blocks per row, as an opaque A8R8G8B8 value. */
uint32_t decodeETC1Pixel(const uint8_t* data, int blocksPerRow, int x, int y);

} // namespace gr

#endif
