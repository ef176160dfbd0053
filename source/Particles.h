#ifndef PARTICLES_H
#define PARTICLES_H

#include <lang/Array.h>
#include <lang/Hashtable.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lua/LuaObject.h>

class GameLua;
namespace game {
class Resources;
class Sprite;
class SpriteSheet;
}
namespace gr {
class Context;
}

/**
 * The game's sprite particles: bursts spawned by the scripts
 * ("particles.addParticles"), moved by gravity and their velocity, turned,
 * scaled and optionally animated over their life. Types come from the
 * scripts' "particleTable" and are cached by name. Two lists: the menu list
 * (drawn on screen, or in the world at layer 1) and the level list (drawn in
 * the world by layer). Frame thread only.
 */
class Particles : public lua::LuaObject {
public:
    /** One particle type, shared by its live particles after the cache forgets it. */
    struct ParticleSystemData : lang::Object {
        lang::String name;
        lang::Array<lang::String> sprites;
        bool animateByLife = false;
        float minVel = 0, maxVel = 0;
        float minAngleVel = 0, maxAngleVel = 0;
        float minScaleBegin = 0, maxScaleBegin = 0;
        float minScaleEnd = 0, maxScaleEnd = 0;
        float lifeTime = 0;
        float gravityX = 0, gravityY = 0;
        float minAngleEmitter = 0, maxAngleEmitter = 0; // radians
        float minAngle = 0, maxAngle = 0;               // radians
        bool ignoreLimits = false;                      // read, not used by the spawning
        float emitAreaScaleX = 1, emitAreaScaleY = 1;
    };

    /** One live particle. */
    struct ParticleData {
        lang::String type;
        lang::String spriteName;
        float x = 0, y = 0;
        float vx = 0, vy = 0;
        float angle = 0;
        float angleVel = 0;
        float scaleBegin = 0, scaleEnd = 0;
        float scale = 0;
        /** Held with its sheet, so that a sheet the scripts release stays drawable. */
        lang::Ptr<game::Sprite> sprite;
        lang::Ptr<game::SpriteSheet> sheet;
        float age = 0, life = 0;
        int frame = 1;
        int layer = 1;
        lang::Ptr<ParticleSystemData> system;
        bool animated = false;
    };

    /** Registers "addParticles" and publishes the object as the global "particles". */
    Particles(lua::LuaState* lua, GameLua* host, game::Resources* resources);

    /**
     * Spawns a burst into the level or the menu list.
     * @exception lua::LuaException when "particleTable" has no such type.
     */
    void addParticles(const lang::String& type, float count, float x, float y, float width, float height, float angle,
                      bool toLevelList, bool skipLimitCheck);

    /** Ages, moves, turns, scales and animates both lists (menu first). */
    void update(float dt, bool worldMode, gr::Context* context);
    /** The menu list: on screen, or in the world at layer 1. */
    void draw(gr::Context* context, bool worldMode);
    /** The level list's particles of a layer, in the world. */
    void drawLevelParticles(gr::Context* context, bool worldMode, int layer);
    void clearAll();
    /** Forgets the cached types, so that an edited table is read again. */
    void clearParticleCache();
    void setMenuScale(float scale) { m_menuScale = scale; }
    /** Horizontal limits in drawing units. */
    void setLevelLimits(float min, float max);

    const lang::Array<ParticleData>& menuParticles() const { return m_menuParticles; }
    const lang::Array<ParticleData>& levelParticles() const { return m_levelParticles; }

private:
    GameLua* m_host;
    game::Resources* m_resources;
    float m_menuScale;
    float m_limitMin;
    float m_limitMax;
    lang::Array<ParticleData> m_menuParticles;
    lang::Array<ParticleData> m_levelParticles;
    lang::Hashtable<lang::String, lang::Ptr<ParticleSystemData> > m_cache;

    /** The cached type, read from the scripts' table on first use. */
    ParticleSystemData* systemOf(const lang::String& type);
    void setSprite(ParticleData& p, const lang::String& name) const;
    void updateList(lang::Array<ParticleData>& list, float dt, bool worldMode, float f);
    void drawList(gr::Context* context, const lang::Array<ParticleData>& list, bool worldMode, int layer);
};

#endif
