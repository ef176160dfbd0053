#ifndef GR_SURFACEFORMAT_H
#define GR_SURFACEFORMAT_H

#include <cstdint>

namespace gr {

/**
 * Pixel layout of a surface: bits per pixel and four channel masks, plus the
 * conversions between layouts. Channel names list channels from the most
 * significant bits of the pixel read as a little-endian integer, so
 * "A8R8G8B8" keeps alpha in the top byte and blue in the lowest.
 *
 * Channels are numbered 0 red, 1 green, 2 blue, 3 alpha. Every operation is
 * a pure function of its arguments and constant tables.
 */
class SurfaceFormat {
public:
    /** The enumerator name is the text name. Fixed width so that any 32-bit value read from a file is a valid value. */
    enum SurfaceFormatType : int32_t {
        UNKNOWN,
        R8G8B8,
        B8G8R8,
        A8R8G8B8,
        X8R8G8B8,
        X8B8G8R8,
        A8B8G8R8,
        R5G6B5,
        R5G5B5,
        R6G6B6,
        P4,
        P8,
        L8,
        A8L8,
        A1R5G5B5,
        X4R4G4B4,
        A4R4G4B4,
        A4B4G4R4,
        R4G4B4A4,
        A1B5G5R5,
        R5G5B5A1,
        R3G3B2,
        R3G2B3,
        A8,
        A8R3G3B2,
        A8R3G2B3,
        DXT1,
        DXT3,
        DXT5,
        RGB_PVRTC_GL_2BPP,
        RGBA_PVRTC_GL_2BPP,
        RGB_PVRTC_GL_4BPP,
        RGBA_PVRTC_GL_4BPP,
        ETC1_RGB_4BPP,
        R16F,
        G16R16F,
        A16B16G16R16F,
        R32F,
        G32R32F,
        A32B32G32R32F,
        D32,
        D24,
        D16,
        D24S8,
        SURFACEFORMAT_COUNT
    };

    /** UNKNOWN. */
    SurfaceFormat() : m_type(UNKNOWN) {}
    /** A value outside the table becomes UNKNOWN, so no lookup can leave the tables. */
    SurfaceFormat(SurfaceFormatType type) : m_type(type >= 0 && type < SURFACEFORMAT_COUNT ? type : UNKNOWN) {}
    /** The last table row (in value order) whose bits and masks all match; UNKNOWN when none does. */
    SurfaceFormat(int bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);
    /**
     * The type of that exact (case-sensitive) name.
     * @exception GraphicsException "Unknown surface format: {0}" for an unknown name or "UNKNOWN".
     */
    explicit SurfaceFormat(const char* name);

    SurfaceFormatType type() const { return m_type; }
    int bitsPerPixel() const;
    /** Non-zero alpha mask, or DXT1/3/5, or an RGBA PVRTC layout. False for the float layouts. */
    bool hasAlpha() const;
    /** 0 for compressed layouts and for a channel outside 0..3. */
    uint32_t getChannelMask(int channel) const;
    /** Set bits of the channel mask; 0 for compressed layouts and for a channel outside 0..3. */
    int getChannelBitCount(int channel) const;
    /** 256 for P8, 16 for P4, else 0. */
    int paletteEntries() const;
    /** The constant table name. */
    const char* toString() const;

    /**
     * Bytes of a width x height surface, including the DXT, PVRTC and ETC1
     * block rounding.
     * @exception GraphicsException "Invalid surface size {0}x{1} for {2}" for negative sizes, a result above
     * 2^31-1, or an ETC1 side of 4 or more that is not a multiple of 4.
     */
    int getMemoryUsage(int width, int height) const;

    /**
     * Converts count pixels from srcFormat into this format. A palette is
     * used only on a palettized side. Compressed layouts on either side
     * write nothing (unless both types are equal, which copies the bytes).
     */
    void copyPixels(void* dst, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                    const SurfaceFormat& srcFormat, const void* src,
                    const SurfaceFormat& srcPaletteFormat, const void* srcPalette, int count) const;

    /**
     * Converts a width x height rectangle row by row, decoding DXT1/3/5 and
     * ETC1 sources. For DXT, srcPitch is the byte size of one row of 4x4
     * blocks; for ETC1 it is unused (blocks per row = width / 4, rounded
     * up). PVRTC sources write nothing. A compressed source needs a
     * destination of at least 8 bits per pixel.
     * @exception GraphicsException "Invalid surface size {0}x{1} for {2}" for an ETC1 side of 4 or more
     * that is not a multiple of 4.
     */
    void copyPixels(void* dst, int dstPitch, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                    const SurfaceFormat& srcFormat, const void* src, int srcPitch,
                    const SurfaceFormat& srcPaletteFormat, const void* srcPalette, int width, int height) const;

    /**
     * Pixel (x, y) of a surface in this format as red, green, blue, alpha
     * in 0..1 (each an 8-bit value times 1/255). For DXT, pitch is the byte
     * size of a row of blocks; for ETC1, that of a row of pixels. PVRTC
     * gives all zeros.
     * @exception GraphicsException "Invalid surface size {0}x{1} for {2}" (width from the pitch, height
     * y + 1) for an ETC1 width of 4 or more that is not a multiple of 4.
     */
    void getPixel(int x, int y, const void* data, int pitch, const SurfaceFormat& paletteFormat,
                  const void* palette, float* rgba) const;

    bool operator==(const SurfaceFormat& other) const { return m_type == other.m_type; }
    bool operator!=(const SurfaceFormat& other) const { return m_type != other.m_type; }

private:
    SurfaceFormatType m_type;
};

/**
 * The format the OpenGL back ends store a texture of format in:
 * "R8G8B8" as "B8G8R8", "P8" and "A8R8G8B8" as "A8B8G8R8", others unchanged.
 */
SurfaceFormat convertToCompatibleSurfaceFormat(const SurfaceFormat& format);

/** One row of FORMATDESC: masks in channel order red, green, blue, alpha. */
struct SurfaceFormatDesc {
    SurfaceFormat::SurfaceFormatType type;
    int bitsPerPixel;
    uint32_t masks[4];
};

/** One row of HDR_INFO: the component index of each channel, or -1 when the layout lacks it. */
struct SurfaceFormatHdrInfo {
    SurfaceFormat::SurfaceFormatType type;
    int bitsPerComponent;
    int components[4];
};

/** Rows indexed by the type. */
extern const SurfaceFormatDesc FORMATDESC[SurfaceFormat::SURFACEFORMAT_COUNT];
extern const char* const FORMAT_NAMES[SurfaceFormat::SURFACEFORMAT_COUNT];
/** The float layouts R16F .. A32B32G32R32F, in type order. */
extern const SurfaceFormatHdrInfo HDR_INFO[6];

} // namespace gr

#endif
