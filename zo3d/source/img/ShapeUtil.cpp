/*
 * Rasterizes into a row-major int buffer of width by height, dropping pixels outside it. drawLine
 * writes value along a line; drawPolygon collects, per row, the smallest and largest x that
 * calcEdges reaches on any edge, then adds value across each row's span.
 */
#include <img/ShapeUtil.h>

#include <lang/Array.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace img {

// 22.10 fixed point in 64 bits: left shifts are written as products so that
// negative coordinates stay defined; right shifts of negatives round down.
static const int64_t ONE = 1024;

void ShapeUtil::drawLine(int* buffer, int width, int height, int x0, int y0, int x1, int y1, int value) {
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    // The longer axis sets the step count, and the end point is not drawn: (0,0) to (3,1) gives n
    // 3, stepY 341 and pixels (0,0), (1,0), (2,0).
    const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    if (n < 1)
        return;
    const int64_t stepX = dx * ONE / n;
    const int64_t stepY = dy * ONE / n;
    int64_t x = x0 * ONE;
    int64_t y = y0 * ONE;
    for (int64_t i = 0; i < n; ++i, x += stepX, y += stepY) {
        const int64_t px = x >> 10;
        const int64_t py = y >> 10;
        if (px >= 0 && px < width && py >= 0 && py < height)
            buffer[py * width + px] = value;
    }
}

void ShapeUtil::calcEdges(int* minX, int* maxX, int height, int x0, int y0, int x1, int y1) {
    const int64_t dy = int64_t(y1) - y0;
    const int64_t n = std::llabs(dy);
    if (n < 1)
        return;
    const int64_t stepX = (int64_t(x1) - x0) * ONE / n;
    // One x per row from y0 up to but not including y1: (0,0) to (4,2) records x 0 in row 0 and x
    // 2 in row 1. Horizontal edges record nothing.
    const int64_t stepY = dy > 0 ? 1 : -1;
    int64_t x = x0 * ONE;
    int64_t y = y0;
    for (int64_t i = 0; i < n; ++i, x += stepX, y += stepY) {
        if (y < 0 || y >= height)
            continue;
        const int px = int(std::clamp<int64_t>(x >> 10, INT32_MIN, INT32_MAX));
        maxX[y] = std::max(maxX[y], px);
        minX[y] = std::min(minX[y], px);
    }
}

void ShapeUtil::drawPolygon(int* buffer, int width, int height, const int* xs, const int* ys, int count, int value) {
    if (count < 1 || width < 1 || height < 1)
        return;
    int top = height;
    int bottom = 0;
    for (int i = 0; i < count; ++i) {
        const int y = std::clamp(ys[i], 0, height);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Clamped rows may reach height itself; only rows inside the buffer have spans.
    bottom = std::min(bottom, height - 1);

    lang::Array<int> minX;
    lang::Array<int> maxX;
    // A row no edge touches keeps min width and max -width, an empty span.
    minX.resize(height, width);
    maxX.resize(height, -width);
    for (int i = 0; i < count; ++i) {
        // Vertex 0 pairs with the last vertex, closing the polygon.
        const int prev = (i == 0 ? count : i) - 1;
        calcEdges(minX.begin(), maxX.begin(), height, xs[prev], ys[prev], xs[i], ys[i]);
    }

    for (int y = top; y <= bottom; ++y) {
        const int begin = std::max(minX[y], 0);
        // maxX itself is outside the span.
        const int end = std::min(maxX[y], width);
        int* row = buffer + int64_t(y) * width;
        // Values are added, so overlapping polygons accumulate.
        for (int x = begin; x < end; ++x)
            row[x] += value;
    }
}

} // namespace img
