#ifndef GR_GL_CONTEXT_H
#define GR_GL_CONTEXT_H

#include <gr/BackEndContext.h>
#include <gr/Context.h>
#include <gr/SortBuffer.h>
#include <gr/gl/GL_RenderBatcher.h>
#include <lang/Array.h>
#include <lang/Hashtable.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace gr {

class GL_Primitive;
class GL_Shader;
class GL_Texture;

/**
 * The rendering device on OpenGL 2.0 with GLSL 1.20 programs. Every call
 * comes from the thread that has the OpenGL context current; state changes
 * go through the process-wide GL_State mirror.
 */
class GL_Context : public Context, public BackEndContext {
public:
    /**
     * Checks the driver and makes the mirror and OpenGL agree.
     * @exception GraphicsException "glewInit failed! Reason: {0}", "OpenGL 2.0 is not supported" or
     *            "GLSL 1.20 is not supported".
     */
    GL_Context(int width, int height, OrientationType orientation, void (*present)());
    /** Drops the pending batch without drawing it; the listed textures are not released. */
    ~GL_Context() override;

    GL_Context(const GL_Context&) = delete;
    GL_Context& operator=(const GL_Context&) = delete;

    /**
     * The creation failure for what the driver reports, or "" when it will do:
     * the glewInit result and its text, whether GLEW reports the OpenGL
     * version the back end needs ("2.0", "1.3") and the GLSL version text
     * (null or "" skips the shading-language check).
     */
    static lang::String checkDriver(unsigned glewResult, const char* glewError, const char* version, bool hasVersion,
                                    const char* glsl);

    /** A rectangle as glViewport and glScissor take it. */
    struct Box {
        int x;
        int y;
        int width;
        int height;
    };

    /**
     * The OpenGL box of a logical rectangle: turned by the
     * orientation onto the physical surface of physicalWidth x physicalHeight,
     * y from the bottom. With a target of targetHeight (>= 0) no turn applies.
     */
    static Box glBox(const Rect& r, OrientationType orientation, int physicalWidth, int physicalHeight,
                      int targetHeight = -1);

    /** An A8R8G8B8 colour as red, green, blue, alpha in 0..1. */
    static void getColorF(unsigned int color, float* rgba);

    GL_RenderBatcher& getBatcher() { return m_batcher; }

