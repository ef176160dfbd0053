// Objects of the world in z order, each with its sprite, composite sprite or masked texture.
#include "DrawState.h"
#include "GameLua.h"
#include "MaskedImage.h"
#include "Particles.h"

#include <game/CompoSprite.h>
#include <game/CompoSpriteSet.h>
#include <game/Resources.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Context.h>
#include <gr/RenderState2D.h>

namespace {

/** Drawing units per physics unit. */
const float DRAWING_UNITS = 20.0f;

} // namespace

// Trajectories are drawn once, just before the first bird or character, so they lie above
// everything drawn earlier and below those objects.
void GameLua::drawGameNative() {
    gr::RenderState2D& rs = m_context->getRenderState2D();
    const float S = m_worldScale;
    bool trajectoriesDrawn = false;
    // The table's own order: z 0 ... 36 ascending, other values where their bucket falls.
    for (auto entry = m_zOrder.begin(); entry != m_zOrder.end(); ++entry) {
        bool masked = false;
        for (const lang::String& name : entry.value()) {
            // Translation and scale are reset for each object because drawObject changes both.
            rs.translation = math::float2(-m_topLeft.x, -m_topLeft.y);
            rs.scale = math::float2(S, S);
            RenderObjectData* record = m_objects.get(name);
            if (!record)
                continue;
            if (!trajectoriesDrawn && (record->m_isBird || record->m_isCharacter)) {
                drawstate::noRotation(rs);
                drawTrajectories();
                trajectoriesDrawn = true;
            }
            drawstate::setRotation(rs, record->m_angle);
            // Without a sprite of the right kind, the origin is left from the object before.
            const bool composite = record->m_isCompoSprite;
            if (composite && record->m_compoSprite)
                rs.origin = math::float2(float(record->m_compoSprite->getPivotX()), float(record->m_compoSprite->getPivotY()));
            else if (!composite && record->m_sprite)
                rs.origin = math::float2(float(record->m_sprite->getPivotX()), float(record->m_sprite->getPivotY()));
            // An object with a texture and a plain sprite goes to the masked batch at its position
            // in drawing units; with a texture but no sprite it is not drawn. Composite sprites
            // ignore the texture.
            if (record->m_texture && !composite) {
                if (record->m_sprite) {
                    m_maskedImage->add(DRAWING_UNITS * record->m_x, DRAWING_UNITS * record->m_y, record->m_texture,
                                       record->m_sprite);
                    masked = true;
                }
            } else {
                drawObject(*record);
            }
        }
        // Rendering flushes the 2D batch: within one z, masked objects lie above plain ones.
        if (masked)
            m_maskedImage->render();
    }
    // Particles come after every z bucket, in world mode.
    if (m_inGameParticlesEnabled)
        m_particles->draw(m_context, true);
}

void GameLua::drawObject(const RenderObjectData& record) {
    gr::RenderState2D& rs = m_context->getRenderState2D();
    const float S = m_worldScale, sx = record.m_scaleX, sy = record.m_scaleY;
    float phi = 1.0f;
    // Mirroring negates the x scale and the angle; m_upright then clears rotation altogether.
    if (record.m_mirrored) {
        phi = -1.0f;
        drawstate::setRotation(rs, -record.m_angle);
    }
    if (record.m_upright)
        drawstate::noRotation(rs);
    rs.scale = math::float2(phi * S * sx, S * sy);
    // Position and translation are divided by the object's scale so that rs.scale restores them.
    // With S = 1, sx = 2 and m_x = 3, x is 30 and is drawn at 60, that is 20 × 3. Mirrored, x is
    // −30 and the scale of −2 gives 60 again.
    rs.translation = math::float2(-m_topLeft.x * phi / sx, -m_topLeft.y / sy);
    const float x = phi * DRAWING_UNITS * record.m_x / sx;
    const float y = DRAWING_UNITS * record.m_y / sy;
    if (!record.m_isCompoSprite) {
        if (record.m_sprite)
            record.m_sprite->draw(m_context, x, y, drawstate::pivot());
        return;
    }
    if (record.m_compoSprite)
        drawParts(*record.m_compoSprite, x, y);
}

void GameLua::setSprite(const lang::String& objectName, const lang::String& spriteName) {
    RenderObjectData* record = m_objects.get(objectName);
    if (!record)
        return;
    // Composite sprite sets are tried first; switching to one keeps the old plain sprite and sheet
    // in the record.
    if (game::CompoSpriteSet* set = m_resources->findCompoSpriteSet(spriteName)) {
        record->m_isCompoSprite = true;
        record->m_compoSprite = set->getCompoSprite(spriteName);
        return;
    }
    record->m_isCompoSprite = false;
    record->m_sprite = m_resources->getSprite(spriteName);
    record->m_spriteSheet = record->m_sprite ? record->m_sprite->getSheet() : nullptr;
}

void GameLua::setTexture(const lang::String& objectName, const lang::String& sheetName) {
    RenderObjectData* record = m_objects.get(objectName);
    const game::SpriteSheet* sheet = m_resources->getSpriteSheet(sheetName);
    // The texture changes only when both the object and the sheet are found.
    if (record && sheet)
        record->m_texture = sheet->getImage();
}
