#ifndef HGR_VISUAL_H
#define HGR_VISUAL_H

#include <hgr/Node.h>
#include <lang/Array.h>

namespace gr {
class Context;
class Shader;
} // namespace gr

namespace hgr {

class Camera;

/**
 * Base of every node that draws. Its bound (a box and a sphere radius
 * around the box middle) is what the camera culls; the box is local unless
 * the NODE_WORLDSPACEBOUND flag says world space.
 */
class Visual : public Node {
public:
    /** A visual whose radius is MAX_BOUND is never culled. */
    static constexpr float MAX_BOUND = 1e10f;

    Visual();
    Visual(const Visual& other);

    /** Null: only concrete visuals copy themselves. */
    Node* clone() const override;

    /** Draws the parts whose shader has this priority. */
    virtual void render(gr::Context* context, Camera* camera, int priority) = 0;
    /** Appends the visual's shaders, duplicates allowed. */
    virtual void getShaders(lang::Array<gr::Shader*>& shaders) = 0;
    virtual void computeBound() = 0;

    void setBoundBox(const math::float3& min, const math::float3& max);
    void setBoundBoxWorld(const math::float3& min, const math::float3& max);
    void setBoundRadius(float radius) { m_boundRadius = radius; }
    /** The infinite box; the radius and the box's space stay. */
    void setBoundInfinity();

    const math::float3& boundBoxMin() const { return m_boundMin; }
    const math::float3& boundBoxMax() const { return m_boundMax; }
    float boundRadius() const { return m_boundRadius; }
    bool boundInWorldSpace() const { return (flags() & NODE_WORLDSPACEBOUND) != 0; }

    /** The frustum plane that rejected the bound last; tried first next time. */
    int lastPlane() const { return m_lastPlane; }
    /** @exception lang::Exception when plane is not 0-5. */
    void setLastPlane(int plane);

    /**
     * B = the rigid frame of the world rotation at the bound's middle; body
     * gets B, bodyInNode inverse(W) * B, nodeInBody inverse(B) * W. Any may be null.
     */
    void getBodyTransform(math::float3x4* body, math::float3x4* bodyInNode, math::float3x4* nodeInBody) const;

private:
    int m_lastPlane;
    math::float3 m_boundMin;
    math::float3 m_boundMax;
    float m_boundRadius;
};

} // namespace hgr

#endif
