/*
 * Collects 2D quads and lines into position, UV and colour arrays and draws them as one dynamic
 * primitive. render flushes first whenever a new item cannot join the current batch, then add
 * stores it. The first item of a batch fixes its type, shader, image, line width and a copy of the
 * render state. flush calls draw, and FlushScope empties the batch afterwards even if draw throws.
 * draw uploads the arrays, sets clip and projection from the saved state, binds the shader
 * parameters and runs every pass of the shader.
 */
#include <gr/gl/GL_RenderBatcher.h>

#include <gr/Context.h>
#include <gr/Image.h>
#include <gr/Primitive.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <gr/gl/GL_State.h>

namespace gr {

namespace {

// The two triangles of a quad: (top-left, top-right, bottom-left), (bottom-left, top-right, bottom-right).
const int QUAD_CORNERS[6] = {0, 1, 2, 2, 1, 3};

template <class T>
void append(lang::Array<T>& out, const T* items, bool quad) {
    // A null array adds nothing, so a batch without UVs or colours keeps those arrays empty and
    // draw leaves them out of the vertex format.
    if (!items)
        return;
    // A line adds its two endpoints, while a quad expands into six vertices, so three quads give
    // 18 positions.
    if (!quad) {
        out.add(items[0]);
        out.add(items[1]);
        return;
    }
    for (int corner : QUAD_CORNERS)
        out.add(items[corner]);
}

/** Empties the batch and lets it flush again, however the draw ends. */
class FlushScope {
public:
    // While the batch draws, flush returns at once, so a flush requested during drawing does not
    // redraw the same batch.
    explicit FlushScope(GL_RenderBatcher& batcher) : m_batcher(batcher) { m_batcher.enableFlushing(false); }
    ~FlushScope() {
        m_batcher.reset();
        m_batcher.enableFlushing(true);
    }

    FlushScope(const FlushScope&) = delete;
    FlushScope& operator=(const FlushScope&) = delete;

private:
    GL_RenderBatcher& m_batcher;
};

/** The shader's end() follows its begin() also when a pass throws. */
class ShaderScope {
public:
    explicit ShaderScope(Shader* shader) : m_shader(shader), m_passes(shader->begin()) {}
    ~ShaderScope() noexcept(false) { m_shader->end(); }
    int passes() const { return m_passes; }

