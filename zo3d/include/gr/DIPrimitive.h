#ifndef GR_DIPRIMITIVE_H
#define GR_DIPRIMITIVE_H

#include <gr/Primitive.h>
#include <gr/SortBuffer.h>
#include <lang/Array.h>
#include <math/float4x4.h>

namespace gr {

/**
 * Vertex and index data of a primitive in one zero-filled block: 64
 * reserved bytes, then one stream per present data type in data type order
 * (element pitch rounded up to the format's alignEach), then 16-bit indices.
 * Back ends hand the stream pointers straight to OpenGL.
 *
 * Typed reads and writes convert through math::float4 and check their
 * ranges; a data type that is absent reads as zeros and ignores writes.
 */
class DIPrimitive : public Primitive {
public:
    /** Bytes in front of the streams. */
    static const int HEADER_SIZE = 64;

    DIPrimitive();
    ~DIPrimitive() override;

    /**
     * Replaces format, counts and block; the ranges become the whole data.
     * @exception GraphicsException "Invalid primitive size: {0} vertices, {1} indices" for indices outside
     *            0..65535, negative vertices or a block above 2^31-1 bytes; nothing changes then.
     */
    void setFormat(const VertexFormat& format, int vertices, int indices);
    /** Builds the block: stream pointers follow format, the size the stored format and counts. */
    virtual void allocate(const VertexFormat& format, int vertices, int indices);
    virtual void deallocate();
    /** Drops format, counts, ranges, block and bone palette; keeps scale, bias and bounds. */
    void reset();

    /** Start of the block; null when none. */
    const unsigned char* block() const { return m_data; }

    void setVertexPositions(int first, const math::float4* v, int count) override;
    void setVertexTransformedPositions(int first, const math::float4* v, int count) override;
    void setVertexNormals(int first, const math::float4* v, int count) override;
    void setVertexDiffuseColors(int first, const math::float4* v, int count) override;
    void setVertexSpecularColors(int first, const math::float4* v, int count) override;
    void setVertexTangents(int first, const math::float4* v, int count) override;
    void setVertexBoneWeights(int first, const math::float4* v, int count) override;
    void setVertexBoneIndices(int first, const math::float4* v, int count) override;
    void setVertexTextureCoordinates(int first, int set, const math::float4* v, int count) override;
    /**
     * Converts count packed elements of dataFormat into the stream from element first.
     * @exception GraphicsException "Primitive data out of range: first {0}, count {1}, size {2}"
     *            (as every typed vertex and index access outside the stored counts).
     */
    void setVertexData(VertexFormat::DataType type, int first, const void* data, VertexFormat::DataFormat dataFormat,
                       int count) override;
    void setVertexData(VertexFormat::DataType type, int first, const math::float4* data, int count);

    void getVertexPositions(int first, math::float4* out, int count) const override;
    void getVertexNormals(int first, math::float4* out, int count) const override;
    void getVertexDiffuseColors(int first, math::float4* out, int count) const override;
    void getVertexSpecularColors(int first, math::float4* out, int count) const override;
    void getVertexTangents(int first, math::float4* out, int count) const override;
    void getVertexBoneWeights(int first, math::float4* out, int count) const override;
    void getVertexBoneIndices(int first, math::float4* out, int count) const override;
    void getVertexTextureCoordinates(int first, int set, math::float4* out, int count) const override;
    void getVertexData(VertexFormat::DataType type, int first, math::float4* out, int count) const override;

    /** Pitch is the aligned element size; null and 0 for an absent type. */
    void getVertexDataPtr(VertexFormat::DataType type, unsigned char** data, int* pitch) override;
    void getIndexDataPtr(unsigned short** data, int* indexSize) override;
    int indexSize() const { return 2; }

    /** indexSize 1, 2 or 4 (low 16 bits kept); any other size writes nothing. */
    void setIndexData(int first, const void* data, int indexSize, int count) override;
    void setIndices(int first, const int* data, int count) override;
    void getIndices(int first, int* out, int count) const override;

    void setVertexRangeBegin(int i) override { m_vertexRangeBegin = i; }
    void setVertexRangeEnd(int i) override { m_vertexRangeEnd = i; }
    void setIndexRangeBegin(int i) override { m_indexRangeBegin = i & 0xFFFF; }
    void setIndexRangeEnd(int i) override { m_indexRangeEnd = i & 0xFFFF; }
    int vertexRangeBegin() const override { return m_vertexRangeBegin; }
    int vertexRangeEnd() const override { return m_vertexRangeEnd; }
    int indexRangeBegin() const override { return m_indexRangeBegin; }
    int indexRangeEnd() const override { return m_indexRangeEnd; }
    int vertices() const override { return m_vertices; }
    int indices() const override { return m_indices; }
    const VertexFormat& vertexFormat() const override { return m_format; }

