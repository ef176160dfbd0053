#ifndef GAME_SPRITE_H
#define GAME_SPRITE_H

#include <game/Anchor.h>
#include <lang/Object.h>
#include <math/float2.h>

#include <cstdint>

namespace gr {
class Context;
}

namespace game {

class SpriteSheet;

/**
 * A named rectangle of a sheet's image with a pivot. The sheet owns its
 * sprites and must outlive every use of them.
 */
class Sprite : public lang::Object {
public:
    /**
     * The values are kept as int16. The texture coordinates are computed here, once, from
     * the sheet image's texture, which may be larger than the image.
     */
    Sprite(SpriteSheet* sheet, int x, int y, int width, int height, int pivotX, int pivotY);

    SpriteSheet* getSheet() const { return m_sheet; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getPivotX() const { return m_pivotX; }
    int getPivotY() const { return m_pivotY; }
    int getPositionInSheetX() const { return m_x; }
    int getPositionInSheetY() const { return m_y; }
    /** Top-left, top-right, bottom-left, bottom-right; zeros when the image has no texture. */
    const math::float2* textureCoordinates() const { return m_uv; }

    /** Draws at its own size. */
    void draw(gr::Context* ctx, float x, float y, Anchor anchor) const;
    /** Draws stretched to width x height; the anchor still uses the sprite's own size. */
    void draw(gr::Context* ctx, float x, float y, float width, float height, Anchor anchor) const;

private:
    SpriteSheet* m_sheet;
    int16_t m_x;
    int16_t m_y;
    int16_t m_width;
    int16_t m_height;
    int16_t m_pivotX;
    int16_t m_pivotY;
    math::float2 m_uv[4];
};

} // namespace game

#endif
