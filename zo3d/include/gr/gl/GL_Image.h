#ifndef GR_GL_IMAGE_H
#define GR_GL_IMAGE_H

#include <gr/Image.h>
#include <gr/Texture.h>
#include <lang/Ptr.h>
#include <math/float2.h>
#include <math/float3.h>

#include <cstdint>

namespace gr {

class OpenGLContext;
class Palette;
class RenderState2D;

/**
 * An image of an OpenGL back end: its pixels fill the top-left part
 * of a texture whose sides are the next powers of two. Draws go to the
 * context's 2D batcher as image quads.
 */
class GL_Image : public Image {
public:
    /** @exception GraphicsException what the context's createTexture throws. */
    GL_Image(OpenGLContext* context, int width, int height, int mipLevels, const SurfaceFormat& format,
             Palette* palette);
    /** Draws the batcher's pending quads first when they are this image's. */
    ~GL_Image() override;

    GL_Image(const GL_Image&) = delete;
    GL_Image& operator=(const GL_Image&) = delete;

    /** n - 1 with every lower bit set, plus 1: 0 gives 0, powers of two stay. */
    static uint32_t nextPowerOfTwo(uint32_t n);

    /**
     * The clip-space corners (top-left, top-right, bottom-left, bottom-right)
     * of a width x height quad at (x, y) under the render state on a surface
     * of surfaceWidth x surfaceHeight; false when the quad lies outside the
     * clip square.
     */
    static bool quad(const RenderState2D& state, int surfaceWidth, int surfaceHeight, float x, float y, float width,
                     float height, math::float3* corners);

    void draw(Context* ctx, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight, float width,
              float height) override;
    void draw(Context* ctx, float x, float y, float width, float height, const math::float2* uv) override;
    void blt(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
             const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) override;
    void clear() override {}
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    SurfaceFormat format() const override { return m_texture->format(); }
    void getData(void**, int*) const override {}
    Texture* getTexture() const override { return m_texture; }
    /** The context's sprite shader, with alpha when the texture has it; creation failures pass. */
    Shader* getShader() const override;

private:
    void drawQuad(float x, float y, float width, float height, const math::float2* uv);

    OpenGLContext* m_context;
    lang::Ptr<Texture> m_texture;
    int m_width;
    int m_height;
};

} // namespace gr

#endif
