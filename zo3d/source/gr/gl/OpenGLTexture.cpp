/*
 * Manages an OpenGL 2D texture with an optional render target. allocate checks sizes and
 * compressed-format support, creates the texture name and storage for each uncompressed mip level.
 * When the usage makes a render target, it adds a framebuffer with a 16-bit depth renderbuffer.
 * blt uploads one rectangle or one compressed level. When the context asks for texture shadowing,
 * each upload is also copied into m_shadows, so restore can re-create the texture and replay the
 * uploads in order. m_replaying keeps replayed uploads from being recorded a second time.
 */
#include <gr/gl/OpenGLTexture.h>

#include <gr/BackEndContext.h>
#include <gr/GraphicsException.h>
#include <lang/Debug.h>
#include <lang/Format.h>

#include <algorithm>

namespace gr {

namespace {

// Relies on the compressed types lying consecutively in the enum from DXT1 to ETC1_RGB_4BPP.
bool isCompressed(const SurfaceFormat& format) {
    return format.type() >= SurfaceFormat::DXT1 && format.type() <= SurfaceFormat::ETC1_RGB_4BPP;
}

/** The driver's internal format for a compressed surface format; 0 when the driver lacks it. */
GLenum compressedInternalFormat(const SurfaceFormat& format) {
    switch (format.type()) {
    case SurfaceFormat::DXT1:
        // RGBA: the three-colour mode decodes to transparent black.
        return GLEW_EXT_texture_compression_s3tc ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : 0;
    case SurfaceFormat::DXT3:
        return GLEW_EXT_texture_compression_s3tc ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT : 0;
    case SurfaceFormat::DXT5:
        return GLEW_EXT_texture_compression_s3tc ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : 0;
    case SurfaceFormat::RGB_PVRTC_GL_2BPP:
        return GLEW_IMG_texture_compression_pvrtc ? GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG : 0;
    case SurfaceFormat::RGBA_PVRTC_GL_2BPP:
        return GLEW_IMG_texture_compression_pvrtc ? GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG : 0;
    case SurfaceFormat::RGB_PVRTC_GL_4BPP:
        return GLEW_IMG_texture_compression_pvrtc ? GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG : 0;
    case SurfaceFormat::RGBA_PVRTC_GL_4BPP:
        return GLEW_IMG_texture_compression_pvrtc ? GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG : 0;
    case SurfaceFormat::ETC1_RGB_4BPP:
        // The dedicated ETC1 extension is tried first; the ETC2 format is the fallback on OpenGL
        // 4.3 or with ES3 compatibility.
        if (GLEW_OES_compressed_ETC1_RGB8_texture)
            return GL_ETC1_RGB8_OES;
        // ETC2 decoders read every valid ETC1 block the same.
        return GLEW_VERSION_4_3 || GLEW_ARB_ES3_compatibility ? GL_COMPRESSED_RGB8_ETC2 : 0;
    default:
        return 0;
    }
}

/** @exception GraphicsException when the driver cannot take format. */
GLenum checkedCompressedFormat(const SurfaceFormat& format) {
    const GLenum internal = compressedInternalFormat(format);
    if (!internal)
        lang::throwError(GraphicsException(lang::Format(
            "Compressed texture format {0} is not supported by the OpenGL driver", format.toString())));
    return internal;
}

/** Every level's size must be one the format can hold (ETC1: each side below 4 or a multiple of 4). */
void checkLevelSizes(const SurfaceFormat& format, int width, int height, int mipLevels) {
    // Checks levels 0 through mipLevels inclusive, each side halved and kept at least 1: a 100x20
    // base with 2 mip levels checks 100x20, 50x10 and 25x5. The result is dropped, so the loop
    // relies on getMemoryUsage rejecting a size the format cannot hold.
    for (int level = 0; level <= mipLevels; ++level)
        format.getMemoryUsage(std::max(width >> level, 1), std::max(height >> level, 1));
}

} // namespace

// Only records the parameters; no GL object exists until allocate.
OpenGLTexture::OpenGLTexture(BackEndContext* context, int width, int height, int mipLevels,
                             const SurfaceFormat& format, int usage)
    : m_texture(0), m_context(context), m_framebuffer(0), m_depthbuffer(0), m_width(width), m_height(height),
      m_format(format), m_mipLevels(mipLevels), m_usage(usage), m_replaying(false) {}

OpenGLTexture::~OpenGLTexture() = default;

// Both outputs start at 0, so an unmapped format is left at 0 after a debug message. B8G8R8 and
// A8B8G8R8 map the same as their RGB counterparts, and P8 uploads its bytes as luminance.
void OpenGLTexture::glFormat(const SurfaceFormat& format, GLenum* pixelFormat, GLenum* type) const {
    *pixelFormat = *type = 0;
    switch (format.type()) {
    case SurfaceFormat::R8G8B8:
    case SurfaceFormat::B8G8R8:
        *pixelFormat = GL_RGB;
        *type = GL_UNSIGNED_BYTE;
        break;
    case SurfaceFormat::A8R8G8B8:
    case SurfaceFormat::A8B8G8R8:
        *pixelFormat = GL_RGBA;
        *type = GL_UNSIGNED_BYTE;
        break;
    case SurfaceFormat::R5G6B5:
        *pixelFormat = GL_RGB;
        *type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case SurfaceFormat::P8:
    case SurfaceFormat::L8:
        *pixelFormat = GL_LUMINANCE;
        *type = GL_UNSIGNED_BYTE;
        break;
    case SurfaceFormat::A8L8:
        *pixelFormat = GL_LUMINANCE_ALPHA;
        *type = GL_UNSIGNED_BYTE;
        break;
    case SurfaceFormat::R4G4B4A4:
        *pixelFormat = GL_RGBA;
        *type = GL_UNSIGNED_SHORT_4_4_4_4;
        break;
    case SurfaceFormat::R5G5B5A1:
        *pixelFormat = GL_RGBA;
        *type = GL_UNSIGNED_SHORT_5_5_5_1;
        break;
    default:
        lang::Debug::printf(unmappedFormatMessage(), format.toString());
        break;
    }
}

// Old objects are released first, and the size, compressed-support and maximum-size checks all run
// before glGenTextures, so a throw there leaves no new texture name. levels counts the halvings of
// the larger stored side down to 1, so 256 gives 8. Mipmapped minification is chosen only when
// mipLevels equals that full chain; otherwise GL_LINEAR is used.
void OpenGLTexture::allocate(int width, int height, int mipLevels, const SurfaceFormat& format, Palette*,
                             int usage) {
    deallocate();
    checkLevelSizes(format, width, height, mipLevels);
    const bool compressed = isCompressed(format);
    if (compressed)
        checkedCompressedFormat(format);
    prepareUsage(usage);

    int levels = 0;
    for (int side = std::max(m_width, m_height); side > 1; side >>= 1)
        ++levels;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize)
        lang::throwError(GraphicsException(lang::Format(
            "Texture is too large: {0}x{1}, maximum supported size: {2}x{3}", width, height, maxSize, maxSize)));

