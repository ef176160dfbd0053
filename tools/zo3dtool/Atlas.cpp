/*
 * Turns image files into RGBA pictures, packs them on shelves and builds and encodes an atlas
 * image from them. The steps work on one shared picture vector: placeShelves reorders the pictures
 * and writes each one's x and y together with the atlas size, fillAtlas then copies pixels to
 * those places, and encodePng turns a canvas into PNG bytes held in memory.
 */
#include "Atlas.h"

#include <gr/SurfaceFormat.h>
#include <img/ImageReader.h>
#include <io/FileFormat.h>
#include <io/FileInputStream.h>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zo3dtool {

void imageSize(const std::string& path, int* width, int* height) {
    io::FileInputStream in(path.c_str());
    img::ImageReader reader(&in, io::guessFileFormat(path.c_str()));
    *width = reader.surfaceWidth();
    *height = reader.surfaceHeight();
}

AtlasPicture readPicture(const std::string& path) {
    io::FileInputStream in(path.c_str());
    // Unlike imageSize, which guesses the format from the path, this always decodes the pixels as
    // PNG.
    img::ImageReader reader(&in, io::FILEFORMAT_PNG);
    AtlasPicture p;
    p.width = reader.surfaceWidth();
    p.height = reader.surfaceHeight();
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    const gr::SurfaceFormat rgba(gr::SurfaceFormat::A8B8G8R8);
    reader.readSurface(p.rgba.data(), p.width * 4, p.width, p.height, rgba, nullptr, gr::SurfaceFormat());
    return p;
}

AtlasImage placeShelves(std::vector<AtlasPicture>& pictures, int maxWidth, int padding) {
    // Ties in bordered height fall back to the name, so the same inputs always get the same
    // placement.
    std::sort(pictures.begin(), pictures.end(), [](const AtlasPicture& a, const AtlasPicture& b) {
        const int ah = a.height + 2 * a.border, bh = b.height + 2 * b.border;
        return ah != bh ? ah > bh : a.name < b.name;
    });
    AtlasImage atlas;
    int x = 0, shelfTop = 0, shelfHeight = 0;
    for (AtlasPicture& p : pictures) {
        const int w = p.width + 2 * p.border, h = p.height + 2 * p.border;
        // The x > 0 test puts a too-wide picture alone on a fresh shelf rather than opening empty
        // shelves; e.g. with maxWidth 100 and padding 1, widths 60 then 50 give x 61, and 61 + 50
        // > 100 starts a shelf below.
        if (x > 0 && x + w > maxWidth) {
            shelfTop += shelfHeight + padding;
            x = 0;
            shelfHeight = 0;
        }
        p.x = x + p.border;
        p.y = shelfTop + p.border;
        x += w + padding;
        shelfHeight = std::max(shelfHeight, h);
        atlas.width = std::max(atlas.width, x - padding);
        atlas.height = std::max(atlas.height, shelfTop + h);
    }
    return atlas;
}

void fillAtlas(AtlasImage& atlas, const std::vector<AtlasPicture>& pictures) {
    // Starting from zeros makes the padding and the shelf gaps transparent black.
    atlas.rgba.assign(static_cast<size_t>(atlas.width) * atlas.height * 4, 0);
    for (const AtlasPicture& p : pictures) {
        // Each pixel of the bordered rectangle takes the picture's nearest pixel.
        for (int row = -p.border; row < p.height + p.border; ++row) {
            // Clamping repeats the edge: with border 2, rows -2 and -1 copy row 0, and rows height
            // and height+1 copy row height-1.
            const int fromRow = std::min(std::max(row, 0), p.height - 1);
            for (int col = -p.border; col < p.width + p.border; ++col) {
                const int fromCol = std::min(std::max(col, 0), p.width - 1);
                std::memcpy(&atlas.rgba[(static_cast<size_t>(p.y + row) * atlas.width + p.x + col) * 4],
                            &p.rgba[(static_cast<size_t>(fromRow) * p.width + fromCol) * 4], 4);
            }
        }
    }
}

void premultiply(AtlasImage& image) {
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        const unsigned alpha = image.rgba[i + 3];
        for (size_t c = i; c < i + 3; ++c)
            image.rgba[c] = static_cast<uint8_t>((image.rgba[c] * alpha + 127) / 255);
    }
}

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// libpng reports errors by longjmp: nothing here has a destructor.
bool writePng(png_structp png, png_infop info, const AtlasImage* image, png_bytep* rows, std::string* out) {
    // A libpng error jumps back here with a non-zero result, which makes the write report failure.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, appendBytes, nullptr);
    png_set_IHDR(png, info, image->width, image->height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

std::string encodePng(const AtlasImage& image) {
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] = const_cast<png_bytep>(&image.rgba[static_cast<size_t>(y) * image.width * 4]);
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // writePng runs only when both structures were created.
    const bool written = info && writePng(png, info, &image, rows.data(), &out);
    // Both structures are destroyed before any throw, whether or not the write succeeded.
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw std::runtime_error("PNG encoding failed");
    return out;
}

} // namespace zo3dtool
