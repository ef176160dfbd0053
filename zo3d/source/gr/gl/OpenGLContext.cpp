/*
 * Implements the OpenGL back-end context. At start it checks that the driver is recent enough. It
 * maps logical rectangles through the screen orientation into OpenGL's bottom-up boxes and loads
 * textures and images from files. It pools dynamic primitives, creates four built-in shaders on
 * first use, and turns 2D fills and lines into batcher items. Each call that changes the viewport,
 * render target or buffers flushes the batcher first, so queued items draw under the state they
 * were queued with. Created textures are tracked in m_textures so hibernate and resume can free
 * and restore them, and each texture removes itself when destroyed.
 */
#include <GL/glew.h>

#include <gr/gl/OpenGLContext.h>

#include <gr/GraphicsException.h>
#include <gr/Image.h>
#include <gr/gl/GL_RenderBatcher.h>
#include <gr/gl/OpenGLPrimitive.h>
#include <gr/gl/OpenGLTexture.h>
#include <img/ImageReader.h>
#include <io/FileFormat.h>
#include <io/FileInputStream.h>
#include <io/PathName.h>
#include <lang/Debug.h>
#include <lang/Format.h>
#include <math/float3x3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gr {

// Rotations about the z axis, applied to the projection by oriented for the turned screen
// orientations.
const math::float4x4 rot90(math::float3x3(math::float3(0, 0, 1), -3.14159265f / 2), math::float3(0, 0, 0));
const math::float4x4 rot180(math::float3x3(math::float3(0, 0, 1), 3.14159265f), math::float3(0, 0, 0));
const math::float4x4 rot270(math::float3x3(math::float3(0, 0, 1), 3.14159265f / 2), math::float3(0, 0, 0));

namespace {

/** A few times the largest shipped picture (73 KB). */
const int MAX_IMAGE_BYTES = 512 * 1024;

// glGetString and glewGetErrorString may return null; printing and formatting get an empty string
// instead.
const char* text(const GLubyte* s) {
    return s ? reinterpret_cast<const char*>(s) : "";
}

// The two orientations that swap the logical width and height.
bool turned(Context::OrientationType orientation) {
    return orientation == Context::ORIENTATION_90 || orientation == Context::ORIENTATION_270;
}

/** Whether any of the points lies in the clip square's reach: the bounding box test of the 2D draws. */
bool inClipSquare(const math::float3* points, int count) {
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    return maxX >= -1 && maxY >= -1 && minX < 1 && minY < 1;
}

/**
 * A colour's channels as 0..255 floats, in single precision so that every
 * byte comes back unchanged; alpha in 0..1 as well.
 */
math::float4 colour255(unsigned int color, float* alpha) {
    // Uses getColorF's conversion of an A8R8G8B8 value; rgba[3] is the alpha handed back in 0..1.
    float rgba[4];
    OpenGLContext::getColorF(color, rgba);
    *alpha = rgba[3];
    return math::float4(rgba[0] * 255.f, rgba[1] * 255.f, rgba[2] * 255.f, rgba[3] * 255.f);
}

/** Reads every level of the file into target, converted to format; the bytes of the levels above 0. */
template <class Target>
int readLevels(img::ImageReader& reader, Target* target, const SurfaceFormat& format) {
    // Sizes are asked from the reader again at each level. Each level is read into a zeroed buffer
    // whose pitch is one row's bytes, then blitted into the target at that level. Only levels
    // above 0 are summed, because addTexture and countImage already count level 0.
    int extra = 0;
    std::vector<unsigned char> buffer;
    for (int level = 0; level < reader.mipLevels(); ++level) {
        const int w = reader.surfaceWidth(), h = reader.surfaceHeight();
        buffer.assign(size_t(format.getMemoryUsage(w, h)), 0);
        const int pitch = format.getMemoryUsage(w, 1);
        reader.readSurface(buffer.data(), pitch, w, h, format, nullptr, SurfaceFormat());
        target->blt(0, 0, buffer.data(), pitch, level, w, h, format, nullptr, SurfaceFormat());
        if (level > 0)
            extra += format.getMemoryUsage(w, h);
    }
    return extra;
}

/** A pool size: the next multiple of 32, 0 staying 0. */
int poolSize(int n) {
    // Rounded in long long so values near INT_MAX do not overflow, then clamped. For example, 1
    // gives 32, 32 stays 32 and 33 gives 64; zero and negative values come back unchanged.
    const long long rounded = (static_cast<long long>(n) + 31) / 32 * 32;
    return n <= 0 ? n : int(std::min<long long>(rounded, INT_MAX));
}

} // namespace

