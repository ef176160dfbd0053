#ifndef IMG_IMAGEREADER_H
#define IMG_IMAGEREADER_H

#include <gr/SurfaceFormat.h>
#include <io/ByteArrayInputStream.h>
#include <io/FileFormat.h>
#include <lang/Array.h>
#include <lang/Object.h>

#include <cstdint>

namespace img {

/**
 * Reads one BMP, TGA, PNG, NTX or PVR image from a stream and delivers its
 * surfaces converted into the pixel format the caller asks for.
 *
 * BMP, TGA and NTX rows are converted while they are read from the stream;
 * PNG and PVR are decoded whole by reset() and delivered from memory, one
 * surface (face-major, mip levels from the largest) per readSurface().
 *
 * Damaged files throw io::IOException naming the stream; sizes are checked
 * before anything is allocated, and a surface of more than 2048 x 1024 pixels
 * is refused before its pixels are read. The reader borrows the stream.
 */
class ImageReader : public lang::Object {
public:
    /** One decoded surface of the buffered formats. */
    struct Surface {
        lang::Array<uint8_t> data;
        int width = 0;
        int height = 0;
    };

    /** A reader without a stream. */
    ImageReader();
    /** Reads the header of in, as reset() does. */
    ImageReader(io::InputStream* in, io::FileFormat fmt);
    ~ImageReader() override;

    /**
     * Reads the header of a new file; a failure leaves the reader without surfaces.
     * @exception io::IOException for unsupported, damaged, short or too large files.
     * @exception lang::Exception for an unsupported PVR pixel type.
     */
    void reset(io::InputStream* in, io::FileFormat fmt);

    /**
     * Writes the next surface into dst in dstFormat, rows dstPitch bytes
     * apart. At most width x height pixels are written. PVRTC data comes
     * out only in its own format; for any other format nothing is written.
     * @exception io::IOException when no surface is left or the stream ends early.
     */
    void readSurface(void* dst, int dstPitch, int width, int height, const gr::SurfaceFormat& dstFormat,
                     const void* dstPalette, const gr::SurfaceFormat& dstPaletteFormat);

    int surfaceWidth() const { return m_width; }
    int surfaceHeight() const { return m_height; }
    const gr::SurfaceFormat& format() const { return m_format; }
    const gr::SurfaceFormat& paletteFormat() const { return m_paletteFormat; }
    /** 256 entries of up to 32 bits in paletteFormat(). */
    const void* paletteData() const { return m_palette; }
    int mipLevels() const { return m_mipLevels; }
    int surfaces() const { return m_surfaceCount; }
    int surfaceIndex() const { return m_surfaceIndex; }
    bool cubeMap() const { return m_cubeMap; }

    /** One read of n bytes; anything other than n bytes throws "Failed to read {0} bytes from {1}". */
    static void readFully(io::InputStream* in, void* buf, int n);

    /**
     * Reads count entries of bytesPerEntry (1..4) bytes, storing each as the
     * entry's bytes 2, 1, 0, 3 (missing bytes 0): blue, green, red(, alpha)
     * becomes the "X8B8G8R8" layout.
     */
    static void readColorMap(io::InputStream* in, int bytesPerEntry, int count, uint8_t* out);

    static uint32_t getUInt16LE(const void* p, int offset);
    static uint32_t getUInt32LE(const void* p, int offset);

private:
    io::InputStream* m_in;     // where rows come from: the caller's stream or the decompressed NTX body
    io::InputStream* m_source; // the caller's stream, named in messages
    int m_width;
    int m_height;
    int m_bitsPerPixel;
    int m_bytesPerScanline;
    int m_mipLevels;
    int m_surfaceCount;
    int m_surfaceIndex;
    uint8_t m_palette[1024];
    gr::SurfaceFormat m_format;
    gr::SurfaceFormat m_paletteFormat;
    io::FileFormat m_fileFormat;
    bool m_bottomUp;
    bool m_rle;
    bool m_cubeMap;
    lang::Array<Surface> m_surfaceBuffer;
    io::ByteArrayInputStream m_decompressed;

    void readHeader_bmp();
    void readHeader_tga();
    void readHeader_png();
    void readHeader_ntx();
    void readHeader_pvr();

    void readNtxBody(uint32_t words, int64_t bodyBytes);
    bool readScanlineFast(void* dst, int dstPitch, int width, int height, const gr::SurfaceFormat& dstFormat,
                          const gr::SurfaceFormat& dstPaletteFormat);
    void readScanlines(void* dst, int dstPitch, int width, int height, const gr::SurfaceFormat& dstFormat,
                       const void* dstPalette, const gr::SurfaceFormat& dstPaletteFormat);
    void readScanline_tgaRLE(uint8_t* row);
    void readBuffered(void* dst, int dstPitch, int width, int height, const gr::SurfaceFormat& dstFormat,
                      const void* dstPalette, const gr::SurfaceFormat& dstPaletteFormat);

    /** The name of the stream for messages. */
    lang::String streamName() const;
    /** Throws io::IOException "Corrupted image file {0}: {1}". */
    [[noreturn]] void corrupted(const char* reason) const;
    /**
     * Refuses sides above 65535 as damage and surfaces above 2048 x 1024 pixels as
     * "Failed to open {0}: too large, over 2097152 pixels".
     */
    void checkSize(int64_t width, int64_t height) const;

    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;
};

} // namespace img

#endif
