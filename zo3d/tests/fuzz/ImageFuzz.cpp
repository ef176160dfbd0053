/*
 * Decodes an in-memory image up to three times through one ImageReader, resetting it onto a fresh
 * stream before each pass. The first pass delivers to A8B8G8R8, the second to the stored format,
 * and the third to the palette format when there is one. deliverAll sizes each buffer from the
 * dimensions the reader reports, and stops once a surface passes the pixel cap.
 */
#include "ImageFuzz.h"

#include <gr/SurfaceFormat.h>
#include <img/ImageReader.h>
#include <io/ByteArrayInputStream.h>

#include <climits>
#include <memory>

namespace imgfuzz {

namespace {

typedef gr::SurfaceFormat SF;

// 4 << 20 is 4,194,304 pixels, for example 2048 by 2048.
const int64_t MAX_DELIVERED_PIXELS = 4 << 20;

bool isCompressed(const SF& f) {
    return f.type() >= SF::DXT1 && f.type() <= SF::ETC1_RGB_4BPP;
}

void deliverAll(img::ImageReader& reader, const SF& format) {
    const int count = reader.surfaces();
    for (int i = 0; i < count; ++i) {
        const int w = reader.surfaceWidth();
        const int h = reader.surfaceHeight();
        if (int64_t(w) * h > MAX_DELIVERED_PIXELS)
            return;
        const int bits = format.bitsPerPixel();
        // Rounds bits up to whole bytes: 3 pixels at 4 bits make 12 bits, and (12 + 7) / 8 = 2
        // bytes.
        const int pitch = (w * bits + 7) / 8;
        const size_t size = isCompressed(format) ? size_t(format.getMemoryUsage(w, h)) : size_t(pitch) * size_t(h);
        // Left uninitialised: clearing megabytes for every refused file would slow the fuzzer down.
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[size + 1]);
        reader.readSurface(pixels.get(), pitch, w, h, format, nullptr, SF());
    }
}

} // namespace

void readEverySurface(io::FileFormat fmt, const uint8_t* data, size_t size) {
    // ByteArrayInputStream takes an int length.
    if (size > size_t(INT_MAX))
        return;
    io::ByteArrayInputStream in(data, int(size));
    img::ImageReader reader(&in, fmt);
    deliverAll(reader, SF::A8B8G8R8);

    io::ByteArrayInputStream stored(data, int(size));
    reader.reset(&stored, fmt);
    const SF format = reader.format();
    const SF paletteFormat = reader.paletteFormat();
    deliverAll(reader, format);

    if (paletteFormat != SF::UNKNOWN) {
        io::ByteArrayInputStream expanded(data, int(size));
        reader.reset(&expanded, fmt);
        deliverAll(reader, paletteFormat);
    }
}

} // namespace imgfuzz
