/*
 * Supplies the OpenGL 1.x hooks that the OpenGLTexture base calls: the EXT framebuffer entry
 * points, plus texture binding and state changes. These go through GL1_State so the mirror stays
 * in step with the driver. The constructor allocates storage; the destructor unregisters from the
 * context and then frees it.
 */
#include <gr/gl1/GL1_Texture.h>

#include <gr/BackEndContext.h>
#include <gr/gl1/GL1_Palette.h>
#include <gr/gl1/GL1_State.h>

namespace gr {

GL1_Texture::GL1_Texture(BackEndContext* context, int width, int height, int mipLevels,
                         const SurfaceFormat& format, GL1_Palette* palette, int usage)
    : OpenGLTexture(context, width, height, mipLevels, format, usage) {
    allocate(width, height, mipLevels, format, palette, usage);
}

GL1_Texture::~GL1_Texture() {
    context()->removeTexture(this);
    deallocate();
}

// A render target needs both the usage flag and EXT_framebuffer_object in the driver.
bool GL1_Texture::makesRenderTarget(int usage) const {
    return (usage & USAGE_RENDER_TARGET) && GLEW_EXT_framebuffer_object;
}

OpenGLTexture::FramebufferCalls GL1_Texture::framebufferCalls() const {
    return {glGenFramebuffersEXT,  glBindFramebufferEXT,   glFramebufferTexture2DEXT,   glDeleteFramebuffersEXT,
            glGenRenderbuffersEXT, glBindRenderbufferEXT, glRenderbufferStorageEXT, glFramebufferRenderbufferEXT,
            glDeleteRenderbuffersEXT};
}

void GL1_Texture::deallocate() {
    if (m_texture) {
        // Unbinding through GL1_State first sets the mirror's entry for the active unit to 0
        // before the name is deleted.
        unbindActive();
        glDeleteTextures(1, &m_texture);
        // OpenGL unbinds the name everywhere; the mirror must not keep it on the other units.
        GL1_State::forgetTexture(m_texture);
        m_texture = 0;
    }
    // Render-target teardown uses the EXT entry points, so it runs only when that extension
    // exists.
    if (GLEW_EXT_framebuffer_object)
        deleteRenderTarget();
}

void GL1_Texture::bindOnUnit0(GLuint name) { GL1_State::bindTexture(0, name); }

void GL1_Texture::unbindActive() {
    GL1_State::bindTexture(int(GL1_State::sm_current.m_activeTexture - GL_TEXTURE0), 0);
}

// Depth writes are turned on because the GL depth mask also gates depth clears; the clear colour
// is set to (1, 0, 1, 1).
void GL1_Texture::prepareClear() {
    GL1_State::setDepthMask(true);
    GL1_State::setClearColor(1, 0, 1, 1);
}

void GL1_Texture::setDepthMask(bool on) { GL1_State::setDepthMask(on); }

const char* GL1_Texture::unmappedFormatMessage() const {
    return "Trying to create texture with undefined color format: %s\n";
}

} // namespace gr
