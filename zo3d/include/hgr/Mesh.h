#ifndef HGR_MESH_H
#define HGR_MESH_H

#include <gr/Primitive.h>
#include <hgr/Light.h>
#include <hgr/Visual.h>
#include <math/float4x4.h>

namespace hgr {

/**
 * The ordinary drawable: primitives that each carry their shader,
 * optionally skinned to bone nodes, lit by up to eight lights of its own (or
 * else the camera's nearest) and turned to face the camera. Everything it
 * reads from the camera must belong to the tree the camera gathered; a mesh
 * or bone outside it is not drawn.
 */
class Mesh : public Visual {
public:
    struct Bone {
        math::float3x4 invRestTm;
        /** Not counted: bone nodes must outlive the mesh's drawing. */
        Node* node;
    };

    /** Only this many light slots exist. */
    static constexpr int MAX_LIGHTS = 8;

    Mesh();
    /** Shares the primitives and lights; the bones name the same nodes. */
    Mesh(const Mesh& other);

    Node* clone() const override;

    void addPrimitive(gr::Primitive* primitive);
    void removePrimitive(int index);
    void removePrimitives();
    int primitives() const { return m_primitives.size(); }
    gr::Primitive* getPrimitive(int index) const { return m_primitives[index]; }

    void addLight(Light* light);
    void removeLight(int index);
    void removeLights();
    int lights() const { return m_lights.size(); }
    Light* getLight(int index) const { return m_lights[index]; }
    void setLight(int index, Light* light) { m_lights[index] = light; }

    void addBone(Node* bone, const math::float3x4& invRestTm);
    void removeBone(int index);
    int bones() const { return m_bones.size(); }
    Node* getBone(int index) const { return m_bones[index].node; }
    /** Another node for bone index; its inverse rest transform stays. */
    void setBone(int index, Node* bone) { m_bones[index].node = bone; }
    const math::float3x4& getBoneInverseRestTransform(int index) const { return m_bones[index].invRestTm; }

    void setBillBoard(bool billboard) { m_billboard = billboard; }
    bool billBoard() const { return m_billboard; }

    /**
     * Bone i's cached world transform times its inverse rest transform, for
     * row vectors: rows 0-2 the 3x3 part with column 3 zero, row 3 the
     * translation and 0. False, and out partly written, when a bone was not
     * gathered by the camera.
     */
    bool getBoneMatrix4x3Array(Camera* camera, math::float4x4* out, int count) const;

    void render(gr::Context* context, Camera* camera, int priority) override;
    /** Every primitive's shader, in order, duplicates included; primitives without one are never drawn. */
    void getShaders(lang::Array<gr::Shader*>& shaders) override;
    /** A box around the primitives' boxes and a sphere holding their spheres; skinning makes it infinite. */
    void computeBound() override;

private:
    lang::Array<lang::Ptr<gr::Primitive>> m_primitives;
    lang::Array<lang::Ptr<Light>> m_lights;
    lang::Array<Bone> m_bones;
    bool m_billboard;

    math::float3x4 billboardTransform(const math::float3x4& world, const Camera* camera, bool n3d) const;
    bool bonesGathered(const Camera* camera) const;
    bool bonesInRange(const gr::Primitive* primitive) const;
    void setLights(gr::Shader* shader, const Camera* camera, const lang::Array<Light*>* nearest) const;
};

} // namespace hgr

#endif
