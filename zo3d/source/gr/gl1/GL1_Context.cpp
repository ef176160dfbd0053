#include <gr/gl1/GL1_Context.h>

#include <gr/gl1/GL1_Shader.h>
#include <gr/gl1/GL1_State.h>

#include <GL/glew.h>

namespace gr {

GL1_Context::GL1_Context()
    : m_worldMatrix(1.f), m_viewMatrix(1.f), m_modelViewMatrix(1.f), m_matricesDirty(false),
      m_sortCameraPosition(0, 0, 0, 0) {}

math::float4x4 GL1_Context::scaleBiased(const math::float4x4& m, const math::float4& scaleBias) {
    math::float4x4 out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = m.m[r][c] * scaleBias.x;
        out.m[r][3] = m.m[r][3] + m.m[r][0] * scaleBias.y + m.m[r][1] * scaleBias.z + m.m[r][2] * scaleBias.w;
    }
    return out;
}

void GL1_Context::setWorldMatrix(const math::float4x4& world) {
    m_worldMatrix = world;
    m_matricesDirty = true;
}

void GL1_Context::setViewMatrix(const math::float4x4& view) {
    m_viewMatrix = view;
    m_matricesDirty = true;
}

void GL1_Context::applyViewMatrix() {
    GL1_State::sm_current.m_matrixMode = GL_MODELVIEW;
    GL1_State::loadMatrixf(&m_viewMatrix.m[0][0]);
}

void GL1_Context::applyModelViewMatrix(const math::float4& scaleBias) {
    if (m_matricesDirty) {
        m_modelViewMatrix = m_viewMatrix * m_worldMatrix;
        m_matricesDirty = false;
    }
    const math::float4x4 loaded = scaleBiased(m_modelViewMatrix, scaleBias);
    GL1_State::sm_current.m_matrixMode = GL_MODELVIEW;
    GL1_State::loadMatrixf(&loaded.m[0][0]);
}

void GL1_Context::addShaderTemplate(GL1_Shader* shader) {
    m_shaderTemplates.add(shader);
}

void GL1_Context::removeShaderTemplates() {
    m_shaderTemplates.clear();
}

} // namespace gr