// m_present may be null; present then only flushes and counts the frame.
OpenGLContext::OpenGLContext(int width, int height, OrientationType orientation, void (*present)(),
                             const char* const* builtInShaders)
    : m_sortCameraPosition(0, 0, 0, 0), m_projection(1.f), m_customModelTransform(1.f),
      m_viewport(-32000, -32000, 32000, 32000), m_width(width), m_height(height), m_nativeWidth(0),
      m_nativeHeight(0), m_frontFace(GL_CW), m_customModelTransformEnabled(false), m_orientation(orientation),
      m_renderTarget(nullptr), m_time(0), m_fovScaleBias(1, 0), m_present(present),
      m_builtInShaders(builtInShaders) {}

OpenGLContext::~OpenGLContext() = default;

// The driver strings are logged before glewInit so they appear even when the check fails. Version
// "2.0" requires OpenGL 2.0 and reads the GLSL version; any other text requires only 1.3.
// checkDriver decides, and a non-empty message is thrown.
void OpenGLContext::startDriver(const char* version) {
    lang::Debug::printf("Vendor: %s\nRenderer: %s\nVersion: %s\n", text(glGetString(GL_VENDOR)),
                        text(glGetString(GL_RENDERER)), text(glGetString(GL_VERSION)));
    const GLenum result = glewInit();
    const char* glewError = result != GLEW_OK ? text(glewGetErrorString(result)) : "";
    // An exact string match: "2.0" selects the program path, while "2" or "2.0.0" select the 1.3
    // path.
    const bool programs = std::strcmp(version, "2.0") == 0;
    const bool hasVersion = result == GLEW_OK && (programs ? GLEW_VERSION_2_0 : GLEW_VERSION_1_3);
    const char* glsl = programs && hasVersion ? text(glGetString(GL_SHADING_LANGUAGE_VERSION)) : "";
    const lang::String failure = checkDriver(result, glewError, version, hasVersion, glsl);
    if (failure.length() > 0)
        lang::throwError(GraphicsException(lang::Format("{0}", failure)));
}

void OpenGLContext::releaseShared() {
    m_plainShader = nullptr;
    m_plainAlphaShader = nullptr;
    m_spriteShader = nullptr;
    m_spriteAlphaShader = nullptr;
    m_dynamicPrimitives.clear();
}

// Checks run in order: GLEW failure, then the missing version, then GLSL. The GLSL text is split
// at dots and read with atoi. "1.10" gives 1 and 10 and fails, "1.20" passes, and "4.60 extra"
// reads minor 60 and passes. Text with fewer than two parts, such as empty, is not rejected, and
// an empty result means success.
lang::String OpenGLContext::checkDriver(unsigned glewResult, const char* glewError, const char* version,
                                        bool hasVersion, const char* glsl) {
    if (glewResult != GLEW_OK)
        return lang::String("glewInit failed! Reason: ") + (glewError ? glewError : "");
    if (!hasVersion)
        return lang::String("OpenGL ") + version + " is not supported";
    const lang::Array<lang::String> parts = lang::String(glsl ? glsl : "").split(".");
    if (parts.size() >= 2) {
        const int major = std::atoi(parts[0].c_str());
        const int minor = std::atoi(parts[1].c_str());
        if (major <= 0 || (major == 1 && minor <= 19))
            return "GLSL 1.20 is not supported";
    }
    return lang::String();
}

// A negative targetHeight means the screen. The rectangle is rotated from logical to physical
// pixels, then flipped, because OpenGL counts y from the bottom. For example, with ORIENTATION_90
// on a 480x320 physical screen, h is 480, Rect(0, 0, 10, 20) becomes Rect(460, 0, 480, 10), and
// the Box is x 460, y 310, 20 wide, 10 high. For a render target there is no rotation, only the
// flip by the target's height.
OpenGLContext::Box OpenGLContext::glBox(const Rect& r, OrientationType orientation, int physicalWidth,
                                        int physicalHeight, int targetHeight) {
    Rect m = r;
    int surfaceHeight = targetHeight;
    if (targetHeight < 0) {
        const int w = turned(orientation) ? physicalHeight : physicalWidth;
        const int h = turned(orientation) ? physicalWidth : physicalHeight;
        switch (orientation) {
        case ORIENTATION_90:
            m = Rect(h - r.bottom, r.left, h - r.top, r.right);
            break;
        case ORIENTATION_180:
            m = Rect(w - r.right, h - r.bottom, w - r.left, h - r.top);
            break;
        case ORIENTATION_270:
            m = Rect(r.top, w - r.right, r.bottom, w - r.left);
            break;
        default:
            break;
        }
        surfaceHeight = physicalHeight;
    }
    return Box{m.left, surfaceHeight - m.bottom, m.right - m.left, m.bottom - m.top};
}

