/*
 * Builds a sprite out of positioned parts and draws it under an anchor. Each add or remove
 * recomputes the union of the parts' rectangles. That union gives the composite's size, and its
 * pivot is the offset from the union's top-left corner to the composite's origin. draw converts
 * the anchor into that origin, then draws each part by its own pivot at its offset.
 */
#include <game/CompoSprite.h>

#include <algorithm>
#include <climits>

namespace game {

CompoSprite::CompoSprite() : m_width(0), m_height(0), m_pivotX(0), m_pivotY(0) {}

void CompoSprite::addSprite(int index, const lang::String& name, float x, float y, Sprite* sprite) {
    Entry e;
    e.name = name;
    e.sprite = sprite;
    e.sheet = sprite->getSheet();
    e.x = x;
    e.y = y;
    m_parts.add(index, e);
    calculateBounds();
}

void CompoSprite::removeSprite(int index) {
    m_parts.remove(index);
    calculateBounds();
}

void CompoSprite::calculateBounds() {
    if (m_parts.size() == 0) {
        m_width = m_height = m_pivotX = m_pivotY = 0;
        return;
    }
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const Entry& e : m_parts) {
        // Each part's rectangle starts at its position minus its pivot. A part at (10, 5) with
        // pivot (2, 3) and size 8x6 spans 8..16 by 2..8, giving width 8, height 6 and pivot (-8,
        // -2).
        const int x = static_cast<int>(e.x) - e.sprite->getPivotX();
        const int y = static_cast<int>(e.y) - e.sprite->getPivotY();
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + e.sprite->getWidth());
        bottom = std::max(bottom, y + e.sprite->getHeight());
    }
    m_width = right - left;
    m_height = bottom - top;
    m_pivotX = -left;
    m_pivotY = -top;
}

void CompoSprite::draw(gr::Context* ctx, float x, float y, Anchor anchor) const {
    // With a pivot y of -2 and TOP, y moves up by 2, so the top of the union lands at the
    // requested y.
    switch (anchor.vertical()) {
    case Anchor::TOP:
        y += m_pivotY;
        break;
    case Anchor::VCENTER:
        y += m_pivotY - (m_height >> 1);
        break;
    case Anchor::BOTTOM:
        y += m_pivotY - m_height;
        break;
    case Anchor::BASELINE:
    case Anchor::VPIVOT:
        break;
    }
    switch (anchor.horizontal()) {
    case Anchor::LEFT:
        x += m_pivotX;
        break;
    case Anchor::HCENTER:
        x += m_pivotX - (m_width >> 1);
        break;
    case Anchor::RIGHT:
        x += m_pivotX - m_width;
        break;
    case Anchor::HPIVOT:
        break;
    }
    for (const Entry& e : m_parts)
        e.sprite->draw(ctx, x + e.x, y + e.y, Anchor(Anchor::VPIVOT, Anchor::HPIVOT));
}

} // namespace game
