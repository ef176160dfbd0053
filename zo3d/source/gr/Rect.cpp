/*
 * Integer rectangles by left, top, right and bottom edges, with overlap, union (bounding box),
 * intersection (inner edges) and difference. Overlap compares strictly, so the right and bottom
 * edges act as exclusive.
 */
#include <gr/Rect.h>

#include <algorithm>

namespace gr {

namespace {

bool strictlyBetween(int v, int low, int high) {
    return v > low && v < high;
}

} // namespace

bool Rect::operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
}

bool Rect::isOverlapping(const Rect& o) const {
    // Example: (0,0,10,10) and (10,0,20,10) touch at x = 10, and 10 > 10 fails, so they do not
    // overlap.
    return right > o.left && o.right > left && bottom > o.top && o.bottom > top;
}

Rect Rect::operator|(const Rect& o) const {
    return Rect(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom));
}

Rect& Rect::operator|=(const Rect& o) {
    return *this = *this | o;
}

Rect Rect::operator&(const Rect& o) const {
    return Rect(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom));
}

Rect& Rect::operator&=(const Rect& o) {
    return *this = *this & o;
}

// Each edge of o that lies strictly inside this rect's span becomes the matching edge of the
// result. Example: this (0,0,10,10) and o (5,-5,15,15): only o.left = 5 is inside, so right
// becomes 5, giving (0,0,5,10).
Rect Rect::difference(const Rect& o) const {
    Rect r = *this;
    if (strictlyBetween(o.right, left, right))
        r.left = o.right;
    if (strictlyBetween(o.left, left, right))
        r.right = o.left;
    if (strictlyBetween(o.bottom, top, bottom))
        r.top = o.bottom;
    if (strictlyBetween(o.top, top, bottom))
        r.bottom = o.top;
    return r;
}

} // namespace gr
