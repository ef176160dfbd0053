/*
 * Serialises a scene to a binary stream: the constructor writes the header, and the other methods
 * each write one kind of scene object. Objects refer to each other by their index in global lists
 * that the caller passes in, such as shaders, primitives and nodes. Any object that is missing
 * from its list throws an io::IOException. Vertex positions and key values are stored either as
 * raw floats or, through writeArray16, as per-component ranges followed by 16-bit codes. A node is
 * written before its type-specific data, and every count is written before the items it counts.
 */
#include <hgr/SceneOutputStream.h>

#include <gr/ContextObject.h>
#include <gr/Shader.h>
#include <hgr/Camera.h>
#include <hgr/Dummy.h>
#include <hgr/Light.h>
#include <hgr/Lines.h>
#include <hgr/Mesh.h>
#include <hgr/SceneInputStream.h>
#include <hgr/UserPropertySet.h>
#include <io/IOException.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace hgr {

namespace {

// This is the largest finite float, so the first value seen always replaces the starting min and
// max.
const float FLOAT_MAX = 3.4028235e38f;

// Matches by pointer identity and returns the index of the first match, or -1. For example,
// looking for the third of three listed shaders gives 2.
template <class T, class U>
int positionOf(const lang::Array<T*>& list, U* item) {
    const auto found = std::find(list.begin(), list.end(), item);
    return found == list.end() ? -1 : int(found - list.begin());
}

[[noreturn]] void failed(const lang::Format& message) {
    lang::throwError(io::IOException(message));
}

} // namespace

// The header is laid out as 4 magic bytes, a short version, the int header word, a short of data
// flags and a short platform, in that order.
SceneOutputStream::SceneOutputStream(io::OutputStream* out, int dataFlags, gr::Context::PlatformType platform,
                                     int headerWord)
    : DataOutputStream(out), m_dataFlags(dataFlags) {
    write("hgrf", 4);
    writeShort(SceneInputStream::VERSION);
    writeInt(headerWord);
    writeShort(dataFlags);
    writeShort(platform);
}

void SceneOutputStream::writeFloat3(const math::float3& v) {
    writeFloat(v.x);
    writeFloat(v.y);
    writeFloat(v.z);
}

void SceneOutputStream::writeFloat4(const math::float4& v) {
    writeFloat(v.x);
    writeFloat(v.y);
    writeFloat(v.z);
    writeFloat(v.w);
}

void SceneOutputStream::writeQuaternion(const math::quaternion& q) {
    writeFloat4(math::float4(q.x, q.y, q.z, q.w));
}

void SceneOutputStream::writeFloat3x4(const math::float3x4& tm) {
    // Rows are written in order, element by element, and each element is passed through
    // SceneInputStream::snap before it is written.
    for (const auto& row : tm.m) {
        for (float v : row)
            writeFloat(SceneInputStream::snap(v));
    }
}

// dim must be 4 or less because min and max hold four slots. With one or two items, the raw floats
// are written and no range is stored. Otherwise the output is dim minimums, then dim maximums,
// then n*dim shorts. For example, n=3, dim=1 and values {0, 5, 10} write 0, then 10, then three
// codes from encode16(v, 0, 10).
void SceneOutputStream::writeArray16(const float* values, int n, int dim) {
    if (n <= 0)
        return;
    if (n < 3) {
        for (int i = 0; i < n * dim; ++i)
            writeFloat(values[i]);
        return;
    }
    float min[4] = {FLOAT_MAX, FLOAT_MAX, FLOAT_MAX, FLOAT_MAX};
    float max[4] = {-FLOAT_MAX, -FLOAT_MAX, -FLOAT_MAX, -FLOAT_MAX};
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < dim; ++k) {
            min[k] = std::min(min[k], values[i * dim + k]);
            max[k] = std::max(max[k], values[i * dim + k]);
        }
    }
    // A component whose values span almost nothing gets its range widened to at least 1e-10 before
    // the codes are computed.
    for (int k = 0; k < dim; ++k) {
        if (max[k] - min[k] < 1e-10f)
            max[k] = min[k] + 1e-10f;
    }
    for (int k = 0; k < dim; ++k)
        writeFloat(min[k]);
    for (int k = 0; k < dim; ++k)
        writeFloat(max[k]);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < dim; ++k)
            writeShort(SceneInputStream::encode16(values[i * dim + k], min[k], max[k]));
    }
}

