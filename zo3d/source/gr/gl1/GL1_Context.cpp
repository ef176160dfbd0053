/*
 * Implements the rendering context for the fixed-function OpenGL 1.3 path on top of OpenGLContext,
 * with GL state going through the GL1_State mirror, synced at construction and released at
 * destruction. World and view matrices are stored and marked dirty, and their product is computed
 * lazily when a shader pass loads the model-view matrix with a texture-coordinate scale and bias
 * folded in. Shaders are clones of registered templates, found by base name. Textures and images
 * are made in a converted format. Textured 2D rectangles are queued in m_batcher, which is flushed
 * before the winding order changes.
 */
#include <GL/glew.h>

#include <gr/gl1/GL1_Context.h>

#include <gr/GraphicsException.h>
#include <gr/gl1/GL1_Image.h>
#include <gr/gl1/GL1_Palette.h>
#include <gr/gl1/GL1_Primitive.h>
#include <gr/gl1/GL1_Shader.h>
#include <gr/gl1/GL1_State.h>
#include <gr/gl1/GL1_Texture.h>
#include <gr/gl1/GL1_createContext.h>
#include <io/PathName.h>
#include <lang/Format.h>

#include <algorithm>

namespace gr {

namespace {

const char* const BUILT_IN_SHADERS[4] = {"sprite-plain", "sprite-alphaplain", "sprite", "sprite-alpha"};

} // namespace

// startDriver asks for version 1.3 before any GL1_State call; front faces start clockwise and
// depth testing starts on.
GL1_Context::GL1_Context(int width, int height, OrientationType orientation, void (*present)())
    : OpenGLContext(width, height, orientation, present, BUILT_IN_SHADERS), m_batcher(this), m_worldMatrix(1.f),
      m_viewMatrix(1.f), m_modelViewMatrix(1.f), m_matricesDirty(false) {
    startDriver("1.3");
    // An earlier context in this process may have left its state in the mirror, or emptied its tables.
    GL1_State::sync();
    GL1_State::setFrontFace(GL_CW);
    GL1_State::setCapability(GL_DEPTH_TEST, true);
}

// The batcher is reset first, then shared resources and shader templates go, and the state mirror
// is released last.
GL1_Context::~GL1_Context() {
    m_batcher.reset();
    releaseShared();
    m_shaderTemplates.clear();
    GL1_State::release();
}

// Returns m followed by a scale s = scaleBias.x and an offset of (y, z, w). For each row r,
// entries 0 to 2 are multiplied by s, and entry 3 gains entries 0 to 2 weighted by the offset.
// With scale 2 and offset (1, 0, 0), the point (1, 1, 1) is transformed as m applied to (3, 2, 2).
math::float4x4 GL1_Context::scaleBiased(const math::float4x4& m, const math::float4& scaleBias) {
    math::float4x4 out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = m.m[r][c] * scaleBias.x;
        out.m[r][3] = m.m[r][3] + m.m[r][0] * scaleBias.y + m.m[r][1] * scaleBias.z + m.m[r][2] * scaleBias.w;
    }
    return out;
}

// Both setters only store and mark the product dirty; it is rebuilt at the next
// applyModelViewMatrix.
void GL1_Context::setWorldMatrix(const math::float4x4& world) {
    m_worldMatrix = world;
    m_matricesDirty = true;
}

void GL1_Context::setViewMatrix(const math::float4x4& view) {
    m_viewMatrix = view;
    m_matricesDirty = true;
}

// Loads the view alone, so a light position given next is taken in view space.
void GL1_Context::applyViewMatrix() {
    GL1_State::sm_current.m_matrixMode = GL_MODELVIEW;
    GL1_State::loadMatrixf(&m_viewMatrix.m[0][0]);
}

// View times world is recomputed only after a setter has marked it dirty; the scale and bias are
// applied on each load and not cached.
void GL1_Context::applyModelViewMatrix(const math::float4& scaleBias) {
    if (m_matricesDirty) {
        m_modelViewMatrix = m_viewMatrix * m_worldMatrix;
        m_matricesDirty = false;
    }
    const math::float4x4 loaded = scaleBiased(m_modelViewMatrix, scaleBias);
    GL1_State::sm_current.m_matrixMode = GL_MODELVIEW;
    GL1_State::loadMatrixf(&loaded.m[0][0]);
}

void GL1_Context::addShaderTemplate(GL1_Shader* shader) {
    m_shaderTemplates.add(shader);
}

void GL1_Context::removeShaderTemplates() {
    m_shaderTemplates.clear();
}

// Resources

Shader* GL1_Context::createShader(const lang::String& name, int) {
    // The first template whose name equals the base name of name is cloned, so each call returns
    // its own shader; no match throws with the full name.
    const lang::String base = io::PathName(name).basename();
    for (GL1_Shader* shader : m_shaderTemplates) {
        if (shader->name() == base)
            return shader->clone();
    }
    lang::throwError(GraphicsException(lang::Format("Shader template {0} not found", name)));
}

