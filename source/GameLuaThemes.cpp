// The theme: colours and layers read from the scripts' theme table, and the theme sprites placed on its layers.
#include "GameLua.h"
#include "ScriptValues.h"

#include <game/Resources.h>
#include <lang/Float.h>

#include <cmath>

using scriptvalues::numberOr;

namespace {

// Reads the r, g and b fields into the first three floats of color, which must hold at least
// three.
void readColor(const lua::LuaTable& table, float* color) {
    color[0] = table.getNumber("r");
    color[1] = table.getNumber("g");
    color[2] = table.getNumber("b");
}

/** The layers from entry 1 up to the first entry that is not a table. */
void readLayers(const lua::LuaTable& entries, bool foreground, const game::Resources& resources,
                lang::Array<GameLua::ThemeLayerData>& layers) {
    // Entries are read in order from index 1, so a hole in the list ends it and any later entries
    // are ignored.
    for (int i = 1; entries.isTable(i); ++i) {
        const lua::LuaTable entry = entries.getTable(i);
        GameLua::ThemeLayerData layer;
        // Each entry is a list: layer name, sprite name, then parallax, scale and scroll speed,
        // with 1, 1 and 0 passed to numberOr as fallbacks.
        layer.name = entry.getString(1);
        layer.sprite = entry.getString(2);
        layer.parallax = numberOr(entry, 3, 1.0f);
        layer.scale = numberOr(entry, 4, 1.0f);
        layer.scrollSpeed = numberOr(entry, 5, 0.0f);
        // Width and horizontal pivot come from the sprite for every layer; height and vertical
        // pivot come only for foreground ones, so background layers keep the defaults of
        // ThemeLayerData. All four are narrowed to int16_t.
        layer.width = int16_t(resources.getSpriteWidth(layer.sprite));
        layer.pivotX = int16_t(resources.getSpritePivotX(layer.sprite));
        if (foreground) {
            layer.height = int16_t(resources.getSpriteHeight(layer.sprite));
            layer.pivotY = int16_t(resources.getSpritePivotY(layer.sprite));
        }
        layers.add(layer);
    }
}

} // namespace

void GameLua::setTheme(const lang::String& name) {
    // Each step keeps what the ones before it read when a later table is missing.
    const lua::LuaTable theme = m_blockTable.getTable("themes").getTable(name);
    readColor(theme.getTable("skyColor"), m_skyColor);
    readColor(theme.getTable("groundColor"), m_groundColor);
    // Clearing also drops every theme sprite placed on the old layers, so a theme change starts
    // with empty layers.
    m_bgLayers.clear();
    m_fgLayers.clear();
    readLayers(theme.getTable("bgLayers"), false, *m_resources, m_bgLayers);
    readLayers(theme.getTable("fgLayers"), true, *m_resources, m_fgLayers);
}

// One index covers both lists: background layers first, then foreground ones. With 3 background
// and 2 foreground layers, 4.0 gives m_fgLayers[1] and 5.0 gives null. NaN and infinities are
// rejected before the conversion.
GameLua::ThemeLayerData* GameLua::themeLayer(float layer) {
    if (!std::isfinite(layer))
        return nullptr;
    const int i = lang::Float::toIntSaturated(layer);
    if (i < 0)
        return nullptr;
    if (i < m_bgLayers.size())
        return &m_bgLayers[i];
    if (i - m_bgLayers.size() < m_fgLayers.size())
        return &m_fgLayers[i - m_bgLayers.size()];
    return nullptr;
}

GameLua::ThemeSpriteData* GameLua::findThemeSprite(ThemeLayerData* layer, const lang::String& id) {
    if (!layer)
        return nullptr;
    // The first sprite with the id wins, so a duplicate id added later is never reached by set,
    // modify or remove.
    for (ThemeSpriteData& sprite : layer->sprites) {
        if (sprite.id == id)
            return &sprite;
    }
    return nullptr;
}

void GameLua::createThemeSprite(const lang::String& id, const lang::String& spriteName, float x, float y,
                                float scaleX, float scaleY, float angle, float layer, float rotationSpeed,
                                bool mirrored) {
    ThemeLayerData* target = themeLayer(layer);
    // A layer index out of range is ignored without notice, and ids are not checked for
    // duplicates.
    if (!target)
        return;
    ThemeSpriteData sprite;
    sprite.sprite = m_resources->getSprite(spriteName);
    sprite.x = x;
    sprite.y = y;
    sprite.scaleX = scaleX;
    sprite.scaleY = scaleY;
    sprite.angle = angle;
    sprite.rotationSpeed = rotationSpeed;
    sprite.mirrored = mirrored;
    sprite.id = id;
    sprite.spriteName = spriteName;
    target->sprites.add(sprite);
}

void GameLua::setThemeSprite(const lang::String& id, const lang::String& spriteName, float layer) {
    if (ThemeSpriteData* sprite = findThemeSprite(themeLayer(layer), id)) {
        sprite->sprite = m_resources->getSprite(spriteName);
        sprite->spriteName = spriteName;
    }
}

void GameLua::modifyThemeSprite(const lang::String& id, float x, float y, float scaleX, float scaleY, float angle,
                                float layer) {
    // Rotation speed and mirroring stay as they were.
    if (ThemeSpriteData* sprite = findThemeSprite(themeLayer(layer), id)) {
        sprite->x = x;
        sprite->y = y;
        sprite->scaleX = scaleX;
        sprite->scaleY = scaleY;
        sprite->angle = angle;
    }
}

void GameLua::removeThemeSprite(const lang::String& id, float layer) {
    ThemeLayerData* target = themeLayer(layer);
    // target is non-null here, since findThemeSprite returns null for a null layer; the index is
    // the sprite's offset in the layer's array.
    if (ThemeSpriteData* sprite = findThemeSprite(target, id))
        target->sprites.remove(int(sprite - target->sprites.begin()));
}

void GameLua::rotateThemeSprites(float dt) {
    const float twoPi = 2.0f * 3.14159274f;
    for (lang::Array<ThemeLayerData>* layers : {&m_bgLayers, &m_fgLayers}) {
        for (ThemeLayerData& layer : *layers) {
            for (ThemeSpriteData& sprite : layer.sprites) {
                // The angle is wrapped into [0, 2π): 6.0 + 1 × 0.5 gives 6.5, which becomes about
                // 0.217; 0.1 − 1 × 0.5 gives −0.4, which fmod keeps negative and the next step
                // turns into about 5.883.
                float angle = std::fmod(sprite.angle + sprite.rotationSpeed * dt, twoPi);
                if (angle < 0)
                    angle += twoPi;
                sprite.angle = angle;
            }
        }
    }
}
