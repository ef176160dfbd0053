/*
 * Specializes OpenGLTexture for OpenGL through GLEW. The constructor allocates storage, and the
 * destructor first takes the texture out of its context's list, then deallocates. The hooks supply
 * the framebuffer entry points, decide and check render-target usage, and route texture bindings,
 * depth mask and clear colour through GL_State, so its mirror stays in step with the driver.
 */
#include <gr/gl/GL_Texture.h>

#include <gr/BackEndContext.h>
#include <gr/GraphicsException.h>
#include <gr/gl/GL_Palette.h>
#include <gr/gl/GL_State.h>
#include <lang/Format.h>

#include <algorithm>

namespace gr {

namespace {

// Either bit marks a render target; both count for makesRenderTarget and prepareUsage.
const int RENDER_TARGET_BITS = OpenGLTexture::USAGE_RENDER_TARGET | OpenGLTexture::USAGE_RENDER_TARGET_UNORIENTED;

} // namespace

GL_Texture::GL_Texture(BackEndContext* context, int width, int height, int mipLevels, const SurfaceFormat& format,
                       GL_Palette* palette, int usage)
    : OpenGLTexture(context, width, height, mipLevels, format, usage), m_orientedTarget(false) {
    allocate(width, height, mipLevels, format, palette, usage);
}

GL_Texture::~GL_Texture() {
    context()->removeTexture(this);
    deallocate();
}

void GL_Texture::prepareUsage(int usage) {
    if (!(usage & RENDER_TARGET_BITS))
        return;
    // The core entry points exist only from GL 3.0 or with ARB_framebuffer_object.
    if (!GLEW_VERSION_3_0 && !GLEW_ARB_framebuffer_object)
        lang::throwError(GraphicsException(lang::Format("Render targets are not supported by the OpenGL driver")));
    // A target is oriented unless the unoriented bit is set, even when both bits are given.
    m_orientedTarget = !(usage & USAGE_RENDER_TARGET_UNORIENTED);
}

OpenGLTexture::FramebufferCalls GL_Texture::framebufferCalls() const {
    return {glGenFramebuffers,  glBindFramebuffer,   glFramebufferTexture2D,   glDeleteFramebuffers,
            glGenRenderbuffers, glBindRenderbuffer, glRenderbufferStorage, glFramebufferRenderbuffer,
            glDeleteRenderbuffers};
}

bool GL_Texture::makesRenderTarget(int usage) const { return usage & RENDER_TARGET_BITS; }

void GL_Texture::deallocate() {
    // Walks units from min(units, 8) - 1 down to 0 and unbinds whatever the mirror shows bound on
    // each. This leaves unit 0 active and keeps the mirror from holding a deleted name.
    if (m_texture) {
        GLint units = 0;
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
        for (int unit = std::min(units, 8) - 1; unit >= 0; --unit) {
            GL_State::setActiveTexture(unit);
            if (GL_State::sm_current.m_textures[unit])
                GL_State::bindTexture(unit, 0);
        }
        glDeleteTextures(1, &m_texture);
        m_texture = 0;
    }
    // Runs even when no texture name was held, so the render-target objects are released on every
    // path.
    deleteRenderTarget();
}

void GL_Texture::bindOnUnit0(GLuint name) { GL_State::bindTexture(0, name); }

// Turns the mirror's active-unit enum into a unit index, e.g. GL_TEXTURE0 + 2 gives 2.
void GL_Texture::unbindActive() { GL_State::bindTexture(int(GL_State::sm_current.m_activeTexture - GL_TEXTURE0), 0); }

void GL_Texture::prepareClear() {
    GL_State::setDepthMask(true);
    GL_State::setClearColor(1, 0, 1, 0);
}

void GL_Texture::setDepthMask(bool on) { GL_State::setDepthMask(on); }

const char* GL_Texture::unmappedFormatMessage() const {
    return "Trying to create texture with unsupported color format: %s\n";
}

} // namespace gr