    glGenTextures(1, &m_texture);
    bindOnUnit0(m_texture);
    GLenum pixelFormat, type;
    glFormat(format, &pixelFormat, &type);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipLevels == levels ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Compressed levels get their storage from their first upload.
    for (int level = 0; !compressed && level <= mipLevels; ++level)
        glTexImage2D(GL_TEXTURE_2D, level, GLint(pixelFormat), std::max(width >> level, 1),
                     std::max(height >> level, 1), 0, pixelFormat, type, nullptr);
    if (makesRenderTarget(usage))
        createRenderTarget(framebufferCalls());
    unbindActive();
}

// Runs from allocate with the texture bound. It attaches level 0 as the colour target and a depth
// renderbuffer of the stored size. It sets clamp-to-edge wrapping on the bound texture, clears
// both attachments once with depth writes turned off afterwards, and unbinds the renderbuffer and
// framebuffer.
void OpenGLTexture::createRenderTarget(const FramebufferCalls& calls) {
    calls.genFramebuffers(1, &m_framebuffer);
    calls.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    calls.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    calls.genRenderbuffers(1, &m_depthbuffer);
    calls.bindRenderbuffer(GL_RENDERBUFFER, m_depthbuffer);
    calls.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, m_width, m_height);
    calls.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthbuffer);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    prepareClear();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setDepthMask(false);
    calls.bindRenderbuffer(GL_RENDERBUFFER, 0);
    calls.bindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Names are zeroed after deletion, so a repeated call deletes nothing.
void OpenGLTexture::deleteRenderTarget() {
    const FramebufferCalls calls = framebufferCalls();
    if (m_depthbuffer) {
        calls.deleteRenderbuffers(1, &m_depthbuffer);
        m_depthbuffer = 0;
    }
    if (m_framebuffer) {
        calls.deleteFramebuffers(1, &m_framebuffer);
        m_framebuffer = 0;
    }
}

// Compressed data replaces the whole mip level through glCompressedTexImage2D, with levelBytes
// from getMemoryUsage; x, y and pitch are not used for it. Uncompressed data goes into the
// rectangle at x, y of the storage allocate made. The upload is recorded before it is sent to GL.
void OpenGLTexture::blt(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
                        const SurfaceFormat& format, const void*, const SurfaceFormat& paletteFormat) {
    const GLenum compressed = isCompressed(format) ? checkedCompressedFormat(format) : 0;
    // Sizes are checked before anything is bound or recorded.
    const int levelBytes = compressed ? format.getMemoryUsage(width, height) : 0;
    // Recording is skipped while restore replays; otherwise each replayed upload would be appended
    // to the list being iterated.
    if (m_context->textureShadowing() && !m_replaying)
        m_shadows.add(new ShadowingSurfaceData(x, y, data, pitch, mipLevel, width, height, format, paletteFormat));
    bindOnUnit0(m_texture);
    if (compressed) {
        glCompressedTexImage2D(GL_TEXTURE_2D, mipLevel, compressed, width, height, 0, levelBytes, data);
    } else {
        GLenum pixelFormat, type;
        glFormat(format, &pixelFormat, &type);
        // Rows follow one another without gaps: the pitch is not passed on.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, pixelFormat, type, data);
    }
    glFlush();
    unbindActive();
}

// Re-creates the texture from the stored parameters, then replays each recorded upload in
// recording order. On a throw, the catch resets m_replaying so later blt calls record again.
void OpenGLTexture::restore() {
    allocate(m_width, m_height, m_mipLevels, m_format, nullptr, m_usage);
    m_replaying = true;
    try {
        for (const lang::Ptr<ShadowingSurfaceData>& s : m_shadows)
            blt(s->x, s->y, s->data.begin(), s->pitch, s->mipLevel, s->width, s->height, s->format, nullptr,
                s->paletteFormat);
    } catch (...) {
        m_replaying = false;
        throw;
    }
    m_replaying = false;
}

} // namespace gr
