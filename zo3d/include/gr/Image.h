#ifndef GR_IMAGE_H
#define GR_IMAGE_H

#include <gr/ContextObject.h>
#include <gr/SurfaceFormat.h>

namespace math {
class float2;
}

namespace gr {

class Context;
class Shader;
class Texture;

/** A drawable 2D image backed by a texture that may be padded to a larger size. */
class Image : public ContextObject {
public:
    Image() : ContextObject(CLASSID_IMAGE) {}

    /**
     * Draws the source rectangle (srcX, srcY, srcWidth, srcHeight), in
     * pixels of the image's texture, as a width x height quad with its
     * top-left corner at (x, y), through ctx's 2D render state.
     */
    virtual void draw(Context* ctx, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight, float width,
                      float height) = 0;
    /** Draws the quad with four texture coordinates: top-left, top-right, bottom-left, bottom-right. */
    virtual void draw(Context* ctx, float x, float y, float width, float height, const math::float2* uv) = 0;
    /** As Texture::blt. */
    virtual void blt(int x, int y, const void* data, int pitch, int mipLevel, int width, int height,
                     const SurfaceFormat& format, const void* palette, const SurfaceFormat& paletteFormat) = 0;
    virtual void clear() = 0;
    /** The image's own size, as created, not padded. */
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual SurfaceFormat format() const = 0;
    virtual void getData(void** data, int* pitch) const = 0;
    virtual Texture* getTexture() const { return nullptr; }
    /** The shader that draws the image. */
    virtual Shader* getShader() const { return nullptr; }
};

} // namespace gr

#endif
