/*
 * Compares a back end's mirror of OpenGL state with what the driver reports, one glGet query per
 * item, with one overload for each back end. Small helpers read single integers or floats, limit
 * unit counts to the eight entries the mirror arrays hold, skip viewport and scissor boxes still
 * at the sentinel, and switch the active texture unit only for as long as a query needs it. The
 * GL1 overload also walks the capability map, the matrix stack slots of every unit and the client
 * array flags, restoring both unit selections afterwards.
 */
#include <GL/glew.h>

#include "GLMirrorCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// A mirror box equal to this is taken as not yet sent and is skipped.
const gr::Rect UNSENT(-10000, -10000, 10000, 10000);

GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLfloat real(GLenum name) {
    GLfloat value = 0;
    glGetFloatv(name, &value);
    return value;
}

// A driver with 32 units gives 8, matching the 8-entry binding arrays; one with 4 gives 4.
int units(GLenum limit) {
    return std::min(integer(limit), 8);
}

void expectBox(GLenum name, const gr::Rect& box) {
    if (box == UNSENT)
        return;
    GLint v[4];
    glGetIntegerv(name, v);
    EXPECT_EQ(box.left, v[0]) << std::hex << name;
    EXPECT_EQ(box.top, v[1]) << std::hex << name;
    // The driver reports x, y, width and height, while the mirror keeps edges, so right is x plus
    // width: viewport 0 0 64 48 expects right 64 and bottom 48.
    EXPECT_EQ(box.right, v[0] + v[2]) << std::hex << name;
    EXPECT_EQ(box.bottom, v[1] + v[3]) << std::hex << name;
}

void expectClearColor(const float (&color)[4]) {
    GLfloat v[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, v);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(color[i], v[i]) << "clear colour " << i;
}

// Per-unit bindings, asked with each unit active in turn.
void expectBindings(const uint32_t (&textures)[8], int count) {
    // Remembers the selected unit so the check leaves the driver's selection as it found it.
    const GLint active = integer(GL_ACTIVE_TEXTURE);
    for (int unit = 0; unit < count; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(GLint(textures[unit]), integer(GL_TEXTURE_BINDING_2D)) << "unit " << unit;
    }
    glActiveTexture(active);
}

} // namespace

