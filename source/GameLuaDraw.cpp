// World drawing for the scripts: theme layers, rectangles, lines, textured rectangles, composite sprites and the
// render state. Drawing units are 20 per physics unit; a world point P shows at S (P - L).
#include "DrawState.h"
#include "GameLua.h"

#include <game/CompoSprite.h>
#include <game/Resources.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Context.h>
#include <gr/Image.h>
#include <gr/RenderState2D.h>
#include <gr/Texture.h>
#include <lang/Float.h>
#include <lua/LuaState.h>

#include <cmath>

namespace {

/** More tiles than any screen needs: the row's scale is near 0. */
const float MAX_TILES = 65536.0f;

// Every float-to-integer conversion in this file goes through here, so pixel coordinates, sizes
// and colour bytes all use the one saturating rule.
int toInt(float value) {
    return lang::Float::toIntSaturated(value);
}



/** Remainder with the dividend's sign; a divisor of 0 or not finite leaves the value as it is. */
float remainderOr(float value, float divisor) {
    // The result keeps the dividend's sign, so remainderOr(-7, 3) gives -1 and remainderOr(7, 3)
    // gives 1. A layer with parallax 0 yields an infinite or NaN divisor in drawThemeLayer and
    // keeps its offset.
    return divisor != 0 && std::isfinite(divisor) ? std::fmod(value, divisor) : value;
}

} // namespace

// Draws the layer's sprite repeatedly at y 0, from the truncated x0 rightward in steps of the
// layer width, while x is still left of xEnd. With x0 -300, xEnd 500 and width 200, tiles go at
// -300, -100, 100 and 300; 500 itself is not drawn.
void GameLua::drawTiles(const ThemeLayerData& layer, float x0, float xEnd) {
    const float w = float(layer.width);
    // A near-zero layer scale makes xEnd huge, and this count check keeps the loop bounded.
    if (w <= 0 || !std::isfinite(x0) || !std::isfinite(xEnd) || (xEnd - x0) / w > MAX_TILES)
        return;
    for (float x = float(toInt(x0)); xEnd > x; x += w)
        m_resources->drawSprite(layer.sprite, x, 0, drawstate::pivot());
}

// The render state's scale multiplies both position and translation. Dividing each by the sprite's
// own scale, and multiplying by phi, makes their product come out the same whether the sprite is
// mirrored or not.
void GameLua::drawThemeSprites(ThemeLayerData& layer, float parallax, bool drift) {
    gr::RenderState2D& rs = m_context->getRenderState2D();
    const float S = m_worldScale, Q = m_physicsScale;
    const float span = float(layer.width) * layer.scale / Q;
    for (ThemeSpriteData& sprite : layer.sprites) {
        if (drift) {
            // Each call moves a drifting sprite left by scrollSpeed / Q times the parallax. Once
            // it passes one span to the left it jumps three spans right: with span 10, x -10.5
            // becomes 19.5.
            sprite.x -= layer.scrollSpeed / Q * parallax;
            if (sprite.x < -span)
                sprite.x += 3.0f * span;
        }
        // A mirrored sprite gets a negative x scale. Its angle and x are negated as well, so it
        // flips in place instead of moving to the opposite side.
        const float phi = sprite.mirrored ? -1.0f : 1.0f;
        rs.scale = math::float2(phi * S * sprite.scaleX, S * sprite.scaleY);
        // Only the horizontal camera offset is scaled by parallax; vertically the sprites follow
        // the camera fully.
        rs.translation = math::float2(-m_topLeft.x * phi * parallax / sprite.scaleX, -m_topLeft.y / sprite.scaleY);
        rs.origin = math::float2(float(m_resources->getSpritePivotX(sprite.spriteName)),
                                 float(m_resources->getSpritePivotY(sprite.spriteName)));
        drawstate::setRotation(rs, phi * sprite.angle);
        m_resources->drawSprite(sprite.spriteName, phi * sprite.x * Q / sprite.scaleX, sprite.y * Q / sprite.scaleY,
                                drawstate::pivot());
    }
}

