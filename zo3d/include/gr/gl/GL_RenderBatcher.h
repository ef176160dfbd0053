#ifndef GR_GL_RENDERBATCHER_H
#define GR_GL_RENDERBATCHER_H

#include <gr/RenderState2D.h>
#include <lang/Array.h>
#include <math/float2.h>
#include <math/float3.h>
#include <math/float4.h>

namespace gr {

class Context;
class Image;
class Shader;

/**
 * Collects the context's 2D draws, already in clip space, and draws each
 * run of compatible ones with one dynamic primitive and one shader.
 */
class GL_RenderBatcher {
public:
    enum Type {
        TYPE_LINE = 0,  // 2 vertices per item
        TYPE_FILL = 1,  // 6 vertices from 4 corners
        TYPE_IMAGE = 2, // 6 vertices from 4 corners, textured
    };

    explicit GL_RenderBatcher(Context* context);
    virtual ~GL_RenderBatcher() = default;

    GL_RenderBatcher(const GL_RenderBatcher&) = delete;
    GL_RenderBatcher& operator=(const GL_RenderBatcher&) = delete;

    /**
     * Adds one item, first drawing the batch when the item cannot join it.
     * positions holds 2 line ends or 4 corners (top-left, top-right,
     * bottom-left, bottom-right); uvs and colours (0..255) are null or hold
     * one entry per point.
     */
    void render(Type type, Shader* shader, const math::float3* positions, const math::float2* uvs,
                const math::float4* colours, Image* image, int lineWidth);
    /**
     * Whether a draw may join the batch: same type, line width (lines),
     * image, shader and render-state key; any draw joins an empty batch.
     */
    bool isBatchable(Type type, Shader* shader, Image* image, int lineWidth, const RenderState2D& state) const;
    /** Appends without any test; the first item of a batch sets its type, shader, image, width and state. */
    void add(Type type, Shader* shader, const math::float3* positions, const math::float2* uvs,
             const math::float4* colours, Image* image, int lineWidth);
    /** Draws and empties the batch; the batch is emptied and flushing enabled again also when drawing throws. */
    void flush();
    /** Empties the batch without drawing it. */
    void reset();

    Image* getImage() const { return m_image; }
    void enableFlushing(bool enabled) { m_flushingEnabled = enabled; }
    /** Vertices waiting in the batch. */
    int pendingVertices() const { return m_positions.size(); }

protected:
    /** The batch's image and shader from its first item on; both null once it is emptied. */
    virtual void keep(Image*, Shader*) {}
    /** Line batches: the OpenGL line width through the mirror. */
    virtual void applyLineWidth(Shader* shader, int width);
    /** After the shader's begin(): its projection is the context's. */
    virtual void applyMatrices(Shader* shader);

private:
    void draw();

    RenderState2D m_renderState;
    Type m_type;
    Context* m_context;
    Image* m_image;
    Shader* m_shader;
    int m_lineWidth;
    lang::Array<math::float3> m_positions;
    lang::Array<math::float2> m_uvs;
    lang::Array<math::float4> m_colours;
    bool m_flushingEnabled;
};

} // namespace gr

#endif
