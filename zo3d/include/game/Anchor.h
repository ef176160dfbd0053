#ifndef GAME_ANCHOR_H
#define GAME_ANCHOR_H

#include <gr/Rect.h>

namespace game {

/** Which point of a sprite or text lands on its drawing position: a vertical and a horizontal part. */
class Anchor {
public:
    enum Vertical { TOP, VCENTER, BOTTOM, BASELINE, VPIVOT };
    enum Horizontal { LEFT, HCENTER, RIGHT, HPIVOT };

    Anchor(Vertical vertical = TOP, Horizontal horizontal = LEFT) : m_vertical(vertical), m_horizontal(horizontal) {}

    /**
     * Sets the one part that a script token names ("TOP" ... "HPIVOT", whole and
     * case-sensitive); null or "" changes nothing.
     * @exception lang::Exception "Invalid anchor: {0}" for any other text, leaving the anchor as it was.
     */
    void fromString(const char* token);

    /** The rectangle moved so that its anchor point lies where its top-left corner was. */
    gr::Rect offsetRect(const gr::Rect& rect, int pivotX, int pivotY) const;
    /** Kept for callers of the older interface: it leaves its arguments unchanged. */
    void offset(int& x, int& y, int width, int height, int baseline) const {}

    Vertical vertical() const { return m_vertical; }
    Horizontal horizontal() const { return m_horizontal; }

private:
    Vertical m_vertical;
    Horizontal m_horizontal;
};

} // namespace game

#endif
