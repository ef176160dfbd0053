#ifndef GR_GL_TEXTURE_H
#define GR_GL_TEXTURE_H

#include <gr/gl/OpenGLTexture.h>

namespace gr {

class GL_Palette;

/**
 * Texture of the OpenGL 2.0 back end. Usage 8 or 16 makes a render target
 * through the core framebuffer objects; with 8 alone the context applies
 * the screen orientation while rendering into it.
 */
class GL_Texture : public OpenGLTexture {
public:
    /**
     * @exception GraphicsException what allocate throws, and "Render targets are not supported by the
     *            OpenGL driver" for usage 8 or 16 without GL 3.0 or ARB_framebuffer_object.
     */
    GL_Texture(BackEndContext* context, int width, int height, int mipLevels, const SurfaceFormat& format,
               GL_Palette* palette, int usage);
    ~GL_Texture() override;

    /** Unbinds every unit the mirror shows bound (up to 8), then deletes the objects. */
    void deallocate() override;
    bool isOrientedTarget() const { return m_orientedTarget; }

protected:
    void prepareUsage(int usage) override;
    bool makesRenderTarget(int usage) const override;
    FramebufferCalls framebufferCalls() const override;
    void bindOnUnit0(GLuint name) override;
    void unbindActive() override;
    void prepareClear() override;
    void setDepthMask(bool on) override;
    const char* unmappedFormatMessage() const override;

private:
    bool m_orientedTarget;
};

} // namespace gr

#endif
