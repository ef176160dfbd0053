#ifndef GR_CONTEXT_H
#define GR_CONTEXT_H

#include <gr/Primitive.h>
#include <gr/Rect.h>
#include <gr/RenderState2D.h>
#include <gr/SurfaceFormat.h>
#include <gr/VertexFormat.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float2.h>
#include <math/float3x4.h>
#include <math/float4.h>
#include <math/float4x4.h>

#include <cstdint>

namespace gr {

class CubeTexture;
class Image;
class Palette;
class Shader;
class Texture;

/**
 * The rendering device of one drawing surface: creates the device objects
 * and does all drawing. Colours are A8R8G8B8 values (alpha in the top byte).
 */
class Context : public lang::Object {
public:
    // Fixed underlying types: values outside the enumerators come from configuration files and callers.
    enum PlatformType : int {
        PLATFORM_DX = 0,
        PLATFORM_EGL = 1,
        PLATFORM_PSP = 2,
        PLATFORM_SW = 3,
        PLATFORM_N3D = 4,
        PLATFORM_GLES2 = 5,
        PLATFORM_GL1 = 6,
        PLATFORM_GL2 = 7,
    };

    /** Rotation of the drawing surface against the physical window. */
    enum OrientationType : int {
        ORIENTATION_0 = 0,
        ORIENTATION_90 = 1,
        ORIENTATION_180 = 2,
        ORIENTATION_270 = 3,
    };

    /** createPrimitive's usage; the primitives give the meaning of other values. */
    enum UsageFlags : int {
        USAGE_CLIENTMEMORY = 4, // vertex data stays in client memory, no buffer objects
    };

    /** Counters of rendered and allocated things; nothing decrements them. */
    class Statistics {
    public:
        int32_t renderedFrames = 0;
        int32_t renderedLines = 0;
        int32_t renderedPoints = 0;
        int32_t renderedTriangles = 0;
        int32_t renderedPrimitives = 0;
        int32_t renderedImages = 0;
        int32_t renderedImageFlushes = 0;
        int32_t allocatedTextureMemory = 0;
        int32_t allocatedTextures = 0;
        int32_t allocatedImageMemory = 0;
        int32_t allocatedImages = 0;

        void reset() { *this = Statistics(); }
    };

    /**
     * Brackets a frame: beginScene on construction, endScene on destruction,
     * holding a reference to the context in between. The destructor throws
     * what endScene throws, unless another exception is already unwinding.
     */
    class RenderScene {
    public:
        explicit RenderScene(Context* context);
        ~RenderScene() noexcept(false);

        RenderScene(const RenderScene&) = delete;
        RenderScene& operator=(const RenderScene&) = delete;

    private:
        lang::Ptr<Context> m_context;
        int m_uncaught;
    };

    Context() : m_textureShadowing(false), m_presentCount(0) {}