// Tiles a background or foreground layer with parallax P and scale F. The stored offset advances
// by scrollSpeed on each frame that physics runs outside editing, and is kept within one scroll
// period w * F / P. For example, with w 100, F 2, P 0.5, topLeft.x 350 and offset 0: T is 200, m
// is fmod(175, 200) = 175, a is -375 / 2 = -187.5, x0 is -187 and the translation is -0.5. Because
// m lies strictly between -T and T, a lies between -2w and 0, so the first tile starts left of the
// view.
void GameLua::drawThemeLayer(ThemeLayerData& layer, bool spritesDrift) {
    gr::RenderState2D& rs = m_context->getRenderState2D();
    const float S = m_worldScale, F = layer.scale, P = layer.parallax;
    const float w = float(layer.width);
    drawstate::noRotation(rs);
    rs.scale = math::float2(S * F, S * F);
    const bool moving = m_physicsEnabled && !m_editing;
    if (moving)
        layer.offset += layer.scrollSpeed;
    if (layer.offset != 0)
        layer.offset = remainderOr(layer.offset, w * F / P);
    const float T = w * F;
    const double m = std::fmod(double((m_topLeft.x + layer.offset) * P), double(T));
    const double a = -(double(T) + m) / double(F);
    const double x0 = std::trunc(a);
    // The whole-number part goes to drawTiles as the tile start, and only the fraction below one
    // unit stays in the translation.
    rs.translation = math::float2(float(a - x0), -m_topLeft.y / F);
    // The right end is the pivot plus the screen width converted into layer units, which is width
    // / (F * S).
    drawTiles(layer, float(x0), float(layer.pivotX) + float(m_context->width()) / (F * S));
    // Sprites drift only when the layer itself scrolls and the caller allows it. Foreground layers
    // pass false.
    drawThemeSprites(layer, P, moving && spritesDrift);
}

// Layers are drawn by reference here, so each one's offset carries on from frame to frame.
// drawLayer works on a copy instead.
void GameLua::drawBackgroundNative() {
    setBGColor(m_skyColor[0], m_skyColor[1], m_skyColor[2]);
    gr::RenderState2D& rs = m_context->getRenderState2D();
    rs.translation = math::float2(-m_topLeft.x, -m_topLeft.y);
    drawstate::noRotation(rs);
    for (ThemeLayerData& layer : m_bgLayers)
        drawThemeLayer(layer, true);
}

// The index counts background layers first, then foreground layers, and wraps once. With 2
// background and 3 foreground layers (N 5), index 7 becomes 2, which is the first foreground
// layer. Index 12 stays out of range and draws nothing, as do negative and non-finite indexes.
void GameLua::drawLayer(float index) {
    setBGColor(m_skyColor[0], m_skyColor[1], m_skyColor[2]);
    gr::RenderState2D& rs = m_context->getRenderState2D();
    drawstate::noRotation(rs);
    const int N = m_bgLayers.size() + m_fgLayers.size();
    int i = std::isfinite(index) ? toInt(index) : -1;
    if (i >= N)
        i -= N;
    if (i < 0 || i >= N)
        return;
    // A copy: drawing a single layer keeps no offset.
    ThemeLayerData layer = i < m_bgLayers.size() ? m_bgLayers[i] : m_fgLayers[i - m_bgLayers.size()];
    const float S = m_worldScale, F = layer.scale;
    const float w = float(layer.width);
    rs.scale = math::float2(S * F, S * F);
    // Parallax is ignored here: the offset is reduced by w * F only, and the horizontal
    // translation is 0. Since the layer is a copy, the stored offset is unchanged.
    if (layer.offset != 0)
        layer.offset = remainderOr(layer.offset, w * F);
    const float T = F * w;
    const double m = std::fmod(double(m_topLeft.x + layer.offset), double(T));
    rs.translation = math::float2(0, -m_topLeft.y / F);
    const double x0 = std::trunc(-(double(T) + m) / double(F));
    drawTiles(layer, float(x0), float(layer.pivotX) + float(m_context->width()) / F / S);
    drawThemeSprites(layer, 1.0f, false);
}

// The first foreground layer's extent below its pivot, times its scale, sets where the ground fill
// starts. With no foreground layers it starts at world y 0. The fill then runs one pixel past the
// screen's bottom.
void GameLua::drawForegroundNative() {
    float h = 0;
    if (m_fgLayers.size() > 0) {
        const ThemeLayerData& first = m_fgLayers[0];
        h = float(first.height - first.pivotY) * first.scale;
    }
    // The ground colour is divided by 255 here because drawRect multiplies each component back by
    // 255.
    drawRect(m_groundColor[0] / 255.0f, m_groundColor[1] / 255.0f, m_groundColor[2] / 255.0f, 1.0f, 0,
             float(toInt((h - m_topLeft.y) * m_worldScale)), float(m_context->width()),
             float(m_context->height() + 1), false);
    for (ThemeLayerData& layer : m_fgLayers)
        drawThemeLayer(layer, false);
}

