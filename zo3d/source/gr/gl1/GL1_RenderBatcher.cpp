/*
 * Adapts the shared batcher to GL1 shaders: line width goes through the LINE_WIDTH float, and
 * batches load identity world and view matrices, so corners are taken as already transformed.
 */
#include <gr/gl1/GL1_RenderBatcher.h>

#include <gr/gl1/GL1_Context.h>

namespace gr {

GL1_RenderBatcher::GL1_RenderBatcher(GL1_Context* context) : GL_RenderBatcher(context) {}

void GL1_RenderBatcher::keep(Image* image, Shader* shader) {
    m_heldImage = image;
    m_heldShader = shader;
}

void GL1_RenderBatcher::applyLineWidth(Shader* shader, int width) {
    shader->setFloat("LINE_WIDTH", float(width));
}

void GL1_RenderBatcher::applyMatrices(Shader* shader) {
    const math::float4x4 identity(1.f);
    shader->setMatrix(Shader::WORLDTM, identity);
    shader->setMatrix(Shader::VIEWTM, identity);
}

} // namespace gr
