#ifndef GR_PRIMITIVE_H
#define GR_PRIMITIVE_H

#include <gr/ContextObject.h>
#include <gr/VertexFormat.h>
#include <math/float3.h>
#include <math/float4.h>

namespace gr {

class Shader;

/**
 * Vertex and index data drawn with a shader. Data is written between lock
 * and unlock; the per-type vertex operations convert math vectors to and
 * from the stored formats. first is the first vertex (or index) touched,
 * count the number touched.
 */
class Primitive : public ContextObject {
public:
    enum PrimType : int {
        PRIM_POINTS = 0,
        PRIM_LINES = 1,
        PRIM_LINESTRIP = 2,
        PRIM_TRIANGLES = 3,
        PRIM_TRIANGLESTRIP = 4,
        PRIM_TRIANGLEFAN = 5,
    };

    Primitive() : ContextObject(CLASSID_PRIMITIVE) {}

    /** The shader render draws with; the primitive keeps a reference to it. */
    virtual void setShader(Shader* shader) = 0;
    virtual void setPerspectiveCorrection(int) {}
    virtual void setOpacity(int) {}
    virtual void setVertexPositions(int first, const math::float4* v, int count) = 0;
    /** Position scale (x) and bias (y, z, w). */
    virtual void setVertexPositionScaleBias(const math::float4& scaleBias) = 0;
    virtual void setVertexTransformedPositions(int first, const math::float4* v, int count) = 0;
    virtual void setVertexNormals(int first, const math::float4* v, int count) = 0;
    virtual void setVertexDiffuseColors(int first, const math::float4* v, int count) = 0;
    virtual void setVertexSpecularColors(int first, const math::float4* v, int count) = 0;
    virtual void setVertexTangents(int first, const math::float4* v, int count) = 0;
    virtual void setVertexBoneWeights(int first, const math::float4* v, int count) = 0;
    virtual void setVertexBoneIndices(int first, const math::float4* v, int count) = 0;
    /** Writes DT_TEX0 + set. */
    virtual void setVertexTextureCoordinates(int first, int set, const math::float4* v, int count) = 0;
    /** Texture coordinate scale (x) and bias (y, z). */
    virtual void setVertexTextureCoordinateScaleBias(const math::float4& scaleBias) = 0;
    virtual void setVertexData(VertexFormat::DataType type, int first, const void* data,
                               VertexFormat::DataFormat format, int count) = 0;
    /** Indices given as 1-, 2- or 4-byte integers. */
    virtual void setIndexData(int first, const void* data, int indexSize, int count) = 0;
    virtual void setIndices(int first, const int* data, int count) = 0;
    /** Builds the used-bone palette. */
    virtual void packBones() = 0;
    virtual void setUsedBones(const unsigned char* bones, int count) = 0;
    /** Draws with the active pass of the shader. */
    virtual void render() = 0;
    virtual void setWireframeColor(int) {}
    /** Where the stored elements of a data type start, and their pitch in bytes. */
    virtual void getVertexDataPtr(VertexFormat::DataType type, unsigned char** data, int* pitch) = 0;
    virtual void getIndexDataPtr(unsigned short** data, int* indexSize) = 0;
    /** The part of the vertices and indices that render draws; ends are exclusive. */
    virtual void setVertexRangeBegin(int i) = 0;
    virtual void setVertexRangeEnd(int i) = 0;
    virtual void setIndexRangeBegin(int i) = 0;
    virtual void setIndexRangeEnd(int i) = 0;
    virtual void setBound(const math::float3& min, const math::float3& max, float radius) = 0;
    virtual int vertexRangeBegin() const = 0;
    virtual int vertexRangeEnd() const = 0;
    virtual int indexRangeBegin() const = 0;
    virtual int indexRangeEnd() const = 0;
    /** One bone number per entry. */
    virtual const unsigned char* usedBoneArray() const = 0;
    virtual PrimType type() const = 0;
    virtual int usedBones() const = 0;
    virtual Shader* shader() const = 0;
    virtual int vertices() const = 0;
    /** 0 for a primitive without indices. */
    virtual int indices() const = 0;
    virtual const VertexFormat& vertexFormat() const = 0;
    virtual void getVertexPositions(int first, math::float4* v, int count) const = 0;
    virtual void getVertexNormals(int first, math::float4* v, int count) const = 0;
    virtual void getVertexDiffuseColors(int first, math::float4* v, int count) const = 0;
    virtual void getVertexSpecularColors(int first, math::float4* v, int count) const = 0;
    virtual void getVertexTangents(int first, math::float4* v, int count) const = 0;
    virtual void getVertexBoneWeights(int first, math::float4* v, int count) const = 0;
    virtual void getVertexBoneIndices(int first, math::float4* v, int count) const = 0;
    virtual void getVertexTextureCoordinates(int first, int set, math::float4* v, int count) const = 0;
    virtual void getVertexData(VertexFormat::DataType type, int first, math::float4* v, int count) const = 0;
    virtual void getIndices(int first, int* data, int count) const = 0;
    virtual bool vertexTextureCoordinateScaleBiasIsIdentity() const = 0;
    virtual const math::float4& vertexTextureCoordinateScaleBias() const = 0;
    virtual const math::float4& vertexPositionScaleBias() const = 0;
    virtual const math::float3& boundMin() const = 0;
    virtual const math::float3& boundMax() const = 0;
    virtual float boundRadius() const = 0;
};

} // namespace gr

#endif
