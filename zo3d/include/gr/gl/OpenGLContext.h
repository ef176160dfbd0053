#ifndef GR_OPENGLCONTEXT_H
#define GR_OPENGLCONTEXT_H

#include <gr/BackEndContext.h>
#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <gr/SortBuffer.h>
#include <lang/Array.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace gr {

class GL_RenderBatcher;
class OpenGLPrimitive;
class OpenGLTexture;

/**
 * What the two OpenGL contexts share: sizes and orientation, the 2D draws
 * through the batcher, the four built-in 2D shaders, file loading, the pool
 * of dynamic primitives and the texture list. The back ends differ in their
 * state mirror, their shaders and how they load matrices.
 */
class OpenGLContext : public Context, public BackEndContext {
public:
    ~OpenGLContext() override;

    OpenGLContext(const OpenGLContext&) = delete;
    OpenGLContext& operator=(const OpenGLContext&) = delete;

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

    /**
     * The clip-space corners (top-left, top-right, bottom-left, bottom-right)
     * of a width x height item at (x, y) under the render state, and their
     * screen positions when screen is not null; false when the item lies
     * outside the clip square.
     */
    static bool itemCorners(const RenderState2D& state, int surfaceWidth, int surfaceHeight, int x, int y, int width,
                            int height, math::float3* corners, math::float2* screen = nullptr);

    virtual GL_RenderBatcher& getBatcher() = 0;

    // Resources
    /** Loads every level of an image file; stream and reader exceptions pass unchanged. */
    Texture* createTexture(const lang::String& name) override;
    using Context::createTexture;
    /** @exception GraphicsException "Cube textures not supported". */
    CubeTexture* createCubeTexture(const lang::String& name) override;
    Image* createImage(const lang::String& name) override;
    using Context::createImage;
    Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices, int indices,
                               UsageFlags usage) override;
    Primitive* getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                   int indices) override;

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
    OrientationType orientation() const override { return m_orientation; }
    bool ready() const override { return true; }
    const lang::String& shaderPath() const override { return m_shaderPath; }

    void setRenderState2D(const RenderState2D& state) override { m_renderState2D = state; }
    void setViewport(const Rect& rect) override;
    void setRenderTarget(Texture* target) override;
    void setWireframeEnabled(bool) override {}
    void setOrientation(OrientationType orientation) override;
    void setFovScaleBias(const math::float2& scaleBias) override { m_fovScaleBias = scaleBias; }
    void setCustomModelTransform(const math::float3x4& tm) override { m_customModelTransform = tm; }
    void setCustomModelTransformEnabled(bool enabled) override { m_customModelTransformEnabled = enabled; }
    void setPerspectiveProjection(float fov, float front, float back, float aspect) override;
    void setOrthographicProjection() override;
    void setTime(float seconds) override { m_time = seconds; }
    void setShaderPath(const lang::String& path) override { m_shaderPath = path; }
    void reset(int width, int height) override;
    void setNativeSize(int width, int height) override;
    void beginScene() override {}
    void endScene() override {}
    void present() override;
    /** Flushes, then clears the buffers asked for within the 2D clip rectangle. */
    void clear(unsigned int color, bool clearColor, bool clearDepth, bool clearStencil) override;
    void capture(const lang::String&) override {}
    void hibernateContext() override;
    void resumeContext() override;

    // BackEndContext
    void flushBatch() override;
    void setSortCameraPosition(const math::float4& position) override { m_sortCameraPosition = position; }
    void setSortBones(math::float4x4* const* matrices, int count) override;
    const math::float4& getSortCameraPosition() const override { return m_sortCameraPosition; }
    const math::float4x4* getSortBones() const override { return m_sortBoneMatrices.begin(); }
    int getSortBoneCount() const override { return m_sortBoneMatrices.size(); }
    SortBuffer& getSortBuffer() override { return m_sortBuffer; }
    Context::Statistics& renderStatistics() override { return statistics(); }
    bool textureShadowing() const override { return isTextureShadowingEnabled(); }
    /** Removes every listed entry of texture, last to first. */
    void removeTexture(Texture* texture) override;

    /** Textures created and not yet destroyed, uncounted. */
    const lang::Array<OpenGLTexture*>& textures() const { return m_textures; }

protected:
    /**
     * builtInShaders names the plain, plain alpha, sprite and sprite alpha
     * shaders, in that order, under the shader path.
     */
    OpenGLContext(int width, int height, OrientationType orientation, void (*present)(),
                  const char* const* builtInShaders);

    /**
     * Prints the driver, starts GLEW and checks that it reports OpenGL
     * version ("2.0" also needs GLSL 1.20).
     * @exception GraphicsException the failure checkDriver names.
     */
    static void startDriver(const char* version);

    /** Drops the four built-in shaders and the primitive pool; destructors call it after resetting the batcher. */
    void releaseShared();
    /** Lists a new texture and counts it. */
    Texture* addTexture(OpenGLTexture* texture);
    /** Counts a new image. */
    Image* countImage(Image* image);
    /** The rectangle's box on the surface or the render target. */
    Box box(const Rect& rect) const;
    /** The projection turned by the orientation. */
    math::float4x4 oriented(const math::float4x4& projection, OrientationType orientation) const;

    virtual OpenGLPrimitive* newPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                          int indices, int usage) = 0;
    /** Sends the viewport box through the back end's mirror. */
    virtual void applyViewport(const Box& box) = 0;
    /** Binds the target's framebuffer, or the window's for null. */
    virtual void bindFramebuffer(Texture* target) = 0;
    /** Sends the clear colour through the back end's mirror. */
    virtual void setClearColor(const float* rgba) = 0;
    /** glClear of the buffer bits, with depth writes as the back end needs them. */
    virtual void clearBuffers(unsigned mask) = 0;
    /** Unbinds every texture unit before the textures go away. */
    virtual void unbindTextureUnits() = 0;

    lang::Array<math::float4x4> m_sortBoneMatrices;
    math::float4 m_sortCameraPosition;
    SortBuffer m_sortBuffer;
    lang::Array<lang::Ptr<OpenGLPrimitive>> m_dynamicPrimitives;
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
    lang::Array<OpenGLTexture*> m_textures;
    void (*m_present)();

private:
    /** The plain 2D shader, or the blending one unless alpha and the state's alpha factor are exactly 1. */
    Shader* fillShader(float alpha);
    Shader* builtInShader(lang::Ptr<Shader>& field, int index);

    const char* const* m_builtInShaders;
};

/** Rotations about z of the drawing surface's orientations 1, 2 and 3. */
extern const math::float4x4 rot90;
extern const math::float4x4 rot180;
extern const math::float4x4 rot270;

} // namespace gr

#endif