// The vectors are copied to floats first: reading them through a float*
// would be an access through an unrelated type.
template <class Vector> void SceneOutputStream::writeVectorArray16(const Vector* values, int n) {
    // The dimension comes from the type size: float3 gives 3 and float4 gives 4.
    const int dim = sizeof(Vector) / sizeof(float);
    static_assert(sizeof(Vector) == dim * sizeof(float), "packed vector");
    lang::Array<float> floats;
    // When n is 0 or less, the array stays empty and writeArray16 writes nothing.
    floats.resize(n > 0 ? n * dim : 0);
    if (n > 0)
        std::memcpy(floats.begin(), values, sizeof(Vector) * n);
    writeArray16(floats.begin(), n, dim);
}

void SceneOutputStream::writeFloat3Array16(const math::float3* values, int n) {
    writeVectorArray16(values, n);
}

void SceneOutputStream::writeFloat4Array16(const math::float4* values, int n) {
    writeVectorArray16(values, n);
}

void SceneOutputStream::writeVertexFormat(const gr::VertexFormat& format) {
    // The count has to come before the entries, so the present data types are counted in a
    // separate first pass.
    int entries = 0;
    for (int t = 0; t < gr::VertexFormat::DATATYPE_COUNT; ++t)
        entries += format.getDataFormat(gr::VertexFormat::DataType(t)) != gr::VertexFormat::NONE;
    writeByte(entries);
    for (int t = 0; t < gr::VertexFormat::DATATYPE_COUNT; ++t) {
        const auto type = gr::VertexFormat::DataType(t);
        const gr::VertexFormat::DataFormat dataFormat = format.getDataFormat(type);
        if (dataFormat == gr::VertexFormat::NONE)
            continue;
        // Each present data type is written as two strings: the name of the type and the name of
        // its format.
        writeUTF(gr::VertexFormat::toString(type));
        writeUTF(gr::VertexFormat::toString(dataFormat));
    }
}

void SceneOutputStream::writePrimitive(gr::Primitive* primitive, const lang::Array<gr::Shader*>& shaders) {
    // The read lock is held until the primitive has been fully written, including its vertex and
    // index data.
    gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_READ);
    const int material = positionOf(shaders, primitive->shader());
    if (material < 0)
        failed(lang::Format(
            "Shader which was used in primitive is not listed in global shader list of scene file \"{0}\"",
            toString()));
    writeInt(primitive->vertices());
    writeInt(primitive->indices());
    writeVertexFormat(primitive->vertexFormat());
    // The shader is stored as its index in the shaders list, as a short.
    writeShort(material);
    writeShort(primitive->type());
    writeFloat4(primitive->vertexPositionScaleBias());
    writeFloat4(primitive->vertexTextureCoordinateScaleBias());
    writeStreams(primitive);
    if (primitive->indices() > 0)
        writeIndices(primitive);
    // A byte count of used bones is followed by that many raw bytes from the used-bone array.
    writeByte(primitive->usedBones());
    write(primitive->usedBoneArray(), primitive->usedBones());
}