// Converts the one A8R8G8B8 pixel into four floats through the surface-format copier, in the array
// order r, g, b, a.
void OpenGLContext::getColorF(unsigned int color, float* rgba) {
    const SurfaceFormat floats(SurfaceFormat::A32B32G32R32F);
    floats.copyPixels(rgba, SurfaceFormat(), nullptr, SurfaceFormat::A8R8G8B8, &color, SurfaceFormat(), nullptr, 1);
}

// Corners are produced in the order top-left, top-right, bottom-left, bottom-right after the 2D
// transform. screen is optional and receives the transformed pixel positions. The result is false
// only when all four corners are outside the clip square.
bool OpenGLContext::itemCorners(const RenderState2D& state, int surfaceWidth, int surfaceHeight, int x, int y,
                                int width, int height, math::float3* corners, math::float2* screen) {
    const math::float2 position{float(x), float(y)};
    const math::float2 offsets[4] = {math::float2(0, 0), math::float2(float(width), 0),
                                     math::float2(0, float(height)), math::float2(float(width), float(height))};
    for (int i = 0; i < 4; ++i) {
        const math::float2 s = state.transformItem(position, offsets[i]);
        if (screen)
            screen[i] = s;
        corners[i] = state.toClipSpace(s, surfaceWidth, surfaceHeight);
    }
    return inClipSquare(corners, 4);
}

// The logical size; width and height swap for the turned orientations.
int OpenGLContext::width() const {
    return turned(m_orientation) ? m_height : m_width;
}

int OpenGLContext::height() const {
    return turned(m_orientation) ? m_width : m_height;
}

// With a render target, its height is passed, so glBox skips the rotation and only flips.
OpenGLContext::Box OpenGLContext::box(const Rect& rect) const {
    if (m_renderTarget)
        return glBox(rect, m_orientation, m_width, m_height, m_renderTarget->height());
    return glBox(rect, m_orientation, m_width, m_height);
}

// ORIENTATION_0 and any other value return the projection unchanged.
math::float4x4 OpenGLContext::oriented(const math::float4x4& projection, OrientationType orientation) const {
    switch (orientation) {
    case ORIENTATION_90:
        return rot90 * projection;
    case ORIENTATION_180:
        return rot180 * projection;
    case ORIENTATION_270:
        return rot270 * projection;
    default:
        return projection;
    }
}

void OpenGLContext::setViewport(const Rect& rect) {
    // Flushed first so batched items still draw with the old viewport.
    getBatcher().flush();
    m_viewport = rect;
    applyViewport(box(rect));
}

// m_renderTarget is set before setViewport because box() reads it to choose the target's height
// over the screen's. The viewport becomes the whole target or the whole logical screen.
void OpenGLContext::setRenderTarget(Texture* target) {
    getBatcher().flush();
    m_renderTarget = target;
    bindFramebuffer(target);
    if (target)
        setViewport(Rect(0, 0, target->width(), target->height()));
    else
        setViewport(Rect(0, 0, width(), height()));
}

// An unchanged orientation returns early. Otherwise the viewport is rebuilt, because the logical
// width and height may have swapped.
void OpenGLContext::setOrientation(OrientationType orientation) {
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    setViewport(Rect(0, 0, width(), height()));
}

void OpenGLContext::setPerspectiveProjection(float fov, float front, float back, float aspect) {
    math::float4x4 m;
    m.setPerspectiveProjection(fov, front, back, aspect);
    setProjection(m);
}

void OpenGLContext::setOrthographicProjection() {
    setProjection(math::float4x4(1.f));
}

// Takes the physical size; the viewport is reset to the full logical screen only when that size
// actually changes.
void OpenGLContext::reset(int width, int height) {
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    setViewport(Rect(0, 0, this->width(), this->height()));
}

void OpenGLContext::setNativeSize(int width, int height) {
    m_nativeWidth = width;
    m_nativeHeight = height;
}

// The batch is flushed before the present callback so the frame shown is complete.
void OpenGLContext::present() {
    getBatcher().flush();
    if (m_present)
        m_present();
    countPresent();
}

