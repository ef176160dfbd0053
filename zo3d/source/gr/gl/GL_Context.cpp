/*
 * OpenGL implementation of the drawing context. The constructor hands the built-in shader names to
 * OpenGLContext, starts the driver, applies the front-face winding and resyncs GL_State. Viewport,
 * scissor, clear colour, depth mask and texture bindings then go through GL_State. Textures,
 * images and primitives are created bound to this context. Shaders are cached by base name and
 * also kept in a list, so reloadShaders can rebuild all of them.
 */
#include <GL/glew.h>

#include <gr/gl/GL_Context.h>

#include <gr/gl/GL_Image.h>
#include <gr/gl/GL_Palette.h>
#include <gr/gl/GL_Primitive.h>
#include <gr/gl/GL_Shader.h>
#include <gr/gl/GL_State.h>
#include <gr/gl/GL_Texture.h>
#include <io/PathName.h>

#include <algorithm>

namespace gr {

namespace {

// Names of the shaders the base context receives at construction.
const char* const BUILT_IN_SHADERS[4] = {"2d-vertexcolor", "2d-vertexcolor-alpha", "2d-sprite", "2d-sprite-alpha"};

} // namespace

GL_Context::GL_Context(int width, int height, OrientationType orientation, void (*present)())
    : OpenGLContext(width, height, orientation, present, BUILT_IN_SHADERS), m_sortWorldTransform(1.f),
      m_batcher(this) {
    startDriver("2.0");
    glFrontFace(m_frontFace);
    // Also forgets what an earlier context left in the mirror.
    GL_State::sync();
}

// The batcher is reset before shared resources are released, and the name cache is emptied before
// the list of live shaders.
GL_Context::~GL_Context() {
    m_batcher.reset();
    releaseShared();
    m_shaderCache.clear();
    m_shaders.clear();
}

void GL_Context::applyViewport(const Box& b) {
    GL_State::setViewport(b.x, b.y, b.width, b.height);
}

void GL_Context::setClipRect(const Rect& rect) {
    glEnable(GL_SCISSOR_TEST);
    const Box b = box(rect);
    // Negative widths or heights clamp to zero, so an inverted rect clips away all drawing. Every
    // call switches the scissor test on.
    GL_State::setScissor(b.x, b.y, std::max(b.width, 0), std::max(b.height, 0));
}

void GL_Context::bindFramebuffer(Texture* target) {
    // A null target binds framebuffer 0, the default window framebuffer.
    const GLuint framebuffer = target ? static_cast<GL_Texture*>(target)->framebuffer() : 0;
    // Without GL 3.0 or ARB_framebuffer_object GLEW has no core entry point; no target exists then either.
    if (glBindFramebuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    else if (glBindFramebufferEXT)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
}

void GL_Context::setProjection(const math::float4x4& projection) {
    // Drawing to the screen, or to a target flagged as oriented, rotates the projection by the
    // context orientation. Other targets keep it unrotated.
    const bool turns = !m_renderTarget || static_cast<GL_Texture*>(m_renderTarget)->isOrientedTarget();
    m_projection = oriented(projection, turns ? m_orientation : ORIENTATION_0);
}

void GL_Context::setClearColor(const float* rgba) {
    GL_State::setClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void GL_Context::clearBuffers(unsigned mask) {
    // glClear honours the depth write mask, so depth writes are enabled for the clear and then
    // switched off again, whatever they were before.
    GL_State::setDepthMask(true);
    glClear(mask);
    GL_State::setDepthMask(false);
}

void GL_Context::flipWindingOrder() {
    // Queued batches are drawn first so they keep the winding they were recorded under.
    m_batcher.flush();
    m_frontFace = m_frontFace == GL_CCW ? GL_CW : GL_CCW;
    glFrontFace(m_frontFace);
}

void GL_Context::unbindTextureUnits() {
    // Clears units 0 to 7 and leaves unit 0 active.
    for (int unit = 0; unit < 8; ++unit)
        GL_State::bindTexture(unit, 0);
    GL_State::setActiveTexture(0);
}

// Resources

Texture* GL_Context::createTexture(int width, int height, int mipLevels, const SurfaceFormat& format,
                                   Palette* palette, int usage) {
    // The requested format is swapped for one the driver accepts before the texture is made, and
    // addTexture registers the texture with the context.
    return addTexture(new GL_Texture(this, width, height, mipLevels, convertToCompatibleSurfaceFormat(format),
                                     static_cast<GL_Palette*>(palette), usage));
}

Image* GL_Context::createImage(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette) {
    return countImage(new GL_Image(this, width, height, mipLevels, format, palette));
}

// Palettes are returned directly, with no registering call like the ones for textures and images.
Palette* GL_Context::createPalette(int entries) {
    return new GL_Palette(entries);
}

OpenGLPrimitive* GL_Context::newPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                          int indices, int usage) {
    return new GL_Primitive(this, type, format, vertices, indices, usage);
}

Shader* GL_Context::createShader(const lang::String& name, int) {
    const io::PathName path(name);
    const lang::String base = path.basename();
    lang::Ptr<GL_Shader> shader;
    // The second argument is ignored. A base name already in the cache returns a clone of the
    // shader cached under it. Otherwise the effect is read from base plus ".fx" in the folder of
    // the given name. Every returned shader is added to m_shaders.
    if (m_shaderCache.containsKey(base)) {
        shader = static_cast<GL_Shader*>(m_shaderCache.get(base)->clone());
    } else {
        shader = new GL_Shader(this, base, io::PathName(path.parent().toString(), base + ".fx").toString());
        m_shaderCache.put(base, shader);
    }
    m_shaders.add(shader);
    return shader;
}

void GL_Context::reloadShaders() {
    // The cache is rebuilt from the live shaders, with the first one per name kept. Every shader
    // is reset before any of them is reloaded.
    m_shaderCache.clear();
    for (GL_Shader* shader : m_shaders) {
        if (!m_shaderCache.containsKey(shader->name()))
            m_shaderCache.put(shader->name(), shader);
        shader->reset();
    }
    for (GL_Shader* shader : m_shaders)
        shader->reload();
}

Context* GL_createContext(int width, int height, Context::OrientationType orientation, void (*present)()) {
    return new GL_Context(width, height, orientation, present);
}

} // namespace gr