void SceneOutputStream::writeStreams(gr::Primitive* primitive) {
    const gr::VertexFormat& format = primitive->vertexFormat();
    // Interleaved vertex data is split into one block per data type. With pitch 32 and size 12,
    // each vertex's bytes 0-11, 32-43 and so on are written back to back.
    for (int t = 0; t < gr::VertexFormat::DATATYPE_COUNT; ++t) {
        const auto type = gr::VertexFormat::DataType(t);
        const int size = gr::VertexFormat::getDataSize(format.getDataFormat(type));
        if (size == 0)
            continue;
        unsigned char* data = nullptr;
        int pitch = 0;
        primitive->getVertexDataPtr(type, &data, &pitch);
        for (int i = 0; i < primitive->vertices(); ++i)
            write(data + i * pitch, size);
    }
}

void SceneOutputStream::writeIndices(gr::Primitive* primitive) {
    unsigned short* data = nullptr;
    int indexSize = 0;
    primitive->getIndexDataPtr(&data, &indexSize);
    // Only 16-bit indices can be stored. Any other index size throws before anything is written.
    if (indexSize != 2)
        failed(lang::Format("Index size not 2 in scene file \"{0}\"", toString()));
    write(data, primitive->indices() * 2);
    // An index equal to or greater than the vertex count throws.
    for (int i = 0; i < primitive->indices(); ++i) {
        if (data[i] >= primitive->vertices())
            failed(lang::Format("Wrote out-of-bounds index data in scene file \"{0}\"", toString()));
    }
}

void SceneOutputStream::writeNode(Node* node, const lang::Array<Node*>& nodes) {
    // A root node is stored with parent -1. Otherwise the parent must be in nodes, or the call
    // throws.
    int parent = -1;
    if (node->parent()) {
        parent = positionOf(nodes, node->parent());
        if (parent < 0)
            failed(lang::Format("Parent node of {0} not in global node list in scene file \"{1}\"", node->name(),
                                toString()));
    }
    writeUTF(node->name());
    writeFloat3x4(node->transform());
    // Only the low 16 bits of the flags are kept, sign-extended into the int. For example, flags
    // 0x18000 are written as -32768.
    writeInt(int16_t(node->flags()));
    writeInt(node->id());
    writeInt(parent);
}

void SceneOutputStream::writeMesh(Mesh* mesh, const lang::Array<gr::Primitive*>& primitives,
                                  const lang::Array<Node*>& nodes) {
    // The node fields come first, then primitive indices, then one bone-index and
    // inverse-rest-transform pair per bone.
    writeNode(mesh, nodes);
    writeInt(mesh->primitives());
    for (int i = 0; i < mesh->primitives(); ++i) {
        const int index = positionOf(primitives, mesh->getPrimitive(i));
        if (index < 0)
            failed(lang::Format("Primitive of {0} not in global primitive list in scene file \"{1}\"", mesh->name(),
                                toString()));
        writeInt(index);
    }
    writeInt(mesh->bones());
    for (int i = 0; i < mesh->bones(); ++i) {
        const int index = positionOf(nodes, mesh->getBone(i));
        if (index < 0)
            failed(lang::Format("Bone of {0} not in global node list in scene file \"{1}\"", mesh->name(),
                                toString()));
        writeInt(index);
        writeFloat3x4(mesh->getBoneInverseRestTransform(i));
    }
}

void SceneOutputStream::writeCamera(Camera* camera, const lang::Array<Node*>& nodes) {
    writeNode(camera, nodes);
    writeFloat(camera->front());
    writeFloat(camera->back());
    writeFloat(camera->horizontalFov());
}

void SceneOutputStream::writeLight(Light* light, const lang::Array<Node*>& nodes) {
    writeNode(light, nodes);
    writeFloat3(light->color());
    // Two zero floats are written at fixed positions between the colour and the far attenuation
    // values.
    writeFloat(0.f);
    writeFloat(0.f);
    writeFloat(light->farAttenStart());
    writeFloat(light->farAttenEnd());
    writeFloat(light->innerCone());
    writeFloat(light->outerCone());
    // The light-type bits are masked out of the flags and shifted down by 2 to fit in one byte.
    writeByte((light->flags() & Node::NODE_LIGHTTYPE) >> 2);
}

