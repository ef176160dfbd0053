#ifndef IMG_PNGDECODER_H
#define IMG_PNGDECODER_H

#include <png.h>

#include <cstdint>
#include <exception>

namespace io {
class InputStream;
}

namespace img {

/**
 * The libpng side of the PNG reader. libpng reports errors by longjmp, so
 * every libpng call sits in one of the two setjmp functions below, which
 * hold nothing with a destructor; a stream exception raised inside the read
 * callback is parked and rethrown by rethrowPending once libpng has unwound.
 */
class PngDecoder {
public:
    /** Creates the libpng objects; png() or info() is null when that failed. */
    explicit PngDecoder(io::InputStream* in);
    /** Destroys the libpng objects, also when an exception leaves the reader. */
    ~PngDecoder();

    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

    /**
     * Reads the header after the 8 consumed signature bytes and sets up the
     * transforms: bit depths below 8 expanded, 16 scaled to 8, transparency
     * of deep images to alpha, interlacing handled. Fills the fields below
     * and, for palette images, palette (1024 bytes) with "A8R8G8B8" entries:
     * 0xFF everywhere, then the file's colours and transparency values.
     * False on a libpng error.
     */
    bool readHeader(uint8_t* palette);

    /** Decodes all rows; rows holds height() row pointers. False on a libpng error. */
    bool readRows(uint8_t** rows);

    /** After a failure: rethrows the stream's exception when the failure came from there. */
    void rethrowPending() const;
    /** libpng's message of the last failure. */
    const char* message() const { return m_message; }

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    int bitDepth() const { return m_bitDepth; }
    int colourType() const { return m_colourType; }
    size_t rowBytes() const { return m_rowBytes; }

private:
    io::InputStream* m_in;
    png_structp m_png;
    png_infop m_info;
    std::exception_ptr m_pending;
    char m_message[256];
    uint32_t m_width;
    uint32_t m_height;
    int m_bitDepth;
    int m_colourType;
    size_t m_rowBytes;

    static void onError(png_structp png, png_const_charp message);
    static void onWarning(png_structp png, png_const_charp message);
    static void onRead(png_structp png, png_bytep data, size_t length);
    /** Reads exactly length bytes; returns an error text instead of throwing. */
    const char* fill(png_bytep data, size_t length) noexcept;

    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;
};

} // namespace img

#endif