void expectMirrorMatchesDriver(const gr::GL_State& m) {
    EXPECT_EQ(m.m_enableCulling, glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(m.m_cullFace, integer(GL_CULL_FACE_MODE));
    EXPECT_EQ(m.m_enableDepthTest, glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(m.m_enableDepthMask, integer(GL_DEPTH_WRITEMASK));
    EXPECT_EQ(m.m_depthFunc, integer(GL_DEPTH_FUNC));
    EXPECT_EQ(m.m_enableBlending, glIsEnabled(GL_BLEND));
    EXPECT_EQ(m.m_blendEquation, integer(GL_BLEND_EQUATION_RGB));
    // The mirror keeps one equation and one factor pair, so the RGB and alpha values must both
    // equal it.
    EXPECT_EQ(m.m_blendEquation, integer(GL_BLEND_EQUATION_ALPHA));
    EXPECT_EQ(m.m_blendFuncSrc, integer(GL_BLEND_SRC_RGB));
    EXPECT_EQ(m.m_blendFuncSrc, integer(GL_BLEND_SRC_ALPHA));
    EXPECT_EQ(m.m_blendFuncDst, integer(GL_BLEND_DST_RGB));
    EXPECT_EQ(m.m_blendFuncDst, integer(GL_BLEND_DST_ALPHA));
    EXPECT_EQ(GLint(m.m_program), integer(GL_CURRENT_PROGRAM));
    EXPECT_EQ(GLint(m.m_activeTexture), integer(GL_ACTIVE_TEXTURE));
    // The image-unit limit is what bounds the binding checks in the OpenGL 2.0 back end.
    expectBindings(m.m_textures, units(GL_MAX_TEXTURE_IMAGE_UNITS));
    EXPECT_EQ(m.m_lineWidth, real(GL_LINE_WIDTH));
    expectBox(GL_VIEWPORT, m.m_viewport);
    expectBox(GL_SCISSOR_BOX, m.m_scissor);
    expectClearColor(m.m_clearColor);
}

void expectMirrorMatchesDriver(const gr::GL1_State& m) {
    const int unitCount = units(GL_MAX_TEXTURE_UNITS);
    const GLint active = integer(GL_ACTIVE_TEXTURE);
    const GLint clientActive = integer(GL_CLIENT_ACTIVE_TEXTURE);
    EXPECT_EQ(GLint(m.m_activeTexture), active);
    EXPECT_EQ(GLint(m.m_clientActiveTexture), clientActive);

    // The map's iterator gives the capability enum through key() and its enabled flag through
    // value().
    for (auto it = m.m_caps.begin(); it != m.m_caps.end(); ++it) {
        const unsigned cap = it.key();
        // Array keys are checked through the client flags below, and coverage inversion is no capability.
        if (cap == GL_VERTEX_ARRAY || cap == GL_NORMAL_ARRAY || cap == GL_COLOR_ARRAY ||
            cap == GL_TEXTURE_COORD_ARRAY || cap == GL_SAMPLE_COVERAGE_INVERT)
            continue;
        // Keys GL_TEXTURE_2D to GL_TEXTURE_2D+7 stand for 2D texturing per unit: key
        // GL_TEXTURE_2D+2 checks GL_TEXTURE_2D with unit 2 active.
        if (cap >= GL_TEXTURE_2D && cap < GL_TEXTURE_2D + 8) {
            // Units beyond what the driver offers are not asked.
            if (int(cap - GL_TEXTURE_2D) >= unitCount)
                continue;
            glActiveTexture(GL_TEXTURE0 + (cap - GL_TEXTURE_2D));
            EXPECT_EQ(it.value(), glIsEnabled(GL_TEXTURE_2D)) << "2D texturing on unit " << cap - GL_TEXTURE_2D;
        } else {
            EXPECT_EQ(it.value(), glIsEnabled(cap)) << std::hex << "capability 0x" << cap;
        }
    }
    // Restores the unit that the 2D texturing checks changed.
    glActiveTexture(active);

    const GLenum matrixNames[3] = {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_TEXTURE_MATRIX};
    // Slot 0 is modelview, slot 1 projection, and slot 2 onward is the texture matrix of unit
    // slot-2; std::min maps every slot from 2 up to GL_TEXTURE_MATRIX, so slot 4 reads unit 2.
    for (int slot = 0; slot < 2 + unitCount; ++slot) {
        if (slot >= 2)
            glActiveTexture(GL_TEXTURE0 + slot - 2);
        // Transposed so its memory order matches the column-major array that glGetFloatv fills.
        const math::float4x4 expected = m.m_matrices[slot].transpose();
        GLfloat actual[16];
        glGetFloatv(matrixNames[std::min(slot, 2)], actual);
        EXPECT_EQ(0, std::memcmp(&expected, actual, sizeof actual)) << "matrix slot " << slot;
    }
    // Restores the unit changed for the texture matrix slots.
    glActiveTexture(active);
    EXPECT_EQ(GLint(m.m_glMatrixMode), integer(GL_MATRIX_MODE));

    expectBindings(m.m_textures, unitCount);
    for (int unit = 0; unit < unitCount; ++unit) {
        // GL_TEXTURE_COORD_ARRAY is a per-client-unit flag, so the client unit is switched rather
        // than the server one.
        glClientActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(m.m_texCoordArrayEnabled[unit], glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << "client unit " << unit;
    }
    glClientActiveTexture(clientActive);
    EXPECT_EQ(m.m_vertexArrayEnabled, glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(m.m_normalArrayEnabled, glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_EQ(m.m_colorArrayEnabled, glIsEnabled(GL_COLOR_ARRAY));

    EXPECT_EQ(GLint(m.m_blendFuncSrc), integer(GL_BLEND_SRC));
    EXPECT_EQ(GLint(m.m_blendFuncDst), integer(GL_BLEND_DST));
    // A depth function of 0 in the mirror means it has not been sent yet.
    if (m.m_depthFunc != 0) {
        EXPECT_EQ(GLint(m.m_depthFunc), integer(GL_DEPTH_FUNC));
    }
    EXPECT_EQ(GLint(m.m_frontFace), integer(GL_FRONT_FACE));
    EXPECT_EQ(GLint(m.m_arrayBuffer), integer(GL_ARRAY_BUFFER_BINDING));
    EXPECT_EQ(GLint(m.m_elementArrayBuffer), integer(GL_ELEMENT_ARRAY_BUFFER_BINDING));
    expectClearColor(m.m_clearColor);
    EXPECT_EQ(m.m_lineWidth, real(GL_LINE_WIDTH));
    EXPECT_EQ(m.m_depthMask, integer(GL_DEPTH_WRITEMASK));
    expectBox(GL_VIEWPORT, m.m_viewport);
    expectBox(GL_SCISSOR_BOX, m.m_scissor);
}
