#ifndef HGR_SCENEOUTPUTSTREAM_H
#define HGR_SCENEOUTPUTSTREAM_H

#include <gr/Context.h>
#include <gr/Primitive.h>
#include <hgr/KeyframeSequence.h>
#include <hgr/TransformAnimation.h>
#include <io/DataOutputStream.h>
#include <lang/Array.h>
#include <math/float3x4.h>
#include <math/quaternion.h>

namespace hgr {

class Camera;
class Dummy;
class Light;
class Lines;
class Mesh;
class Node;
class UserPropertySet;

/**
 * Writes the header and the records of a scene file in the current
 * version. Which records follow one another (fog, counts, check ids,
 * textures and materials) is the caller's: records refer to one another by
 * positions in the lists the caller passes.
 */
class SceneOutputStream : public io::DataOutputStream {
public:
    /** Writes the header to out, which the stream does not own. */
    SceneOutputStream(io::OutputStream* out, int dataFlags, gr::Context::PlatformType platform, int headerWord);

    bool hasData(int flags) const { return (m_dataFlags & flags) != 0; }

    void writeFloat3(const math::float3& v);
    void writeFloat4(const math::float4& v);
    void writeQuaternion(const math::quaternion& q);
    /** Twelve floats row after row, each snapped as the reader snaps. */
    void writeFloat3x4(const math::float3x4& tm);
    void writeFloat3Array16(const math::float3* values, int n);
    void writeFloat4Array16(const math::float4* values, int n);

    void writeVertexFormat(const gr::VertexFormat& format);
    /** The material is the position of the primitive's shader in shaders. */
    void writePrimitive(gr::Primitive* primitive, const lang::Array<gr::Shader*>& shaders);
    /** The parent is its position in nodes, -1 for none. */
    void writeNode(Node* node, const lang::Array<Node*>& nodes);
    void writeMesh(Mesh* mesh, const lang::Array<gr::Primitive*>& primitives, const lang::Array<Node*>& nodes);
    void writeCamera(Camera* camera, const lang::Array<Node*>& nodes);
    void writeLight(Light* light, const lang::Array<Node*>& nodes);
    void writeDummy(Dummy* dummy, const lang::Array<Node*>& nodes);
    void writeLines(Lines* lines, const lang::Array<Node*>& nodes);
    /** Only "V3_32" and "V4_32" sequences; null writes an empty one. */
    void writeKeyframeSequence(KeyframeSequence* sequence);
    void writeFloat3Anim(TransformAnimation::Float3Anim* anim);
    void writeTransformAnimation(TransformAnimation* anim);
    /** Null writes no pairs. */
    void writeUserPropertySet(UserPropertySet* set);

private:
    int m_dataFlags;

    void writeArray16(const float* values, int n, int dim);
    template <class Vector> void writeVectorArray16(const Vector* values, int n);
    void writeStreams(gr::Primitive* primitive);
    void writeIndices(gr::Primitive* primitive);
};

} // namespace hgr

#endif