// The flush runs before the clip rectangle and clear colour change, and no clear call is made when
// all three flags are false.
void OpenGLContext::clear(unsigned int color, bool clearColor, bool clearDepth, bool clearStencil) {
    getBatcher().flush();
    // The clear covers the 2D clip rectangle only.
    setClipRect(m_renderState2D.clipRect);
    unsigned mask = 0;
    if (clearColor) {
        float rgba[4];
        getColorF(color, rgba);
        setClearColor(rgba);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (clearStencil)
        mask |= GL_STENCIL_BUFFER_BIT;
    if (mask != 0)
        clearBuffers(mask);
}

void OpenGLContext::flushBatch() {
    getBatcher().flush();
}

// Does nothing but log unless texture shadowing is on. Texture units are unbound before the
// textures free their OpenGL objects, and glFinish waits for the driver to finish.
void OpenGLContext::hibernateContext() {
    lang::Debug::printf("Before release:\n");
    if (isTextureShadowingEnabled()) {
        unbindTextureUnits();
        for (OpenGLTexture* texture : m_textures)
            texture->deallocate();
        glFinish();
    }
    lang::Debug::printf("After release:\n");
}

// The counterpart of hibernateContext: only with shadowing enabled are the tracked textures
// restored.
void OpenGLContext::resumeContext() {
    lang::Debug::printf("resumeContext\n");
    if (!isTextureShadowingEnabled())
        return;
    for (OpenGLTexture* texture : m_textures)
        texture->restore();
    glFinish();
}

void OpenGLContext::setSortBones(math::float4x4* const* matrices, int count) {
    // A negative count gives an empty list. The matrices are copied, so the caller's pointers need
    // not outlive the call.
    m_sortBoneMatrices.resize(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        m_sortBoneMatrices[i] = *matrices[i];
}

void OpenGLContext::removeTexture(Texture* texture) {
    // Walks backwards so removing an entry does not skip the next one; every occurrence is
    // removed.
    for (int i = m_textures.size() - 1; i >= 0; --i) {
        if (m_textures[i] == texture)
            m_textures.remove(i);
    }
}

// Resources

Texture* OpenGLContext::addTexture(OpenGLTexture* texture) {
    // Counts level 0 only; createTexture and createImage add the extra mip levels' bytes
    // afterwards.
    statistics().allocatedTextures += 1;
    statistics().allocatedTextureMemory += texture->format().getMemoryUsage(texture->width(), texture->height());
    m_textures.add(texture);
    return texture;
}

Image* OpenGLContext::countImage(Image* image) {
    statistics().allocatedImages += 1;
    statistics().allocatedImageMemory += image->format().getMemoryUsage(image->width(), image->height());
    return image;
}

Texture* OpenGLContext::createTexture(const lang::String& name) {
    // The stream is limited to MAX_IMAGE_BYTES.
    io::FileInputStream in(name, MAX_IMAGE_BYTES);
    const lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::guessFileFormat(name));
    const int w = reader->surfaceWidth(), h = reader->surfaceHeight();
    const SurfaceFormat fileFormat = reader->format();
    // The file's level count minus one is passed as the number of mip levels; this count is also
    // what is logged.
    Texture* texture = createTexture(w, h, reader->mipLevels() - 1, fileFormat, nullptr, 2);
    try {
        texture->setName(name);
        lang::Debug::printf("Loading texture %s: %dx%d %s (as %s) mips: %d\n", name.c_str(), w, h,
                            fileFormat.toString(), texture->format().toString(), reader->mipLevels() - 1);
        statistics().allocatedTextureMemory += readLevels(*reader, texture, texture->format());
    } catch (...) {
        // Nobody holds it yet; its destructor takes it out of m_textures.
        delete texture;
        throw;
    }
    return texture;
}

Image* OpenGLContext::createImage(const lang::String& name) {
    io::FileInputStream in(name, MAX_IMAGE_BYTES);
    const lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::guessFileFormat(name));
    const int w = reader->surfaceWidth(), h = reader->surfaceHeight();
    const SurfaceFormat fileFormat = reader->format();
    Image* image = createImage(w, h, reader->mipLevels() - 1, fileFormat, nullptr);
    try {
        image->getTexture()->setName(name);
        lang::Debug::printf("Loading image %s: %dx%d %s (as %dx%d %s) mips: %d\n", name.c_str(), w, h,
                            fileFormat.toString(), image->getTexture()->width(), image->getTexture()->height(),
                            image->format().toString(), reader->mipLevels() - 1);
        statistics().allocatedImageMemory += readLevels(*reader, image, image->format());
    } catch (...) {
        // The image is deleted so a failed load leaves nothing counted as held.
        delete image;
        throw;
    }
    return image;
}

