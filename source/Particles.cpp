/*
 * Keeps two particle lists, one for menus and one for levels. The scripts fill them through
 * addParticles, and the host advances them with update and draws them with draw and
 * drawLevelParticles. Each type's settings are read once from particleTable.particles and cached
 * by name until clearParticleCache, and every particle points to its type's cached data.
 * setLevelLimits sets the horizontal range outside which new particles are dropped and, in world
 * mode, live ones are removed.
 */
#include "Particles.h"
#include "ScriptValues.h"

#include "DrawState.h"
#include "GameLua.h"

#include <game/Anchor.h>
#include <game/Resources.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <lua/LuaState.h>
#include <math/RandomUtil.h>

#include <cmath>

using scriptvalues::numberOr;

namespace {

// Converts the scripts' angles from degrees to radians.
const float DEGREES = 0.017453292f;
const int HALVING_SIZE = 40; // a burst into a list beyond this size is halved
// addParticles never lets a list grow past this size.
const int MAX_SIZE = 125;

float lerp(float min, float max, float t) {
    return min + (max - min) * t;
}

float between(float min, float max) {
    return lerp(min, max, math::RandomUtil::random());
}

} // namespace

Particles::Particles(lua::LuaState* lua, GameLua* host, game::Resources* resources)
    : lua::LuaObject(lua), m_host(host), m_resources(resources), m_menuScale(1.0f), m_limitMin(0), m_limitMax(0) {
    // Scripts reach this object as the global particles, with addParticles as its method.
    registerMethod("addParticles", this, &Particles::addParticles);
    lua->globals().setTable("particles", this);
}

Particles::ParticleSystemData* Particles::systemOf(const lang::String& type) {
    if (ParticleSystemData* cached = m_cache.get(type))
        return cached;
    const lua::LuaTable t = m_host->getTable("particleTable").getTable("particles").getTable(type);
    lang::Ptr<ParticleSystemData> s = new ParticleSystemData;
    s->name = type;
    // A type without a sprites table gets an empty list, which addParticles treats as nothing to
    // emit.
    if (t.isTable("sprites")) {
        const lua::LuaTable sprites = t.getTable("sprites");
        const int n = sprites.size();
        for (int i = 1; i <= n; ++i)
            s->sprites.add(sprites.getString(i));
    }
    // Only the value lifeTime makes frames follow age; otherwise each particle keeps one random
    // sprite.
    s->animateByLife = t.getString("animation") == "lifeTime";
    s->minVel = t.getNumber("minVel");
    s->maxVel = t.getNumber("maxVel");
    s->minAngleVel = t.getNumber("minAngleVel");
    s->maxAngleVel = t.getNumber("maxAngleVel");
    s->minScaleBegin = t.getNumber("minScaleBegin");
    s->maxScaleBegin = t.getNumber("maxScaleBegin");
    s->minScaleEnd = t.getNumber("minScaleEnd");
    s->maxScaleEnd = t.getNumber("maxScaleEnd");
    s->lifeTime = t.getNumber("lifeTime");
    s->gravityX = t.getNumber("gravityX");
    s->gravityY = t.getNumber("gravityY");
    s->minAngleEmitter = t.getNumber("minAngleEmitter") * DEGREES;
    s->maxAngleEmitter = t.getNumber("maxAngleEmitter") * DEGREES;
    s->minAngle = t.getNumber("minAngle") * DEGREES;
    s->maxAngle = t.getNumber("maxAngle") * DEGREES;
    s->ignoreLimits = t.isBoolean("ignoreLimits") && t.getBoolean("ignoreLimits");
    s->emitAreaScaleX = numberOr(t, "emitAreaScaleX", 1.0f);
    s->emitAreaScaleY = numberOr(t, "emitAreaScaleY", 1.0f);
    m_cache.put(type, s);
    return s;
}

void Particles::addParticles(const lang::String& type, float count, float x, float y, float width, float height,
                             float angle, bool toLevelList, bool skipLimitCheck) {
    lang::Array<ParticleData>& list = toLevelList ? m_levelParticles : m_menuParticles;
    const int c = list.size();
    float n = count;
    // n may be fractional. With 30 particles and a count of 20 the total passes 40, so n is 10.
    // With 120 and 20 it is halved to 10 and then cut to 5. With more than 125 already, n is
    // negative and nothing is added.
    if (float(c) + count > float(HALVING_SIZE))
        n = count * 0.5f;
    if (float(c) + n > float(MAX_SIZE))
        n = float(MAX_SIZE - c);
    ParticleSystemData* system = systemOf(type);
    // A type without sprites has nothing to show: no particle, no random draws.
    if (n <= 0 || system->sprites.size() == 0)
        return;

    const float cosAngle = std::cos(angle), sinAngle = std::sin(angle);
    // The loop runs ceil(n) times, so n = 1.5 gives two attempts.
    for (int k = 0; n > float(k); ++k) {
        ParticleData p;
        // Level particles are split at random between layers 1 and 2; menu particles are always on
        // layer 1.
        p.layer = toLevelList ? (math::RandomUtil::random() > 0.5f ? 1 : 2) : 1;
        // The emission point lies in a width × height rectangle, scaled per type and rotated by
        // angle about (x, y).
        const float ex = (math::RandomUtil::random() - 0.5f) * width * system->emitAreaScaleX;
        const float ey = (math::RandomUtil::random() - 0.5f) * height * system->emitAreaScaleY;
        p.x = x + ex * cosAngle - ey * sinAngle;
        p.y = y + ex * sinAngle + ey * cosAngle;
        // A point outside the level limits is dropped but still uses up its attempt, so fewer
        // particles may be added.
        if (!skipLimitCheck && (p.x > m_limitMax || p.x < m_limitMin))
            continue;
        const float e = between(system->minAngleEmitter, system->maxAngleEmitter);
        const float v = between(system->minVel, system->maxVel);
        p.vx = v * std::cos(e);
        p.vy = v * std::sin(e);
        p.angle = between(system->minAngle, system->maxAngle);
        p.angleVel = between(system->minAngleVel, system->maxAngleVel);
        p.scaleBegin = between(system->minScaleBegin, system->maxScaleBegin);
        p.scaleEnd = between(system->minScaleEnd, system->maxScaleEnd);
        p.scale = p.scaleBegin;
        p.life = system->lifeTime;
        p.animated = system->animateByLife;
        p.system = system;
        p.type = type;
        const int sprites = system->sprites.size();
        int index = 0;
        if (!p.animated)
            index = std::min(int(float(sprites) * math::RandomUtil::random()), sprites - 1);
        setSprite(p, system->sprites[index]);
        list.add(p);
    }
}