    ShaderScope(const ShaderScope&) = delete;
    ShaderScope& operator=(const ShaderScope&) = delete;

private:
    Shader* m_shader;
    int m_passes;
};

/** A begun pass ends also when its drawing throws, so no stale program stays current. */
class PassScope {
public:
    PassScope(Shader* shader, int pass) : m_shader(shader) { m_shader->beginPass(pass); }
    ~PassScope() noexcept(false) { m_shader->endPass(); }

    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    Shader* m_shader;
};

} // namespace

GL_RenderBatcher::GL_RenderBatcher(Context* context)
    : m_type(TYPE_IMAGE), m_context(context), m_image(nullptr), m_shader(nullptr), m_lineWidth(1),
      m_flushingEnabled(true) {}

void GL_RenderBatcher::render(Type type, Shader* shader, const math::float3* positions, const math::float2* uvs,
                              const math::float4* colours, Image* image, int lineWidth) {
    // Counts every image request, whether or not it batches; flush counts flushes separately.
    if (type == TYPE_IMAGE)
        m_context->statistics().renderedImages += 1;
    // The flush must come before add, because add records the batch keys only when the batch is
    // empty.
    if (!isBatchable(type, shader, image, lineWidth, m_context->getRenderState2D()))
        flush();
    add(type, shader, positions, uvs, colours, image, lineWidth);
}

// An empty batch accepts anything. Line width matters only for lines, so two image quads with
// widths 1 and 3 still batch together.
bool GL_RenderBatcher::isBatchable(Type type, Shader* shader, Image* image, int lineWidth,
                                   const RenderState2D& state) const {
    if (m_positions.size() == 0)
        return true;
    // The shader counts: a translucent fill drawn with an opaque batch's shader would not blend.
    return type == m_type && (type != TYPE_LINE || lineWidth == m_lineWidth) && image == m_image &&
           shader == m_shader && m_renderState.sameBatch(state);
}

void GL_RenderBatcher::add(Type type, Shader* shader, const math::float3* positions, const math::float2* uvs,
                           const math::float4* colours, Image* image, int lineWidth) {
    // The first item fixes the batch keys. The saved render state later supplies the clip rect and
    // alpha factor at draw time.
    if (m_positions.size() == 0) {
        m_type = type;
        m_shader = shader;
        m_image = image;
        m_lineWidth = lineWidth;
        m_renderState = m_context->getRenderState2D();
        keep(image, shader);
    }
    // Every type other than lines is treated as a quad.
    const bool quad = type != TYPE_LINE;
    append(m_positions, positions, quad);
    append(m_uvs, uvs, quad);
    append(m_colours, colours, quad);
}

void GL_RenderBatcher::flush() {
    // After reset both image and shader are null, so an empty batch draws nothing.
    if (!m_flushingEnabled || (!m_image && !m_shader))
        return;
    if (m_type == TYPE_IMAGE)
        m_context->statistics().renderedImageFlushes += 1;
    FlushScope scope(*this);
    draw();
}

void GL_RenderBatcher::draw() {
    const int count = m_positions.size();
    VertexFormat format;
    // Positions are always present; UV and colour attributes are added only when their arrays hold
    // data.
    format.addPosition(VertexFormat::V3_32);
    if (m_uvs.size() > 0)
        format.addTextureCoordinate(VertexFormat::V2_32);
    if (m_colours.size() > 0)
        format.addDiffuse(VertexFormat::V4_8);
    Primitive* primitive = m_context->getDynamicPrimitive(
        m_type == TYPE_LINE ? Primitive::PRIM_LINES : Primitive::PRIM_TRIANGLES, format, count, 0);
    {
        // The lock is scoped so that it is released before rendering.
        ContextObject::Lock lock(primitive, ContextObject::LOCK_WRITE);
        primitive->setVertexData(VertexFormat::DT_POSITION, 0, m_positions.begin(), VertexFormat::V3_32, count);
        if (m_uvs.size() > 0)
            primitive->setVertexData(VertexFormat::DT_TEX0, 0, m_uvs.begin(), VertexFormat::V2_32, count);
        if (m_colours.size() > 0)
            primitive->setVertexData(VertexFormat::DT_DIFFUSE, 0, m_colours.begin(), VertexFormat::V4_32, count);
        primitive->setVertexRangeBegin(0);
        primitive->setVertexRangeEnd(count);
    }
    // The clip rect comes from the state saved with the batch, not from the context's current
    // state.
    m_context->setClipRect(m_renderState.clipRect);
    m_context->setOrthographicProjection();
    if (m_type == TYPE_LINE)
        applyLineWidth(m_shader, m_lineWidth);

    // Parameters are stored on the shader and reach the program only when each pass begins.
    m_shader->setFloat("ALPHA_FACTOR", m_renderState.alphaFactor);
    if (m_image)
        m_shader->setTexture("BASEMAP", m_image->getTexture());
    primitive->setShader(m_shader);
    // When begin reports zero passes, nothing is rendered.
    ShaderScope shader(m_shader);
    applyMatrices(m_shader);
    for (int pass = 0; pass < shader.passes(); ++pass) {
        PassScope begun(m_shader, pass);
        primitive->render();
    }
}

void GL_RenderBatcher::reset() {
    m_flushingEnabled = false;
    m_positions.clear();
    m_uvs.clear();
    m_colours.clear();
    m_image = nullptr;
    m_shader = nullptr;
    keep(nullptr, nullptr);
    // Flushing is left enabled on return, whatever it was before.
    m_flushingEnabled = true;
}

void GL_RenderBatcher::applyLineWidth(Shader*, int width) {
    // The shader argument is unused; the width goes straight to the GL state.
    GL_State::setLineWidth(float(width));
}

void GL_RenderBatcher::applyMatrices(Shader* shader) {
    // Only the projection matrix is set; positions are already in clip space.
    shader->setMatrix(Shader::PROJTM, m_context->projectionTransform());
}

} // namespace gr
