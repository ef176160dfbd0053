#ifndef GR_BITBLT_H
#define GR_BITBLT_H

#include <cstdint>

namespace gr {

class RenderState2D;
class SurfaceFormat;

/*
 * Software copies, blends and fills of pixel rectangles in memory, for
 * "R5G6B5" targets. Pitches are bytes; sizes below 1 draw nothing.
 */

/**
 * Copies a rectangle. An "R5G6B5" target with an "R5G6B5", "B8G8R8" or
 * "A8B8G8R8" source blends by state's srcBlend/dstBlend pair; every other
 * pair of formats is converted without blending.
 */
void bitBlt(const RenderState2D& state, const SurfaceFormat& dstFormat, void* dst, int dstPitch,
            const SurfaceFormat& srcFormat, const void* src, int srcPitch, int width, int height);

/** Fills an "R5G6B5" rectangle with an "A8R8G8B8" colour; other targets are left alone. */
void fillRect(const RenderState2D& state, const SurfaceFormat& dstFormat, void* dst, int dstPitch, uint32_t colour,
              int width, int height);

/*
 * Blend pairs (source, destination): (1,0) copies, (1,1) adds with each
 * channel clamped, (4,5) alpha-blends and (1,5) blends premultiplied
 * (an opaque source copies for both). Any other pair leaves the target.
 */
void bitBltR5G6B5toR5G6B5(const RenderState2D& state, void* dst, int dstPitch, const void* src, int srcPitch, int width,
                          int height);
void bitBltB8G8R8toR5G6B5(const RenderState2D& state, void* dst, int dstPitch, const void* src, int srcPitch, int width,
                          int height);
void bitBltA8B8G8R8toR5G6B5(const RenderState2D& state, void* dst, int dstPitch, const void* src, int srcPitch,
                            int width, int height);

/** Alpha 255 fills, 1 to 254 blends (x (255 - a) + c x a) / 256 per channel, 0 draws nothing. */
void fillRectR5G6B5(const RenderState2D& state, void* dst, int dstPitch, uint32_t colour, int width, int height);

} // namespace gr

#endif