Palette* GL1_Context::createPalette(int entries) {
    return new GL1_Palette(entries);
}

Texture* GL1_Context::createTexture(int width, int height, int mipLevels, const SurfaceFormat& format,
                                    Palette* palette, int usage) {
    // The format is converted before the texture is made. The palette is cast to GL1_Palette, so
    // only palettes from createPalette may be passed.
    return addTexture(new GL1_Texture(this, width, height, mipLevels, convertToCompatibleSurfaceFormat(format),
                                      static_cast<GL1_Palette*>(palette), usage));
}

Image* GL1_Context::createImage(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette) {
    return countImage(
        new GL1_Image(this, width, height, mipLevels, convertToCompatibleSurfaceFormat(format), palette));
}

OpenGLPrimitive* GL1_Context::newPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                           int indices, int usage) {
    return new GL1_Primitive(this, type, format, vertices, indices, usage);
}

// Surface and state

void GL1_Context::applyViewport(const Box& b) {
    GL1_State::setViewport(b.x, b.y, b.width, b.height);
}

// Negative extents from box are clamped to 0, which gives an empty scissor that clips everything.
void GL1_Context::setClipRect(const Rect& rect) {
    GL1_State::setCapability(GL_SCISSOR_TEST, true);
    const Box b = box(rect);
    GL1_State::setScissor(b.x, b.y, std::max(b.width, 0), std::max(b.height, 0));
}

void GL1_Context::bindFramebuffer(Texture* target) {
    // Without EXT_framebuffer_object this does nothing; a null target binds 0, the window's
    // framebuffer.
    if (GLEW_EXT_framebuffer_object)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target ? static_cast<GL1_Texture*>(target)->framebuffer() : 0);
}

void GL1_Context::setProjection(const math::float4x4& projection) {
    // Render targets use ORIENTATION_0, so the screen orientation is applied only when drawing to
    // the display; the result is kept in m_projection.
    m_projection = oriented(projection, m_renderTarget ? ORIENTATION_0 : m_orientation);
    GL1_State::sm_current.m_matrixMode = GL_PROJECTION;
    GL1_State::loadMatrixf(&m_projection.m[0][0]);
}

void GL1_Context::setClearColor(const float* rgba) {
    GL1_State::setClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void GL1_Context::clearBuffers(unsigned mask) {
    // A colour-only clear leaves depth writes as they were.
    const bool depth = (mask & GL_DEPTH_BUFFER_BIT) != 0;
    if (depth)
        GL1_State::setDepthMask(true);
    glClear(mask);
    if (depth)
        GL1_State::setDepthMask(false);
}

// Queued batch items are drawn first, with the winding they were queued under.
void GL1_Context::flipWindingOrder() {
    m_batcher.flush();
    m_frontFace = m_frontFace == GL_CCW ? GL_CW : GL_CCW;
    GL1_State::setFrontFace(m_frontFace);
}

// Units 0 to 7 whose mirror record holds a texture are bound to 0; units already recorded as 0 are
// skipped.
void GL1_Context::unbindTextureUnits() {
    for (int unit = 0; unit < 8; ++unit) {
        if (GL1_State::sm_current.m_textures[unit] != 0)
            GL1_State::bindTexture(unit, 0);
    }
}

// 2D drawing

void GL1_Context::texturizeRect2D(Image* image, const math::float4& mapping, int x, int y, int width, int height) {
    math::float3 corners[4];
    math::float2 screen[4];
    // When itemCorners returns false the rectangle is not drawn.
    if (!itemCorners(m_renderState2D, this->width(), this->height(), x, y, width, height, corners, screen))
        return;
    const Texture* texture = image->getTexture();
    // Tile size scales mapping by the image's share of its texture: mapping.x 1 with a 100-wide
    // image in a 128-wide texture gives 0.78125, so u is (screen x + mapping.z) / 0.78125.
    const float tileWidth = mapping.x * float(image->width()) / float(texture->width());
    const float tileHeight = mapping.y * float(image->height()) / float(texture->height());
    math::float2 uvs[4];
    for (int i = 0; i < 4; ++i)
        uvs[i] = math::float2((screen[i].x + mapping.z) / tileWidth, (screen[i].y + mapping.w) / tileHeight);
    m_batcher.render(GL1_RenderBatcher::TYPE_IMAGE, image->getShader(), corners, uvs, nullptr, image, 1);
}

// If createShaders throws, the context is deleted and the exception passed on; on success the
// caller owns the context.
Context* GL1_createContext(int width, int height, Context::OrientationType orientation, void (*present)()) {
    GL1_Context* context = new GL1_Context(width, height, orientation, present);
    try {
        createShaders(context);
    } catch (...) {
        // Nobody holds it yet.
        delete context;
        throw;
    }
    return context;
}

} // namespace gr