    /** Effect or template by name. */
    virtual Shader* createShader(const lang::String& name, int flags) = 0;
    virtual Palette* createPalette(int entries) = 0;
    /** Loads an image file with all its mip levels. */
    virtual Texture* createTexture(const lang::String& name) = 0;
    /** mipLevels counts the levels below the first. */
    virtual Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette,
                                   int usage) = 0;
    virtual CubeTexture* createCubeTexture(const lang::String& name) = 0;
    virtual Image* createImage(const lang::String& name) = 0;
    virtual Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format, Palette* palette) = 0;
    virtual Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices, int indices,
                                       UsageFlags usage) = 0;
    /** Pooled and owned by the context. */
    virtual Primitive* getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                           int indices) = 0;
    virtual void begin2D() = 0;
    virtual void end2D() = 0;
    virtual void drawLine2D(unsigned int color, int x0, int y0, int x1, int y1, int width) = 0;
    virtual void drawLine2D(unsigned int color, int* points, int count, int width) = 0;
    virtual void drawCircle2D(unsigned int color, int x, int y, int radius, int width) = 0;
    virtual void fillTriangle2D(unsigned int color, int x0, int y0, int x1, int y1, int x2, int y2) = 0;
    virtual void fillRect2D(unsigned int color, int x, int y, int width, int height) = 0;
    virtual void fillCircle2D(unsigned int color, int x, int y, int radius) = 0;
    virtual void texturizeTriangle2D(Image* image, const math::float4& mapping, int x0, int y0, int x1, int y1, int x2,
                                     int y2) = 0;
    virtual void texturizeRect2D(Image* image, const math::float4& mapping, int x, int y, int width, int height) = 0;
    virtual void texturizeCircle2D(Image* image, const math::float4& mapping, int x, int y, int radius) = 0;
    /** The live record; callers change it in place between draws. */
    virtual RenderState2D& getRenderState2D() = 0;
    /** The last rectangle given to setViewport. */
    virtual const Rect& viewport() const = 0;
    virtual SurfaceFormat surfaceFormat() const = 0;
    /** Logical size: the physical height is the width for orientations 1 and 3. */
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int nativeWidth() const = 0;
    virtual int nativeHeight() const = 0;
    virtual float time() const = 0;
    virtual const math::float3x4& customModelTransform() const = 0;
    virtual bool customModelTransformEnabled() const = 0;
    /** The projection after the orientation's rotation. */
    virtual const math::float4x4& projectionTransform() const = 0;
    virtual const math::float2& getFovScaleBias() const = 0;
    virtual PlatformType platform() const = 0;
    virtual OrientationType orientation() const = 0;
    virtual bool ready() const = 0;
    /** Folder of the built-in 2D shaders. */
    virtual const lang::String& shaderPath() const = 0;
    virtual void setRenderState2D(const RenderState2D& state) = 0;
    virtual void setViewport(const Rect& rect) = 0;
    /** The scissor rectangle. */
    virtual void setClipRect(const Rect& rect) = 0;
    /** Null draws into the window. */
    virtual void setRenderTarget(Texture* target) = 0;
    virtual void setWireframeEnabled(bool enabled) = 0;
    virtual void setOrientation(OrientationType orientation) = 0;
    virtual void setFovScaleBias(const math::float2& scaleBias) = 0;
    virtual void setCustomModelTransform(const math::float3x4& transform) = 0;
    virtual void setCustomModelTransformEnabled(bool enabled) = 0;
    virtual void setPerspectiveProjection(float fov, float front, float back, float aspect) = 0;
    virtual void setOrthographicProjection() = 0;
    virtual void setProjection(const math::float4x4& projection) = 0;
    virtual void setTime(float seconds) = 0;
    virtual void setShaderPath(const lang::String& path) = 0;
    /** New physical window size. */
    virtual void reset(int width, int height) = 0;
    virtual void setNativeSize(int width, int height) = 0;
    virtual void beginScene() = 0;
    virtual void endScene() = 0;
    virtual void reloadShaders() = 0;
    /** Flushes 2D batches, then shows the frame. */
    virtual void present() = 0;
    virtual void clear(unsigned int color, bool clearColor, bool clearDepth, bool clearStencil) = 0;
    virtual void capture(const lang::String& fileName) = 0;
    /** Swaps clockwise and counter-clockwise front faces. */
    virtual void flipWindingOrder() = 0;
    virtual void hibernateContext() {}
    virtual void resumeContext() {}

    /** Short name of a platform, "" outside the enumeration. */
    static lang::String getString(PlatformType type);
    /** Description of a platform, "" outside the enumeration. */
    static lang::String getDescription(PlatformType type);
    lang::String platformString() const { return getString(platform()); }

    float aspect() const { return float(width()) / float(height()); }

    /** Maps a point in window coordinates into the rotated drawing surface. */
    void transformPointToScreen(int& x, int& y) const;

    /** The game resets the record every frame. */
    Statistics& statistics() { return m_statistics; }
    const Statistics& statistics() const { return m_statistics; }

    /** Only uploads made while shadowing is on can be rebuilt by resumeContext. */
    void enableTextureShadowing(bool enabled) { m_textureShadowing = enabled; }
    bool isTextureShadowingEnabled() const { return m_textureShadowing; }

    /** Frames presented since construction: a frame stamp that no statistics reset touches. */
    int64_t presentCount() const { return m_presentCount; }

protected:
    Statistics m_statistics;
    bool m_textureShadowing;

    /** Every present() calls it once the frame is shown. */
    void countPresent() { ++m_presentCount; }

private:
    int64_t m_presentCount;
};

/** Short names of the platforms, indexed by Context::PlatformType. */
extern const char* const PLATFORM_NAME[8];
/** Descriptions of the platforms, indexed by Context::PlatformType. */
extern const char* const PLATFORM_DESC[8];

} // namespace gr

#endif
