#ifndef HGR_SCENEINPUTSTREAM_H
#define HGR_SCENEINPUTSTREAM_H

#include <gr/Context.h>
#include <gr/Primitive.h>
#include <hgr/KeyframeSequence.h>
#include <hgr/TransformAnimation.h>
#include <hgr/UserPropertySet.h>
#include <io/DataInputStream.h>
#include <lang/Ptr.h>
#include <math/float3x4.h>
#include <math/quaternion.h>

#include <cstdint>

namespace hgr {

class Node;

/**
 * Reads scene files: big-endian typed values after a checked header, raw
 * blocks copied as they are. Every count is compared with the bytes left
 * before anything is allocated for it, so a damaged file fails with the
 * end-of-file error its read would give instead of allocating first.
 */
class SceneInputStream : public io::DataInputStream {
public:
    static const int VERSION = 193;
    static const int OLDEST_VERSION = 170;
    /** The header word of files written before it was stored. */
    static const int DEFAULT_HEADER_WORD = 133379;

    /** Reads and checks the header of in, which the stream does not own. */
    explicit SceneInputStream(io::InputStream* in);

    int version() const { return m_version; }
    int headerWord() const { return m_headerWord; }
    gr::Context::PlatformType platform() const { return m_platform; }
    bool hasData(int flags) const { return (m_dataFlags & flags) != 0; }

    math::float3 readFloat3();
    math::float4 readFloat4();
    math::quaternion readQuaternion();
    /** Twelve floats row after row, each snapped to 0, 1 or -1 when that close. */
    math::float3x4 readFloat3x4();
    void readFloat3Array16(math::float3* out, int n);
    void readFloat4Array16(math::float4* out, int n);

    void readVertexFormat(gr::VertexFormat* format);
    lang::Ptr<gr::Primitive> readPrimitive(gr::Context* context, int* materialIndex);
    /** Null for an old record without keys. */
    lang::Ptr<KeyframeSequence> readKeyframeSequence();
    lang::Ptr<TransformAnimation::Float3Anim> readFloat3Anim();
    lang::Ptr<TransformAnimation> readTransformAnimation();
    /** Name, transform, the file's flag bits (the class stays the node's), id and the parent index. */
    void readNode(Node* node, int* parentIndex);
    /** Null when the file has no pairs. */
    lang::Ptr<UserPropertySet> readUserPropertySet();

    /**
     * Fails with the stream's end-of-file error when count elements of at
     * least bytesEach bytes each cannot fit in what is left.
     */
    void requireBytes(int64_t count, int bytesEach);
    /** A count of what, refused when negative (in file's words) or when it cannot fit in what is left. */
    int readCount(const lang::String& file, const char* what, int bytesEach);

    /** The quantised arrays' decode and encode, one component. */
    static float decode16(int q, float min, float max);
    static int encode16(float v, float min, float max);
    /** 0, 1 or -1 for a value that close to one of them, else the value. */
    static float snap(float v);

private:
    int m_version;
    int m_headerWord;
    int m_dataFlags;
    gr::Context::PlatformType m_platform;

    void readArray16(float* out, int n, int dim);
    template <class Vector> void readVectorArray16(Vector* out, int n);
    void readStreams(gr::Primitive* primitive, const gr::VertexFormat& format, int vertices);
    void readIndices(gr::Primitive* primitive, int indices, int vertices);
    lang::Ptr<KeyframeSequence> readQuantisedSequence(int keys);
    lang::Ptr<KeyframeSequence> readRawSequence(int keys);
};

} // namespace hgr

#endif
