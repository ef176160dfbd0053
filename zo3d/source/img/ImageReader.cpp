/*
 * Parses BMP, TGA, PNG, NTX and PVR headers and delivers their pixels in a caller's surface
 * format, bounding every size taken from a file before it drives an allocation. reset clears all
 * state, then one readHeader_ function per format sets width, height, pixel and palette formats,
 * palette and surface count; the caller then calls readSurface once per surface. PNG and PVR are
 * decoded whole into m_surfaceBuffer during the header step, and readBuffered hands those surfaces
 * out in order, moving m_width and m_height on to the next one. BMP, TGA and NTX have one surface,
 * whose rows readScanlineFast or readScanlines pull from m_in at delivery. A compressed NTX body
 * is expanded into m_decompressed and m_in points at it, while m_source stays the caller's stream
 * for error messages.
 */
#include <img/ImageReader.h>

#include "PngDecoder.h"

#include <img/Image.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <lang/ByteTempBuffer.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/Huffman16.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>

namespace img {

typedef gr::SurfaceFormat SF;

namespace {

// Largest side and pixel count accepted from any file: a hostile header must
// not make the reader or its caller allocate without bound. The pixels are a
// few times those of the largest shipped picture (1005 x 432).
const int64_t MAX_SIDE = 65535;
// 2048 x 1024 = 2,097,152 pixels. checkSize multiplies in 64 bits, so even two 65535 sides give an
// exact product to compare.
const int64_t MAX_PIXELS = 2048 * 1024;

// A Huffman16 stream never needs more than its largest table (255 length
// entries, 65536 symbols), the bit count and 32 bits per word.
int64_t maxCompressedBytes(uint32_t words) {
    // Example: 1000 words allow 1 + 765 + 131072 + 4 + 4000 = 135842 bytes, and readNtxBody reads
    // no more than that.
    return 1 + 3 * 255 + 2 * 65536 + 4 + 4 * int64_t(words);
}

bool isCompressed(const SF& f) {
    // These are range tests over the type enumeration: any type declared between the two named
    // ends counts.
    return f.type() >= SF::DXT1 && f.type() <= SF::ETC1_RGB_4BPP;
}

bool isPvrtc(const SF& f) {
    return f.type() >= SF::RGB_PVRTC_GL_2BPP && f.type() <= SF::RGBA_PVRTC_GL_4BPP;
}

bool isFloat(const SF& f) {
    return f.type() >= SF::R16F && f.type() <= SF::A32B32G32R32F;
}

/** Pixel layouts an NTX file may store: uncompressed, not "P4", whole bytes per pixel. */
bool isNtxPixelFormat(int value) {
    // The range test runs before the cast, so the cast only ever sees values below the format
    // count.
    if (value < SF::R8G8B8 || value >= SF::SURFACEFORMAT_COUNT || value == SF::P4)
        return false;
    const SF f(static_cast<SF::SurfaceFormatType>(value));
    // Whole bytes per pixel let the row readers work in byte counts of width*bits/8.
    return !isCompressed(f) && f.bitsPerPixel() % 8 == 0;
}

/** NTX palette entries: 8 to 32 bits of a plain integer colour layout. */
bool isNtxPaletteFormat(const SF& f) {
    // Floats and formats that carry their own palette are refused, which keeps entries at 1 to 4
    // bytes, the sizes expandIndices writes.
    return f.bitsPerPixel() >= 8 && f.bitsPerPixel() <= 32 && f.paletteEntries() == 0 && !isCompressed(f) &&
           !isFloat(f);
}

/** The PVR pixel type's format; UNKNOWN when the type is not supported. */
SF pvrFormat(uint32_t flags) {
    // The low byte picks the type, and bit 0x8000 only chooses between the RGB and RGBA PVRTC
    // variants. Example: 0x8019 gives RGBA_PVRTC_GL_4BPP, 0x0019 gives RGB_PVRTC_GL_4BPP, and 20
    // gives UNKNOWN.
    const bool alpha = (flags & 0x8000) != 0;
    switch (flags & 0xFF) {
    case 16: return SF::R4G4B4A4;
    case 17: return SF::R5G5B5A1;
    case 18: return SF::A8B8G8R8;
    case 19: return SF::R5G6B5;
    case 21: return SF::B8G8R8;
    case 22: return SF::L8;
    case 23: return SF::A8L8;
    case 24: return alpha ? SF::RGBA_PVRTC_GL_2BPP : SF::RGB_PVRTC_GL_2BPP;
    case 25: return alpha ? SF::RGBA_PVRTC_GL_4BPP : SF::RGB_PVRTC_GL_4BPP;
    case 26: return SF::A8R8G8B8;
    case 54: return SF::ETC1_RGB_4BPP;
    default: return SF::UNKNOWN;
    }
}

/** Skips n bytes in steps the stream's int interface can take; stops early at the end. */
void skipBytes(io::InputStream* in, int64_t n) {
    while (n > 0) {
        // Each step is capped at INT_MAX. A skip returning 0 or less ends the loop silently,
        // leaving the rest unskipped.
        const int k = in->skip(int(std::min<int64_t>(n, INT_MAX)));
        if (k <= 0)
            return;
        n -= k;
    }
}

/**
 * Reads what is left of in, at most limit bytes: in one piece when the stream
 * knows its length, else in chunks. Returns the count actually read.
 */
int readRest(io::InputStream* in, int64_t limit, lang::Array<uint8_t>* out) {
    const int available = in->available();
    // A negative available() means the length is unknown: the limit then stays as given and reads
    // go in 65536-byte chunks. Example: limit 135842 reads 65536, 65536, then 4770 bytes.
    limit = std::min<int64_t>(limit, available >= 0 ? available : INT_MAX);
    const int64_t chunk = available >= 0 ? limit : 65536;
    int64_t size = 0;
    while (size < limit) {
        const int n = int(std::min(chunk, limit - size));
        // out grows before each read, so after a short read its size can exceed the returned
        // count; only the count is reliable.
        out->resize(int(size + n));
        const int got = in->read(out->begin() + size, n);
        // A read of 0 or less ends the loop, so reaching the end of the stream is not an error
        // here.
        if (got <= 0)
            break;
        size += got;
    }
    return int(size);
}

/** Writes the palette entry (1 to 4 bytes; other sizes write nothing) of each of count indices. */
void expandIndices(const uint8_t* indices, int count, const uint8_t* palette, int entrySize, uint8_t* out) {
    for (int i = 0; i < count; ++i, out += entrySize) {
        // Index i selects the bytes at indices[i]*entrySize, and out advances one entry per index,
        // so out needs count*entrySize bytes.
        const uint8_t* entry = palette + indices[i] * entrySize;
        switch (entrySize) {
        case 1: out[0] = entry[0]; break;
        case 2: std::memcpy(out, entry, 2); break;
        case 3: out[0] = entry[0], out[1] = entry[1], out[2] = entry[2]; break;
        case 4: std::memcpy(out, entry, 4); break;
        default: break;
        }
    }
}

/** True when the format's channels cover every bit of its whole bytes, so converting it into itself copies it. */
bool convertsAsCopy(const SF& f) {
    const int bits = f.bitsPerPixel();
    if (bits < 8 || bits > 32 || bits % 8 != 0)
        return false;
    const uint32_t all = f.getChannelMask(0) | f.getChannelMask(1) | f.getChannelMask(2) | f.getChannelMask(3);
    // 32 bits is handled apart because 1u << 32 is undefined. Example: a 16-bit format passes only
    // if its four masks OR to 0xFFFF.
    return all == (bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1);
}

/** A 16-bit x1r5g5b5 colour-map entry widened into an "X8B8G8R8" palette entry. */
void storeColor555(uint32_t v, uint8_t* out) {
    // Each 5-bit field moves to the top of a byte, so 31 becomes 248. Bits 10-14 go to byte 0 and
    // bits 0-4 to byte 2.
    out[0] = uint8_t(((v >> 10) & 31) << 3);
    out[1] = uint8_t(((v >> 5) & 31) << 3);
    out[2] = uint8_t((v & 31) << 3);
    out[3] = 0;
}

} // namespace

// A reader built here has no stream and 0 surfaces, so readSurface throws until reset parses a
// header.
ImageReader::ImageReader()
    : m_in(nullptr), m_source(nullptr), m_width(0), m_height(0), m_bitsPerPixel(0), m_bytesPerScanline(0),
      m_mipLevels(1), m_surfaceCount(0), m_surfaceIndex(0), m_palette{}, m_fileFormat(io::FILEFORMAT_UNKNOWN),
      m_bottomUp(false), m_rle(false), m_cubeMap(false) {}

ImageReader::ImageReader(io::InputStream* in, io::FileFormat fmt) : ImageReader() {
    reset(in, fmt);
}

ImageReader::~ImageReader() = default;

// Every field is cleared before the header parser runs, so a reused reader keeps nothing from its
// previous stream.
void ImageReader::reset(io::InputStream* in, io::FileFormat fmt) {
    m_in = in;
    // m_source keeps the caller's stream for messages even after readNtxBody repoints m_in.
    m_source = in;
    m_width = m_height = m_bitsPerPixel = m_bytesPerScanline = 0;
    m_mipLevels = 1;
    m_surfaceCount = m_surfaceIndex = 0;
    m_fileFormat = fmt;
    m_bottomUp = m_rle = m_cubeMap = false;
    m_format = SF::UNKNOWN;
    m_paletteFormat = SF::UNKNOWN;
    // A short colour map must never show an earlier file's entries.
    std::memset(m_palette, 0, sizeof m_palette);
    m_surfaceBuffer.clear();
    m_decompressed.reset(nullptr, 0);

    switch (fmt) {
    case io::FILEFORMAT_BMP: readHeader_bmp(); break;
    case io::FILEFORMAT_TGA: readHeader_tga(); break;
    case io::FILEFORMAT_PNG: readHeader_png(); break;
    case io::FILEFORMAT_NTX: readHeader_ntx(); break;
    case io::FILEFORMAT_PVR: readHeader_pvr(); break;
    default:
        // Any other format throws before anything is read.
        lang::throwError(
            io::IOException(lang::Format("Unsupported image file format while reading {0}", streamName())));
    }
}

lang::String ImageReader::streamName() const {
    return m_source ? m_source->toString() : lang::String();
}

void ImageReader::corrupted(const char* reason) const {
    lang::throwError(io::IOException(lang::Format("Corrupted image file {0}: {1}", streamName(), reason)));
}

void ImageReader::checkSize(int64_t width, int64_t height) const {
    // The side test runs first and reports corruption; a size within both side limits can still
    // fail as too large. Example: 2048 x 1025 passes the sides, but its 2,099,200 pixels exceed
    // MAX_PIXELS.
    if (width > MAX_SIDE || height > MAX_SIDE)
        corrupted("image side above 65535");
    if (width * height > MAX_PIXELS)
        lang::throwError(io::IOException(
            lang::Format("Failed to open {0}: too large, over {1d} pixels", streamName(), double(MAX_PIXELS))));
}

void ImageReader::readFully(io::InputStream* in, void* buf, int n) {
    // A single read call must return all n bytes; a stream that returns fewer, even one that would
    // deliver the rest later, makes this throw.
    if (in->read(buf, n) != n)
        lang::throwError(io::IOException(lang::Format("Failed to read {0} bytes from {1}", n, in->toString())));
}

void ImageReader::readColorMap(io::InputStream* in, int bytesPerEntry, int count, uint8_t* out) {
    assert(bytesPerEntry >= 1 && bytesPerEntry <= 4);
    // Bytes 0 and 2 swap and byte 3 stays, and bytes an entry lacks stay 0. Example: a 3-byte
    // entry 10 20 30 becomes 30 20 10 00; output is always 4 bytes per entry.
    static const int ORDER[4] = {2, 1, 0, 3};
    for (int i = 0; i < count; ++i, out += 4) {
        uint8_t entry[4] = {};
        readFully(in, entry, bytesPerEntry);
        for (int k = 0; k < 4; ++k)
            out[k] = entry[ORDER[k]];
    }
}

uint32_t ImageReader::getUInt16LE(const void* p, int offset) {
    const uint8_t* b = static_cast<const uint8_t*>(p) + offset;
    // The bytes are little-endian, read one by one, so host byte order and alignment do not
    // matter.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8;
}

uint32_t ImageReader::getUInt32LE(const void* p, int offset) {
    const uint8_t* b = static_cast<const uint8_t*>(p) + offset;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// ---------------------------------------------------------------------------
// Delivery

void ImageReader::readSurface(void* dst, int dstPitch, int width, int height, const gr::SurfaceFormat& dstFormat,
                              const void* dstPalette, const gr::SurfaceFormat& dstPaletteFormat) {
    // Each call uses up one surface; a call after the last throws instead of reading past it.
    if (m_surfaceIndex >= m_surfaceCount)
        lang::throwError(io::IOException(lang::Format("No surface left to read in {0}", streamName())));
    // Negative sizes are treated as an empty rectangle.
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The pixels of these formats were decoded during the header step, so readBuffered copies them
    // from memory and moves the index itself.
    if (m_fileFormat == io::FILEFORMAT_PNG || m_fileFormat == io::FILEFORMAT_PVR) {
        readBuffered(dst, dstPitch, width, height, dstFormat, dstPalette, dstPaletteFormat);
        return;
    }
    // The one stored surface is used up even when its rows fail to arrive.
    ++m_surfaceIndex;
    // The fast path either delivers the whole request or declines before reading, so readScanlines
    // starts at the same stream position.
    if (!readScanlineFast(dst, dstPitch, width, height, dstFormat, dstPaletteFormat))
        readScanlines(dst, dstPitch, width, height, dstFormat, dstPalette, dstPaletteFormat);
}

bool ImageReader::readScanlineFast(void* dst, int dstPitch, int width, int height, const gr::SurfaceFormat& dstFormat,
                                   const gr::SurfaceFormat& dstPaletteFormat) {
    // Only whole-width surfaces qualify, so that packed rows line up with the stored ones.
    if (m_fileFormat != io::FILEFORMAT_NTX || width != m_width || height > m_height)
        return false;

    // Direct path: the rows are stored in the caller's format and packed exactly, so one read
    // fills the destination. Stored rows below height stay unread.
    const int bytesPerPixel = m_format.bitsPerPixel() / 8;
    if (m_format == dstFormat && dstPaletteFormat == SF::UNKNOWN && dstPitch == width * bytesPerPixel) {
        readFully(m_in, dst, width * height * bytesPerPixel);
        return true;
    }

    // Palette path: P8 indices are expanded through m_palette straight into entries of the
    // caller's format, which must be the stored entry format.
    const int entrySize = m_paletteFormat.bitsPerPixel() / 8;
    if (m_paletteFormat != dstFormat || m_format != SF::P8 || dstPitch != width * entrySize)
        return false;
    // Indices come in batches of 16 rows. Example: width 100 and height 40 read 1600, 1600 and 800
    // bytes.
    const int ROWS_PER_READ = 16;
    lang::ByteTempBuffer buffer(width * ROWS_PER_READ);
    const uint8_t* indices = reinterpret_cast<const uint8_t*>(buffer.ptr());
    uint8_t* out = static_cast<uint8_t*>(dst);
    for (int y = 0; y < height; y += ROWS_PER_READ) {
        const int count = width * std::min(ROWS_PER_READ, height - y);
        readFully(m_in, buffer.ptr(), count);
        expandIndices(indices, count, m_palette, entrySize, out);
        out += int64_t(count) * entrySize;
    }
    return true;
}

void ImageReader::readScanlines(void* dst, int dstPitch, int width, int height, const gr::SurfaceFormat& dstFormat,
                                const void* dstPalette, const gr::SurfaceFormat& dstPaletteFormat) {
    // Pixels outside the smaller of the caller's and the file's sizes are dropped, yet every
    // stored row is still read so the stream stays in step.
    const int rowWidth = std::min(width, m_width);
    const int rows = std::min(height, m_height);
    const int bitsPerPixel = m_format.bitsPerPixel();
    lang::ByteTempBuffer buffer(2 * m_bytesPerScanline);
    uint8_t* row = reinterpret_cast<uint8_t*>(buffer.ptr());
    // m_bytesPerScanline includes BMP's padding to 4 bytes, so each plain read ends where the next
    // row begins.
    for (int r = 0; r < m_height; ++r) {
        if (m_rle)
            readScanline_tgaRLE(row);
        else
            readFully(m_in, row, m_bytesPerScanline);

        // r counts rows in stored order and y is the destination row; bottom-up files store the
        // last row first.
        const int y = m_bottomUp ? m_height - 1 - r : r;
        if (y >= rows || rowWidth == 0)
            continue;
        uint8_t* out = static_cast<uint8_t*>(dst) + int64_t(y) * dstPitch;
        if (dstFormat == m_format)
            std::memcpy(out, row, (int64_t(bitsPerPixel) * rowWidth + 7) / 8);
        else
            dstFormat.copyPixels(out, dstPaletteFormat, dstPalette, m_format, row, m_paletteFormat, m_palette,
                                 rowWidth);
    }
}

void ImageReader::readBuffered(void* dst, int dstPitch, int width, int height, const gr::SurfaceFormat& dstFormat,
                               const void* dstPalette, const gr::SurfaceFormat& dstPaletteFormat) {
    // PVR surfaces are ordered face by face, each face listing its mip levels from the largest.
    const Surface& s = m_surfaceBuffer[m_surfaceIndex];
    // ETC1 goes out raw only into ETC1; into any other format it is converted like the
    // uncompressed formats. When the raw check fails nothing is written, yet the surface still
    // counts as read.
    const bool raw = isPvrtc(m_format) || (m_format == SF::ETC1_RGB_4BPP && dstFormat == m_format);
    if (raw) {
        // PVRTC is never converted. Compressed blocks go out whole, and only
        // into a caller rectangle (so a buffer) at least as large as the surface.
        if (dstFormat == m_format && width >= s.width && height >= s.height)
            std::memcpy(dst, s.data.begin(), s.data.size());
    } else {
        // Source rows are tightly packed: surface width times bits per pixel / 8.
        const int srcPitch = int(int64_t(s.width) * m_format.bitsPerPixel() / 8);
        const int w = std::min(width, s.width);
        const int h = std::min(height, s.height);
        // When P8 goes into its own entry format and that format copies bit for bit, indices are
        // looked up per row instead of being converted.
        if (m_format == SF::P8 && dstFormat == m_paletteFormat && convertsAsCopy(dstFormat)) {
            // The conversion would copy each entry bit for bit: look the entries up directly.
            for (int y = 0; y < h; ++y)
                expandIndices(s.data.begin() + int64_t(y) * srcPitch, w, m_palette, dstFormat.bitsPerPixel() / 8,
                              static_cast<uint8_t*>(dst) + int64_t(y) * dstPitch);
        } else {
            dstFormat.copyPixels(dst, dstPitch, dstPaletteFormat, dstPalette, m_format, s.data.begin(), srcPitch,
                                 m_paletteFormat, m_palette, w, h);
        }
    }
    // After the last surface m_width and m_height keep the sizes just delivered; otherwise they
    // move to the next surface so the caller can size its rectangle.
    if (++m_surfaceIndex < m_surfaceCount) {
        m_width = m_surfaceBuffer[m_surfaceIndex].width;
        m_height = m_surfaceBuffer[m_surfaceIndex].height;
    }
}

// ---------------------------------------------------------------------------
// BMP

void ImageReader::readHeader_bmp() {
    uint8_t file[14];
    // The 14-byte file header holds a 2-byte id and, at offset 10, the pixel data's offset from
    // the start of the file.
    readFully(m_in, file, sizeof file);
    if (getUInt16LE(file, 0) != 0x4D42)
        lang::throwError(io::IOException(lang::Format("BMP {0} header corrupted, id invalid", streamName())));
    const int64_t dataOffset = getUInt32LE(file, 10);

    uint8_t info[64];
    readFully(m_in, info, 4);
    const int64_t size = getUInt32LE(info, 0);
    // The info header's first 4 bytes give its own size; the 64-byte array bounds the second read,
    // and only sizes 12, 40 and 64 are parsed.
    if (size < 12 || size > 64)
        lang::throwError(io::IOException(lang::Format("BMP {0} header corrupted, header wrong size", streamName())));
    readFully(m_in, info + 4, int(size - 4));

    int width, height, bitsPerPixel;
    int64_t colorsUsed = 0;
    int entrySize = 4;
    if (size == 40 || size == 64) {
        // Only the low 16 bits of width and height are kept, so neither exceeds 65535.
        width = int(getUInt32LE(info, 4) & 0xFFFF);
        height = int(getUInt32LE(info, 8) & 0xFFFF);
        const int planes = int(getUInt16LE(info, 12));
        bitsPerPixel = int(getUInt16LE(info, 14));
        const int64_t compression = getUInt32LE(info, 16);
        colorsUsed = getUInt32LE(info, 32);
        if (bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
            lang::throwError(io::IOException(
                lang::Format("BMP {0} header corrupted, invalid bits per pixel ({1})", streamName(), bitsPerPixel)));
        if (planes != 1)
            lang::throwError(
                io::IOException(lang::Format("BMP {0} header corrupted, invalid planes ({1})", streamName(), planes)));
        if (compression != 0)
            lang::throwError(io::IOException(lang::Format("BMP {0} header corrupted, invalid compression ({1})",
                                                          streamName(), double(compression))));
    } else if (size == 12) {
        // The 12-byte header has 16-bit sizes, and its colour entries are 3 bytes.
        width = int(getUInt16LE(info, 4));
        height = int(getUInt16LE(info, 6));
        bitsPerPixel = int(getUInt16LE(info, 10));
        if (bitsPerPixel != 8 && bitsPerPixel != 24)
            lang::throwError(io::IOException(
                lang::Format("BMP {0} header corrupted, invalid bits per pixel ({1})", streamName(), bitsPerPixel)));
        entrySize = 3;
    } else {
        lang::throwError(
            io::IOException(lang::Format("BMP {0} header corrupted, invalid compression ({1})", streamName(), 0)));
    }
    checkSize(width, height);

    // This gap lies between the headers and the pixels: the colour table takes its share and the
    // rest is skipped. Example: offset 1078, a 40-byte header and 8 bits with no colorsUsed give
    // 1024 table bytes and 1078-14-40-1024 = 0 to skip.
    int64_t skip = dataOffset - 14 - size;
    const bool palettized = bitsPerPixel <= 8;
    if (palettized) {
        // 12-byte headers always hold 256 entries; the others use colorsUsed when set, else 2^bits
        // (16 or 256).
        const int64_t count = size == 12 ? 256 : colorsUsed > 0 ? colorsUsed : int64_t(1) << bitsPerPixel;
        if (count > 256)
            lang::throwError(io::IOException(lang::Format("BMP {0} header corrupted, invalid no of used colors ({1})",
                                                          streamName(), double(count))));
        skip -= count * entrySize;
        if (skip < 0)
            corrupted("pixel data overlaps the colour table");
        readColorMap(m_in, entrySize, int(count), m_palette);
    } else if (skip < 0) {
        corrupted("pixel data overlaps the header");
    }
    skipBytes(m_in, skip);

    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    // Rows are padded to a multiple of 4 bytes: width 5 at 24 bits is (120+31)/32*4 = 16 bytes.
    m_bytesPerScanline = int((int64_t(width) * bitsPerPixel + 31) / 32 * 4);
    m_surfaceCount = 1;
    m_bottomUp = true;
    switch (bitsPerPixel) {
    case 32: m_format = SF::X8R8G8B8; break;
    case 24: m_format = SF::R8G8B8; break;
    case 16: m_format = SF::R5G5B5; break;
    case 8: m_format = SF::P8; break;
    default: m_format = SF::P4; break;
    }
    if (palettized)
        m_paletteFormat = SF::X8B8G8R8;
}

// ---------------------------------------------------------------------------
// TGA

void ImageReader::readHeader_tga() {
    uint8_t h[18];
    // The 18-byte header holds id length, map type, image type, colour-map start, length and entry
    // bits, and at 12 to 17 the width, height, depth and descriptor.
    readFully(m_in, h, sizeof h);
    const int idLength = h[0];
    const int mapType = h[1];
    const int imageType = h[2];
    const int mapFirst = int(getUInt16LE(h, 3));
    const int mapLength = int(getUInt16LE(h, 5));
    const int mapBits = h[7];
    const int width = int(getUInt16LE(h, 12));
    const int height = int(getUInt16LE(h, 14));
    const int depth = h[16];
    const int descriptor = h[17];

    // This refuses a map type above 1, depths that are not whole bytes, and descriptor bits 6-7
    // set.
    if (mapType > 1 || depth % 8 != 0 || (descriptor & 0xC0) != 0)
        lang::throwError(io::IOException(lang::Format("Invalid bits per pixel in {0}", streamName())));
    // Image types above 8 are taken as run-length coded.
    if (imageType > 8 && depth < 8)
        lang::throwError(
            io::IOException(lang::Format("RLE Targa ({0}) not supported with 4-bit images", streamName())));
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        lang::throwError(io::IOException(lang::Format("Invalid bits per pixel in {0}", streamName())));
    skipBytes(m_in, idLength);

    if (mapLength > 0) {
        // Only colour maps starting at entry 0 with at most 256 entries are accepted.
        if (mapLength > 256 || mapFirst != 0)
            lang::throwError(io::IOException(lang::Format("Invalid color map length in {0}", streamName())));
        if (mapBits == 15 || mapBits == 16) {
            // readColorMap's byte order would scatter 5-bit fields; widen them instead.
            for (int i = 0; i < mapLength; ++i) {
                uint8_t entry[2];
                readFully(m_in, entry, 2);
                storeColor555(getUInt16LE(entry, 0), m_palette + i * 4);
            }
        } else if (mapBits == 24 || mapBits == 32) {
            readColorMap(m_in, mapBits / 8, mapLength, m_palette);
        } else {
            lang::throwError(io::IOException(lang::Format("Invalid color map type in {0}", streamName())));
        }
    } else if (mapType == 1) {
        lang::throwError(io::IOException(lang::Format("Invalid color map type in {0}", streamName())));
    }
    checkSize(width, height);

    m_width = width;
    m_height = height;
    m_bitsPerPixel = depth;
    // TGA rows are unpadded: width times bytes per pixel.
    m_bytesPerScanline = width * depth / 8;
    m_surfaceCount = 1;
    // Rows run bottom-up unless descriptor bit 0x20 is set.
    m_bottomUp = (descriptor & 0x20) == 0;
    m_rle = imageType > 8;
    switch (depth) {
    case 8:
        // Without a colour map an 8-bit image is grey.
        m_format = mapLength > 0 ? SF::P8 : SF::L8;
        if (mapLength > 0)
            m_paletteFormat = SF::X8B8G8R8;
        break;
    case 16: m_format = SF::R5G5B5; break;
    case 24: m_format = SF::R8G8B8; break;
    default: m_format = SF::A8R8G8B8; break;
    }
}

// Each packet's low 7 bits give 1 to 128 pixels. With bit 0x80 a single pixel follows and repeats,
// else that many pixels follow; example: 0x83 repeats the next pixel 4 times. A run longer than
// the rest of the row fills the row only and is not carried to the next.
void ImageReader::readScanline_tgaRLE(uint8_t* row) {
    const int pixelSize = m_bitsPerPixel / 8;
    int filled = 0;
    // The loop fills exactly m_width pixels, so row needs m_width*pixelSize bytes.
    while (filled < m_width) {
        uint8_t packet;
        readFully(m_in, &packet, 1);
        const int count = (packet & 0x7F) + 1;
        const int stored = std::min(count, m_width - filled);
        if (packet & 0x80) {
            uint8_t pixel[4];
            readFully(m_in, pixel, pixelSize);
            for (int i = 0; i < stored; ++i)
                std::memcpy(row + (filled + i) * pixelSize, pixel, pixelSize);
        } else {
            // Packets never continue into the next row: surplus pixels are read and dropped.
            for (int i = 0; i < count; ++i) {
                uint8_t pixel[4];
                readFully(m_in, pixel, pixelSize);
                if (i < stored)
                    std::memcpy(row + (filled + i) * pixelSize, pixel, pixelSize);
            }
        }
        filled += stored;
    }
}

// ---------------------------------------------------------------------------
// PNG

void ImageReader::readHeader_png() {
    uint8_t signature[8] = {};
    // The 8-byte signature is consumed here, before the decoder takes the stream.
    const int got = m_in->read(signature, sizeof signature);
    if (got < 8 || !png_check_sig(signature, 8))
        lang::throwError(io::IOException(
            lang::Format("png_check_sig failed while loading \"{0}\". File is not png?", streamName())));

    PngDecoder decoder(m_in);
    if (!decoder.png())
        lang::throwError(
            io::IOException(lang::Format("png_create_read_struct failed while loading \"{0}\"", streamName())));
    if (!decoder.info())
        lang::throwError(
            io::IOException(lang::Format("png_create_info_struct failed while loading \"{0}\"", streamName())));
    // rethrowPending gets the first chance to throw; if it returns, the decoder's message is
    // reported as corruption.
    if (!decoder.readHeader(m_palette)) {
        decoder.rethrowPending();
        corrupted(decoder.message());
    }

    switch (decoder.colourType()) {
    case PNG_COLOR_TYPE_GRAY: m_format = SF::L8; break;
    case PNG_COLOR_TYPE_RGB: m_format = SF::B8G8R8; break;
    case PNG_COLOR_TYPE_PALETTE:
        m_format = SF::P8;
        m_paletteFormat = SF::A8R8G8B8;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: m_format = SF::A8L8; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: m_format = SF::A8B8G8R8; break;
    // Any other colour type is reported as corruption.
    default: corrupted("unsupported colour type");
    }
    // The sizes are checked before the decoder's values are narrowed to int.
    checkSize(decoder.width(), decoder.height());
    m_width = int(decoder.width());
    m_height = int(decoder.height());
    m_bitsPerPixel = m_format.bitsPerPixel();
    m_bytesPerScanline = m_format.getMemoryUsage(m_width, 1);
    // libpng writes rowBytes per row: it must be the row the surface holds.
    if (decoder.bitDepth() != 8 || decoder.rowBytes() != size_t(m_bytesPerScanline))
        corrupted("unexpected decoded row size");

    // The whole image is decoded now into one surface; rows holds each row's start, so the decoder
    // writes straight into it.
    m_surfaceBuffer.resize(1);
    Surface& surface = m_surfaceBuffer[0];
    surface.width = m_width;
    surface.height = m_height;
    surface.data.resize(m_bytesPerScanline * m_height, 0);
    lang::Array<uint8_t*> rows;
    rows.resize(m_height);
    for (int y = 0; y < m_height; ++y)
        rows[y] = surface.data.begin() + int64_t(y) * m_bytesPerScanline;
    if (!decoder.readRows(rows.begin())) {
        decoder.rethrowPending();
        corrupted(decoder.message());
    }
    // The surface counts as available only once all its rows have decoded.
    m_surfaceCount = 1;
}

// ---------------------------------------------------------------------------
// NTX

void ImageReader::readHeader_ntx() {
    uint8_t h[14];
    // The 14 bytes hold 16-bit little-endian fields for version, width, height, pixel format,
    // palette count and flags; bytes 12-13 are not used.
    readFully(m_in, h, sizeof h);
    const int version = int(getUInt16LE(h, 0));
    if (version < 259 || version > 260)
        lang::throwError(
            io::IOException(lang::Format("NTX file {0} has incorrect version ({1}, expected to be from {2} to {3}",
                                         streamName(), version, 259, 260)));
    const int width = int(getUInt16LE(h, 2));
    const int height = int(getUInt16LE(h, 4));
    const int pixelFormat = int(getUInt16LE(h, 6));
    const int paletteCount = int(getUInt16LE(h, 8));
    const int flags = int(getUInt16LE(h, 10));

    if (!isNtxPixelFormat(pixelFormat))
        corrupted("unsupported NTX pixel format");
    const SF stored(static_cast<SF::SurfaceFormatType>(pixelFormat));
    // With a palette the stored format describes the entries, and the pixels are 1-byte indices.
    if (paletteCount > 256 || (paletteCount > 0 && !isNtxPaletteFormat(stored)))
        corrupted("unsupported NTX palette");
    checkSize(width, height);
    // Example: 256 entries of a 32-bit format take 1024 bytes.
    const int paletteBytes = paletteCount * stored.bitsPerPixel() / 8;
    const int bytesPerPixel = paletteCount > 0 ? 1 : stored.bitsPerPixel() / 8;

    // Flag 2 marks a compressed body: a 4-byte word count precedes the Huffman16 data, and from
    // then on the palette and pixels come from the decompressed words.
    if (flags & 2) {
        uint8_t count[4];
        readFully(m_in, count, sizeof count);
        readNtxBody(getUInt32LE(count, 0), paletteBytes + int64_t(width) * height * bytesPerPixel);
    }

    m_width = width;
    m_height = height;
    m_format = stored;
    m_surfaceCount = 1;
    if (paletteCount > 0) {
        m_paletteFormat = stored;
        m_format = SF::P8;
        // This reads from m_in, which is the decompressed buffer when the body was compressed.
        readFully(m_in, m_palette, paletteBytes);
    }
    m_bitsPerPixel = m_format.bitsPerPixel();
    // NTX rows are unpadded.
    m_bytesPerScanline = width * bytesPerPixel;
}

void ImageReader::readNtxBody(uint32_t words, int64_t bodyBytes) {
    // Each word holds 2 bytes, so a body needs at most (bodyBytes+1)/2 words. Example: a 9-byte
    // body allows 5 words.
    if (words > (bodyBytes + 1) / 2)
        corrupted("NTX word count larger than the image");

    lang::Array<uint8_t> packed;
    // The read stops at maxCompressedBytes(words) even when the stream holds more.
    const int packedSize = readRest(m_in, maxCompressedBytes(words), &packed);
    // Every word takes at least one bit, so a short body cannot claim a huge image.
    if (words > 8 * int64_t(packedSize))
        corrupted("NTX word count larger than its compressed data");

    // The words are stored little-endian, as the decoder writes them on this host.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "NTX bodies are decoded in place as little-endian words");
    // The buffer is sized at 2 bytes per word, the amount the decompressor fills.
    m_decompressed.reset(nullptr, int(2 * int64_t(words)));
    lang::Huffman16 decoder;
    decoder.decompress(packed.begin(), packedSize, reinterpret_cast<unsigned short*>(m_decompressed.data()),
                       int(words));
    // All later header and pixel reads come from the decompressed words.
    m_in = &m_decompressed;
}

// ---------------------------------------------------------------------------
// PVR

void ImageReader::readHeader_pvr() {
    uint8_t h[52];
    readFully(m_in, h, 4);
    // The first 32-bit field is the header's size and must equal the 52 bytes read.
    if (getUInt32LE(h, 0) != sizeof h)
        corrupted("PVR header size is not 52");
    readFully(m_in, h + 4, sizeof h - 4);
    // Height comes before width in the header, and the mip-map field counts levels beyond the
    // first.
    const int64_t height = getUInt32LE(h, 4);
    const int64_t width = getUInt32LE(h, 8);
    const int64_t mipLevels = int64_t(getUInt32LE(h, 12)) + 1;
    const uint32_t flags = getUInt32LE(h, 16);
    const int64_t faces = getUInt32LE(h, 48);

    if (width == 0 || height == 0)
        corrupted("PVR texture without pixels");
    checkSize(width, height);
    // Example: 256 x 64 allows at most 1 + 8 = 9 levels. The largest accepted side, 65535, allows
    // 16, which keeps m inside the 32-entry arrays below.
    if (mipLevels > 1 + Image::mipMapsInFullChain(int(width), int(height)))
        corrupted("PVR mip-map count above the full chain");
    // The face count must lie between 1 and 6.
    if (faces < 1 || faces > 6)
        corrupted("PVR number of surfaces outside 1 to 6");
    const SF format = pvrFormat(flags);
    if (format == SF::UNKNOWN)
        lang::throwError(lang::Exception(
            lang::Format("Unsupported surface format {0} while reading PVR texture: {1}", flags & 0xFF, streamName())));

    // Sizes of the levels of one face, checked before anything is allocated.
    int levelWidth[32], levelHeight[32], levelBytes[32];
    int64_t faceBytes = 0;
    for (int m = 0; m < mipLevels; ++m) {
        // Level m is the base halved m times, never below 1: 100 x 30 gives 100x30, 50x15, 25x7,
        // 12x3, and so on.
        levelWidth[m] = int(std::max<int64_t>(1, width >> m));
        levelHeight[m] = int(std::max<int64_t>(1, height >> m));
        // ETC1 needs each level side to be below 4 or a multiple of 4; for example, 12 x 6 is
        // refused at level 0.
        const bool etc1Blocks =
            (levelWidth[m] < 4 || levelWidth[m] % 4 == 0) && (levelHeight[m] < 4 || levelHeight[m] % 4 == 0);
        if (format == SF::ETC1_RGB_4BPP && !etc1Blocks)
            corrupted("ETC1 level size is not a multiple of 4");
        levelBytes[m] = format.getMemoryUsage(levelWidth[m], levelHeight[m]);
        faceBytes += levelBytes[m];
    }
    const int available = m_in->available();
    // When the stream knows its length, all faces must fit before anything is allocated, and the
    // product is taken in 64 bits.
    if (available >= 0 && faceBytes * faces > available)
        corrupted("PVR file shorter than its surfaces");

    m_width = levelWidth[0];
    m_height = levelHeight[0];
    // Bits per pixel come from the header field at offset 24, not from the format.
    m_bitsPerPixel = int(getUInt32LE(h, 24));
    m_mipLevels = int(mipLevels);
    m_surfaceCount = int(mipLevels * faces);
    m_cubeMap = (flags & 0x1000) != 0;
    m_format = format;
    m_surfaceBuffer.resize(m_surfaceCount);
    for (int f = 0; f < faces; ++f) {
        for (int m = 0; m < mipLevels; ++m) {
            // Surfaces are stored face-major, matching the order readBuffered hands them out.
            Surface& s = m_surfaceBuffer[int(f * mipLevels + m)];
            s.width = levelWidth[m];
            s.height = levelHeight[m];
            s.data.resize(levelBytes[m], 0);
            readFully(m_in, s.data.begin(), levelBytes[m]);
        }
    }
}

} // namespace img
