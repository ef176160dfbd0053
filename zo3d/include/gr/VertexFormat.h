#ifndef GR_VERTEXFORMAT_H
#define GR_VERTEXFORMAT_H

#include <lang/String.h>
#include <math/float4.h>

#include <cstdint>

namespace gr {

/**
 * Layout of one vertex: the storage format of each kind of vertex data, or
 * NONE. Present data follow one another in data type order, each rounded up
 * to alignEach() bytes, the whole vertex to align() bytes.
 *
 * The static operations read, write, convert and bound vertex data of any
 * format through math::float4, without normalising integers.
 */
class VertexFormat {
public:
    /** The enumerator name is the text name; scene files and shader attributes use it. */
    enum DataType : int32_t {
        DT_POSITION,
        DT_POSITIONT,
        DT_BONEWEIGHTS,
        DT_BONEINDICES,
        DT_NORMAL,
        DT_DIFFUSE,
        DT_SPECULAR,
        DT_TEX0,
        DT_TEX1,
        DT_TEX2,
        DT_TEX3,
        DT_TANGENT,
        /** Count, and what toDataType gives for an unknown name. */
        DATATYPE_COUNT
    };

    /**
     * Integers are signed and unnormalised; "F" formats hold halves; V4_5
     * packs x, y and z in 5 bits each and w in the top bit.
     */
    enum DataFormat : int32_t {
        NONE,
        S_32,
        S_16,
        S_8,
        V2_32,
        V2_16,
        V2_8,
        V3_32,
        V3_16,
        V3_8,
        V4_32,
        V4_16,
        V4_8,
        V4_5,
        V2_16F,
        V3_16F,
        V4_16F,
        /** Count, and what toDataFormat gives for an unknown name. */
        DATAFORMAT_COUNT
    };

    /** Every data type NONE, both alignments 1. */
    VertexFormat();

    VertexFormat& addPosition(DataFormat f);
    VertexFormat& addTransformedPosition(DataFormat f);
    VertexFormat& addNormal(DataFormat f);
    VertexFormat& addDiffuse(DataFormat f);
    VertexFormat& addSpecular(DataFormat f);
    VertexFormat& addTangent(DataFormat f);
    VertexFormat& addWeights(DataFormat weightsFormat, DataFormat indicesFormat);
    /** Sets set number textureCoordinates(); ignored when four sets are present. */
    VertexFormat& addTextureCoordinate(DataFormat f);

    /** A data type outside the enumeration is ignored; an unknown format is stored as NONE. */
    void setDataFormat(DataType type, DataFormat format);
    /** NONE for a data type outside the enumeration. */
    DataFormat getDataFormat(DataType type) const;

    /** Consecutive present sets from DT_TEX0: DT_TEX1 alone gives 0. */
    int textureCoordinates() const;
    /** NONE for a set outside 0..3. */
    DataFormat getTextureCoordinateFormat(int set) const;

    /** Alignments are powers of two, kept in 8 bits. */
    void setAlign(int align) { m_align = uint8_t(align); }
    void setAlignEach(int align) { m_alignEach = uint8_t(align); }
    int align() const { return m_align; }
    int alignEach() const { return m_alignEach; }

    /** Bytes of one interleaved vertex. */
    int vertexSize() const;

    /** Compares the formats only, not the alignments. */
    bool operator==(const VertexFormat& other) const;

    /** "(DT_POSITION=V3_32, DT_DIFFUSE=V4_8)" for the present data types; "()" when none. */
    lang::String toString() const;

    /** Bytes of one element; 0 for NONE and unknown values. */
    static int getDataSize(DataFormat f);
    /** Bytes of count packed elements rounded up to a multiple of 4; 0 for NONE and unknown values. */
    static int getDataSize(DataFormat f, int count);
    /** Element bytes rounded up to a multiple of align. */
    static int getDataSizeAligned(DataFormat f, int align);
    /** Components of one element; 0 for NONE. */
    static int getDataDim(DataFormat f);

    /** The table names; "NONE" for an unknown format and "" for an unknown data type. */
    static const char* toString(DataFormat f);
    static const char* toString(DataType t);
    /** Exact, case-sensitive; DATAFORMAT_COUNT or DATATYPE_COUNT when no name matches. */
    static DataFormat toDataFormat(const char* name);
    static DataType toDataType(const char* name);

    /** Reads one element; missing components become 0. NONE and unknown formats leave out untouched. */
    static void getData(DataFormat f, const void* src, math::float4* out);
    /**
     * Writes the format's own components of v. Integers truncate toward zero
     * and wrap to their width (200 in V4_8 stores 0xC8); NaN stores 0.
     */
    static void setData(DataFormat f, void* dst, const math::float4& v);

    /** Converts count elements; equal formats copy bytes. */
    static void copyData(void* dst, int dstPitch, DataFormat dstFormat, const void* src, int srcPitch,
                         DataFormat srcFormat, int count);
    /** Converts count elements as read x scale + bias, per component, even between equal formats. */
    static void copyData(void* dst, int dstPitch, DataFormat dstFormat, const void* src, int srcPitch,
                         DataFormat srcFormat, const math::float4& scale, const math::float4& bias, int count);

    /**
     * Bounding box and sphere radius of count packed V3_32, V3_16 or V3_16F
     * positions, each taken as position x scaleBias.x + (scaleBias.y, .z, .w).
     * The boxes have w 0; the radius is measured from the box centre. count 0
     * gives all zeros; other formats leave the outputs untouched.
     */
    static void getBound(const void* data, DataFormat format, int count, const math::float4& scaleBias,
                         math::float4* boxMin, math::float4* boxMax, float* radius);

private:
    uint8_t m_formats[DATATYPE_COUNT];
    uint8_t m_align;
    uint8_t m_alignEach;
};

extern const char* const DATATYPE_NAMES[VertexFormat::DATATYPE_COUNT];
extern const char* const DATAFORMAT_NAMES[VertexFormat::DATAFORMAT_COUNT];

} // namespace gr

#endif
