#ifndef GR_GL1_TEXTURE_H
#define GR_GL1_TEXTURE_H

#include <gr/gl/OpenGLTexture.h>

namespace gr {

class GL1_Palette;

/**
 * Texture of the fixed-function back end. Usage 8 makes a render target
 * through EXT_framebuffer_object; without the extension the texture stays
 * an ordinary one.
 */
class GL1_Texture : public OpenGLTexture {
public:
    /** @exception GraphicsException what allocate throws. */
    GL1_Texture(BackEndContext* context, int width, int height, int mipLevels, const SurfaceFormat& format,
                GL1_Palette* palette, int usage);
    ~GL1_Texture() override;

    /** Unbinds the active unit only; the mirror forgets the name on every other unit. */
    void deallocate() override;

protected:
    void prepareUsage(int) override {}
    bool makesRenderTarget(int usage) const override;
    FramebufferCalls framebufferCalls() const override;
    void bindOnUnit0(GLuint name) override;
    void unbindActive() override;
    void prepareClear() override;
    void setDepthMask(bool on) override;
    const char* unmappedFormatMessage() const override;
};

} // namespace gr

#endif
