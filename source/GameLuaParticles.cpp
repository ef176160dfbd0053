// The scripts' controls of the particle object.
#include "GameLua.h"
#include "Particles.h"

#include <lang/Float.h>

#include <cmath>

// The layer number is floored before it is turned into an int, so 2.7 draws layer 2 and -0.5 draws
// layer -1. Nothing is drawn while enableInGameParticlesNative has turned in-game particles off.
void GameLua::drawLevelParticlesNative(float layer) {
    if (m_inGameParticlesEnabled)
        m_particles->drawLevelParticles(m_context, true, lang::Float::toIntSaturated(std::floor(layer)));
}

void GameLua::drawMenuParticlesNative() {
    m_particles->draw(m_context, false);
}

void GameLua::updateMenuParticlesNative(float dt) {
    m_particles->update(dt, false, m_context);
}

void GameLua::setMenuParticlesScale(float scale) {
    m_particles->setMenuScale(scale);
}

void GameLua::clearParticlesNative() {
    m_particles->clearAll();
}

// Only drawLevelParticlesNative reads this flag. The menu drawing and updating ignore it.
void GameLua::enableInGameParticlesNative(bool enabled) {
    m_inGameParticlesEnabled = enabled;
}

void GameLua::setParticleSystemLimits(float min, float max) {
    m_particles->setLevelLimits(min, max);
}
