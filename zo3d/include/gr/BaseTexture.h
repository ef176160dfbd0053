#ifndef GR_BASETEXTURE_H
#define GR_BASETEXTURE_H

#include <gr/ContextObject.h>
#include <gr/SurfaceFormat.h>

namespace gr {

/** Common face of 2D and cube textures. */
class BaseTexture : public ContextObject {
public:
    explicit BaseTexture(ClassId classId) : ContextObject(classId) {}

    /** Size of the top mip level in pixels. */
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual SurfaceFormat format() const = 0;

    /** The OpenGL texture object that shaders bind; 0 for a texture that has none. */
    virtual unsigned int glTextureName() const { return 0; }
};

} // namespace gr

#endif
