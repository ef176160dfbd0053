/*
 * Implements a fixed-function GL1 shader. Named setters store material colours, textures,
 * scale-bias and line width. Enum setters store one light and pass matrices to the context, while
 * blend and flags live in a Shared block. begin flushes the context's batch. beginPass then turns
 * the stored values into GL1_State and fixed-function calls: colour material, two texture units,
 * culling, blending, depth, one light and finally the model-view matrix.
 */
#include <gr/gl1/GL1_Shader_Default.h>

#include <gr/BaseTexture.h>
#include <gr/gl1/GL1_Context.h>
#include <gr/gl1/GL1_State.h>

#include <GL/glew.h>

#include <cstring>

namespace gr {

GL1_Shader_Default::GL1_Shader_Default(GL1_Context* context, const lang::String& name, int flags)
    : m_shared(new Shared(context, flags)), m_name(name) {}

void GL1_Shader_Default::setBlend(int src, int dst) {
    m_shared->m_blendFuncSrc = src;
    m_shared->m_blendFuncDst = dst;
}

// Names other than BASEMAP and BASEMAP1 are ignored.
void GL1_Shader_Default::setTexture(const char* name, BaseTexture* texture) {
    if (!std::strcmp(name, "BASEMAP"))
        m_baseMap = texture;
    else if (!std::strcmp(name, "BASEMAP1"))
        m_baseMap1 = texture;
}

void GL1_Shader_Default::setVector(const char* name, const math::float4& value) {
    if (!std::strcmp(name, "AMBIENTC"))
        m_ambient = value;
    else if (!std::strcmp(name, "DIFFUSEC"))
        m_diffuse = value;
    else if (!std::strcmp(name, "SPECULARC"))
        m_specular = value;
    else if (!std::strcmp(name, "SCALEBIAS"))
        m_scaleBias = value;
}

// All eight light-position slots write the one stored position, and all eight colour slots write
// the one colour, so the last value set is the one light 0 uses. CAMERAP reaches the context only
// when the shader sorts.
void GL1_Shader_Default::setVector(ParamType param, const math::float4& value) {
    if (param >= LIGHTP0 && param <= LIGHTP7)
        m_lightPosition = value;
    else if (param >= LIGHTC0 && param <= LIGHTC7)
        m_lightColor = value;
    else if (param == CAMERAP && m_shared->m_sort != SORT_NONE)
        m_shared->m_context->setSortCameraPosition(value);
}

void GL1_Shader_Default::setFloat(const char* name, float value) {
    if (!std::strcmp(name, "LINE_WIDTH"))
        m_lineWidth = value;
}

// Matrices are not kept here; they go to the context, which a later beginPass reads.
void GL1_Shader_Default::setMatrix(ParamType param, const math::float4x4& value) {
    GL1_Context* context = m_shared->m_context;
    if (param == WORLDTM)
        context->setWorldMatrix(value);
    else if (param == VIEWTM)
        context->setViewMatrix(value);
    else if (param == PROJTM)
        context->setProjection(value);
}

// Flushing first keeps queued batch items from being drawn with this shader's state; one pass is
// reported.
int GL1_Shader_Default::begin() {
    m_shared->m_context->flushBatch();
    return 1;
}

namespace {

// Binds texture on unit, or unbinds and disables the unit when there is none.
void setUnit(int unit, BaseTexture* texture) {
    GL1_State::setActiveTexture(unit);
    if (texture) {
        GL1_State::setCapability(GL_TEXTURE_2D, true);
        GL1_State::bindTexture(unit, texture->glTextureName());
    } else {
        GL1_State::bindTexture(unit, 0);
        GL1_State::setCapability(GL_TEXTURE_2D, false);
    }
}

} // namespace

// Without FLAG_TEXTURE both units are disabled, even when maps are set; unit 1 is used only when
// m_baseMap1 is set.
void GL1_Shader_Default::beginPass(int) {
    const int flags = m_shared->m_flags;
    if (flags & FLAG_COLOR) {
        GL1_State::setCapability(GL_COLOR_MATERIAL, true);
        glColor4f(m_diffuse.x, m_diffuse.y, m_diffuse.z, m_diffuse.w);
    } else {
        glColor4f(1, 1, 1, 1);
        GL1_State::setCapability(GL_COLOR_MATERIAL, false);
    }

    const bool textured = (flags & FLAG_TEXTURE) != 0;
    setUnit(0, textured ? m_baseMap : nullptr);
    BaseTexture* mask = textured ? m_baseMap1 : nullptr;
    setUnit(1, mask);
    if (mask) {
        // Colour of unit 0, alpha of both units multiplied (the default alpha combiner).
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    }

    GL1_State::setCapability(GL_NORMALIZE, true);
    GL1_State::setCapability(GL_ALPHA_TEST, false);
    GL1_State::setLineWidth(m_lineWidth);
    GL1_State::setCapability(GL_CULL_FACE, !(flags & FLAG_NOCULL));

    // The pair GL_ONE, GL_ZERO writes the source unchanged, so blending is turned off for it; any
    // other pair turns it on.
    const bool blend = m_shared->m_blendFuncSrc != GL_ONE || m_shared->m_blendFuncDst != GL_ZERO;
    GL1_State::setCapability(GL_BLEND, blend);
    if (blend)
        GL1_State::setBlendFunc(m_shared->m_blendFuncSrc, m_shared->m_blendFuncDst);

    // FLAG_NODEPTH turns off both testing and writing; otherwise LEQUAL testing lets a pass redraw
    // geometry at equal depth.
    if (flags & FLAG_NODEPTH) {
        GL1_State::setCapability(GL_DEPTH_TEST, false);
        GL1_State::setDepthMask(false);
    } else {
        GL1_State::setCapability(GL_DEPTH_TEST, true);
        GL1_State::setDepthFunc(GL_LEQUAL);
        GL1_State::setDepthMask(true);
    }

    GL1_Context* context = m_shared->m_context;
    if (flags & FLAG_LIGHTING) {
        GL1_State::setCapability(GL_LIGHTING, true);
        GL1_State::setCapability(GL_LIGHT0, true);
        // Light 0 is given in eye space: its position is transformed by the view alone.
        context->applyViewMatrix();
        static const float black[4] = {0, 0, 0, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, &m_lightPosition.x);
        glLightfv(GL_LIGHT0, GL_AMBIENT, &m_ambient.x);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, &m_lightColor.x);
        // The light has no specular colour, so the material's specular term adds nothing.
        glLightfv(GL_LIGHT0, GL_SPECULAR, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &m_specular.x);
    } else {
        GL1_State::setCapability(GL_LIGHTING, false);
    }

    // Loaded last, because applyViewMatrix above replaced the model-view matrix for lighting; the
    // scale-bias is folded into this matrix.
    context->applyModelViewMatrix(m_scaleBias);
}

} // namespace gr
