#ifndef IMG_SHAPEUTIL_H
#define IMG_SHAPEUTIL_H

namespace img {

/**
 * Draws lines and fills polygons into a caller's width x height buffer of
 * integers (row-major), for building coverage counts and masks.
 * Positions step in 22.10 fixed point.
 */
class ShapeUtil {
public:
    /** Writes value along the line; the end point itself is not written. */
    static void drawLine(int* buffer, int width, int height, int x0, int y0, int x1, int y1, int value);

    /** Widens the per-row spans [minX, maxX] of rows 0..height-1 along one edge (y1 excluded). */
    static void calcEdges(int* minX, int* maxX, int height, int x0, int y0, int x1, int y1);

    /** Adds value to every pixel inside the polygon; overlapping polygons accumulate. */
    static void drawPolygon(int* buffer, int width, int height, const int* xs, const int* ys, int count, int value);
};

} // namespace img

#endif
