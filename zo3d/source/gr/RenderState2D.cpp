/*
 * Places 2D items in screen space by turning their offsets about an origin, maps screen points to
 * clip space, and decides whether two states can share a draw batch.
 */
#include <gr/RenderState2D.h>

namespace gr {

math::float2 RenderState2D::transformItem(const math::float2& position, const math::float2& offset) const {
    const math::float2 v = offset - origin;
    // The 2x2 matrix is read with elements 0 and 1 as its first column: x' = m0*vx + m2*vy and y'
    // = m1*vx + m3*vy. The offset, taken relative to origin, is turned and then moved back by
    // adding origin.
    const math::float2 turned(matrix[0] * v.x + matrix[2] * v.y, matrix[1] * v.x + matrix[3] * v.y);
    return position + translation + origin + turned;
}

math::float2 RenderState2D::transformImage(const math::float2& position, const math::float2& offset) const {
    // With rotation 0 the matrix is skipped and the offset is added unturned.
    if (rotation == 0)
        return position + translation + offset;
    return transformItem(position, offset);
}

math::float3 RenderState2D::toClipSpace(const math::float2& screen, int width, int height) const {
    // Screen y grows down while clip y grows up. Example with scale 1 and width 800: x = 0 gives
    // -1, x = 400 gives 0 and x = 800 gives 1; y = 0 gives +1 and y = height gives -1. Depth is
    // the constant 0.001.
    return math::float3(screen.x * (2 * scale.x / width) - 1, screen.y * (-2 * scale.y / height) + 1, 0.001f);
}

bool RenderState2D::sameBatch(const RenderState2D& other) const {
    // Only the clip, blend and key fields take part, so positions, matrix and translation may
    // differ within a batch.
    return clipRect == other.clipRect && keyFlag1 == other.keyFlag1 && srcBlend == other.srcBlend &&
           dstBlend == other.dstBlend && keyFlag2 == other.keyFlag2 && keyInt == other.keyInt &&
           keyFloat == other.keyFloat && alphaFactor == other.alphaFactor;
}

} // namespace gr
