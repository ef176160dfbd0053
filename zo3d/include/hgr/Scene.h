#ifndef HGR_SCENE_H
#define HGR_SCENE_H

#include <hgr/Node.h>
#include <hgr/TransformAnimationSet.h>
#include <hgr/UserPropertySet.h>
#include <lang/Array.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float3.h>

namespace gr {
class Context;
}

namespace hgr {

class Camera;
class Mesh;
class ResourceManager;
class SceneInputStream;

/**
 * Root of a scene graph with the scene-wide data: fog, node animations by
 * node name and user property texts by node name. Copies share both sets.
 */
class Scene : public Node {
public:
    enum FogType : int {
        FOG_NONE = 0,
        FOG_LINEAR = 1,
    };

    /** Deepest node level a loaded scene may have; deeper trees would exhaust the stack when copied or freed. */
    static const int MAX_DEPTH = 1024;

    /** A mesh of the file and how many bones it lists. */
    struct MeshBoneCount {
        Mesh* mesh;
        int bones;
    };
    /** A bone of the file: its node index and inverse rest transform. */
    struct MeshBone {
        int node;
        math::float3x4 transform;
    };

    Scene();
    /**
     * Loads a scene file made for the context's platform. resources may be
     * null (the context's default manager); an empty path stands for the
     * file's folder. A failure leaves nothing of the scene.
     */
    Scene(gr::Context* context, const lang::String& filename, ResourceManager* resources,
          const lang::String& texturePath, const lang::String& shaderPath, const lang::String& particlePath);
    /**
     * Copies the subtree and the fog; shares the animation and user property
     * sets. The copied meshes' bones and lights that were nodes of other are
     * their copies.
     */
    Scene(const Scene& other);

    Node* clone() const override;
    /** The hierarchy, then every node's property text when the scene has any. */
    void printHierarchy() const override;

    void setFog(FogType type, float start, float end, const math::float3& color);
    FogType fogType() const { return m_fogType; }
    float fogStart() const { return m_fogStart; }
    float fogEnd() const { return m_fogEnd; }
    const math::float3& fogColor() const { return m_fogColor; }

    UserPropertySet* userProperties() const { return m_userProperties; }
    TransformAnimationSet* transformAnimations() const { return m_transformAnimations; }

    /** The box around the bounded local-space visuals, in scene space; zeros when none. */
    void getBoundBox(math::float3* min, math::float3* max) const;
    /** Unlinks the lights and cameras without children. */
    void removeLightsAndCameras();
    /** Moves other's children in front of this scene's and takes over its animations. */
    void merge(Scene* other);
    /** Poses the animated nodes at time, then advances every particle system by dt. */
    void applyAnimations(float time, float dt);
    /** The first camera in pre-order; a default one is added when there is none. */
    Camera* camera();

    /** Reads a node record and appends its name, parent index and the node to the lists. */
    static void readNode(SceneInputStream& in, Node* node, lang::Array<int>& parents, lang::Array<lang::String>& names,
                         lang::Array<lang::Ptr<Node>>& nodes);
    /** Reads a section's check id; fails unless it is id, which then moves on by one. */
    static void readId(SceneInputStream& in, int& id);

private:
    struct Loading;

    lang::Ptr<TransformAnimationSet> m_transformAnimations;
    lang::Ptr<UserPropertySet> m_userProperties;
    math::float3 m_fogColor;
    float m_fogStart;
    float m_fogEnd;
    FogType m_fogType;

    void pointMeshesAtCopies(const Scene& source);
    void readSections(Loading& load);
    void readTextures(Loading& load);
    void readMaterials(Loading& load);
    void readPrimitives(Loading& load);
    void readMeshes(Loading& load);
    void readCameras(Loading& load);
    void readLights(Loading& load);
    void readDummies(Loading& load);
    void readLines(Loading& load);
    void readPlainNodes(Loading& load);
    void readAnimations(Loading& load);
    void linkNodes(Loading& load);
    void bindBones(Loading& load);
    void assignLights(Loading& load);
    void applyUserProperties(Loading& load);
};

} // namespace hgr

#endif
