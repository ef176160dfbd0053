/*
 * Software blitter and rectangle fill into 16-bit R5G6B5 surfaces. bitBlt picks a routine by
 * source format. Each routine maps the render state's blend factors to a Blend mode, then walks
 * the rows by pitch. For each pixel it unpacks the source into narrowed Pixel channels with a
 * format functor, reads the destination pixel back and writes the blended result. Factor pairs
 * outside the four known ones draw nothing, and other destinations go to SurfaceFormat::copyPixels
 * without the blend state.
 */
#include <gr/bitBlt.h>

#include <gr/RenderState2D.h>
#include <gr/SurfaceFormat.h>

#include <algorithm>
#include <cstring>

namespace gr {

namespace {

enum Blend { BLEND_NONE, BLEND_COPY, BLEND_ADD, BLEND_ALPHA, BLEND_PREMULTIPLIED };

/** The blend factor pairs the software path knows: 0 zero, 1 one, 4 source alpha, 5 one minus source alpha. */
Blend blendOf(const RenderState2D& state) {
    if (state.srcBlend == 1 && state.dstBlend == 0)
        return BLEND_COPY;
    if (state.srcBlend == 1 && state.dstBlend == 1)
        return BLEND_ADD;
    if (state.srcBlend == 4 && state.dstBlend == 5)
        return BLEND_ALPHA;
    if (state.srcBlend == 1 && state.dstBlend == 5)
        return BLEND_PREMULTIPLIED;
    // Any other pair, such as source alpha with one, gives BLEND_NONE, which every caller here
    // treats as leaving the destination untouched.
    return BLEND_NONE;
}

/** Channels narrowed to 5, 6 and 5 bits, and an 8-bit alpha. */
struct Pixel {
    int r, g, b, a;
};

// Reads two bytes in native byte order through memcpy, so the pointer needs no 2-byte alignment
// and rows with an odd pitch stay readable.
uint16_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void store(uint8_t* p, int r, int g, int b) {
    // The unclamped premultiplied sum may spill into the next channel; the pixel keeps 16 bits.
    const uint16_t v = uint16_t(r << 11 | g << 5 | b);
    std::memcpy(p, &v, 2);
}

// Red sits in the top 5 bits, green in the middle 6 and blue in the low 5, so 0xF800 unpacks to
// 31, 0, 0. Alpha is 255 because the format has none.
Pixel unpackR5G6B5(uint16_t v) {
    return {v >> 11, (v >> 5) & 63, v & 31, 255};
}

struct FromR5G6B5 {
    static const int SIZE = 2;
    Pixel operator()(const uint8_t* p) const { return unpackR5G6B5(load16(p)); }
};

// SIZE is the source step in bytes per pixel. Byte 0 goes to the first 5-bit channel, byte 1 to
// the 6-bit one and byte 2 to the last, so 255 narrows to 31, 63 and 31.
struct FromB8G8R8 {
    static const int SIZE = 3;
    Pixel operator()(const uint8_t* p) const { return {p[0] >> 3, p[1] >> 2, p[2] >> 3, 255}; }
};

struct FromA8B8G8R8 {
    static const int SIZE = 4;
    Pixel operator()(const uint8_t* p) const { return {p[0] >> 3, p[1] >> 2, p[2] >> 3, p[3]}; }
};

void blendPixel(Blend blend, const Pixel& s, uint8_t* dst) {
    const Pixel d = unpackR5G6B5(load16(dst));
    const int a = s.a;
    switch (blend) {
    case BLEND_COPY: store(dst, s.r, s.g, s.b); break;
    // Each channel is clamped to its own maximum, so a red of 20 plus 20 stores 31 instead of
    // carrying into green.
    case BLEND_ADD: store(dst, std::min(s.r + d.r, 31), std::min(s.g + d.g, 63), std::min(s.b + d.b, 31)); break;
    // The weights a and 255 - a are divided by 256, so a=128 over black gives red (0*127 +
    // 31*128)/256 = 15. Full alpha takes the direct store, which avoids the loss from the 255/256
    // scale, and zero alpha leaves the pixel as it was.
    case BLEND_ALPHA:
        if (a == 255)
            store(dst, s.r, s.g, s.b);
        else if (a != 0)
            store(dst, (d.r * (255 - a) + s.r * a) / 256, (d.g * (255 - a) + s.g * a) / 256,
                  (d.b * (255 - a) + s.b * a) / 256);
        break;
    // The source channels are taken as already scaled by alpha, so only the destination is
    // weighted by 255 - a.
    case BLEND_PREMULTIPLIED:
        if (a == 255)
            store(dst, s.r, s.g, s.b);
        else if (a != 0)
            store(dst, s.r + d.r * (255 - a) / 256, s.g + d.g * (255 - a) / 256, s.b + d.b * (255 - a) / 256);
        break;
    case BLEND_NONE: break;
    }
}

template <class Source>
void blit(const RenderState2D& state, void* dst, int dstPitch, const void* src, int srcPitch, int width, int height) {
    // The mode is resolved once per call, not once per pixel.
    const Blend blend = blendOf(state);
    if (blend == BLEND_NONE)
        return;
    const Source load;
    for (int y = 0; y < height; ++y) {
        // Row starts use 64-bit offsets, so a large y times pitch cannot overflow int, and a
        // negative pitch walks the rows upward.
        uint8_t* d = static_cast<uint8_t*>(dst) + int64_t(y) * dstPitch;
        const uint8_t* s = static_cast<const uint8_t*>(src) + int64_t(y) * srcPitch;
        for (int x = 0; x < width; ++x, d += 2, s += Source::SIZE)
            blendPixel(blend, load(s), d);
    }
}

} // namespace

void bitBlt(const RenderState2D& state, const SurfaceFormat& dstFormat, void* dst, int dstPitch,
            const SurfaceFormat& srcFormat, const void* src, int srcPitch, int width, int height) {
    // Empty or negative sizes return before any format dispatch or copy.
    if (width < 1 || height < 1)
        return;
    // Only these three sources into an R5G6B5 destination take the blended path. Any other pair,
    // or any other destination, falls through to the plain copy.
    if (dstFormat == SurfaceFormat::R5G6B5) {
        switch (srcFormat.type()) {
        case SurfaceFormat::R5G6B5: bitBltR5G6B5toR5G6B5(state, dst, dstPitch, src, srcPitch, width, height); return;
        case SurfaceFormat::B8G8R8: bitBltB8G8R8toR5G6B5(state, dst, dstPitch, src, srcPitch, width, height); return;
        case SurfaceFormat::A8B8G8R8:
            bitBltA8B8G8R8toR5G6B5(state, dst, dstPitch, src, srcPitch, width, height);
            return;
        default: break;
        }
    }
    dstFormat.copyPixels(dst, dstPitch, SurfaceFormat(), nullptr, srcFormat, src, srcPitch, SurfaceFormat(), nullptr,
                         width, height);
}

void fillRect(const RenderState2D& state, const SurfaceFormat& dstFormat, void* dst, int dstPitch, uint32_t colour,
              int width, int height) {
    // Any other destination format is left untouched.
    if (dstFormat == SurfaceFormat::R5G6B5)
        fillRectR5G6B5(state, dst, dstPitch, colour, width, height);
}

void bitBltR5G6B5toR5G6B5(const RenderState2D& state, void* dst, int dstPitch, const void* src, int srcPitch, int width,
                          int height) {
    if (width < 1 || height < 1)
        return;
    // An opaque source copies under every known pair but add.
    const Blend blend = blendOf(state);
    if (blend == BLEND_NONE)
        return;
    if (blend == BLEND_ADD) {
        blit<FromR5G6B5>(state, dst, dstPitch, src, srcPitch, width, height);
        return;
    }
    const int rowBytes = width * 2;
    // When both pitches equal the packed row width, for example 320 pixels in 640-byte rows, the
    // whole block is one contiguous copy.
    if (dstPitch == rowBytes && srcPitch == rowBytes) {
        std::memcpy(dst, src, size_t(rowBytes) * size_t(height));
        return;
    }
    // Otherwise the rows are copied one at a time, skipping the padding at the end of each row.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(dst) + int64_t(y) * dstPitch,
                    static_cast<const uint8_t*>(src) + int64_t(y) * srcPitch, size_t(rowBytes));
}

