/*
 * Fills every pure member of gr::Context with the smallest body that compiles, so code needing a
 * context can run with no device. Creates return null, draws and most setters do nothing, and
 * fixed getters report constants. Only the physical size, the orientation, the 2D render state
 * reached through its reference, and counts of scene brackets and presents change. Subclasses such
 * as NullContext override single members to record them.
 */
#ifndef ZO_TESTS_STUBCONTEXT_H
#define ZO_TESTS_STUBCONTEXT_H

#include <gr/Context.h>

/**
 * A context without a device, for code that needs one but draws nothing:
 * every operation does nothing and every create returns null. The physical
 * size (reset) and the orientation are kept, and scene brackets are
 * counted. Subclass it to observe or fail one operation.
 */
class StubContext : public gr::Context {
public:
    /* Each beginScene adds one here and each endScene one to endScenes, so a test can check that
       brackets pair up. */
    int beginScenes = 0;
    int endScenes = 0;

    explicit StubContext(int width = 640, int height = 480, OrientationType orientation = ORIENTATION_0);

    /* Every create returns null, so code under test must not use what it creates unless a subclass
       overrides the create. */
    gr::Shader* createShader(const lang::String&, int) override { return nullptr; }
    gr::Palette* createPalette(int) override { return nullptr; }
    gr::Texture* createTexture(const lang::String&) override { return nullptr; }
    gr::Texture* createTexture(int, int, int, const gr::SurfaceFormat&, gr::Palette*, int) override { return nullptr; }
    gr::CubeTexture* createCubeTexture(const lang::String&) override { return nullptr; }
    gr::Image* createImage(const lang::String&) override { return nullptr; }
    gr::Image* createImage(int, int, int, const gr::SurfaceFormat&, gr::Palette*) override { return nullptr; }
    gr::Primitive* createPrimitive(gr::Primitive::PrimType, const gr::VertexFormat&, int, int, UsageFlags) override {
        return nullptr;
    }
    gr::Primitive* getDynamicPrimitive(gr::Primitive::PrimType, const gr::VertexFormat&, int, int) override {
        return nullptr;
    }
    /* The 2D draws discard their arguments; NullContext overrides fillRect2D, drawLine2D and
       texturizeRect2D to log them. */
    void begin2D() override {}
    void end2D() override {}
    void drawLine2D(unsigned int, int, int, int, int, int) override {}
    void drawLine2D(unsigned int, int*, int, int) override {}
    void drawCircle2D(unsigned int, int, int, int, int) override {}
    void fillTriangle2D(unsigned int, int, int, int, int, int, int) override {}
    void fillRect2D(unsigned int, int, int, int, int) override {}
    void fillCircle2D(unsigned int, int, int, int) override {}
    void texturizeTriangle2D(gr::Image*, const math::float4&, int, int, int, int, int, int) override {}
    void texturizeRect2D(gr::Image*, const math::float4&, int, int, int, int) override {}
    void texturizeCircle2D(gr::Image*, const math::float4&, int, int, int) override {}
    /* setRenderState2D ignores its argument, so only writes through this reference change the
       state a later call sees. */
    gr::RenderState2D& getRenderState2D() override { return m_renderState2D; }
    /* The viewport stays default-constructed, because setViewport does nothing. */
    const gr::Rect& viewport() const override { return m_viewport; }
    /* The surface format is always R5G6B5, whatever the caller asks for. */
    gr::SurfaceFormat surfaceFormat() const override { return gr::SurfaceFormat::R5G6B5; }
    /* width and height follow the orientation, swapping the physical size for ORIENTATION_90 and
       ORIENTATION_270. */
    int width() const override;
    int height() const override;
    /* The native size is always zero; setNativeSize is ignored. */
    int nativeWidth() const override { return 0; }
    int nativeHeight() const override { return 0; }
    float time() const override { return 0; }
    const math::float3x4& customModelTransform() const override { return m_customModelTransform; }
    /* Always false, even after setCustomModelTransformEnabled(true). */
    bool customModelTransformEnabled() const override { return false; }
    const math::float4x4& projectionTransform() const override { return m_projection; }
    const math::float2& getFovScaleBias() const override { return m_fovScaleBias; }
    /* The platform is always PLATFORM_GL2 here; NullContext makes it settable. */
    PlatformType platform() const override { return PLATFORM_GL2; }
    OrientationType orientation() const override { return m_orientation; }
    /* ready is always true, so code waiting on the device never blocks. */
    bool ready() const override { return true; }
    const lang::String& shaderPath() const override { return m_shaderPath; }
    void setRenderState2D(const gr::RenderState2D&) override {}
    void setViewport(const gr::Rect&) override {}
    void setClipRect(const gr::Rect&) override {}
    void setRenderTarget(gr::Texture*) override {}
    void setWireframeEnabled(bool) override {}
    /* Besides reset, the only setter that keeps its value; it changes what width and height
       report. */
    void setOrientation(OrientationType orientation) override { m_orientation = orientation; }
    void setFovScaleBias(const math::float2&) override {}
    void setCustomModelTransform(const math::float3x4&) override {}
    void setCustomModelTransformEnabled(bool) override {}
    void setPerspectiveProjection(float, float, float, float) override {}
    void setOrthographicProjection() override {}
    void setProjection(const math::float4x4&) override {}
    void setTime(float) override {}
    void setShaderPath(const lang::String&) override {}
    /* reset replaces the physical size only; the orientation stays as it was. */
    void reset(int width, int height) override;
    void setNativeSize(int, int) override {}
    void beginScene() override { ++beginScenes; }
    void endScene() override { ++endScenes; }
    void reloadShaders() override {}
    /* present does nothing but let the base class count it through countPresent. */
    void present() override { countPresent(); }
    void clear(unsigned int, bool, bool, bool) override {}
    void capture(const lang::String&) override {}
    void flipWindingOrder() override {}

private:
    /* Stored as given, before any orientation swap. */
    int m_physicalWidth;
    int m_physicalHeight;
    OrientationType m_orientation;
    gr::RenderState2D m_renderState2D;
    gr::Rect m_viewport;
    math::float3x4 m_customModelTransform;
    math::float4x4 m_projection;
    math::float2 m_fovScaleBias;
    lang::String m_shaderPath;
};

#endif
