#ifndef ZO_TESTS_HGR_FAKECONTEXT_H
#define ZO_TESTS_HGR_FAKECONTEXT_H

#include "FakePrimitive.h"
#include "FakeShader.h"
#include "StubContext.h"
#include "StubDeviceObjects.h"

#include <gr/SurfaceFormat.h>
#include <lang/Ptr.h>

#include <map>
#include <set>
#include <string>
#include <vector>

/** A texture of a given size and format that holds no pixels. */
class FakeTexture : public StubTexture {
public:
    FakeTexture(int width, int height, const gr::SurfaceFormat& format, int usage = 0)
        : m_width(width), m_height(height), m_format(format), m_usage(usage) {}

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    gr::SurfaceFormat format() const override { return m_format; }
    gr::Rect rect() const override { return gr::Rect(0, 0, m_width, m_height); }
    int usage() const { return m_usage; }
    /** A render target drawn in the screen's orientation (usage bit 8 without bit 16). */
    bool oriented() const { return (m_usage & 8) && !(m_usage & 16); }

private:
    int m_width;
    int m_height;
    gr::SurfaceFormat m_format;
    int m_usage;
};

/**
 * The scene graph's context without a display. Its state is settable, the
 * projection is built as the OpenGL 2.0 context builds it, and every
 * resource comes from tables the test fills:
 *
 *   FakeContext ctx;
 *   ctx.textureFiles["wood.png"] = {64, 32, "A8R8G8B8"};
 *   lang::Ptr<gr::Texture> t = ctx.createTexture("wood.png");
 *
 * An absent texture file throws io::IOException "Failed to open {0}", as a
 * missing file does; so does a shader name outside shaderFiles once that
 * table has a name.
 */
class FakeContext : public StubContext {
public:
    struct TextureFile {
        int width;
        int height;
        const char* format; // a gr::SurfaceFormat name
    };
    struct Clear {
        unsigned int color;
        bool clearColor;
        bool clearDepth;
        bool clearStencil;
    };

    // Settable answers.
    PlatformType platformType = PLATFORM_GL2;
    float timeValue = 0;
    gr::Rect viewportRect;
    math::float2 fovScaleBias{1, 0};
    math::float3x4 customModelTransformValue{1};
    bool customModelTransformOn = false;
    /** Lets createCubeTexture succeed, as no desktop back end does. */
    bool fakeCubeTextures = false;
    lang::String shaderPathValue;

    // Resource tables.
    std::map<std::string, TextureFile> textureFiles;
    /** Names createShader knows; empty knows every name. */
    std::set<std::string> shaderFiles;

    // What the context was asked.
    std::vector<std::string> textureRequests;
    std::vector<std::string> shaderRequests;
    std::vector<std::string> cubeTextureRequests;
    /** setPerspectiveProjection(...), setOrthographicProjection(), setProjection(...) in order. */
    std::vector<std::string> projectionCalls;
    std::vector<gr::Texture*> renderTargets;
    std::vector<Clear> clears;
    /** Every shader created, in order; the context keeps them alive. */
    std::vector<lang::Ptr<FakeShader>> shaders;
    /** Every primitive createPrimitive made, in order, with its usage flags. */
    std::vector<lang::Ptr<FakePrimitive>> primitives;
    std::vector<int> primitiveUsages;

    explicit FakeContext(int width = 640, int height = 480, OrientationType orientation = ORIENTATION_0);

    gr::Shader* createShader(const lang::String& name, int flags) override;
    gr::Texture* createTexture(const lang::String& name) override;
    gr::Texture* createTexture(int width, int height, int mipLevels, const gr::SurfaceFormat& format,
                               gr::Palette* palette, int usage) override;
    gr::CubeTexture* createCubeTexture(const lang::String& name) override;
    gr::Primitive* createPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format, int vertices,
                                   int indices, UsageFlags usage) override;
    /** The first pooled primitive of that type and format that is large enough, else a new one. */
    gr::Primitive* getDynamicPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format, int vertices,
                                       int indices) override;
    /** The primitives getDynamicPrimitive pooled, in order. */
    const std::vector<lang::Ptr<FakePrimitive>>& dynamicPrimitives() const { return m_dynamicPrimitives; }

    const gr::Rect& viewport() const override { return viewportRect; }
    float time() const override { return timeValue; }
    const math::float3x4& customModelTransform() const override { return customModelTransformValue; }
    bool customModelTransformEnabled() const override { return customModelTransformOn; }
    const math::float4x4& projectionTransform() const override { return m_projection; }
    const math::float2& getFovScaleBias() const override { return fovScaleBias; }
    PlatformType platform() const override { return platformType; }
    const lang::String& shaderPath() const override { return shaderPathValue; }

    void setViewport(const gr::Rect& rect) override { viewportRect = rect; }
    void setRenderTarget(gr::Texture* target) override;
    void setFovScaleBias(const math::float2& scaleBias) override { fovScaleBias = scaleBias; }
    void setCustomModelTransform(const math::float3x4& transform) override { customModelTransformValue = transform; }
    void setCustomModelTransformEnabled(bool enabled) override { customModelTransformOn = enabled; }
    void setPerspectiveProjection(float fov, float front, float back, float aspect) override;
    void setOrthographicProjection() override;
    void setProjection(const math::float4x4& projection) override;
    void setTime(float seconds) override { timeValue = seconds; }
    void setShaderPath(const lang::String& path) override { shaderPathValue = path; }
    void clear(unsigned int color, bool clearColor, bool clearDepth, bool clearStencil) override;

private:
    math::float4x4 m_projection{1};
    lang::Ptr<gr::Texture> m_renderTarget;
    std::vector<lang::Ptr<FakePrimitive>> m_dynamicPrimitives;

    /** The matrix without the orientation's turn. */
    void project(const math::float4x4& projection);
};

#endif