// Always throws; cube textures cannot be loaded in this back end.
CubeTexture* OpenGLContext::createCubeTexture(const lang::String&) {
    lang::throwError(GraphicsException(lang::Format("Cube textures not supported")));
}

Primitive* OpenGLContext::createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                          int indices, UsageFlags usage) {
    return newPrimitive(type, format, vertices, indices, usage);
}

// Returns the first pooled primitive with the same format and type and enough capacity. New
// primitives are rounded up by poolSize, so a request for 40 vertices makes one of 64, which a
// later request for 50 reuses. Pooled primitives stay until releaseShared clears them.
Primitive* OpenGLContext::getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                              int indices) {
    for (OpenGLPrimitive* p : m_dynamicPrimitives) {
        if (p->vertexFormat() == format && p->type() == type && p->vertices() >= vertices && p->indices() >= indices)
            return p;
    }
    OpenGLPrimitive* p = newPrimitive(type, format, poolSize(vertices), poolSize(indices), USAGE_CLIENTMEMORY);
    m_dynamicPrimitives.add(p);
    return p;
}

// Created on first request from m_shaderPath joined with the indexed built-in name, then cached in
// field. releaseShared nulls the fields, so the next request loads the shader again.
Shader* OpenGLContext::builtInShader(lang::Ptr<Shader>& field, int index) {
    if (!field)
        field = createShader(io::PathName(m_shaderPath, m_builtInShaders[index]).toString(), 0);
    return field;
}

Shader* OpenGLContext::getPlainShader() {
    return builtInShader(m_plainShader, 0);
}

Shader* OpenGLContext::getPlainAlphaShader() {
    return builtInShader(m_plainAlphaShader, 1);
}

Shader* OpenGLContext::getSpriteShader() {
    return builtInShader(m_spriteShader, 2);
}

Shader* OpenGLContext::getSpriteAlphaShader() {
    return builtInShader(m_spriteAlphaShader, 3);
}

// 2D drawing

Shader* OpenGLContext::fillShader(float alpha) {
    // The opaque shader is chosen only when both the colour's alpha and the 2D alphaFactor are
    // exactly 1.
    return alpha == 1 && m_renderState2D.alphaFactor == 1 ? getPlainShader() : getPlainAlphaShader();
}

// Items wholly outside the clip square are dropped before any colour work. All four corners share
// one colour, and the batcher gets one fill item.
void OpenGLContext::fillRect2D(unsigned int color, int x, int y, int width, int height) {
    math::float3 corners[4];
    if (!itemCorners(m_renderState2D, this->width(), this->height(), x, y, width, height, corners))
        return;
    float alpha;
    const math::float4 c = colour255(color, &alpha);
    const math::float4 colours[4] = {c, c, c, c};
    Shader* shader = fillShader(alpha);
    getBatcher().render(GL_RenderBatcher::TYPE_FILL, shader, corners, nullptr, colours, nullptr, 1);
}

// The zero-length check also keeps the direction normalisation below from dividing by zero.
void OpenGLContext::drawLine2D(unsigned int color, int x0, int y0, int x1, int y1, int width) {
    if (x1 == x0 && y1 == y0)
        return;
    const RenderState2D& rs = m_renderState2D;
    const math::float2 position{float(x0), float(y0)};
    const float dx = float(x1 - x0), dy = float(y1 - y0);
    const math::float3 ends[2] = {
        rs.toClipSpace(rs.transformItem(position, math::float2(0, 0)), this->width(), this->height()),
        rs.toClipSpace(rs.transformItem(position, math::float2(dx, dy)), this->width(), this->height())};
    if (!inClipSquare(ends, 2))
        return;
    float alpha;
    const math::float4 c = colour255(color, &alpha);
    const math::float4 colours[2] = {c, c};
    // A horizontal line is thickened by the vertical scale, a vertical one by the horizontal.
    const float length = std::sqrt(dx * dx + dy * dy);
    const float nx = dx / length, ny = dy / length;
    // For a horizontal line, dx = 10 and dy = 0 give nx = 1 and ny = 0, so w = scale.y * width;
    // with scale.y 2 and width 3 this is 6.
    const float w = ny * ny * rs.scale.x * float(width) + nx * nx * rs.scale.y * float(width);
    // Compared before converting: a NaN or huge width must not reach the int conversion.
    const int lineWidth = w >= 2.f ? (w < 2147483520.f ? int(w) : INT_MAX) : 1;
    getBatcher().render(GL_RenderBatcher::TYPE_LINE, fillShader(alpha), ends, nullptr, colours, nullptr, lineWidth);
}

} // namespace gr
