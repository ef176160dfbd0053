#ifndef GR_SHADOWINGSURFACEDATA_H
#define GR_SHADOWINGSURFACEDATA_H

#include <gr/SurfaceFormat.h>
#include <lang/Array.h>
#include <lang/Object.h>

#include <cstdint>

namespace gr {

/** One recorded texture upload: the blt arguments and a copy of its pixels, for replay after a resume. */
class ShadowingSurfaceData : public lang::Object {
public:
    /** Copies format's getMemoryUsage(width, height) bytes of data; the source palette is not kept. */
    ShadowingSurfaceData(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
                         const SurfaceFormat& format, const SurfaceFormat& paletteFormat);

    int x, y;
    lang::Array<uint8_t> data;
    int pitch, mipLevel, width, height;
    SurfaceFormat format, paletteFormat;
};

} // namespace gr

#endif
