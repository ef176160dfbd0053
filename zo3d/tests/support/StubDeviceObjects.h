#ifndef ZO_TESTS_STUBDEVICEOBJECTS_H
#define ZO_TESTS_STUBDEVICEOBJECTS_H

#include <gr/CubeTexture.h>
#include <gr/Image.h>
#include <gr/Palette.h>
#include <gr/Primitive.h>
#include <gr/Texture.h>

// Device objects without a device: they supply what their interface leaves
// pure, do nothing and report zeros. Subclass one to observe a call.

class StubTexture : public gr::Texture {
public:
    // A zero-sized texture: code that divides by its size or loops over its rows must cope with
    // zero.
    int width() const override { return 0; }
    int height() const override { return 0; }
    gr::SurfaceFormat format() const override { return gr::SurfaceFormat(); }
    // Uploaded pixels are dropped, so a later getData still returns nothing.
    void blt(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
             const gr::SurfaceFormat&) override {}
    void clear() override {}
    gr::Rect rect() const override { return gr::Rect(); }
    // Yields a null pointer and a pitch of zero, never a buffer.
    void getData(void** data, int* pitch) const override;
    // The name is the only state the texture keeps; NamedTexture adds a fixed OpenGL texture name
    // on top of this class.
    const lang::String& getName() const override { return m_name; }
    void setName(const lang::String& name) override { m_name = name; }

private:
    lang::String m_name;
};

// Only size and format are defined here, everything else comes from gr::CubeTexture unchanged.
class StubCubeTexture : public gr::CubeTexture {
public:
    int width() const override { return 0; }
    int height() const override { return 0; }
    gr::SurfaceFormat format() const override { return gr::SurfaceFormat(); }
};

// A palette with no entries: writes are ignored and getEntries leaves the caller's buffer as it
// was.
class StubPalette : public gr::Palette {
public:
    void setEntries(int, const void*, const gr::SurfaceFormat&, int) override {}
    void getEntries(int, void*, const gr::SurfaceFormat&, int) override {}
    int entries() const override { return 0; }
};

class StubImage : public gr::Image {
public:
    // Both draw overloads draw nothing and ignore the context they are given.
    void draw(gr::Context*, float, float, int, int, int, int, float, float) override {}
    void draw(gr::Context*, float, float, float, float, const math::float2*) override {}
    void blt(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
             const gr::SurfaceFormat&) override {}
    void clear() override {}
    int width() const override { return 0; }
    int height() const override { return 0; }
    gr::SurfaceFormat format() const override { return gr::SurfaceFormat(); }
    // Like the texture, yields null with a pitch of zero.
    void getData(void** data, int* pitch) const override;
};

// Every setter ignores its input, so each getter keeps the value it has at construction: no
// vertices or indices, type PRIM_POINTS, no shader, empty ranges and a zero bound.
class StubPrimitive : public gr::Primitive {
public:
    void setShader(gr::Shader*) override {}
    void setVertexPositions(int, const math::float4*, int) override {}
    void setVertexPositionScaleBias(const math::float4&) override {}
    void setVertexTransformedPositions(int, const math::float4*, int) override {}
    void setVertexNormals(int, const math::float4*, int) override {}
    void setVertexDiffuseColors(int, const math::float4*, int) override {}
    void setVertexSpecularColors(int, const math::float4*, int) override {}
    void setVertexTangents(int, const math::float4*, int) override {}
    void setVertexBoneWeights(int, const math::float4*, int) override {}
    void setVertexBoneIndices(int, const math::float4*, int) override {}
    void setVertexTextureCoordinates(int, int, const math::float4*, int) override {}
    void setVertexTextureCoordinateScaleBias(const math::float4&) override {}
    void setVertexData(gr::VertexFormat::DataType, int, const void*, gr::VertexFormat::DataFormat, int) override {}
    void setIndexData(int, const void*, int, int) override {}
    void setIndices(int, const int*, int) override {}
    void packBones() override {}
    void setUsedBones(const unsigned char*, int) override {}
    void render() override {}
    // Both pointer accessors yield null and a zero pitch or index size, so callers must not write
    // through them.
    void getVertexDataPtr(gr::VertexFormat::DataType, unsigned char** data, int* pitch) override;
    void getIndexDataPtr(unsigned short** data, int* indexSize) override;
    void setVertexRangeBegin(int) override {}
    void setVertexRangeEnd(int) override {}
    void setIndexRangeBegin(int) override {}
    void setIndexRangeEnd(int) override {}
    void setBound(const math::float3&, const math::float3&, float) override {}
    int vertexRangeBegin() const override { return 0; }
    int vertexRangeEnd() const override { return 0; }
    int indexRangeBegin() const override { return 0; }
    int indexRangeEnd() const override { return 0; }
    // A null bone array goes with a usedBones count of zero.
    const unsigned char* usedBoneArray() const override { return nullptr; }
    PrimType type() const override { return PRIM_POINTS; }
    int usedBones() const override { return 0; }
    gr::Shader* shader() const override { return nullptr; }
    int vertices() const override { return 0; }
    int indices() const override { return 0; }
    // The format is default-constructed and never changes, since no setter stores one.
    const gr::VertexFormat& vertexFormat() const override { return m_format; }
    // The read-back getters leave the output buffer untouched, so a caller sees whatever it held
    // before the call.
    void getVertexPositions(int, math::float4*, int) const override {}
    void getVertexNormals(int, math::float4*, int) const override {}
    void getVertexDiffuseColors(int, math::float4*, int) const override {}
    void getVertexSpecularColors(int, math::float4*, int) const override {}
    void getVertexTangents(int, math::float4*, int) const override {}
    void getVertexBoneWeights(int, math::float4*, int) const override {}
    void getVertexBoneIndices(int, math::float4*, int) const override {}
    void getVertexTextureCoordinates(int, int, math::float4*, int) const override {}
    void getVertexData(gr::VertexFormat::DataType, int, math::float4*, int) const override {}
    void getIndices(int, int*, int) const override {}
    // Always reports true, whatever the returned scale and bias hold.
    bool vertexTextureCoordinateScaleBiasIsIdentity() const override { return true; }
    // The scale and bias getters return references to zero members, which stay valid as long as
    // the primitive.
    const math::float4& vertexTextureCoordinateScaleBias() const override { return m_zero4; }
    const math::float4& vertexPositionScaleBias() const override { return m_zero4; }
    const math::float3& boundMin() const override { return m_zero3; }
    const math::float3& boundMax() const override { return m_zero3; }
    float boundRadius() const override { return 0; }

private:
    gr::VertexFormat m_format;
    // These zero members exist only to give the const-reference getters storage that outlives the
    // call.
    math::float4 m_zero4{0, 0, 0, 0};
    math::float3 m_zero3{0, 0, 0};
};

#endif
