/*
 * A light node with a colour, a far attenuation band and a cone used for the spot type. illuminate
 * computes the colour reaching a surface point as a Lambert term multiplied by distance
 * attenuation and, for spot lights, by cone attenuation. Both attenuations ease between their
 * limits with smoothstep. Cone angles are stored along with their cosines, so the per-point test
 * compares cosines only.
 */
#include <hgr/Light.h>

#include "VectorOps.h"

#include <algorithm>
#include <cmath>

namespace hgr {

namespace {

/** 0 at t = 0 to 1 at t = 1 with flat ends. */
float smoothstep(float t) {
    return t * t * (3 - 2 * t);
}

} // namespace

Light::Light()
    : m_color(1, 1, 1), m_farAttenStart(NO_ATTENUATION), m_farAttenEnd(NO_ATTENUATION), m_innerCone(0),
      m_outerCone(3.1384511f), m_innerConeCos(1.0f), m_outerConeCos(0.0015707764f) {
    setClassId(NODE_LIGHT);
    setType(TYPE_2);
}

Light::Light(const Light& other)
    : Node(other), m_color(other.m_color), m_farAttenStart(other.m_farAttenStart), m_farAttenEnd(other.m_farAttenEnd),
      m_innerCone(other.m_innerCone), m_outerCone(other.m_outerCone), m_innerConeCos(other.m_innerConeCos),
      m_outerConeCos(other.m_outerConeCos) {}

Node* Light::clone() const {
    return new Light(*this);
}

// Distances beyond NO_ATTENUATION are clamped to it.
void Light::setFarAttenStart(float distance) {
    m_farAttenStart = std::min(distance, NO_ATTENUATION);
}

void Light::setFarAttenEnd(float distance) {
    m_farAttenEnd = std::min(distance, NO_ATTENUATION);
}

void Light::setInnerCone(float radians) {
    m_innerCone = radians;
    m_innerConeCos = std::cos(radians);
}

void Light::setOuterCone(float radians) {
    m_outerCone = radians;
    m_outerConeCos = std::cos(radians);
}

// Full strength up to the start distance, zero from the end distance, eased in between. Example:
// start 10, end 20 and distance 17.5 give t = 0.25 and a result of 0.15625.
float Light::applyDistanceAtten(float distance) const {
    if (m_farAttenEnd >= NO_ATTENUATION)
        return 1;
    if (distance >= m_farAttenEnd)
        return 0;
    if (distance > m_farAttenStart)
        return smoothstep((m_farAttenEnd - distance) / (m_farAttenEnd - m_farAttenStart));
    return 1;
}

// Only spot lights are shaped; a cosAngle below the outer cone's cosine lies outside the cone.
float Light::applyShapeAtten(float cosAngle) const {
    if (type() != TYPE_SPOT)
        return 1;
    if (cosAngle < m_outerConeCos)
        return 0;
    if (cosAngle < m_innerConeCos)
        return smoothstep((cosAngle - m_outerConeCos) / (m_innerConeCos - m_outerConeCos));
    return 1;
}

void Light::illuminate(const math::float3& point, const math::float3& normal, math::float3* color) const {
    *color = math::float3(0, 0, 0);
    if (!enabled())
        return;
    const math::float3x4 world = worldTransform();
    const math::float3 toLight = column(world, 3) - point;
    const float d = length(toLight);
    // Culls points at or beyond the far end, and points at the light's own position, where
    // dividing by d would fail.
    if (d >= m_farAttenEnd || d < 1e-9f)
        return;
    // The cosine between the normal and the direction to the light; surfaces facing away receive
    // nothing.
    float k = dot(toLight * (1 / d), normal);
    if (k <= 0)
        return;
    k *= applyDistanceAtten(d);
    if (type() == TYPE_SPOT) {
        // The spot axis is the world +Z that lookAt aims.
        const math::float3 axis = math::normalize0(world.rotate(math::float3(0, 0, 1)));
        k *= applyShapeAtten(-dot(axis, toLight) / d);
    }
    *color = m_color * k;
}

} // namespace hgr