// Components in 0 … 1 are packed as 0xAARRGGBB; r 1, g 0, b 1, a 1 gives 0xFFFF00FF. x1 and y1 are
// corners, turned into a width and height. Unless keepState is set, the render state is replaced
// by a default-constructed one, so transforms left by earlier drawing don't apply.
void GameLua::drawRect(float r, float g, float b, float a, float x0, float y0, float x1, float y1, bool keepState) {
    if (!keepState)
        m_context->getRenderState2D() = gr::RenderState2D();
    // Components are meant to lie in 0 ... 1; larger ones spill into the next byte.
    const unsigned int color = unsigned(toInt(a * 255.0f)) << 24 | unsigned(toInt(r * 255.0f)) << 16 |
                               unsigned(toInt(g * 255.0f)) << 8 | unsigned(toInt(b * 255.0f));
    m_context->fillRect2D(color, toInt(x0), toInt(y0), toInt(x1 - x0), toInt(y1 - y0));
}

// Unlike drawRect, components are packed as given, with no multiplication by 255. So r 255, g 128,
// b 0, a 255 gives 0xFF FF 80 00.
void GameLua::drawLine2D(float x0, float y0, float x1, float y1, float width, float r, float g, float b, float a) {
    const unsigned int color =
        unsigned(toInt(a)) << 24 | unsigned(toInt(r)) << 16 | unsigned(toInt(g)) << 8 | unsigned(toInt(b));
    m_context->drawLine2D(color, toInt(x0), toInt(y0), toInt(x1), toInt(y1), toInt(width));
}

// Resets the render state and returns without drawing when no sheet, or no sprite in it, has this
// name. Otherwise it fills the rectangle with the sheet's image as a pattern. The pattern holds
// the texture size, or the image size when there is no texture, and the camera's top-left minus
// the sprite's place in the sheet.
void GameLua::drawTexturedRect(const lang::String& spriteName, float x0, float y0, float x1, float y1, bool) {
    m_context->getRenderState2D() = gr::RenderState2D();
    const game::SpriteSheet* sheet = m_resources->findSpriteSheet(spriteName);
    const game::Sprite* sprite = sheet ? sheet->getSprite(spriteName) : nullptr;
    if (!sprite)
        return;
    gr::Image* image = sheet->getImage();
    const gr::Texture* texture = image->getTexture();
    const math::float4 pattern(float(texture ? texture->width() : image->width()),
                               float(texture ? texture->height() : image->height()),
                               m_topLeft.x - float(sprite->getPositionInSheetX()),
                               m_topLeft.y - float(sprite->getPositionInSheetY()));
    m_context->texturizeRect2D(image, pattern, toInt(x0), toInt(y0), toInt(x1 - x0), toInt(y1 - y0));
}

// A script function. Argument pairs are applied only when complete: 2 or 3 arguments set the
// translation, 4 adds the scale, 5 or 6 add the rotation, and 7 adds the origin. It returns no
// values to the script.
int GameLua::setRenderState(lua::LuaState* lua) {
    gr::RenderState2D& rs = m_context->getRenderState2D();
    const int n = lua->top();
    if (n >= 2)
        rs.translation = math::float2(lua->toNumber(1), lua->toNumber(2));
    if (n >= 4)
        rs.scale = math::float2(lua->toNumber(3), lua->toNumber(4));
    if (n >= 5)
        drawstate::setRotation(rs, lua->toNumber(5));
    if (n >= 7)
        rs.origin = math::float2(lua->toNumber(6), lua->toNumber(7));
    return 0;
}

// The set and the composite sprite are both looked up by the same name. If either is missing,
// nothing is drawn.
void GameLua::drawCompoSprite(const lang::String& name, float x, float y) {
    const game::CompoSpriteSet* set = m_resources->findCompoSpriteSet(name);
    if (const game::CompoSprite* compo = set ? set->getCompoSprite(name) : nullptr)
        drawParts(*compo, x, y);
}

void GameLua::drawParts(const game::CompoSprite& compo, float x, float y) {
    gr::RenderState2D& rs = m_context->getRenderState2D();
    for (int i = 0; i < compo.getSpriteCount(); ++i) {
        const game::CompoSprite::Entry* part = const_cast<game::CompoSprite&>(compo).getSpriteEntry(i);
        if (!part->sprite)
            continue;
        // Each part's origin is its sprite pivot less the part's offset. Translation, scale and
        // rotation stay as the caller left them, so every part shares one transform.
        rs.origin = math::float2(float(part->sprite->getPivotX()) - part->x, float(part->sprite->getPivotY()) - part->y);
        part->sprite->draw(m_context, x + part->x, y + part->y, drawstate::pivot());
    }
}
