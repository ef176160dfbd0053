/*
 * Helpers shared by the SurfaceFormat tests: a byte-vector type, little-endian packing and reading
 * of integers, and float-to-bits reinterpretation by memcpy. It also provides convert, which runs
 * one pixel-run copy into a buffer larger than any run needs. That buffer is prefilled with a
 * marker byte, so tests can check both the result and that nothing past it was written.
 */
#ifndef ZO3D_TESTS_SURFACEFORMATTESTUTIL_H
#define ZO3D_TESTS_SURFACEFORMATTESTUTIL_H

#include <gr/SurfaceFormat.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace sftest {

typedef std::vector<uint8_t> Bytes;

/** n little-endian bytes of v. */
inline Bytes le(uint64_t v, int n) {
    Bytes b(static_cast<size_t>(n));
    // Byte i takes bits 8i to 8i+7, so le(0x1234, 2) is {0x34, 0x12}. n may be up to 8.
    for (int i = 0; i < n; ++i)
        b[size_t(i)] = uint8_t(v >> (8 * i));
    return b;
}

// The inverse of le, for n up to 4, the width of the result.
inline uint32_t readLE(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

inline uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float bitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

inline Bytes floatBytes(std::initializer_list<float> values) {
    Bytes b;
    for (float f : values) {
        Bytes one = le(floatBits(f), 4);
        b.insert(b.end(), one.begin(), one.end());
    }
    return b;
}

/** A run conversion into a buffer prefilled with fill (count pixels, plus slack to catch overruns). */
inline Bytes convert(gr::SurfaceFormat dst, gr::SurfaceFormat src, const Bytes& in, int count,
                     gr::SurfaceFormat srcPaletteFormat = gr::SurfaceFormat(), const void* srcPalette = nullptr,
                     gr::SurfaceFormat dstPaletteFormat = gr::SurfaceFormat(), const void* dstPalette = nullptr,
                     uint8_t fill = 0xAB) {
    // 16 bytes per pixel covers the widest format, 128-bit A32B32G32R32F. Another 16 bytes of fill
    // sit past any run. The copy itself is the pixel-count overload of copyPixels.
    Bytes out(size_t(count) * 16 + 16, fill);
    dst.copyPixels(out.data(), dstPaletteFormat, dstPalette, src, in.data(), srcPaletteFormat, srcPalette, count);
    return out;
}

} // namespace sftest

#endif
