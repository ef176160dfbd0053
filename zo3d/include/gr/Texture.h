#ifndef GR_TEXTURE_H
#define GR_TEXTURE_H

#include <gr/BaseTexture.h>
#include <gr/Rect.h>
#include <lang/String.h>

namespace gr {

/** A 2D texture with mip levels. */
class Texture : public BaseTexture {
public:
    Texture() : BaseTexture(CLASSID_TEXTURE) {}

    /**
     * Writes a width x height rectangle of pixels given in format at (x, y)
     * of mipLevel (0 is the full-size level). pitch is the source's bytes
     * per row; palette and paletteFormat describe the source palette of
     * palettized formats.
     */
    virtual void blt(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
                     const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) = 0;
    virtual void clear() = 0;
    /** (0, 0, width(), height()). */
    virtual Rect rect() const = 0;
    /** Reads back the pixels and the pitch. */
    virtual void getData(void** data, int* pitch) const = 0;
    /** The file the texture was loaded from, or empty. */
    virtual const lang::String& getName() const = 0;
    virtual void setName(const lang::String& name) = 0;
};

} // namespace gr

#endif
