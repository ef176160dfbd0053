#ifndef GR_GL_CONTEXT_H
#define GR_GL_CONTEXT_H

#include <gr/gl/GL_RenderBatcher.h>
#include <gr/gl/OpenGLContext.h>
#include <lang/Hashtable.h>

namespace gr {

class GL_Shader;

/**
 * The rendering device on OpenGL 2.0 with GLSL 1.20 programs. Every call
 * comes from the thread that has the OpenGL context current; state changes
 * go through the process-wide GL_State mirror.
 */
class GL_Context : public OpenGLContext {
public:
    /**
     * Checks the driver and makes the mirror and OpenGL agree.
     * @exception GraphicsException "glewInit failed! Reason: {0}", "OpenGL 2.0 is not supported" or
     *            "GLSL 1.20 is not supported".
     */
    GL_Context(int width, int height, OrientationType orientation, void (*present)());
    /** Drops the pending batch without drawing it; the listed textures are not released. */
    ~GL_Context() override;

    GL_RenderBatcher& getBatcher() override { return m_batcher; }

    // Resources
    Shader* createShader(const lang::String& name, int flags) override;
    Palette* createPalette(int entries) override;
    Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette,
                           int usage) override;
    using OpenGLContext::createTexture;
    Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette) override;
    using OpenGLContext::createImage;
    void reloadShaders() override;

    PlatformType platform() const override { return PLATFORM_GL2; }
    void setClipRect(const Rect& rect) override;
    void setProjection(const math::float4x4& projection) override;
    void flipWindingOrder() override;

    // BackEndContext
    void setSortWorldTransform(const math::float4x4& tm) override { m_sortWorldTransform = tm; }
    const math::float4x4& getSortWorldTransform() const override { return m_sortWorldTransform; }

    /** Every shader createShader returned. */
    const lang::Array<lang::Ptr<GL_Shader>>& shaders() const { return m_shaders; }

protected:
    OpenGLPrimitive* newPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices, int indices,
                                  int usage) override;
    void applyViewport(const Box& box) override;
    void bindFramebuffer(Texture* target) override;
    void setClearColor(const float* rgba) override;
    void clearBuffers(unsigned mask) override;
    void unbindTextureUnits() override;

private:
    math::float4x4 m_sortWorldTransform;
    lang::Hashtable<lang::String, lang::Ptr<GL_Shader>, lang::Hash<lang::String>> m_shaderCache;
    GL_RenderBatcher m_batcher;
    lang::Array<lang::Ptr<GL_Shader>> m_shaders;
};

/**
 * A new OpenGL 2.0 context on the OpenGL context current on this thread; present shows a frame.
 * @exception GraphicsException the constructor's creation failures.
 */
Context* GL_createContext(int width, int height, Context::OrientationType orientation, void (*present)());

} // namespace gr

#endif
