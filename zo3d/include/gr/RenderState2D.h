#ifndef GR_RENDERSTATE2D_H
#define GR_RENDERSTATE2D_H

#include <gr/Rect.h>
#include <math/float2.h>
#include <math/float3.h>

#include <cstdint>

namespace gr {

/**
 * The 2D drawing state of a context, changed in place between draws.
 * Blend factors use the order of the OpenGL factors from zero:
 * 0 zero, 1 one, 4 source alpha, 5 one minus source alpha.
 */
class RenderState2D {
public:
    Rect clipRect;
    float matrix[4];          // m00, m01, m10, m11: linear part of the item transform, about origin
    math::float2 translation; // added to every item position
    math::float2 scale;       // multiplies final screen positions
    math::float2 origin;      // pivot of matrix, relative to the item's position
    math::float2 spare;
    bool keyFlag1;
    int32_t srcBlend;
    int32_t dstBlend;
    bool keyFlag2;
    int32_t keyInt;
    float keyFloat;
    float alphaFactor;
    float rotation; // radians; the angle put into matrix

    RenderState2D()
        : clipRect(-32000, -32000, 32000, 32000), matrix{1, 0, 0, 1}, translation(0, 0), scale(1, 1), origin(0, 0),
          spare(0, 0), keyFlag1(true), srcBlend(1), dstBlend(5), keyFlag2(false), keyInt(0), keyFloat(0),
          alphaFactor(1), rotation(0) {}

    /**
     * Screen position of the item corner at offset from the item's position:
     * matrix turns the offset about origin, then translation moves it.
     */
    math::float2 transformItem(const math::float2& position, const math::float2& offset) const;

    /** Image drawing skips matrix and origin when rotation is exactly 0 (a NaN is not). */
    math::float2 transformImage(const math::float2& position, const math::float2& offset) const;

    /** Clip-space position of a screen position on a surface of the context's logical size. */
    math::float3 toClipSpace(const math::float2& screen, int width, int height) const;

    /**
     * True when a draw under other may join a batch begun under this record.
     * The transform is not compared: batches hold transformed vertices.
     */
    bool sameBatch(const RenderState2D& other) const;
};

static_assert(sizeof(RenderState2D) == 24 * 4, "24 four-byte words, the flags in word-sized slots");

} // namespace gr

#endif
