/*
 * Decodes a PNG from an io::InputStream through libpng. readHeader runs first, after the caller
 * has consumed the 8 signature bytes, and readRows then fills caller-owned rows of rowBytes()
 * bytes each. libpng pulls bytes through onRead and fill, and a libpng error jumps back to the
 * setjmp in whichever of the two is running, leaving its text in message(). A stream exception is
 * parked in m_pending for rethrowPending.
 */
#include "PngDecoder.h"

#include <io/InputStream.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace img {

// The object itself is the error pointer, so onError can find m_message.
PngDecoder::PngDecoder(io::InputStream* in)
    : m_in(in), m_png(nullptr), m_info(nullptr), m_message{}, m_width(0), m_height(0), m_bitDepth(0), m_colourType(0),
      m_rowBytes(0) {
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (m_png)
        m_info = png_create_info_struct(m_png);
}

PngDecoder::~PngDecoder() {
    if (m_png)
        png_destroy_read_struct(&m_png, &m_info, nullptr);
}

bool PngDecoder::readHeader(uint8_t* palette) {
    if (setjmp(png_jmpbuf(m_png)))
        return false;
    png_set_read_fn(m_png, this, onRead);
    // The stream is already 8 bytes in; without this libpng would expect the signature again.
    png_set_sig_bytes(m_png, 8);
    // Larger dimensions make png_read_info fail through onError.
    png_set_user_limits(m_png, 65535, 65535);
    // Ancillary chunks other than tRNS are of no use here, and libpng would
    // allocate whatever length a text or profile chunk states before finding
    // the file too short: skip them unread.
    png_set_keep_unknown_chunks(m_png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(m_png, m_info);

    // libpng 1.6 takes transforms only before png_read_update_info.
    const int depth = png_get_bit_depth(m_png, m_info);
    // png_set_expand also turns palette images into RGB and their transparency into alpha, so only
    // 8-bit palette images reach the palette branch below.
    if (depth < 8)
        png_set_expand(m_png);
    if (depth == 16)
        png_set_scale_16(m_png);
    // Shallower images already get tRNS as alpha from png_set_expand.
    if (depth > 8 && png_get_valid(m_png, m_info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(m_png);
    // Makes png_read_image run every interlace pass, so rows arrive whole.
    png_set_interlace_handling(m_png);
    png_read_update_info(m_png, m_info);

    // Read after the update, so these describe the transformed rows.
    m_width = png_get_image_width(m_png, m_info);
    m_height = png_get_image_height(m_png, m_info);
    m_bitDepth = png_get_bit_depth(m_png, m_info);
    m_colourType = png_get_color_type(m_png, m_info);
    m_rowBytes = png_get_rowbytes(m_png, m_info);

    if (m_colourType == PNG_COLOR_TYPE_PALETTE) {
        // Entry i sits at bytes 4i to 4i+3 as blue, green, red, alpha, e.g. entry 2 from byte 8;
        // entries the file omits stay opaque white.
        std::memset(palette, 0xFF, 1024);
        png_colorp colours = nullptr;
        int count = 0;
        if (png_get_PLTE(m_png, m_info, &colours, &count)) {
            // The cap keeps every write inside the 1024 bytes.
            for (int i = 0; i < std::min(count, 256); ++i) {
                palette[i * 4] = colours[i].blue;
                palette[i * 4 + 1] = colours[i].green;
                palette[i * 4 + 2] = colours[i].red;
            }
        }
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (png_get_valid(m_png, m_info, PNG_INFO_tRNS) && png_get_tRNS(m_png, m_info, &alphas, &alphaCount, nullptr)) {
            for (int i = 0; i < std::min(alphaCount, 256); ++i)
                palette[i * 4 + 3] = alphas[i];
        }
    }
    return true;
}

bool PngDecoder::readRows(uint8_t** rows) {
    if (setjmp(png_jmpbuf(m_png)))
        return false;
    png_read_image(m_png, rows);
    return true;
}

void PngDecoder::rethrowPending() const {
    if (m_pending)
        std::rethrow_exception(m_pending);
}

// Truncates to 255 characters and never returns: png_longjmp lands in the active setjmp.
void PngDecoder::onError(png_structp png, png_const_charp message) {
    PngDecoder* decoder = static_cast<PngDecoder*>(png_get_error_ptr(png));
    std::snprintf(decoder->m_message, sizeof decoder->m_message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void PngDecoder::onWarning(png_structp, png_const_charp) {}

// png_error reaches onError, so a short or failing stream ends as a libpng error.
void PngDecoder::onRead(png_structp png, png_bytep data, size_t length) {
    PngDecoder* decoder = static_cast<PngDecoder*>(png_get_io_ptr(png));
    if (const char* error = decoder->fill(data, length))
        png_error(png, error);
}

const char* PngDecoder::fill(png_bytep data, size_t length) noexcept {
    try {
        while (length > 0) {
            // read may deliver fewer bytes than asked, so this loops; zero or less counts as end
            // of file, and one request is capped at INT_MAX.
            const int n = m_in->read(data, int(std::min<size_t>(length, INT_MAX)));
            if (n <= 0)
                return "unexpected end of file";
            data += n;
            length -= size_t(n);
        }
        return nullptr;
    } catch (...) {
        m_pending = std::current_exception();
        return "read failed";
    }
}

} // namespace img