void SceneOutputStream::writeDummy(Dummy* dummy, const lang::Array<Node*>& nodes) {
    writeNode(dummy, nodes);
    writeFloat3(dummy->boxMin());
    writeFloat3(dummy->boxMax());
}

void SceneOutputStream::writeLines(Lines* lines, const lang::Array<Node*>& nodes) {
    writeNode(lines, nodes);
    // Both counts are written first, then all line endpoints, then all path pairs.
    writeInt(lines->lines());
    writeInt(lines->paths());
    for (int i = 0; i < lines->lines(); ++i) {
        writeFloat3(lines->getLine(i).start);
        writeFloat3(lines->getLine(i).end);
    }
    for (int i = 0; i < lines->paths(); ++i) {
        writeInt(lines->getPath(i).first);
        writeInt(lines->getPath(i).second);
    }
}

void SceneOutputStream::writeKeyframeSequence(KeyframeSequence* sequence) {
    // A null sequence is written as an empty V3_32 sequence, which gives keys 0, dim 3 and no
    // values.
    const gr::VertexFormat::DataFormat format = sequence ? sequence->format() : gr::VertexFormat::V3_32;
    if (format != gr::VertexFormat::V3_32 && format != gr::VertexFormat::V4_32)
        failed(lang::Format("writeKeyframeSequence supports only V3_32 and V4_32 (tried to write {0})",
                            gr::VertexFormat::toString(format)));
    const int keys = sequence ? sequence->keys() : 0;
    const int dim = format == gr::VertexFormat::V4_32 ? 4 : 3;
    writeInt(keys);
    writeInt(dim);
    lang::Array<float> values;
    values.resize(keys * dim);
    for (int i = 0; i < keys; ++i) {
        const math::float4 key = sequence->getKeyframe(i);
        // Only the first dim components of each float4 key are copied. A V3_32 key drops w.
        std::copy(&key.x, &key.x + dim, &values[i * dim]);
    }
    writeArray16(values.begin(), keys, dim);
}

void SceneOutputStream::writeFloat3Anim(TransformAnimation::Float3Anim* anim) {
    // Each key is a float4 holding xyz and its time in w, so all four components are encoded. A
    // null animation writes 0 and no values.
    const int keys = anim ? anim->keys.size() : 0;
    writeInt(keys);
    writeFloat4Array16(anim ? anim->keys.begin() : nullptr, keys);
}

void SceneOutputStream::writeTransformAnimation(TransformAnimation* anim) {
    writeByte(anim->positionKeyRate());
    writeByte(anim->rotationKeyRate());
    writeByte(anim->scaleKeyRate());
    writeByte(anim->endBehaviour());
    // The flag is true only for the key-list form: no position keyframe sequence, but a position
    // key list. Position and scale are then written as key lists together with an explicit end
    // time. Otherwise, three keyframe sequences are written.
    const bool vectorTracks = !anim->positionTrack() && anim->positionAnim();
    writeBoolean(vectorTracks);
    if (vectorTracks) {
        writeFloat3Anim(anim->positionAnim());
        writeKeyframeSequence(anim->rotationTrack());
        writeFloat3Anim(anim->scaleAnim());
        writeFloat(anim->endTime());
    } else {
        writeKeyframeSequence(anim->positionTrack());
        writeKeyframeSequence(anim->rotationTrack());
        writeKeyframeSequence(anim->scaleTrack());
    }
}

void SceneOutputStream::writeUserPropertySet(UserPropertySet* set) {
    // A null set is written as a count of 0. Otherwise the count is followed by each key and value
    // as strings.
    writeInt(set ? set->size() : 0);
    if (!set)
        return;
    for (auto it = set->begin(); it != set->end(); ++it) {
        writeUTF(it.key());
        writeUTF(it.value());
    }
}

} // namespace hgr
