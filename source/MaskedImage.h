#ifndef MASKEDIMAGE_H
#define MASKEDIMAGE_H

#include <gr/Shader.h>
#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <math/float4.h>

namespace game {
class Sprite;
}
namespace gr {
class Context;
class Image;
}

/**
 * Object sprites drawn together with a mask texture laid over the world:
 * quads are transformed on the CPU as they are added and drawn as one
 * triangle list with one effect. The mask coordinates follow each corner's
 * world position, so neighbouring objects continue one pattern. A batch has
 * one mask and one sheet image: those of the last add. Frame thread only.
 */
class MaskedImage : public lang::Object {
public:
    /**
     * Loads the effect of the context's platform; other platforms get none.
     * @exception gr::GraphicsException and io::IOException from createShader.
     */
    explicit MaskedImage(gr::Context* context);
    ~MaskedImage() override;

    /** Adds the sprite with its pivot at (x, y) in the current render state, unless it lies off screen. */
    void add(float x, float y, gr::Image* mask, game::Sprite* sprite);
    /** Draws and empties the batch. Without an effect it only empties it. */
    void render();

    /** The quads collected so far. */
    int quads() const { return m_positions.size() / 6; }

private:
    gr::Context* m_context;
    lang::Ptr<gr::Shader> m_shader;
    gr::Image* m_mask;
    gr::Image* m_sheet;
    lang::Array<math::float4> m_positions;
    lang::Array<math::float4> m_maskUV;
    lang::Array<math::float4> m_spriteUV;

    void clear();
};

#endif
