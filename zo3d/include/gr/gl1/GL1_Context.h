#ifndef GR_GL1_CONTEXT_H
#define GR_GL1_CONTEXT_H

#include <gr/gl/OpenGLContext.h>
#include <gr/gl1/GL1_RenderBatcher.h>
#include <lang/Array.h>
#include <lang/Ptr.h>

namespace gr {

class GL1_Shader;

/**
 * The rendering device on the fixed-function pipeline of OpenGL 1.3 and
 * later. Its shaders are clones of named templates; they hand it the world
 * and view matrices, which it combines and loads as the model-view matrix.
 * State changes go through the process-wide GL1_State mirror.
 */
class GL1_Context : public OpenGLContext {
public:
    /**
     * Checks the driver and brings the mirror in line with it; registers no templates (createShaders does).
     * @exception GraphicsException "glewInit failed! Reason: {0}" or "OpenGL 1.3 is not supported".
     */
    GL1_Context(int width, int height, OrientationType orientation, void (*present)());
    /** Drops the pending batch, the shaders and templates, and empties the mirror's capability tables. */
    ~GL1_Context() override;

    /**
     * The model-view matrix for positions stored scaled by s and offset by
     * (bx, by, bz) = scaleBias (x, y, z, w): the upper 3x3 of m times s, and
     * the translation moved by m's upper 3x3 applied to the bias.
     */
    static math::float4x4 scaleBiased(const math::float4x4& m, const math::float4& scaleBias);

    void setWorldMatrix(const math::float4x4& world);
    void setViewMatrix(const math::float4x4& view);
    const math::float4x4& worldMatrix() const { return m_worldMatrix; }
    /** Loads the view alone as the OpenGL model-view matrix. */
    void applyViewMatrix();
    /** Loads view * world adjusted by scaleBias; the product is computed again only after a change. */
    void applyModelViewMatrix(const math::float4& scaleBias);

    /** Keeps a counted reference; createShader clones the first template of a name. */
    void addShaderTemplate(GL1_Shader* shader);
    void removeShaderTemplates();
    const lang::Array<lang::Ptr<GL1_Shader>>& shaderTemplates() const { return m_shaderTemplates; }

    GL1_RenderBatcher& getBatcher() override { return m_batcher; }

    // Resources
    /**
     * A clone of the first template named as the file name's base; flags and folder do not count.
     * @exception GraphicsException "Shader template {0} not found".
     */
    Shader* createShader(const lang::String& name, int flags) override;
    Palette* createPalette(int entries) override;
    Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette,
                           int usage) override;
    using OpenGLContext::createTexture;
    Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette) override;
    using OpenGLContext::createImage;
    void reloadShaders() override {}

    /**
     * Tiles the image over the rectangle: a screen position S samples at
     * (S + mapping.zw) / (mapping.xy * image size / texture size).
     */
    void texturizeRect2D(Image* image, const math::float4& mapping, int x, int y, int width, int height) override;

    PlatformType platform() const override { return PLATFORM_GL1; }
    void setClipRect(const Rect& rect) override;
    /** Turned by the orientation unless a render target is set; loaded as OpenGL's projection matrix. */
    void setProjection(const math::float4x4& projection) override;
    void flipWindingOrder() override;

    // BackEndContext: primitives sort with the current world matrix.
    void setSortWorldTransform(const math::float4x4&) override {}
    const math::float4x4& getSortWorldTransform() const override { return m_worldMatrix; }

protected:
    OpenGLPrimitive* newPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices, int indices,
                                  int usage) override;
    void applyViewport(const Box& box) override;
    void bindFramebuffer(Texture* target) override;
    void setClearColor(const float* rgba) override;
    void clearBuffers(unsigned mask) override;
    void unbindTextureUnits() override;

private:
    lang::Array<lang::Ptr<GL1_Shader>> m_shaderTemplates;
    GL1_RenderBatcher m_batcher;
    math::float4x4 m_worldMatrix;
    math::float4x4 m_viewMatrix;
    math::float4x4 m_modelViewMatrix;
    bool m_matricesDirty;
};

} // namespace gr

#endif
