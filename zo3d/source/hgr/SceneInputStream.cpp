/*
 * Reads a binary scene file into graphics and scene objects. The constructor checks the 'hgrf' tag
 * and the version and keeps the header fields; every later read branches on that version to choose
 * an older or newer layout. A primitive is read as counts, vertex format and type, created through
 * the context, then filled while locked with vertex streams, indices and a bone list. Animation
 * keys come either as quantised 16-bit values with per-component ranges or as raw formatted
 * blocks. Counts are checked against the bytes still available before buffers are sized, and bad
 * values raise a data-corrupted error naming the stream.
 */
#include <hgr/SceneInputStream.h>

#include <gr/ContextObject.h>
#include <hgr/Node.h>
#include <io/DataCorruptedException.h>
#include <lang/Array.h>

#include <cstdint>
#include <cstring>

// Raw blocks hold the device's little-endian values and are copied unchanged.
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "scene files are read on little-endian hosts only"
#endif

namespace hgr {

namespace {

// Matrix elements within this distance of 0, 1 or -1 are snapped to that exact value.
const float SNAP_RANGE = 0.0001f;
const float UNIT16 = 1.5259022e-5f;
const int FILE_FLAG_MASK = 0xFE0F;
const int NAME_BUFFER = 256;

// Shared exit for malformed input; being noreturn lets callers go on as if each check passed.
[[noreturn]] void corrupted(const lang::Format& message) {
    lang::throwError(io::DataCorruptedException(message));
}

} // namespace

// The header order is fixed: tag, version, header word (191 and later), data flags, then platform
// (180 and later). Fields missing from older files keep their initialiser defaults.
SceneInputStream::SceneInputStream(io::InputStream* in)
    : DataInputStream(in), m_version(0), m_headerWord(DEFAULT_HEADER_WORD), m_dataFlags(0),
      m_platform(gr::Context::PLATFORM_DX) {
    char tag[4] = {};
    if (read(tag, 4) != 4 || tag[0] != 'h' || tag[1] != 'g' || tag[2] != 'r' || tag[3] != 'f')
        corrupted(lang::Format("Scene file \"{0}\" does not start with 'hgrf' tag", toString()));
    m_version = readShort();
    if (m_version < OLDEST_VERSION || m_version > VERSION)
        corrupted(lang::Format("Scene file \"{0}\" is version {1}.{2}, should be {3}.{4}", toString(),
                               m_version / 100, m_version % 100, VERSION / 100, VERSION % 100));
    if (m_version >= 191)
        m_headerWord = readInt();
    m_dataFlags = readShort();
    if (m_version >= 180)
        m_platform = gr::Context::PlatformType(readShort());
}

// The product is formed in 64 bits, so a count of 1e9 with 8 bytes each gives 8e9 rather than
// wrapping. A zero or negative count passes unchecked.
void SceneInputStream::requireBytes(int64_t count, int bytesEach) {
    if (count > 0 && count * bytesEach > int64_t(available()))
        lang::throwError(io::IOException(lang::Format("Unexpected end of file in {0}.", toString())));
}

// A negative count is rejected before the size check, since requireBytes lets negative counts
// through.
int SceneInputStream::readCount(const lang::String& source, const char* what, int bytesEach) {
    const int count = readInt();
    if (count < 0)
        corrupted(lang::Format("Failed to load scene \"{0}\". Invalid {1} count ({2}).", source, what, count));
    requireBytes(count, bytesEach);
    return count;
}

math::float3 SceneInputStream::readFloat3() {
    const float x = readFloat();
    const float y = readFloat();
    const float z = readFloat();
    return math::float3(x, y, z);
}

math::float4 SceneInputStream::readFloat4() {
    const float x = readFloat();
    const float y = readFloat();
    const float z = readFloat();
    const float w = readFloat();
    return math::float4(x, y, z, w);
}

math::quaternion SceneInputStream::readQuaternion() {
    const math::float4 v = readFloat4();
    return math::quaternion(v.x, v.y, v.z, v.w);
}

// For example, 0.99995 becomes 1 and -0.00005 becomes 0, while 0.5 is returned unchanged.
float SceneInputStream::snap(float v) {
    if (-SNAP_RANGE < v && v < SNAP_RANGE)
        v = 0.f;
    if (-SNAP_RANGE < v - 1.f && v - 1.f < SNAP_RANGE)
        v = 1.f;
    if (-SNAP_RANGE < v + 1.f && v + 1.f < SNAP_RANGE)
        v = -1.f;
    return v;
}

// Elements are read row by row, and each one is snapped as it is read.
math::float3x4 SceneInputStream::readFloat3x4() {
    math::float3x4 tm;
    for (auto& row : tm.m) {
        for (float& v : row)
            v = snap(readFloat());
    }
    return tm;
}

// q = 0 gives exactly min.
float SceneInputStream::decode16(int q, float min, float max) {
    // This order, in single precision and unfused (the file is built without contraction).
    return float(q) * UNIT16 * (max - min) + min;
}

int SceneInputStream::encode16(float v, float min, float max) {
    // For example, with min 2 and max 4, v = 3 gives 32767.5, stored as 32767; anything at or
    // above max is clamped to 65535.
    const float scaled = (v - min) / (max - min) * 65535.f;
    // Written so that NaN (a constant component's 0 / 0) stores 0.
    if (!(scaled > 0.f))
        return 0;
    return scaled < 65535.f ? int(scaled) : 65535;
}

// Fewer than three items are stored as plain floats. Otherwise the layout is dim minimums, dim
// maximums, then n*dim quantised values. min and max hold four entries, so dim must not exceed 4.
void SceneInputStream::readArray16(float* out, int n, int dim) {
    if (n <= 0)
        return;
    if (n < 3) {
        for (int i = 0; i < n * dim; ++i)
            out[i] = readFloat();
        return;
    }
    float min[4];
    float max[4];
    for (int k = 0; k < dim; ++k)
        min[k] = readFloat();
    for (int k = 0; k < dim; ++k)
        max[k] = readFloat();
    // The big-endian uint16 values in one read.
    requireBytes(int64_t(n) * dim, 2);
    lang::Array<unsigned char> bytes;
    bytes.resize(n * dim * 2);
    readFully(bytes.begin(), bytes.size());
    // Component i uses range i % dim: with dim 3, value 4 is component 1. Bytes 0x12 then 0x34
    // give q = 0x1234.
    for (int i = 0; i < n * dim; ++i)
        out[i] = decode16(bytes[i * 2] << 8 | bytes[i * 2 + 1], min[i % dim], max[i % dim]);
}

// The floats are read aside and copied in: storing them through a float*
// into vectors would be an access through an unrelated type.
template <class Vector> void SceneInputStream::readVectorArray16(Vector* out, int n) {
    // This is 3 for float3 and 4 for float4, and the static_assert rejects vectors with padding.
    const int dim = sizeof(Vector) / sizeof(float);
    static_assert(sizeof(Vector) == dim * sizeof(float), "packed vector");
    if (n <= 0)
        return;
    lang::Array<float> values;
    values.resize(n * dim);
    readArray16(values.begin(), n, dim);
    std::memcpy(out, values.begin(), sizeof(Vector) * n);
}

void SceneInputStream::readFloat3Array16(math::float3* out, int n) {
    readVectorArray16(out, n);
}

void SceneInputStream::readFloat4Array16(math::float4* out, int n) {
    readVectorArray16(out, n);
}

// One unsigned byte gives 0 to 255 entries, each a pair of names. The COUNT enumerators are what
// the lookups return for an unknown name.
void SceneInputStream::readVertexFormat(gr::VertexFormat* format) {
    const int entries = readByte() & 0xFF;
    char typeName[NAME_BUFFER];
    char formatName[NAME_BUFFER];
    for (int i = 0; i < entries; ++i) {
        readUTF(typeName, NAME_BUFFER);
        readUTF(formatName, NAME_BUFFER);
        const gr::VertexFormat::DataType type = gr::VertexFormat::toDataType(typeName);
        if (type == gr::VertexFormat::DATATYPE_COUNT)
            corrupted(lang::Format("Invalid vertex data type in \"{0}\": {1}", toString(), typeName));
        const gr::VertexFormat::DataFormat dataFormat = gr::VertexFormat::toDataFormat(formatName);
        if (dataFormat == gr::VertexFormat::DATAFORMAT_COUNT)
            corrupted(lang::Format("Invalid vertex data format in \"{0}\": {1}", toString(), formatName));
        format->setDataFormat(type, dataFormat);
    }
}

// Files from version 190 on store 32-bit counts and range-check the vertex count. Older files
// store 16-bit counts, and the mask keeps them within 0 to 65535.
lang::Ptr<gr::Primitive> SceneInputStream::readPrimitive(gr::Context* context, int* materialIndex) {
    int vertices;
    int indices;
    if (m_version >= 190) {
        vertices = readInt();
        if (vertices < 0 || vertices > 65535)
            corrupted(lang::Format("Failed to load scene \"{0}\". Invalid vertex count ({1}).", toString(), vertices));
        indices = readInt();
    } else {
        vertices = readShort() & 0xFFFF;
        indices = readShort() & 0xFFFF;
    }
    // 16-bit indices address no more.
    if (indices < 0 || indices > 65535)
        corrupted(lang::Format("Failed to load scene \"{0}\". Invalid face index count ({1}).", toString(), indices));

    gr::VertexFormat format;
    readVertexFormat(&format);
    *materialIndex = readShort();
    const int type = readShort();
    if (type < gr::Primitive::PRIM_POINTS || type > gr::Primitive::PRIM_TRIANGLEFAN)
        corrupted(lang::Format("Failed to load scene \"{0}\". Primitive type ({1}) invalid", toString(), type));

    int streamBytes = 0;
    for (int t = 0; t < gr::VertexFormat::DATATYPE_COUNT; ++t)
        streamBytes += gr::VertexFormat::getDataSize(format.getDataFormat(gr::VertexFormat::DataType(t)));
    // Each index takes 2 bytes: 100 vertices at 20 stream bytes plus 300 indices require 2600
    // bytes.
    requireBytes(int64_t(vertices) * streamBytes + int64_t(indices) * 2, 1);

    lang::Ptr<gr::Primitive> primitive = context->createPrimitive(gr::Primitive::PrimType(type), format, vertices,
                                                                  indices, gr::Context::UsageFlags(2));
    // The created primitive's format is compared with the requested one because the streams are
    // copied as raw bytes in the file's layout.
    if (!(primitive->vertexFormat() == format))
        corrupted(lang::Format("Failed to load scene \"{0}\". Primitive vertex format ({1}) should be ({2})", toString(),
                               format.toString(), primitive->vertexFormat().toString()));

    // The write lock is held until return, so it covers the scale/bias, streams, indices and
    // bones.
    gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
    if (m_version >= 190) {
        primitive->setVertexPositionScaleBias(readFloat4());
        primitive->setVertexTextureCoordinateScaleBias(readFloat4());
    }
    readStreams(primitive, format, vertices);
    if (indices > 0)
        readIndices(primitive, indices, vertices);

    // One unsigned byte gives at most 255 bones, which always fits the 256-byte buffer.
    const int usedBones = readByte() & 0xFF;
    unsigned char bones[256];
    readFully(bones, usedBones);
    primitive->setUsedBones(bones, usedBones);
    return primitive;
}

void SceneInputStream::readStreams(gr::Primitive* primitive, const gr::VertexFormat& format, int vertices) {
    // Files from before 190 have no position scale/bias, so the bound uses scale 1 and bias 0.
    const math::float4 positionScaleBias =
        m_version >= 190 ? primitive->vertexPositionScaleBias() : math::float4(1, 0, 0, 0);
    lang::Array<unsigned char> bytes;
    for (int t = 0; t < gr::VertexFormat::DATATYPE_COUNT; ++t) {
        const auto type = gr::VertexFormat::DataType(t);
        const gr::VertexFormat::DataFormat dataFormat = format.getDataFormat(type);
        if (dataFormat == gr::VertexFormat::NONE)
            continue;
        if (m_version < 190) {
            // Older files put a scale and bias before each stream; they are read only to stay
            // aligned.
            readFloat();
            readFloat4();
        }
        bytes.resize(vertices * gr::VertexFormat::getDataSize(dataFormat));
        readFully(bytes.begin(), bytes.size());
        // The same raw bytes are then reused to compute the position bound.
        primitive->setVertexData(type, 0, bytes.begin(), dataFormat, vertices);
        if (type == gr::VertexFormat::DT_POSITION) {
            // Zeroed: the bound is left untouched for position formats it cannot read.
            math::float4 min(0, 0, 0, 0);
            math::float4 max(0, 0, 0, 0);
            float radius = 0.f;
            gr::VertexFormat::getBound(bytes.begin(), dataFormat, vertices, positionScaleBias, &min, &max, &radius);
            primitive->setBound(math::float3(min.x, min.y, min.z), math::float3(max.x, max.y, max.z), radius);
        }
    }
}

void SceneInputStream::readIndices(gr::Primitive* primitive, int indices, int vertices) {
    unsigned short* data = nullptr;
    int indexSize = 0;
    primitive->getIndexDataPtr(&data, &indexSize);
    // Only 2-byte indices are accepted because the file's index data is copied straight into the
    // primitive's buffer.
    if (indexSize != 2)
        corrupted(lang::Format("Failed to load scene \"{0}\". Invalid face index size ({1}).", toString(), indexSize));
    readFully(data, indices * 2);
    // Every index must name an existing vertex; the error reports the position of the first bad
    // one.
    for (int i = 0; i < indices; ++i) {
        if (data[i] >= vertices)
            corrupted(lang::Format("Failed to load scene \"{0}\". Invalid face vertex index (face {1}).", toString(), i));
    }
}

lang::Ptr<KeyframeSequence> SceneInputStream::readKeyframeSequence() {
    // One byte per key is only a minimum check; each layout checks its own sizes afterwards.
    const int keys = readCount(toString(), "key", 1);
    return m_version >= 192 ? readQuantisedSequence(keys) : readRawSequence(keys);
}

lang::Ptr<KeyframeSequence> SceneInputStream::readQuantisedSequence(int keys) {
    const int dim = readInt();
    if (dim != 3 && dim != 4)
        corrupted(lang::Format("Keyframe sequence in {0} dimension invalid ({1})", toString(), dim));
    // dim is 3 or 4 and the file always stores four components per key, with w set to 0 when dim
    // is 3.
    requireBytes(keys, 2 * dim);
    lang::Array<float> values;
    values.resize(keys * dim);
    readArray16(values.begin(), keys, dim);
    lang::Ptr<KeyframeSequence> sequence =
        new KeyframeSequence(keys, dim == 3 ? gr::VertexFormat::V3_32 : gr::VertexFormat::V4_32);
    for (int i = 0; i < keys; ++i) {
        const float* v = &values[i * dim];
        sequence->setKeyframe(i, math::float4(v[0], v[1], v[2], dim == 4 ? v[3] : 0.f));
    }
    return sequence;
}

lang::Ptr<KeyframeSequence> SceneInputStream::readRawSequence(int keys) {
    char formatName[NAME_BUFFER];
    // The name, scale and bias are present even when there are no keys, so they are always read
    // before returning null.
    readUTF(formatName, NAME_BUFFER);
    const float scale = readFloat();
    const math::float4 bias = readFloat4();
    if (keys == 0)
        return nullptr;
    const gr::VertexFormat::DataFormat format = gr::VertexFormat::toDataFormat(formatName);
    if (format == gr::VertexFormat::DATAFORMAT_COUNT || format == gr::VertexFormat::NONE)
        corrupted(lang::Format("Invalid vertex data format in \"{0}\": {1}", toString(), formatName));
    const int size = keys * gr::VertexFormat::getDataSize(format);
    requireBytes(size, 1);
    lang::Ptr<KeyframeSequence> sequence = new KeyframeSequence(keys, format);
    readFully(sequence->data(), size);
    // Key data is padded to a multiple of 4 bytes: 6 bytes skip 2, and 8 bytes skip none.
    skip((4 - size % 4) % 4);
    sequence->setScale(scale);
    sequence->setBias(bias);
    return sequence;
}

lang::Ptr<TransformAnimation::Float3Anim> SceneInputStream::readFloat3Anim() {
    // Each key is a float4 stored as four 16-bit values, which gives the 8-byte minimum.
    const int keys = readCount(toString(), "key", 2 * 4);
    lang::Ptr<TransformAnimation::Float3Anim> anim = new TransformAnimation::Float3Anim;
    anim->keys.resize(keys);
    readFloat4Array16(anim->keys.begin(), keys);
    return anim;
}

lang::Ptr<TransformAnimation> SceneInputStream::readTransformAnimation() {
    const int positionRate = readByte() & 0xFF;
    const int rotationRate = readByte() & 0xFF;
    const int scaleRate = readByte() & 0xFF;
    const int behaviour = readByte() & 0xFF;
    // Behaviour values above STOP are not valid enumerators and are rejected before the cast.
    if (behaviour > TransformAnimation::STOP)
        corrupted(lang::Format("Failed to load scene \"{0}\". Invalid transform animation end behaviour ({1}).",
                               toString(), behaviour));
    const auto end = TransformAnimation::BehaviourType(behaviour);
    // The track-layout flag exists only from version 192; older files always use three keyframe
    // sequences.
    const bool vectorTracks = m_version >= 192 && readBoolean();
    if (!vectorTracks) {
        lang::Ptr<KeyframeSequence> positions = readKeyframeSequence();
        lang::Ptr<KeyframeSequence> rotations = readKeyframeSequence();
        lang::Ptr<KeyframeSequence> scales = readKeyframeSequence();
        return new TransformAnimation(end, positions, rotations, scales, positionRate, rotationRate, scaleRate);
    }
    lang::Ptr<TransformAnimation::Float3Anim> positions = readFloat3Anim();
    lang::Ptr<KeyframeSequence> rotations = readKeyframeSequence();
    lang::Ptr<TransformAnimation::Float3Anim> scales = readFloat3Anim();
    float endTime = 0.f;
    if (m_version >= 193)
        endTime = readFloat();
    else if (rotationRate > 0)
        // Without a rate the keys give no time; the end stays 0.
        endTime = float(rotations ? rotations->keys() : 0) / float(rotationRate);
    // Before version 193 the end time is derived from key count over rate: 30 rotation keys at
    // rate 15 give 2.0.
    return new TransformAnimation(end, positions, rotations, scales, positionRate, rotationRate, scaleRate, endTime);
}

// The field order is name, transform, flag bits, ID (version 191 on) and parent index.
void SceneInputStream::readNode(Node* node, int* parentIndex) {
    node->setName(readUTF());
    node->setTransform(readFloat3x4());
    node->setFlagBits(FILE_FLAG_MASK, readInt());
    if (m_version >= 191)
        node->setID(readInt());
    *parentIndex = readInt();
}

lang::Ptr<UserPropertySet> SceneInputStream::readUserPropertySet() {
    // Sizes above one million are rejected as corrupt before anything is allocated; an empty set
    // is returned as null.
    const int pairs = readInt();
    if (pairs < 0 || pairs > 1000000)
        corrupted(lang::Format("Failed to load scene \"{0}\". Invalid user property set size ({1}).", toString(), pairs));
    if (pairs == 0)
        return nullptr;
    requireBytes(pairs, 4);
    lang::Ptr<UserPropertySet> set = new UserPropertySet(pairs);
    for (int i = 0; i < pairs; ++i) {
        // The name goes into a local first so it is read before the value; as two arguments of one
        // call, their read order would be unspecified.
        const lang::String name = readUTF();
        set->put(name, readUTF());
    }
    return set;
}

} // namespace hgr
