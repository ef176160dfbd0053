/*
 * Decodes single pixels of DXT1, DXT3, DXT5 and ETC1 compressed surfaces into A8R8G8B8 values.
 * Each entry point finds the 4x4 block that holds the pixel and the pixel's position within it.
 * DXT colour comes from two RGB565 endpoints and a 2-bit index, and DXT3 and DXT5 add alpha from
 * the block's first 8 bytes. ETC1 adds a table modifier to a sub-block's base colour and clamps
 * the result.
 */
#include "CompressedBlocks.h"

#include <cstddef>

namespace gr {

/** ETC1 intensity modifiers by table codeword, indexed by the pixel's (msb << 1 | lsb). */
const int kModifierTable[8][4] = {
    {2, 8, -2, -8},
    {5, 17, -5, -17},
    {9, 29, -9, -29},
    {13, 42, -13, -42},
    {18, 60, -18, -60},
    {24, 80, -24, -80},
    {33, 106, -33, -106},
    {47, 183, -47, -183},
};

/** ETC1 differential colour delta: a 3-bit two's complement value. */
const int kLookup[8] = {0, 1, 2, 3, -4, -3, -2, -1};

namespace {

struct Rgba {
    int r, g, b, a;
};

uint16_t readLE16(const uint8_t* p) {
    // Little-endian: the first byte is the low one.
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t toArgb(const Rgba& c) {
    return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
}

DXTColBlock readColBlock(const uint8_t* p) {
    DXTColBlock b;
    b.col0 = readLE16(p);
    b.col1 = readLE16(p + 2);
    for (int i = 0; i < 4; ++i)
        b.rows[i] = p[4 + i];
    return b;
}

Rgba expand565(uint16_t c) {
    // Scales each channel to 0..255. For example, the 5-bit value 16 gives 16 * 255 / 31 = 131.
    return Rgba{((c >> 11) & 31) * 255 / 31, ((c >> 5) & 63) * 255 / 63, (c & 31) * 255 / 31, 255};
}

// Weighted mean with rounding: (2, 1, 1, 3) gives (2a + b + 1) / 3.
Rgba mix(const Rgba& a, const Rgba& b, int wa, int wb, int round, int div) {
    return Rgba{(wa * a.r + wb * b.r + round) / div, (wa * a.g + wb * b.g + round) / div,
                (wa * a.b + wb * b.b + round) / div, 255};
}

Rgba decodeColour(const DXTColBlock& block, bool allowThreeColour, int x, int y) {
    Rgba a = expand565(block.col0);
    Rgba b = expand565(block.col1);
    int index = (block.rows[y] >> (2 * x)) & 3;
    switch (index) {
    case 0: return a;
    case 1: return b;
    default: break;
    }
    // DXT1 with col0 <= col1 switches to three colours: index 2 is the mean and index 3 is
    // transparent black. DXT3 and DXT5 colour always uses the four-colour form.
    if (!allowThreeColour || block.col0 > block.col1)
        return index == 2 ? mix(a, b, 2, 1, 1, 3) : mix(a, b, 1, 2, 1, 3);
    return index == 2 ? mix(a, b, 1, 1, 0, 2) : Rgba{0, 0, 0, 0};
}

int dxt3Alpha(const uint8_t* block, int x, int y) {
    // Four bits per pixel and 16 per row; multiplying by 17 maps 15 to 255.
    return ((readLE16(block + 2 * y) >> (4 * x)) & 15) * 17;
}

int dxt5Alpha(const uint8_t* block, int x, int y) {
    int a0 = block[0];
    int a1 = block[1];
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    // The 48 index bits hold 3 bits per pixel in row-major order, starting at byte 2.
    int code = int((bits >> (3 * (4 * y + x))) & 7);
    if (code == 0)
        return a0;
    if (code == 1)
        return a1;
    // a0 > a1 gives six interpolated steps; for example, code 2 with a0 255 and a1 0 gives (6 *
    // 255 + 3) / 7 = 219. Otherwise there are four steps plus fixed 0 and 255.
    if (a0 > a1) {
        int i = code - 1;
        return ((7 - i) * a0 + i * a1 + 3) / 7;
    }
    if (code == 6)
        return 0;
    if (code == 7)
        return 255;
    int i = code - 1;
    return ((5 - i) * a0 + i * a1 + 2) / 5;
}

int clampByte(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

int extend4(int c) {
    return (c << 4) | c;
}

int extend5(int c) {
    // Repeats the top bits into the low bits, so 31 becomes 255 and 16 becomes 132.
    return (c << 3) | (c >> 2);
}

/** Base colour channel of sub-block 0 or 1 from the channel's byte of the block header. */
int etc1Base(uint8_t byte, bool differential, int subBlock) {
    if (!differential)
        return extend4(subBlock == 0 ? byte >> 4 : byte & 15);
    int c = byte >> 3;
    if (subBlock == 1)
        c = (c + kLookup[byte & 7]) & 31;
    return extend5(c);
}

} // namespace

uint32_t decodeDXTPixel(SurfaceFormat::SurfaceFormatType type, const uint8_t* data, int pitch, int x, int y) {
    size_t blockBytes = type == SurfaceFormat::DXT1 ? 8 : 16;
    // Blocks are 8 bytes for DXT1 and 16 otherwise. In the 16-byte blocks the alpha half comes
    // first, so colour sits at offset 8.
    const uint8_t* block = data + ptrdiff_t(y / 4) * pitch + size_t(x / 4) * blockBytes;
    int bx = x & 3;
    int by = y & 3;
    if (type == SurfaceFormat::DXT1)
        return toArgb(decodeColour(readColBlock(block), true, bx, by));
    Rgba c = decodeColour(readColBlock(block + 8), false, bx, by);
    c.a = type == SurfaceFormat::DXT3 ? dxt3Alpha(block, bx, by) : dxt5Alpha(block, bx, by);
    return toArgb(c);
}

uint32_t decodeETC1Pixel(const uint8_t* data, int blocksPerRow, int x, int y) {
    const uint8_t* block = data + (ptrdiff_t(y / 4) * blocksPerRow + x / 4) * 8;
    int bx = x & 3;
    int by = y & 3;
    // Byte 3 holds the two codewords in bits 7-5 and 4-2, the differential flag in bit 1 and the
    // flip flag in bit 0. Flipped blocks split into top and bottom halves, others into left and
    // right halves.
    bool differential = (block[3] & 2) != 0;
    bool flipped = (block[3] & 1) != 0;
    int subBlock = flipped ? (by >= 2) : (bx >= 2);
    int codeword = subBlock == 0 ? block[3] >> 5 : (block[3] >> 2) & 7;

    // Pixel indices run down the columns: bit (4x + y) of the low word, msb 16 bits above.
    uint32_t indices = (uint32_t(block[4]) << 24) | (uint32_t(block[5]) << 16) | (uint32_t(block[6]) << 8) | block[7];
    int bit = 4 * bx + by;
    // Example: pixel (1, 2) takes its low selector bit from bit 6 and its high bit from bit 22.
    int selector = int((((indices >> (bit + 16)) & 1) << 1) | ((indices >> bit) & 1));
    int modifier = kModifierTable[codeword][selector];

    Rgba c{clampByte(etc1Base(block[0], differential, subBlock) + modifier),
           clampByte(etc1Base(block[1], differential, subBlock) + modifier),
           clampByte(etc1Base(block[2], differential, subBlock) + modifier), 255};
    return toArgb(c);
}

} // namespace gr
