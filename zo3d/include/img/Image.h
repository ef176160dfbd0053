#ifndef IMG_IMAGE_H
#define IMG_IMAGE_H

#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/String.h>

#include <cstdint>

namespace img {

/**
 * A 32-bit "A8R8G8B8" image in memory with simple software drawing:
 * points, lines, circles and affine textured triangles.
 */
class Image : public lang::Object {
public:
    /** width x height pixels of 0. */
    Image(int width, int height);

    /**
     * Loads any image file the image reader knows, as "A8R8G8B8".
     * @exception io::IOException when the file cannot be opened or read.
     */
    explicit Image(const lang::String& fileName);

    int width() const { return m_width; }
    int height() const { return m_height; }

    /** Coordinates outside the image are ignored. */
    void setPixel(int x, int y, uint32_t colour);
    /** The caller keeps (x, y) inside the image. */
    uint32_t getPixel(int x, int y) const { return m_pixels[y * m_width + x]; }

    /** Plots |dx| + |dy| points from (x0, y0); the end point itself is not plotted. */
    void drawLine(int x0, int y0, int x1, int y1, uint32_t colour);

    /** Plots 6.3 x radius points around (x, y). */
    void drawCircle(int x, int y, int radius, uint32_t colour);

    /**
     * Fills a triangle with an affine mapping of a 4-bit-per-channel texture
     * (0x0RGB texels, widened by x17, drawn opaque). Texture width, height
     * and pitch (in texels) are powers of two; coordinates wrap. Triangles
     * taller than 511 rows or narrower than 1.5 pixels at their middle row
     * are not drawn.
     */
    void drawTexturedTriangle(int x0, int y0, int x1, int y1, int x2, int y2, int tu0, int tv0, int tu1, int tv1,
                              int tu2, int tv2, const uint16_t* texels, int textureWidth, int textureHeight,
                              int texturePitch);

    /** Halvings from the larger side down to 1: 0 for sides of 0 or 1, else floor(log2(larger side)). */
    static int mipMapsInFullChain(int width, int height);

private:
    lang::Array<uint32_t> m_pixels;
    int m_width;
    int m_height;

    bool contains(int64_t x, int64_t y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
};

} // namespace img

#endif
