#ifndef HGR_LIGHT_H
#define HGR_LIGHT_H

#include <hgr/Node.h>

namespace hgr {

/**
 * A point of light with colour, distance attenuation and, for spot lights
 * (type 3), cones around its +Z axis. The type lives in bits 2-3 of the
 * flag word, so it travels with copies and saves.
 */
class Light : public Node {
public:
    enum Type {
        TYPE_0 = 0,
        TYPE_1 = 1,
        TYPE_2 = 2,
        TYPE_SPOT = 3,
    };

    /** Attenuation distances at or above this mean none. */
    static constexpr float NO_ATTENUATION = 1e9f;

    Light();
    Light(const Light& other);

    Node* clone() const override;

    void setColor(const math::float3& color) { m_color = color; }
    void setType(Type type) { setFlagBits(NODE_LIGHTTYPE, type << 2); }
    /** Both far distances keep at most NO_ATTENUATION. */
    void setFarAttenStart(float distance);
    void setFarAttenEnd(float distance);
    /** The angle and its cosine. */
    void setInnerCone(float radians);
    void setOuterCone(float radians);

    const math::float3& color() const { return m_color; }
    Type type() const { return Type((flags() & NODE_LIGHTTYPE) >> 2); }
    float farAttenStart() const { return m_farAttenStart; }
    float farAttenEnd() const { return m_farAttenEnd; }
    float innerCone() const { return m_innerCone; }
    float outerCone() const { return m_outerCone; }
    float innerConeCos() const { return m_innerConeCos; }
    float outerConeCos() const { return m_outerConeCos; }

    /** 1 within the start, smoothly down to 0 at the end. */
    float applyDistanceAtten(float distance) const;
    /** For spot lights, 1 inside the inner cone, smoothly down to 0 at the outer one; 1 for other types. */
    float applyShapeAtten(float cosAngle) const;
    /** The diffuse light reaching a surface point with that normal; black when it reaches nothing. */
    void illuminate(const math::float3& point, const math::float3& normal, math::float3* color) const;

private:
    math::float3 m_color;
    float m_farAttenStart;
    float m_farAttenEnd;
    float m_innerCone;
    float m_outerCone;
    float m_innerConeCos;
    float m_outerConeCos;
};

} // namespace hgr

#endif
