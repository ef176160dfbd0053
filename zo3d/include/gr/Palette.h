#ifndef GR_PALETTE_H
#define GR_PALETTE_H

#include <gr/ContextObject.h>
#include <gr/SurfaceFormat.h>

namespace gr {

/** Colour entries of palettized textures. */
class Palette : public ContextObject {
public:
    Palette() : ContextObject(CLASSID_PALETTE) {}

    /** Stores count colours given in format as entries first .. first + count - 1. */
    virtual void setEntries(int first, const void* data, const SurfaceFormat& format, int count) = 0;
    /** Writes entries first .. first + count - 1 to data in format. */
    virtual void getEntries(int first, void* data, const SurfaceFormat& format, int count) = 0;
    virtual int entries() const = 0;
};

} // namespace gr

#endif
