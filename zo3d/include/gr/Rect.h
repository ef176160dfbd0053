#ifndef GR_RECT_H
#define GR_RECT_H

namespace gr {

/**
 * Integer rectangle with exclusive right and bottom edges: (0, 0, w, h)
 * covers w x h pixels. Nothing orders the edges and no operation normalises
 * them, so an intersection of disjoint rectangles comes out inverted.
 */
class Rect {
public:
    int left;
    int top;
    int right;
    int bottom;

    Rect() : left(0), top(0), right(0), bottom(0) {}
    Rect(int width, int height) : left(0), top(0), right(width), bottom(height) {}
    Rect(int left0, int top0, int right0, int bottom0) : left(left0), top(top0), right(right0), bottom(bottom0) {}

    void setLeft(int v) { left = v; }
    void setTop(int v) { top = v; }
    void setRight(int v) { right = v; }
    void setBottom(int v) { bottom = v; }

    bool operator==(const Rect& o) const;
    bool operator!=(const Rect& o) const { return !(*this == o); }

    /** True when the interiors meet; touching edges do not overlap. */
    bool isOverlapping(const Rect& o) const;

    /** Union box. */
    Rect operator|(const Rect& o) const;
    Rect& operator|=(const Rect& o);
    /** Intersection box; empty or inverted when the rectangles do not meet. */
    Rect operator&(const Rect& o) const;
    Rect& operator&=(const Rect& o);

    /**
     * This rectangle shrunk by o: each edge of o that lies strictly inside
     * this rectangle's span replaces the opposite edge. All four tests look
     * at this rectangle's original edges.
     */
    Rect difference(const Rect& o) const;
};

} // namespace gr

#endif
