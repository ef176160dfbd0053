/*
 * Runs the GL_State and GL1_State mirrors against a real OpenGL context from GL2Fixture and
 * GL1Fixture. After each step, expectMirrorMatchesDriver checks that the static sm_current mirror
 * agrees with what the driver reports. The tests change the driver behind the mirror's back and
 * expect sync to bring the two together again. They also push parsed pass states and static
 * setters through the mirror. Matrix and pixel readback pin down how GL1_State orders matrix
 * elements and how surface rows come back.
 */
#include <GL/glew.h>

#include <gr/gl/GL_State.h>
#include <gr/gl1/GL1_State.h>

#include "GLFixture.h"
#include "GLMirrorCheck.h"

#include <gtest/gtest.h>

#include <cstring>

using gr::GL1_State;
using gr::GL_State;

namespace {

// State a previous user of the context may have left behind.
void dirtyDirectly() {
    // Each call goes straight to GL, so the mirror keeps its old values; the new texture is left
    // bound on unit 3.
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE3);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glLineWidth(3);
    glClearColor(0.25f, 0.5f, 0.75f, 1);
}

class GLStateDriver : public GL2Fixture {};
class GL1StateDriver : public GL1Fixture {};

TEST_F(GLStateDriver, SyncMakesMirrorAndDriverAgree) {
    // The fresh context must already agree with the mirror, so a later mismatch can only come from
    // the dirtying and sync.
    expectMirrorMatchesDriver(GL_State::sm_current);
    dirtyDirectly();
    GL_State::sync();
    expectMirrorMatchesDriver(GL_State::sm_current);
}

TEST_F(GLStateDriver, PassStatesReachTheDriver) {
    // Each list is one pass's properties. The empty last one yields a default record, so its begin
    // must send back whatever the earlier passes changed.
    const std::initializer_list<std::pair<const char*, const char*>> passes[] = {
        {{"BlendFuncSrc", "SRC_ALPHA"}},
        {{"EnableBlending", "TRUE"}, {"BlendEquation", "FUNC_REVERSE_SUBTRACT"}, {"BlendFuncDst", "ONE"}},
        {{"EnableCulling", "FALSE"}, {"CullFace", "FRONT_AND_BACK"}, {"DepthFunc", "GEQUAL"}},
        {{"EnableDepthTest", "FALSE"}, {"EnableDepthMask", "FALSE"}, {"BlendFuncSrc", "ONE_MINUS_DST_ALPHA"}},
        {},
    };
    for (const auto& properties : passes) {
        GL_State pass;
        for (const auto& p : properties)
            pass.parse(p.first, p.second);
        // begin(false) sends only items that differ from sm_current, so the check covers both the
        // driver and the mirror taking the pass's values.
        pass.begin(false);
        expectMirrorMatchesDriver(GL_State::sm_current);
        const GL_State& c = GL_State::sm_current;
        EXPECT_TRUE(pass.m_enableCulling == c.m_enableCulling && pass.m_cullFace == c.m_cullFace &&
                    pass.m_enableDepthTest == c.m_enableDepthTest && pass.m_enableDepthMask == c.m_enableDepthMask &&
                    pass.m_depthFunc == c.m_depthFunc && pass.m_enableBlending == c.m_enableBlending &&
                    pass.m_blendEquation == c.m_blendEquation && pass.m_blendFuncSrc == c.m_blendFuncSrc &&
                    pass.m_blendFuncDst == c.m_blendFuncDst && pass.m_program == c.m_program);
    }
    // Static setters change items outside a pass record and must keep the mirror in step too.
    GL_State::setViewport(0, 0, 32, 16);
    GL_State::setScissor(1, 2, 3, 4);
    GL_State::setClearColor(1, 0, 0, 1);
    GL_State::bindTexture(2, 0);
    GL_State::setLineWidth(2);
    expectMirrorMatchesDriver(GL_State::sm_current);
}

// The scenarios of the fake OpenGL tests on the real driver, checked under apitrace by ext/gl_state_apitrace.py.
TEST_F(GLStateDriver, TracedScenarios) {
    GL_State source;
    source.parse("BlendFuncSrc", "SRC_ALPHA");
    markTrace("source-only pass");
    source.begin(false);
    markTrace("equal pass");
    // A copy of source is an equal pass, while the forced default pass sends every item
    // regardless.
    GL_State(source).begin(false);
    markTrace("forced pass");
    GL_State().begin(true);
    markTrace("end");
    expectMirrorMatchesDriver(GL_State::sm_current);
}

TEST_F(GL1StateDriver, SyncMakesMirrorAndDriverAgree) {
    expectMirrorMatchesDriver(GL1_State::sm_current);
    dirtyDirectly();
    // GL1 also mirrors fixed-function state that dirtyDirectly leaves alone: a texture capability
    // and a client array.
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    GL1_State::sync();
    expectMirrorMatchesDriver(GL1_State::sm_current);
    // The dither that the mirror always claimed off is now off in the driver too.
    EXPECT_FALSE(glIsEnabled(GL_DITHER));
}

TEST_F(GL1StateDriver, LoadedMatricesReadBackTransposed) {
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    // The array is taken row-major. m[1] = 2 is row 0, column 1, which GL's column-major readback
    // holds at actual[4]; hence the swapped indices below.
    GL1_State::loadMatrixf(m);
    GLfloat actual[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, actual);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m[4 * r + c], actual[4 * c + r]) << r << ", " << c;
    }
    GL1_State::setActiveTexture(1);
    // The mode goes into the mirror field directly rather than through a setter; the final mirror
    // check covers the texture matrix loaded next on unit 1.
    GL1_State::sm_current.m_matrixMode = GL_TEXTURE;
    GL1_State::loadMatrixf(m);
    GL1_State::setCapability(GL_BLEND, true);
    GL1_State::setCapability(GL_TEXTURE_2D, true);
    GL1_State::setClientActiveTexture(1);
    GL1_State::setClientState(GL_TEXTURE_COORD_ARRAY, true);
    GL1_State::setDepthFunc(GL_LEQUAL);
    GL1_State::setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL1_State::setFrontFace(GL_CW);
    expectMirrorMatchesDriver(GL1_State::sm_current);
}

TEST_F(GL1StateDriver, ScissoredClearReadsBackTopDown) {
    GL1_State::setClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GL1_State::setCapability(GL_SCISSOR_TEST, true);
    GL1_State::setScissor(0, 24, 64, 24); // OpenGL counts rows from the bottom
    GL1_State::setClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // readBack gives 64 by 48 RGBA rows top-down. The scissor covers GL rows 24 to 47, the upper
    // half, so red is at the first pixel and the first clear's blue at (47 * 64 + 63) * 4.
    const std::vector<uint8_t> pixels = surface().readBack();
    ASSERT_EQ(64u * 48 * 4, pixels.size());
    const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    EXPECT_EQ(0, std::memcmp(&pixels[0], red, 4)) << "top row";
    EXPECT_EQ(0, std::memcmp(&pixels[(47 * 64 + 63) * 4], blue, 4)) << "bottom row";
    expectMirrorMatchesDriver(GL1_State::sm_current);
}

TEST_F(GL1StateDriver, ExpectedErrorsAreAccepted) {
    // The scope counts GL errors raised while it lives; the invalid capability enum below must
    // raise exactly one.
    GLErrorScope scope;
    glEnable(GL_TEXTURE_2D + 1); // Mesa refuses the mirror's per-unit keys
    EXPECT_EQ(1, scope.errors());
}

} // namespace