    // Resources
    Shader* createShader(const lang::String& name, int flags) override;
    Palette* createPalette(int entries) override;
    /** Loads every level of an image file; stream and reader exceptions pass unchanged. */
    Texture* createTexture(const lang::String& name) override;
    Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette,
                           int usage) override;
    /** @exception GraphicsException "Cube textures not supported". */
    CubeTexture* createCubeTexture(const lang::String& name) override;
    Image* createImage(const lang::String& name) override;
    Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette) override;
    Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices, int indices,
                               UsageFlags usage) override;
    Primitive* getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                   int indices) override;
    void reloadShaders() override;

    // The built-in 2D shaders, created from the shader path on first use.
    Shader* getPlainShader();
    Shader* getPlainAlphaShader();
    Shader* getSpriteShader();
    Shader* getSpriteAlphaShader();

    // 2D drawing
    void begin2D() override {}
    void end2D() override {}
    void drawLine2D(unsigned int color, int x0, int y0, int x1, int y1, int width) override;
    void drawLine2D(unsigned int, int*, int, int) override {}
    void drawCircle2D(unsigned int, int, int, int, int) override {}
    void fillTriangle2D(unsigned int, int, int, int, int, int, int) override {}
    void fillRect2D(unsigned int color, int x, int y, int width, int height) override;
    void fillCircle2D(unsigned int, int, int, int) override {}
    void texturizeTriangle2D(Image*, const math::float4&, int, int, int, int, int, int) override {}
    void texturizeRect2D(Image*, const math::float4&, int, int, int, int) override {}
    void texturizeCircle2D(Image*, const math::float4&, int, int, int) override {}

    RenderState2D& getRenderState2D() override { return m_renderState2D; }
    const Rect& viewport() const override { return m_viewport; }
    SurfaceFormat surfaceFormat() const override { return SurfaceFormat::R5G6B5; }
    int width() const override;
    int height() const override;
    int nativeWidth() const override { return m_nativeWidth; }
    int nativeHeight() const override { return m_nativeHeight; }
    float time() const override { return m_time; }
    const math::float3x4& customModelTransform() const override { return m_customModelTransform; }
    bool customModelTransformEnabled() const override { return m_customModelTransformEnabled; }
    const math::float4x4& projectionTransform() const override { return m_projection; }
    const math::float2& getFovScaleBias() const override { return m_fovScaleBias; }
    PlatformType platform() const override { return PLATFORM_GL2; }
    OrientationType orientation() const override { return m_orientation; }
    bool ready() const override { return true; }
    const lang::String& shaderPath() const override { return m_shaderPath; }

    void setRenderState2D(const RenderState2D& state) override { m_renderState2D = state; }
    void setViewport(const Rect& rect) override;
    void setClipRect(const Rect& rect) override;
    void setRenderTarget(Texture* target) override;
    void setWireframeEnabled(bool) override {}
    void setOrientation(OrientationType orientation) override;
    void setFovScaleBias(const math::float2& scaleBias) override { m_fovScaleBias = scaleBias; }
    void setCustomModelTransform(const math::float3x4& tm) override { m_customModelTransform = tm; }
    void setCustomModelTransformEnabled(bool enabled) override { m_customModelTransformEnabled = enabled; }
    void setPerspectiveProjection(float fov, float front, float back, float aspect) override;
    void setOrthographicProjection() override;
    void setProjection(const math::float4x4& projection) override;
    void setTime(float seconds) override { m_time = seconds; }
    void setShaderPath(const lang::String& path) override { m_shaderPath = path; }
    void reset(int width, int height) override;
    void setNativeSize(int width, int height) override;
    void beginScene() override {}
    void endScene() override {}
    void present() override;
    void clear(unsigned int color, bool clearColor, bool clearDepth, bool clearStencil) override;
    void capture(const lang::String&) override {}
    void flipWindingOrder() override;
    void hibernateContext() override;
    void resumeContext() override;

    // BackEndContext
    void flushBatch() override { m_batcher.flush(); }
    void setSortWorldTransform(const math::float4x4& tm) override { m_sortWorldTransform = tm; }
    void setSortCameraPosition(const math::float4& position) override { m_sortCameraPosition = position; }
    void setSortBones(math::float4x4* const* matrices, int count) override;
    const math::float4& getSortCameraPosition() const override { return m_sortCameraPosition; }
    const math::float4x4& getSortWorldTransform() const override { return m_sortWorldTransform; }
    const math::float4x4* getSortBones() const override { return m_sortBoneMatrices.begin(); }
    int getSortBoneCount() const override { return m_sortBoneMatrices.size(); }
    SortBuffer& getSortBuffer() override { return m_sortBuffer; }
    Context::Statistics& renderStatistics() override { return statistics(); }
    bool textureShadowing() const override { return isTextureShadowingEnabled(); }
    /** Removes every listed entry of texture, last to first. */
    void removeTexture(Texture* texture) override;

    /** Textures created and not yet destroyed, uncounted. */
    const lang::Array<GL_Texture*>& textures() const { return m_textures; }
    /** Every shader createShader returned. */
    const lang::Array<lang::Ptr<GL_Shader>>& shaders() const { return m_shaders; }

private:
    Box box(const Rect& rect) const;
    /** The plain 2D shader, or the blending one unless alpha and the state's alpha factor are exactly 1. */
    Shader* fillShader(float alpha);
    Shader* builtInShader(lang::Ptr<Shader>& field, const char* name);

    lang::Array<math::float4x4> m_sortBoneMatrices;
    math::float4x4 m_sortWorldTransform;
    math::float4 m_sortCameraPosition;
    SortBuffer m_sortBuffer;
    lang::Hashtable<lang::String, lang::Ptr<GL_Shader>, lang::Hash<lang::String>> m_shaderCache;
    lang::Array<lang::Ptr<GL_Primitive>> m_dynamicPrimitives;
    GL_RenderBatcher m_batcher;
    RenderState2D m_renderState2D;
    math::float4x4 m_projection;
    math::float3x4 m_customModelTransform;
    Rect m_viewport;
    int m_width;
    int m_height;
    int m_nativeWidth;
    int m_nativeHeight;
    unsigned m_frontFace;
    bool m_customModelTransformEnabled;
    OrientationType m_orientation;
    Texture* m_renderTarget;
    float m_time;
    math::float2 m_fovScaleBias;
    lang::String m_shaderPath;
    lang::Ptr<Shader> m_plainShader;
    lang::Ptr<Shader> m_plainAlphaShader;
    lang::Ptr<Shader> m_spriteShader;
    lang::Ptr<Shader> m_spriteAlphaShader;
    lang::Array<GL_Texture*> m_textures;
    void (*m_present)();
    lang::Array<lang::Ptr<GL_Shader>> m_shaders;
};

/** Rotations about z of the drawing surface's orientations 1, 2 and 3. */
extern const math::float4x4 rot90;
extern const math::float4x4 rot180;
extern const math::float4x4 rot270;

/**
 * A new OpenGL 2.0 context on the OpenGL context current on this thread; present shows a frame.
 * @exception GraphicsException the constructor's creation failures.
 */
Context* GL_createContext(int width, int height, Context::OrientationType orientation, void (*present)());

} // namespace gr

#endif
