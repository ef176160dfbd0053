/*
 * Keeps a copy of one texture upload for replay: the rectangle, level and formats, plus
 * getMemoryUsage(width, height) bytes copied from pixels; a zero size reads nothing.
 */
#include <gr/gl/ShadowingSurfaceData.h>

#include <cstring>

namespace gr {

ShadowingSurfaceData::ShadowingSurfaceData(int x0, int y0, const void* pixels, int pitch0, int mipLevel0, int width0,
                                           int height0, const SurfaceFormat& format0,
                                           const SurfaceFormat& paletteFormat0)
    : x(x0), y(y0), pitch(pitch0), mipLevel(mipLevel0), width(width0), height(height0), format(format0),
      paletteFormat(paletteFormat0) {
    data.resize(format.getMemoryUsage(width, height));
    if (data.size() > 0)
        std::memcpy(data.begin(), pixels, size_t(data.size()));
}

} // namespace gr