void Particles::setSprite(ParticleData& p, const lang::String& name) const {
    p.spriteName = name;
    p.sprite = m_resources->getSprite(name);
    p.sheet = p.sprite ? p.sprite->getSheet() : nullptr;
}

void Particles::update(float dt, bool worldMode, gr::Context* context) {
    // Outside world mode, movement scales with screen height: a 1536-pixel context moves particles
    // twice as far as a 768-pixel one.
    const float f = worldMode ? 1.0f : float(context->height()) / 768.0f;
    updateList(m_menuParticles, dt, worldMode, f);
    updateList(m_levelParticles, dt, worldMode, f);
}

void Particles::updateList(lang::Array<ParticleData>& list, float dt, bool worldMode, float f) {
    for (int i = 0; i < list.size();) {
        ParticleData& p = list[i];
        p.age += dt;
        // A particle without a life would divide by it below.
        const bool expired = p.age > p.life || p.life <= 0;
        // In world mode, a particle with y above 0 or outside the level limits is removed.
        const bool outside = worldMode && (p.y > 0 || p.x < m_limitMin || p.x > m_limitMax);
        if (expired || outside) {
            // The next particle moves into slot i, so i does not advance.
            list.remove(i);
            continue;
        }
        const ParticleSystemData& s = *p.system;
        p.vx += s.gravityX * dt;
        p.vy += s.gravityY * dt;
        p.x += p.vx * dt * f;
        p.y += p.vy * dt * f;
        p.angle += p.angleVel * dt;
        const float t = p.age / p.life;
        p.scale = p.scaleBegin + (p.scaleEnd - p.scaleBegin) * t;
        if (p.animated) {
            const int m = s.sprites.size();
            // The frame is ceil(m × t) clamped to 1 … m: with 4 sprites at t = 0.3 it is 2, the
            // second sprite. The sprite is set only when the frame changes.
            const int frame = std::max(1, std::min(m, int(std::ceil(float(m) * t))));
            if (frame != p.frame) {
                setSprite(p, s.sprites[frame - 1]);
                p.frame = frame;
            }
        }
        ++i;
    }
}

void Particles::draw(gr::Context* context, bool worldMode) {
    drawList(context, m_menuParticles, worldMode, 1);
}

void Particles::drawLevelParticles(gr::Context* context, bool worldMode, int layer) {
    drawList(context, m_levelParticles, worldMode, layer);
}

void Particles::drawList(gr::Context* context, const lang::Array<ParticleData>& list, bool worldMode, int layer) {
    gr::RenderState2D& rs = context->getRenderState2D();
    for (const ParticleData& p : list) {
        // A particle without a sprite is not drawn; in world mode, only the requested layer is
        // drawn.
        if (!p.sprite || (worldMode && p.layer != layer))
            continue;
        float s;
        if (worldMode) {
            const math::float2& topLeft = m_host->topLeft();
            rs.translation = math::float2(-topLeft.x / p.scale, -topLeft.y / p.scale);
            // In world mode the layer number multiplies the scale, so layer 2 is drawn at twice
            // the world scale.
            s = p.scale * m_host->worldScale() * float(layer);
        } else {
            s = p.scale * m_menuScale;
        }
        rs.scale = math::float2(s, s);
        drawstate::setRotation(rs, p.angle);
        rs.origin = math::float2(float(p.sprite->getPivotX()), float(p.sprite->getPivotY()));
        // Position is divided by the particle's scale in world mode and by the whole scale
        // otherwise. After rs.scale, the position therefore carries only worldScale × layer in
        // world mode and no scale in menus.
        const float divisor = worldMode ? p.scale : s;
        p.sprite->draw(context, p.x / divisor, p.y / divisor, drawstate::pivot());
    }
    // The render state is reset so that later drawing does not inherit the particles' transform.
    rs = gr::RenderState2D();
}

void Particles::clearAll() {
    // The type cache is kept.
    m_menuParticles.clear();
    m_levelParticles.clear();
}

void Particles::clearParticleCache() {
    m_cache.clear();
}

void Particles::setLevelLimits(float min, float max) {
    // The limits are stored as given, without ordering them.
    m_limitMin = min;
    m_limitMax = max;
}
