/*
 * Holds a 32-bit ARGB pixel buffer with clipped drawing of points, lines, circles and affine
 * textured triangles, and can be loaded from any format ImageReader reads. Pixels lie row by row
 * in m_pixels at index y*m_width+x, and each drawing routine skips points outside the buffer
 * instead of failing. The triangle routine first walks its three edges into per-row left and right
 * 16.16 points with texture coordinates. It then fills each row, stepping u and v by one per-pixel
 * gradient taken from the middle row, and turns 4:4:4 texels into opaque ARGB.
 */
#include <img/Image.h>

#include <img/ImageReader.h>
#include <io/FileFormat.h>
#include <io/FileInputStream.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace img {

namespace {

// The textured triangle keeps one left and one right edge point per row.
const int MAX_SPAN_ROWS = 512;

/** A 16.16 fixed-point edge point, in 64 bits so that shifts and sums of any coordinates stay defined. */
struct EdgePoint {
    int64_t x, u, v;
};

// In 16.16 fixed point 65536 is 1.0; for example, 2.5 pixels is 163840.
const int64_t FIXED_ONE = 65536;

int log2Floor(int v) {
    // Values of 1 or less give 0; 8 gives 3 and 9 also gives 3.
    int n = 0;
    for (; v > 1; v >>= 1)
        ++n;
    return n;
}

/** Steps one triangle edge row by row (yb excluded), widening the rows' left and right points. */
void scanEdge(EdgePoint* left, EdgePoint* right, int rows, int top, int xa, int ya, int ua, int va, int xb, int yb,
              int ub, int vb) {
    // A horizontal edge adds no row, and skipping it avoids a division by zero when n is computed.
    if (ya == yb)
        return;
    const int64_t n = std::llabs(int64_t(yb) - ya);
    const int step = yb > ya ? 1 : -1;
    EdgePoint p = {xa * FIXED_ONE, ua * FIXED_ONE, va * FIXED_ONE};
    // This is the per-row step, truncated by integer division. Example: x from 0 to 10 over 4 rows
    // steps by 655360/4 = 163840 (2.5 pixels).
    const EdgePoint d = {(int64_t(xb) - xa) * FIXED_ONE / n, (int64_t(ub) - ua) * FIXED_ONE / n,
                         (int64_t(vb) - va) * FIXED_ONE / n};
    int64_t row = int64_t(ya) - top;
    // The loop runs n rows starting at ya, so yb itself is left to the edge that starts there.
    for (int64_t i = 0; i < n; ++i, row += step) {
        if (row >= 0 && row < rows) {
            // Over all three edges, each row keeps its leftmost and rightmost point together with
            // that point's u and v.
            if (p.x < left[row].x)
                left[row] = p;
            if (p.x > right[row].x)
                right[row] = p;
        }
        p.x += d.x;
        p.u += d.u;
        p.v += d.v;
    }
}

uint32_t texelToARGB(uint16_t t) {
    // Only the low 12 bits are used, one 4-bit channel each; *17 maps 0-15 onto 0-255. Example:
    // 0x0F80 gives 0xFFFF8800, and alpha is always 0xFF.
    const uint32_t r = ((t >> 8) & 15) * 17;
    const uint32_t g = ((t >> 4) & 15) * 17;
    const uint32_t b = (t & 15) * 17;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

} // namespace

Image::Image(int width, int height) : m_width(width), m_height(height) {
    // A new image starts with every pixel 0.
    m_pixels.resize(width * height, 0);
}

Image::Image(const lang::String& fileName) : m_width(0), m_height(0) {
    // The reader picks its parser from the file name and throws on any read or format error. The
    // first surface is read as A8R8G8B8 with a tight pitch of width*4 bytes.
    io::FileInputStream in(fileName);
    ImageReader reader(&in, io::guessFileFormat(fileName));
    m_width = reader.surfaceWidth();
    m_height = reader.surfaceHeight();
    m_pixels.resize(m_width * m_height, 0);
    reader.readSurface(m_pixels.begin(), m_width * 4, m_width, m_height, gr::SurfaceFormat::A8R8G8B8, nullptr,
                       gr::SurfaceFormat::UNKNOWN);
}

void Image::setPixel(int x, int y, uint32_t colour) {
    if (contains(x, y))
        m_pixels[y * m_width + x] = colour;
}

void Image::drawLine(int x0, int y0, int x1, int y1, uint32_t colour) {
    // The point count is the Manhattan length, and the end point is never reached because t stops
    // at (n-1)/n. Example: (0,0) to (3,1) gives n=4 and plots (0,0), (0,0), (1,0), (2,0).
    const int64_t n = std::llabs(int64_t(x1) - x0) + std::llabs(int64_t(y1) - y0);
    if (n < 1)
        return;
    const float dx = float(x1) - float(x0);
    const float dy = float(y1) - float(y0);
    const float dt = 1.f / float(n);
    float t = 0.f;
    for (int64_t i = 0; i < n; ++i, t += dt) {
        // Truncation toward zero, as the points are plotted.
        const float px = std::trunc(float(x0) + dx * t);
        const float py = std::trunc(float(y0) + dy * t);
        // A coordinate in (-1,0) truncates to -0.0, which passes >= 0 and plots in row or column
        // 0.
        if (px >= 0.f && px < float(m_width) && py >= 0.f && py < float(m_height))
            m_pixels[int(py) * m_width + int(px)] = colour;
    }
}

void Image::drawCircle(int x, int y, int radius, uint32_t colour) {
    // 6.3 and 3.15 rather than 2 pi and pi: the point count is part of the look.
    const int n = int(6.3f * float(radius));
    if (n < 1)
        return;
    // Example: radius 10 gives 63 points 0.1 rad apart, ending at 6.2 rad.
    const float step = 1.f / float(n) * 2.f * 3.15f;
    float angle = 0.f;
    for (int i = 0; i < n; ++i, angle += step) {
        const float px = std::trunc(float(x) + std::cos(angle) * float(radius));
        const float py = std::trunc(float(y) + std::sin(angle) * float(radius));
        if (px >= 0.f && px < float(m_width) && py >= 0.f && py < float(m_height))
            m_pixels[int(py) * m_width + int(px)] = colour;
    }
}

void Image::drawTexturedTriangle(int x0, int y0, int x1, int y1, int x2, int y2, int tu0, int tv0, int tu1, int tv1,
                                 int tu2, int tv2, const uint16_t* texels, int textureWidth, int textureHeight,
                                 int texturePitch) {
    const int top = std::min({y0, y1, y2});
    const int bottom = std::max({y0, y1, y2});
    const int64_t span = int64_t(bottom) - top;
    // A triangle spanning 512 rows or more is not drawn at all, which keeps the fixed per-row
    // arrays in bounds.
    if (span >= MAX_SPAN_ROWS)
        return;

    EdgePoint left[MAX_SPAN_ROWS];
    EdgePoint right[MAX_SPAN_ROWS];
    const int rows = int(span) + 1;
    for (int r = 0; r < rows; ++r) {
        // The start values lie beyond the opposite sides, so the first edge point replaces them. A
        // row no edge reaches keeps left at 2*width and right at -width and draws nothing.
        left[r] = {2 * m_width * FIXED_ONE, 0, 0};
        right[r] = {-m_width * FIXED_ONE, 0, 0};
    }
    scanEdge(left, right, rows, top, x0, y0, tu0, tv0, x1, y1, tu1, tv1);
    scanEdge(left, right, rows, top, x1, y1, tu1, tv1, x2, y2, tu2, tv2);
    scanEdge(left, right, rows, top, x2, y2, tu2, tv2, x0, y0, tu0, tv0);

    // Texture gradients from the middle row, its width in 24.8.
    const EdgePoint& ml = left[span / 2];
    const EdgePoint& mr = right[span / 2];
    // The middle row's width is in 24.8, so 256 is one pixel.
    const int64_t w = (mr.x - ml.x) >> 8;
    // Widths within 383 (under 1.5 pixels) skip the whole triangle, which also keeps the divisions
    // below from dividing by zero.
    if (w >= -383 && w <= 383)
        return;
    // The gradient is the 16.16 change per pixel, truncated before it is scaled. Example: 64
    // texels over 100 pixels gives 4194304/25600 = 163, then 163*256 = 41728 (0.637, against 0.64
    // exactly).
    const int64_t du = (mr.u - ml.u) / w * 256;
    const int64_t dv = (mr.v - ml.v) / w * 256;

    // Shifting by floor(log2(texturePitch)) equals multiplying by the pitch only when the pitch is
    // a power of two.
    const int pitchShift = log2Floor(texturePitch);
    // Rows are clipped to the image, and the bottom row is excluded.
    for (int64_t y = std::max(top, 0); y < std::min(bottom, m_height); ++y) {
        const EdgePoint& l = left[y - top];
        const int64_t xBegin = l.x >> 16;
        const int64_t xEnd = std::min<int64_t>(right[y - top].x >> 16, m_width);
        const int64_t x = std::max<int64_t>(xBegin, 0);
        // When the row starts left of column 0, u and v advance by the clipped pixels so the
        // texture stays in place.
        int64_t u = l.u + (x - xBegin) * du;
        int64_t v = l.v + (x - xBegin) * dv;
        uint32_t* row = m_pixels.begin() + y * m_width;
        for (int64_t px = x; px < xEnd; ++px, u += du, v += dv) {
            // The masks wrap u and v, which tiles the texture when its width and height are powers
            // of two.
            const int64_t texel = (((v >> 16) & (textureHeight - 1)) << pitchShift) + ((u >> 16) & (textureWidth - 1));
            row[px] = texelToARGB(texels[texel]);
        }
    }
}

int Image::mipMapsInFullChain(int width, int height) {
    // This counts the halvings from the larger side down to 1: 256x64 gives 8 and 1x1 gives 0.
    return log2Floor(std::max(width, height));
}

} // namespace img
