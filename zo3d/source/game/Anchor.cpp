/*
 * Parses anchor tokens and moves rectangles by an anchor. An anchor holds one vertical and one
 * horizontal setting. fromString sets only the axis its token belongs to, so a vertical token and
 * a horizontal token combine into a full anchor. offsetRect then shifts a rectangle so that the
 * chosen point of it lands where the rectangle's top-left corner was.
 */
#include <game/Anchor.h>

#include <lang/Exception.h>

#include <cstring>

namespace game {

namespace {

struct Token {
    const char* text;
    bool vertical;
    int value;
};

const Token TOKENS[] = {
    {"TOP", true, Anchor::TOP},        {"VCENTER", true, Anchor::VCENTER}, {"BOTTOM", true, Anchor::BOTTOM},
    {"BASELINE", true, Anchor::BASELINE}, {"VPIVOT", true, Anchor::VPIVOT}, {"LEFT", false, Anchor::LEFT},
    {"HCENTER", false, Anchor::HCENTER}, {"RIGHT", false, Anchor::RIGHT},   {"HPIVOT", false, Anchor::HPIVOT},
};

} // namespace

// A null or empty token leaves the anchor unchanged, and a token not in the table throws.
void Anchor::fromString(const char* token) {
    if (!token || !*token)
        return;
    for (const Token& t : TOKENS) {
        if (std::strcmp(t.text, token) != 0)
            continue;
        if (t.vertical)
            m_vertical = Vertical(t.value);
        else
            m_horizontal = Horizontal(t.value);
        return;
    }
    lang::throwError(lang::Exception(lang::Format("Invalid anchor: {0}", token)));
}

gr::Rect Anchor::offsetRect(const gr::Rect& rect, int pivotX, int pivotY) const {
    gr::Rect r = rect;
    const int h = r.bottom - r.top;
    const int w = r.right - r.left;
    switch (m_vertical) {
    // BASELINE and VPIVOT both move the rectangle by the pivot, so they place it the same way
    // here.
    case BASELINE:
    case VPIVOT:
        r.top -= pivotY;
        r.bottom -= pivotY;
        break;
    // The rectangle moves up by its own height: top 10 and bottom 30 become top -10 and bottom 10.
    case BOTTOM:
        r.bottom = r.top;
        r.top -= h;
        break;
    case VCENTER:
        // Half the height is taken by shifting, so a height of 5 moves the rectangle up by 2.
        r.top -= h >> 1;
        r.bottom -= h >> 1;
        break;
    case TOP:
        break;
    }
    switch (m_horizontal) {
    case HPIVOT:
        r.left -= pivotX;
        r.right -= pivotX;
        break;
    case RIGHT:
        r.right = r.left;
        r.left -= w;
        break;
    case HCENTER:
        r.left -= w >> 1;
        r.right -= w >> 1;
        break;
    case LEFT:
        break;
    }
    return r;
}

} // namespace game
