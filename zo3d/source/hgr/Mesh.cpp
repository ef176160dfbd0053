/*
 * A mesh node whose primitives each draw with their own shader. It can be lit by explicit lights
 * or by the camera's nearest lights, skinned by a bone list, or turned to face the camera. render
 * draws only primitives whose shader matches the pass priority. It prepares the transforms, the
 * light list and the bone matrices once per call, then sets per-primitive shader parameters before
 * drawing. Transforms come from the camera's cache, so a mesh or bone the camera did not gather is
 * skipped. Bone matrices and pointer lists live in the camera's temporary buffers.
 */
#include <hgr/Mesh.h>

#include "BegunShader.h"
#include "VectorOps.h"

#include <gr/Context.h>
#include <hgr/Camera.h>

#include <algorithm>

namespace hgr {

Mesh::Mesh() : m_billboard(false) {
    setClassId(NODE_MESH);
}

Mesh::Mesh(const Mesh& other)
    : Visual(other), m_primitives(other.m_primitives), m_lights(other.m_lights), m_bones(other.m_bones),
      m_billboard(other.m_billboard) {}

Node* Mesh::clone() const {
    return new Mesh(*this);
}

void Mesh::addPrimitive(gr::Primitive* primitive) {
    m_primitives.add(primitive);
}

void Mesh::removePrimitive(int index) {
    m_primitives.remove(index);
}

void Mesh::removePrimitives() {
    m_primitives.clear();
}

void Mesh::addLight(Light* light) {
    m_lights.add(light);
}

void Mesh::removeLight(int index) {
    m_lights.remove(index);
}

void Mesh::removeLights() {
    m_lights.clear();
}

void Mesh::addBone(Node* bone, const math::float3x4& invRestTm) {
    m_bones.add(Bone{invRestTm, bone});
}

void Mesh::removeBone(int index) {
    m_bones.remove(index);
}

void Mesh::getShaders(lang::Array<gr::Shader*>& shaders) {
    for (gr::Primitive* primitive : m_primitives) {
        if (gr::Shader* shader = primitive->shader())
            shaders.add(shader);
    }
}

void Mesh::computeBound() {
    math::float3 min(MAX_BOUND, MAX_BOUND, MAX_BOUND);
    math::float3 max(-MAX_BOUND, -MAX_BOUND, -MAX_BOUND);
    float radius = 0;
    // Grows a sphere around the middle of the running box. Example on one axis: a first box from 0
    // to 2 with radius 1 gives radius 1. A second box from 4 to 6 with radius 1 moves the middle
    // to 3, and both candidates come to 2 + 1 = 3.
    for (int i = 0; i < m_primitives.size(); ++i) {
        const gr::Primitive* primitive = m_primitives[i];
        if (primitive->vertexFormat().getDataFormat(gr::VertexFormat::DT_BONEWEIGHTS) != gr::VertexFormat::NONE) {
            // Skinned vertices move anywhere: never culled, the radius stays.
            setBoundInfinity();
            return;
        }
        const math::float3 newMin = minimum(min, primitive->boundMin());
        const math::float3 newMax = maximum(max, primitive->boundMax());
        const math::float3 middle = (newMin + newMax) * 0.5f;
        float candidate =
            length((primitive->boundMin() + primitive->boundMax()) * 0.5f - middle) + primitive->boundRadius();
        if (i > 0)
            candidate = std::max(candidate, length((min + max) * 0.5f - middle) + radius);
        radius = std::max(candidate, radius);
        min = newMin;
        max = newMax;
    }
    // With no primitives, min stays above max, which becomes a zero box.
    if (min.x > max.x)
        min = max = math::float3(0, 0, 0);
    setBoundBox(min, max);
    setBoundRadius(radius);
}

// Writes each bone's current world transform times its inverse rest transform, copying the 3 by 3
// part as it is and moving the translation to row 3. Returns false at the first bone the camera
// did not gather, leaving the remaining entries unwritten.
bool Mesh::getBoneMatrix4x3Array(Camera* camera, math::float4x4* out, int count) const {
    for (int i = 0; i < count; ++i) {
        const math::float3x4* world = camera->cachedTransform(m_bones[i].node);
        if (!world)
            return false;
        const math::float3x4 m = *world * m_bones[i].invRestTm;
        math::float4x4& o = out[i];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                o.m[r][c] = m.m[r][c];
            o.m[r][3] = 0;
            o.m[3][r] = m.m[r][3];
        }
        o.m[3][3] = 0;
    }
    return true;
}