    void setVertexPositionScaleBias(const math::float4& v) override { m_positionScaleBias = v; }
    const math::float4& vertexPositionScaleBias() const override { return m_positionScaleBias; }
    void setVertexTextureCoordinateScaleBias(const math::float4& v) override;
    const math::float4& vertexTextureCoordinateScaleBias() const override { return m_texScaleBias; }
    bool vertexTextureCoordinateScaleBiasIsIdentity() const override { return m_texScaleBiasIdentity; }

    void setBound(const math::float3& min, const math::float3& max, float radius) override;
    const math::float3& boundMin() const override { return m_boundMin; }
    const math::float3& boundMax() const override { return m_boundMax; }
    float boundRadius() const override { return m_boundRadius; }

    /** The count is kept in 8 bits. */
    void setUsedBones(const unsigned char* bones, int count) override;
    int usedBones() const override { return m_usedBones; }
    const unsigned char* usedBoneArray() const override { return m_usedBoneArray; }

    /** Sum of the unaligned element sizes of the present types. */
    int vertexSize() const;
    int vertexDataSize() const { return m_format.vertexSize() * m_vertices; }
    int memoryUsed() const { return m_format.vertexSize() * m_vertices + m_indices * 2 + HEADER_SIZE; }

    /**
     * keys[t] := t and distances[t] := squared distance over four components
     * of triangle t's centre from (point, 1). With bone weights and bones the
     * centre is skinned by two bones per vertex (a bone outside 0..boneCount-1
     * leaves the position as it is); otherwise it is transformed by world.
     */
    void getTriangleDistances(const math::float3& point, const math::float4x4& world, const math::float4x4* bones,
                              int boneCount, unsigned short* keys, float* distances, int triangles) const;
    void sortBackToFront(const math::float3& point, const math::float4x4& world, const math::float4x4* bones,
                         int boneCount, SortBuffer& sortBuffer);
    void sortFrontToBack(const math::float3& point, const math::float4x4& world, const math::float4x4* bones,
                         int boneCount, SortBuffer& sortBuffer);
    /** Descending distance from center(). */
    void sortOutsideIn(SortBuffer& sortBuffer);
    /** Ascending distance from center(). */
    void sortInsideOut(SortBuffer& sortBuffer);
    /** Middle of the box around all positions; (0, 0, 0) without vertices. */
    math::float3 center() const;
    /** Rewrites the whole triangles of the index list in the order given; scratch holds indices() values. */
    void reorderTriangles(const unsigned short* order, unsigned short* scratch);

    /**
     * Palette := the weighted bone numbers in 0..254, ascending; every bone
     * index component becomes its palette position (0 for any other number).
     */
    void packBones() override;
    /**
     * Greedy choice of triangles whose palette positions fit maxBones: taken
     * in the order chosen, remaining in first order. Positions outside
     * 0..usedBones()-1 are ignored.
     */
    void findSplit(int maxBones, lang::Array<int>& taken, lang::Array<int>& remaining) const;

private:
    /** A stream as the virtual getVertexDataPtr reports it. */
    struct Stream {
        const unsigned char* data;
        int pitch;
        VertexFormat::DataFormat format;
        int count;
        /** Zeros for an absent stream or an element outside it. */
        math::float4 operator[](int i) const;
    };

    Stream stream(VertexFormat::DataType type) const;
    const unsigned short* indexData() const;
    /** The vertex of corner k of triangle t. */
    int corner(const unsigned short* index, int t, int k) const { return index ? index[3 * t + k] : 3 * t + k; }
    void sortTriangles(const math::float3& point, const math::float4x4& world, const math::float4x4* bones,
                       int boneCount, SortBuffer& sortBuffer, bool descending);
    void checkVertexRange(int first, int count) const;
    void checkIndexRange(int first, int count) const;
    static VertexFormat::DataType textureCoordinateType(int set, int first, int count, int size);

    math::float4 m_positionScaleBias;
    math::float4 m_texScaleBias;
    math::float3 m_boundMin;
    math::float3 m_boundMax;
    float m_boundRadius;
    unsigned char* m_data;
    unsigned char* m_usedBoneArray;
    int m_vertices;
    int m_indices;
    int m_vertexRangeBegin;
    int m_vertexRangeEnd;
    int m_indexRangeBegin;
    int m_indexRangeEnd;
    VertexFormat m_format;
    uint8_t m_usedBones;
    bool m_texScaleBiasIdentity;
    unsigned char* m_streams[VertexFormat::DATATYPE_COUNT];
    unsigned short* m_indexData;
};

} // namespace gr

#endif
