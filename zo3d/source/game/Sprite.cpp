/*
 * Describes one rectangle of a sprite sheet's image, with its pivot, and draws it by handing
 * itself to the owning sheet. The constructor narrows position, size and pivot to 16 bits and,
 * when the sheet's image has a texture, precomputes normalized corner coordinates for textured
 * drawing.
 */
#include <game/Sprite.h>

#include <game/SpriteSheet.h>
#include <gr/Image.h>
#include <gr/Texture.h>

namespace game {

Sprite::Sprite(SpriteSheet* sheet, int x, int y, int width, int height, int pivotX, int pivotY)
    : m_sheet(sheet), m_x(static_cast<int16_t>(x)), m_y(static_cast<int16_t>(y)),
      m_width(static_cast<int16_t>(width)), m_height(static_cast<int16_t>(height)),
      m_pivotX(static_cast<int16_t>(pivotX)), m_pivotY(static_cast<int16_t>(pivotY)), m_uv() {
    const gr::Image* image = sheet->getImage();
    const gr::Texture* texture = image ? image->getTexture() : nullptr;
    // Without a texture m_uv stays zeroed, and the sheet draws from the pixel rectangle instead.
    if (!texture)
        return;
    const float tw = static_cast<float>(texture->width());
    const float th = static_cast<float>(texture->height());
    // Example: x 32 and width 16 on a 128-wide texture give left 0.25 and right 0.375. Corners are
    // stored top-left, top-right, bottom-left, bottom-right.
    const float left = static_cast<float>(x) / tw;
    const float top = static_cast<float>(y) / th;
    const float right = static_cast<float>(x + width) / tw;
    const float bottom = static_cast<float>(y + height) / th;
    m_uv[0] = math::float2(left, top);
    m_uv[1] = math::float2(right, top);
    m_uv[2] = math::float2(left, bottom);
    m_uv[3] = math::float2(right, bottom);
}

void Sprite::draw(gr::Context* ctx, float x, float y, Anchor anchor) const {
    m_sheet->drawSprite(ctx, this, x, y, m_width, m_height, anchor);
}

void Sprite::draw(gr::Context* ctx, float x, float y, float width, float height, Anchor anchor) const {
    m_sheet->drawSprite(ctx, this, x, y, width, height, anchor);
}

} // namespace game