void bitBltB8G8R8toR5G6B5(const RenderState2D& state, void* dst, int dstPitch, const void* src, int srcPitch, int width,
                          int height) {
    blit<FromB8G8R8>(state, dst, dstPitch, src, srcPitch, width, height);
}

void bitBltA8B8G8R8toR5G6B5(const RenderState2D& state, void* dst, int dstPitch, const void* src, int srcPitch,
                            int width, int height) {
    blit<FromA8B8G8R8>(state, dst, dstPitch, src, srcPitch, width, height);
}

void fillRectR5G6B5(const RenderState2D&, void* dst, int dstPitch, uint32_t colour, int width, int height) {
    // The state is not read, and the fill always alpha-blends. Alpha comes from the top byte, and
    // zero alpha returns before any row is touched.
    const int a = int(colour >> 24);
    if (a == 0)
        return;
    // The top bits of the three lower bytes become the 5/6/5 channels, so 0xFFFF8000 gives 31 red,
    // 32 green and 0 blue.
    const Pixel c = {int(colour >> 19) & 31, int(colour >> 10) & 63, int(colour >> 3) & 31, a};
    for (int y = 0; y < height; ++y) {
        uint8_t* d = static_cast<uint8_t*>(dst) + int64_t(y) * dstPitch;
        for (int x = 0; x < width; ++x, d += 2)
            blendPixel(BLEND_ALPHA, c, d);
    }
}

} // namespace gr
