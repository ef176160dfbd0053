#ifndef GAME_COMPOSPRITE_H
#define GAME_COMPOSPRITE_H

#include <game/Anchor.h>
#include <game/SpriteSheet.h>
#include <lang/Array.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace game {

/**
 * A picture assembled from sheet sprites, each with its pivot at an offset from
 * a common origin, measured and drawn like one sprite.
 */
class CompoSprite : public lang::Object {
public:
    /**
     * One part. It holds its sprite and the sprite's sheet, because a sprite draws
     * through its sheet: a released or reloaded sheet stays alive for the parts built on it.
     */
    struct Entry {
        lang::String name;
        lang::Ptr<Sprite> sprite;
        lang::Ptr<SpriteSheet> sheet;
        float x = 0;
        float y = 0;
    };

    /** No parts: width, height and pivot 0. */
    CompoSprite();

    /** Inserts a part before index (0 ... count; the count appends) and recomputes the bounds. */
    void addSprite(int index, const lang::String& name, float x, float y, Sprite* sprite);
    /** Removes the part at index and recomputes the bounds. */
    void removeSprite(int index);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getPivotX() const { return m_pivotX; }
    int getPivotY() const { return m_pivotY; }
    int getSpriteCount() const { return m_parts.size(); }
    /** The part at index, which must lie in 0 ... count - 1. */
    Entry* getSpriteEntry(int index) { return &m_parts[index]; }

    /**
     * The box around all parts, with the offsets truncated toward zero, and the origin
     * measured from its top-left corner; all 0 without parts.
     */
    void calculateBounds();

    /** Moves (x, y) to the origin by the anchor, then draws each part's pivot at origin + offset. */
    void draw(gr::Context* ctx, float x, float y, Anchor anchor) const;

private:
    lang::Array<Entry> m_parts;
    int m_width;
    int m_height;
    int m_pivotX;
    int m_pivotY;
};

} // namespace game

#endif
