/*
 * Wraps a texture whose sides are padded up to powers of two and draws rectangles from it through
 * the context's render batcher. Both draw overloads end in drawQuad: the first turns a source
 * pixel rectangle into texture coordinates, and the second takes ready-made ones. drawQuad has
 * quad transform the four corners into clip space and drop quads that fall wholly outside the clip
 * square. Visible quads go to the batcher with a shader picked by whether the texture format has
 * alpha. The destructor flushes the batcher when its pending batch still refers to this image.
 */
#include <gr/gl/GL_Image.h>

#include <gr/gl/GL_RenderBatcher.h>
#include <gr/gl/OpenGLContext.h>

#include <algorithm>
#include <climits>

namespace gr {

namespace {

/** The padded side; above 2^30 it stays beyond any maximum, so the texture refuses it. */
int textureSide(int side) {
    // Rounds the side up, for example 600 becomes 1024, while 512 stays 512.
    const uint32_t padded = GL_Image::nextPowerOfTwo(uint32_t(side));
    // For example, a side of 2^30 + 1 pads to 2^31, which exceeds INT_MAX and is clamped to
    // INT_MAX.
    return padded > uint32_t(INT_MAX) ? INT_MAX : int(padded);
}

} // namespace

GL_Image::GL_Image(OpenGLContext* context, int width, int height, int mipLevels, const SurfaceFormat& format,
                   Palette* palette)
    : m_context(context), m_width(width), m_height(height) {
    // m_width and m_height keep the requested size while the texture gets the padded one, so a
    // 300x200 image sits in a 512x256 texture.
    m_texture = context->createTexture(textureSide(width), textureSide(height), mipLevels, format, palette, 0);
}

GL_Image::~GL_Image() {
    GL_RenderBatcher& batcher = m_context->getBatcher();
    // Only a batch that refers to this image is flushed; batches for other images keep collecting.
    if (batcher.getImage() == this)
        batcher.flush();
}

// Copies the highest set bit of n - 1 into every lower bit, then adds one. For 5 this gives 4
// (100), then 7 (111), then 8. An exact power such as 8 gives 7, then 8. An input of 0 wraps to
// all ones and comes back as 0.
uint32_t GL_Image::nextPowerOfTwo(uint32_t n) {
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

// Fills corners in the order top-left, top-right, bottom-left, bottom-right, taken from the local
// offsets. Returns false when the quad lies wholly outside the clip square from -1 to 1.
bool GL_Image::quad(const RenderState2D& state, int surfaceWidth, int surfaceHeight, float x, float y, float width,
                    float height, math::float3* corners) {
    const math::float2 position(x, y);
    const math::float2 local[4] = {math::float2(0, 0), math::float2(width, 0), math::float2(0, height),
                                   math::float2(width, height)};
    for (int i = 0; i < 4; ++i)
        corners[i] = state.toClipSpace(state.transformImage(position, local[i]), surfaceWidth, surfaceHeight);

    // A rotated quad is tested by the axis-aligned bounding box of its four corners.
    if (!(state.rotation == 0)) {
        float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (int i = 1; i < 4; ++i) {
            minX = std::min(minX, corners[i].x);
            maxX = std::max(maxX, corners[i].x);
            minY = std::min(minY, corners[i].y);
            maxY = std::max(maxY, corners[i].y);
        }
        return !(maxY < -1 || maxX < -1 || minX >= 1 || minY >= 1);
    }
    // A negative scale mirrors the quad: its edges swap.
    const float left = state.scale.x >= 0 ? corners[0].x : corners[1].x;
    const float right = state.scale.x >= 0 ? corners[1].x : corners[0].x;
    const float top = state.scale.y >= 0 ? corners[0].y : corners[2].y;
    const float bottom = state.scale.y >= 0 ? corners[2].y : corners[0].y;
    // An unrotated quad is tested edge by edge with no bounding box, using the edges already
    // swapped for mirroring.
    return !(right < -1 || left >= 1 || bottom > 1 || top <= -1);
}

void GL_Image::draw(Context*, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight, float width,
                    float height) {
    // UVs divide pixel positions by the padded texture size. For example, srcX 0 and srcWidth 300
    // in a 512-wide texture give uL 0 and uR about 0.586.
    const float invW = 1.f / float(m_texture->width());
    const float invH = 1.f / float(m_texture->height());
    const float uL = float(srcX) * invW, uR = float(srcX + srcWidth) * invW;
    const float vT = float(srcY) * invH, vB = float(srcY + srcHeight) * invH;
    // The UV order matches the corner order that quad produces.
    const math::float2 uv[4] = {math::float2(uL, vT), math::float2(uR, vT), math::float2(uL, vB),
                                math::float2(uR, vB)};
    drawQuad(x, y, width, height, uv);
}

// The caller must supply four UVs in the same corner order.
void GL_Image::draw(Context*, float x, float y, float width, float height, const math::float2* uv) {
    drawQuad(x, y, width, height, uv);
}

void GL_Image::drawQuad(float x, float y, float width, float height, const math::float2* uv) {
    math::float3 corners[4];
    // Culled quads return here and never reach the batcher, so they cannot force a flush.
    if (!quad(m_context->getRenderState2D(), m_context->width(), m_context->height(), x, y, width, height, corners))
        return;
    // Sent with no colours and a line width of 1; render flushes first if this quad cannot join
    // the current batch.
    m_context->getBatcher().render(GL_RenderBatcher::TYPE_IMAGE, getShader(), corners, uv, nullptr, this, 1);
}

void GL_Image::blt(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
                   const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) {
    m_texture->blt(x, y, data, pitch, mipLevel, width, height, format, palette, paletteFormat);
}

Shader* GL_Image::getShader() const {
    // The batcher compares shaders, so alpha and opaque images never share one batch.
    return m_texture->format().hasAlpha() ? m_context->getSpriteAlphaShader() : m_context->getSpriteShader();
}

} // namespace gr
