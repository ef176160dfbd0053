#ifndef GR_OPENGLTEXTURE_H
#define GR_OPENGLTEXTURE_H

#include <GL/glew.h>

#include <gr/Texture.h>
#include <gr/gl/ShadowingSurfaceData.h>
#include <lang/Array.h>
#include <lang/Ptr.h>

namespace gr {

class BackEndContext;
class Palette;

/**
 * What the two back ends' textures share: one OpenGL 2D texture object,
 * optionally a render target, filled level by level through blt. With the
 * context's texture shadowing on, every upload is kept so that restore can
 * rebuild the texture after its OpenGL objects went.
 *
 * The back ends differ in their state mirror, their framebuffer entry
 * points and which usages make render targets; they supply those through
 * the hooks below and call allocate from their own constructors.
 */
class OpenGLTexture : public Texture {
public:
    /** Usage bit of a render target. */
    static const int USAGE_RENDER_TARGET = 8;
    /** Usage bit of a render target without the screen orientation (OpenGL 2.0 back end). */
    static const int USAGE_RENDER_TARGET_UNORIENTED = 16;

    ~OpenGLTexture() override;
    OpenGLTexture(const OpenGLTexture&) = delete;
    OpenGLTexture& operator=(const OpenGLTexture&) = delete;

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    SurfaceFormat format() const override { return m_format; }
    unsigned int glTextureName() const override { return m_texture; }

    /**
     * Uploads a rectangle of packed rows (pitch is not read); a compressed
     * format replaces the whole level, whatever x and y.
     * @exception GraphicsException "Compressed texture format {0} is not supported by the OpenGL driver".
     */
    void blt(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
             const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) override;
    void clear() override {}
    Rect rect() const override { return Rect(m_width, m_height); }
    void getData(void**, int*) const override {}
    const lang::String& getName() const override { return m_name; }
    void setName(const lang::String& name) override { m_name = name; }
    void lock(LockType) override {}
    void unlock() override {}

    /** The render target's framebuffer object; 0 for other textures. */
    GLuint framebuffer() const { return m_framebuffer; }

    /** Bytes of one row of level 0. */
    int pitch() const { return m_format.getMemoryUsage(m_width, 1); }

    /**
     * (Re)creates the OpenGL objects, deleting any first; the palette is not used.
     * @exception GraphicsException "Texture is too large: {0}x{1}, maximum supported size: {2}x{3}",
     *            "Invalid surface size {0}x{1} for {2}" (an ETC1 level whose side is 4 or more but no
     *            multiple of 4), the compressed format refusal of blt, or what the back end refuses;
     *            nothing is created then.
     */
    void allocate(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette, int usage);
    virtual void deallocate() = 0;

    /** Allocates with the creation arguments and replays the recorded uploads in order, recording none. */
    void restore();
    const lang::Array<lang::Ptr<ShadowingSurfaceData>>& shadowRecords() const { return m_shadows; }

protected:
    /** The framebuffer entry points of a back end: core or EXT, which share their signatures and enumerants. */
    struct FramebufferCalls {
        PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
        PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
        PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D;
        PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
        PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
        PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
        PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
        PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
        PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    };

    /** Stores the fields and creation arguments; the back end's constructor then calls allocate. */
    OpenGLTexture(BackEndContext* context, int width, int height, int mipLevels, const SurfaceFormat& format,
                  int usage);

    /** Throws what the back end refuses for this usage and notes what it means; called before anything is created. */
    virtual void prepareUsage(int usage) = 0;
    virtual bool makesRenderTarget(int usage) const = 0;
    /** Read per use: GLEW fills its pointers at glewInit. */
    virtual FramebufferCalls framebufferCalls() const = 0;
    /** Makes unit 0 active and binds name there, through the mirror. */
    virtual void bindOnUnit0(GLuint name) = 0;
    /** Binds 0 on the active unit, through the mirror. */
    virtual void unbindActive() = 0;
    /** Depth writes on, the back end's clear colour, through the mirror. */
    virtual void prepareClear() = 0;
    virtual void setDepthMask(bool on) = 0;
    /** printf format of the diagnostic for a format without an OpenGL mapping. */
    virtual const char* unmappedFormatMessage() const = 0;

    /** Deletes the render target's objects that exist. */
    void deleteRenderTarget();
    /** The context; a destructor tells it first that the texture goes. */
    BackEndContext* context() const { return m_context; }
    GLuint m_texture;

private:
    void createRenderTarget(const FramebufferCalls& calls);
    /** The mapped pixel format and type; 0 and 0 with the diagnostic when the format has none. */
    void glFormat(const SurfaceFormat& format, GLenum* pixelFormat, GLenum* type) const;

    BackEndContext* m_context;
    GLuint m_framebuffer;
    GLuint m_depthbuffer;
    int m_width;
    int m_height;
    SurfaceFormat m_format;
    lang::String m_name;
    int m_mipLevels;
    int m_usage;
    lang::Array<lang::Ptr<ShadowingSurfaceData>> m_shadows;
    bool m_replaying;
};

} // namespace gr

#endif