// Keeps the world position but replaces the axes with the camera's, each scaled by the length of
// the matching world axis; on N3D the x and y scales are negated.
math::float3x4 Mesh::billboardTransform(const math::float3x4& world, const Camera* camera, bool n3d) const {
    float scale[3] = {length(column(world, 0)), length(column(world, 1)), length(column(world, 2))};
    if (n3d) {
        scale[0] = -scale[0];
        scale[1] = -scale[1];
    }
    const math::float3x4& view = camera->cachedWorldTransform();
    math::float3x4 turned = world;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            turned.m[r][c] = view.m[r][c] * scale[c];
    }
    return turned;
}

bool Mesh::bonesGathered(const Camera* camera) const {
    for (const Bone& bone : m_bones) {
        if (!camera->cachedTransform(bone.node))
            return false;
    }
    return true;
}

// Every palette index the primitive uses must name one of this mesh's bones; otherwise render
// skips the primitive.
bool Mesh::bonesInRange(const gr::Primitive* primitive) const {
    const unsigned char* used = primitive->usedBoneArray();
    for (int k = 0; k < primitive->usedBones(); ++k) {
        if (used[k] >= m_bones.size())
            return false;
    }
    return true;
}

void Mesh::setLights(gr::Shader* shader, const Camera* camera, const lang::Array<Light*>* nearest) const {
    // A ninth light would write LIGHTP0 + 8, which is LIGHTC0.
    const int count = std::min(nearest ? nearest->size() : m_lights.size(), MAX_LIGHTS);
    for (int i = 0; i < count; ++i) {
        // When called from render, nearest is set only if the mesh has no explicit lights.
        const Light* light = nearest ? (*nearest)[i] : m_lights[i].ptr();
        const math::float3x4* world = camera->cachedTransform(light);
        if (!light->enabled() || !world)
            continue; // its slots keep what they held
        shader->setVector(gr::Shader::ParamType(gr::Shader::LIGHTP0 + i), math::float4(column(*world, 3), 1));
        shader->setVector(gr::Shader::ParamType(gr::Shader::LIGHTC0 + i), math::float4(light->color(), 1));
    }
}

void Mesh::render(gr::Context* context, Camera* camera, int priority) {
    const math::float3x4* cached = camera->cachedTransform(this);
    if (!cached || !bonesGathered(camera))
        return;
    const bool n3d = context->platform() == gr::Context::PLATFORM_N3D;
    const math::float3x4 world = m_billboard ? billboardTransform(*cached, camera, n3d) : *cached;
    Camera::TempBuffers& temp = camera->tempBuffers();
    const bool skinned = m_bones.size() > 0;
    bool prepared = false;
    math::float4x4 total(1);
    const lang::Array<Light*>* nearest = nullptr;

    for (gr::Primitive* primitive : m_primitives) {
        gr::Shader* shader = primitive->shader();
        // Without a shader a primitive has nothing to draw with.
        if (!shader || shader->priority() != priority || (skinned && !bonesInRange(primitive)))
            continue;
        BegunShader begun(shader);
        if (begun.passes() < 1)
            continue;
        // Per-mesh work is done once, for the first primitive that will actually draw, so a mesh
        // with nothing to draw in this pass computes none of it.
        if (!prepared) {
            prepared = true;
            if (!n3d)
                total = camera->viewProjectionTransform() * world;
            if (m_lights.size() == 0)
                nearest = &camera->getLightsSortedByDistance(column(world, 3));
            if (skinned) {
                temp.boneMatrices.resize(m_bones.size());
                getBoneMatrix4x3Array(camera, temp.boneMatrices.begin(), m_bones.size());
            }
        }
        // On N3D, the camera position, total, inverse view and view-projection parameters are not
        // set.
        if (!n3d) {
            const math::float3x4& eye = camera->cachedWorldTransform();
            shader->setVector(gr::Shader::CAMERAP, math::float4(column(eye, 3), 1));
            shader->setMatrix(gr::Shader::TOTALTM, total);
            shader->setMatrix(gr::Shader::VIEWTMINV, math::float4x4(eye));
            shader->setMatrix(gr::Shader::VIEWPROJTM, camera->viewProjectionTransform());
        }
        setLights(shader, camera, nearest);
        shader->setVector("SCALEBIAS", primitive->vertexPositionScaleBias());
        shader->setMatrix(gr::Shader::WORLDTM, math::float4x4(world));
        shader->setMatrix(gr::Shader::VIEWTM, math::float4x4(camera->cachedViewTransform()));
        shader->setFloat(gr::Shader::TIME, context->time());
        if (skinned) {
            const int n = primitive->usedBones();
            temp.matrixPointers.resize(n);
            // Maps the primitive's palette slot k to the mesh bone matrix it names.
            for (int k = 0; k < n; ++k)
                temp.matrixPointers[k] = &temp.boneMatrices[primitive->usedBoneArray()[k]];
            shader->setMatrixArray(gr::Shader::BONEWORLDTM, temp.matrixPointers.begin(), n);
        }
        begun.drawPasses(primitive);
    }
}

} // namespace hgr
