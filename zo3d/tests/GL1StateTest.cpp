/*
 * Checks GL1_State, the mirror of fixed-function OpenGL state, against the recording fake from
 * GLFake.h. The static setters compare each request with sm_current and reach the fake only when a
 * value changes. The tests read the fake's call text to see which calls went out and in what
 * order. Every test starts from a reset fake and from newly built sm_current and sm_defaults.
 * expectSameMirror compares two mirrors field by field and is shared by the copy, sync and refusal
 * tests.
 */
#include <gr/GraphicsException.h>
#include <gr/gl1/GL1_State.h>

#include "GLFake.h"
#include "ImageTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using gr::GL1_State;

namespace {

// The capability keys in their order of insertion, from GLEW's header.
const unsigned CAPS[] = {
    GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMALIZE, GL_RESCALE_NORMAL,
    GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5, GL_FOG,
    GL_LIGHTING, GL_COLOR_MATERIAL, GL_LIGHT0, GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_CULL_FACE,
    GL_POLYGON_OFFSET_FILL, GL_MULTISAMPLE, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_ALPHA_TO_ONE,
    GL_SAMPLE_COVERAGE, GL_SAMPLE_COVERAGE_INVERT, 0x0DE1, 0x0DE2, 0x0DE3, 0x0DE4, 0x0DE5, 0x0DE6, 0x0DE7, 0x0DE8,
    GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_DEPTH_TEST, GL_BLEND, GL_DITHER, GL_COLOR_LOGIC_OP,
};
// Keeps CAPS in step with the 40 entries the Defaults test expects a fresh capability table to
// hold.
static_assert(sizeof CAPS / sizeof CAPS[0] == 40, "forty capability keys");

// SetUp is also called directly between the cases of SettersCallOnlyOnChange, so each case starts
// from the same fresh mirror and an empty call list.
class GL1State : public ::testing::Test {
protected:
    void SetUp() override {
        glfake::reset();
        // sm_current and sm_defaults are static, so without these assignments a value set by an
        // earlier test would stay and hide the call a later test expects.
        GL1_State::sm_current = GL1_State();
        GL1_State::sm_defaults = GL1_State();
    }
};

// Formats one expected call with up to two unsigned arguments and adds a newline, so the pieces
// concatenate into the fake's call text; for example, line("glBindTexture(0x%x, %u)", 0xde1, 2)
// gives "glBindTexture(0xde1, 2)\n". b is passed even when the format has one conversion, and it
// is then ignored. snprintf truncates text longer than 127 characters.
std::string line(const char* format, unsigned a, unsigned b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return std::string(text) + "\n";
}

// Compares the tables by lookup and the other fields one by one instead of comparing whole
// objects, because m_caps is a table whose storage may differ between equal mirrors.
void expectSameMirror(const GL1_State& a, const GL1_State& b) {
    EXPECT_EQ(a.m_caps.size(), b.m_caps.size());
    // Only the keys in CAPS are compared by value; an extra key such as GL_LIGHT1 shows up only
    // through the size check above.
    for (unsigned cap : CAPS)
        EXPECT_EQ(a.m_caps.get(cap), b.m_caps.get(cap)) << std::hex << cap;
    EXPECT_EQ(0, std::memcmp(a.m_matrices, b.m_matrices, sizeof a.m_matrices));
    EXPECT_TRUE(a.m_viewport == b.m_viewport);
    EXPECT_TRUE(a.m_scissor == b.m_scissor);
    // Ten unsigned fields in a fixed order; a failure names the index into this list.
    const uint32_t wordsA[] = {a.m_clientActiveTexture, a.m_activeTexture, a.m_blendFuncSrc,   a.m_blendFuncDst,
                               a.m_depthFunc,           a.m_frontFace,     a.m_glMatrixMode,   a.m_matrixMode,
                               a.m_arrayBuffer,         a.m_elementArrayBuffer};
    const uint32_t wordsB[] = {b.m_clientActiveTexture, b.m_activeTexture, b.m_blendFuncSrc,   b.m_blendFuncDst,
                               b.m_depthFunc,           b.m_frontFace,     b.m_glMatrixMode,   b.m_matrixMode,
                               b.m_arrayBuffer,         b.m_elementArrayBuffer};
    // The bound of 10 is the length of wordsA and wordsB, and it must follow any change to them.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(wordsA[i], wordsB[i]) << "word " << i;
    EXPECT_EQ(0, std::memcmp(a.m_textures, b.m_textures, sizeof a.m_textures));
    EXPECT_EQ(0, std::memcmp(a.m_texCoordArrayEnabled, b.m_texCoordArrayEnabled, sizeof a.m_texCoordArrayEnabled));
    EXPECT_EQ(a.m_vertexArrayEnabled, b.m_vertexArrayEnabled);
    EXPECT_EQ(a.m_normalArrayEnabled, b.m_normalArrayEnabled);
    EXPECT_EQ(a.m_colorArrayEnabled, b.m_colorArrayEnabled);
    EXPECT_EQ(0, std::memcmp(a.m_clearColor, b.m_clearColor, sizeof a.m_clearColor));
    EXPECT_EQ(a.m_lineWidth, b.m_lineWidth);
    EXPECT_EQ(a.m_depthMask, b.m_depthMask);
}

// A fresh state holds every CAPS key, and of those only GL_MULTISAMPLE is enabled.
TEST_F(GL1State, Defaults) {
    const GL1_State s;
    EXPECT_EQ(40, s.m_caps.size());
    for (unsigned cap : CAPS) {
        EXPECT_TRUE(s.m_caps.containsKey(cap)) << std::hex << cap;
        EXPECT_EQ(cap == GL_MULTISAMPLE, s.m_caps.get(cap)) << std::hex << cap;
    }
    // A key that was never inserted reads as false instead of failing.
    EXPECT_FALSE(s.m_caps.get(GL_LIGHT1)); // absent
    for (const math::float4x4& m : s.m_matrices)
        EXPECT_EQ(0, std::memcmp(&m, &GL1_State::IDENTITY, sizeof m));
    // These spot checks make sure IDENTITY is really an identity, so the memcmp above against it
    // proves something.
    EXPECT_EQ(1.0f, GL1_State::IDENTITY.m[3][3]);
    EXPECT_EQ(0.0f, GL1_State::IDENTITY.m[0][3]);
    EXPECT_TRUE(s.m_viewport == gr::Rect(-10000, -10000, 10000, 10000));
    EXPECT_TRUE(s.m_scissor == gr::Rect(-10000, -10000, 10000, 10000));
    EXPECT_EQ(unsigned(GL_TEXTURE0), s.m_clientActiveTexture);
    EXPECT_EQ(unsigned(GL_TEXTURE0), s.m_activeTexture);
    EXPECT_EQ(unsigned(GL_ONE), s.m_blendFuncSrc);
    EXPECT_EQ(unsigned(GL_ZERO), s.m_blendFuncDst);
    // m_depthFunc starts at 0, which differs from GL_LESS, so the first setDepthFunc below counts
    // as a change.
    EXPECT_EQ(0u, s.m_depthFunc);
    EXPECT_EQ(unsigned(GL_CCW), s.m_frontFace);
    EXPECT_EQ(unsigned(GL_MODELVIEW), s.m_glMatrixMode);
    EXPECT_EQ(unsigned(GL_MODELVIEW), s.m_matrixMode);
    EXPECT_EQ(1.0f, s.m_lineWidth);
    EXPECT_EQ(1, s.m_depthMask);
    // The first depth function request always reaches OpenGL.
    GL1_State::setDepthFunc(GL_LESS);
    EXPECT_EQ(line("glDepthFunc(0x%x)", GL_LESS), glfake::callText());
}

TEST_F(GL1State, ReleaseEmptiesBothTables) {
    GL1_State::setLineWidth(2);
    // release empties the capability tables of both statics but keeps their other fields, as the
    // line width check below shows.
    GL1_State::release();
    for (const GL1_State* s : {&GL1_State::sm_current, &GL1_State::sm_defaults}) {
        EXPECT_EQ(0, s->m_caps.size());
        for (unsigned cap : CAPS)
            EXPECT_FALSE(s->m_caps.get(cap)) << std::hex << cap;
    }
    EXPECT_EQ(2.0f, GL1_State::sm_current.m_lineWidth); // the other fields stay
    // GL_MULTISAMPLE now reads disabled, so enabling it is sent.
    glfake::clearCalls();
    // After release, get returns false for GL_MULTISAMPLE, so the setter sees a change and sends
    // glEnable even though OpenGL last had it enabled.
    GL1_State::setCapability(GL_MULTISAMPLE, true);
    EXPECT_EQ(line("glEnable(0x%x)", GL_MULTISAMPLE), glfake::callText());
}

TEST_F(GL1State, CopyAssignmentCopiesEveryEntry) {
    GL1_State::setCapability(GL_BLEND, true);
    GL1_State::setCapability(GL_MULTISAMPLE, false);
    // GL_LIGHT1 is not among the default keys, so this grows the table to 41 entries; the copy
    // must carry the extra key.
    GL1_State::setCapability(GL_LIGHT1, true);
    GL1_State::setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL1_State::bindBuffer(GL_ARRAY_BUFFER, 2);
    GL1_State copy;
    copy = GL1_State::sm_current;
    expectSameMirror(GL1_State::sm_current, copy);
    EXPECT_TRUE(copy.m_caps.get(GL_LIGHT1));
    // Changing the copy leaves sm_current unchanged, which shows that assignment gives the copy
    // its own table.
    copy.m_caps.put(GL_BLEND, false); // the copy has tables of its own
    EXPECT_TRUE(GL1_State::sm_current.m_caps.get(GL_BLEND));

    // Assigning the defaults back must remove GL_LIGHT1 again; expectSameMirror sees this as the
    // table size returning to 40.
    GL1_State::sm_current = GL1_State::sm_defaults;
    expectSameMirror(GL1_State(), GL1_State::sm_current);
}

TEST_F(GL1State, LoadMatrixf) {
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    // The expected text lists m[0], m[4], m[8], m[12] first, then m[1], m[5], and so on, for the
    // sixteen values 1 to 16 passed in.
    const char* transposed = "glLoadMatrixf(1 5 9 13, 2 6 10 14, 3 7 11 15, 4 8 12 16)\n";

    GL1_State::loadMatrixf(m);
    // The mode is already GL_MODELVIEW and the matrix is unchanged, so the second load sends
    // nothing.
    GL1_State::loadMatrixf(m);
    EXPECT_EQ(transposed, glfake::callText()) << "same mode and matrix twice: one call, no glMatrixMode";
    EXPECT_EQ(0, std::memcmp(&GL1_State::sm_current.m_matrices[0], m, sizeof m));

    glfake::clearCalls();
    // Writing m_matrixMode directly changes only the requested mode; loadMatrixf compares it with
    // m_glMatrixMode and sends glMatrixMode before the load.
    GL1_State::sm_current.m_matrixMode = GL_PROJECTION;
    GL1_State::loadMatrixf(m);
    GL1_State::sm_current.m_matrixMode = GL_MODELVIEW;
    // The identity differs from m, which slot 0 now holds, so this load is sent after the switch
    // back to GL_MODELVIEW.
    GL1_State::loadMatrixf(&GL1_State::IDENTITY.m[0][0]);
    EXPECT_EQ(line("glMatrixMode(0x%x)", GL_PROJECTION) + transposed + line("glMatrixMode(0x%x)", GL_MODELVIEW) +
                  "glLoadMatrixf(1 0 0 0, 0 1 0 0, 0 0 1 0, 0 0 0 1)\n",
              glfake::callText());

    // A texture matrix for unit 1 fills slot 3 and leaves slot 2 alone.
    glfake::clearCalls();
    // setActiveTexture sends its call at once, which is why glActiveTexture comes before
    // glMatrixMode in the expected text.
    GL1_State::setActiveTexture(1);
    GL1_State::sm_current.m_matrixMode = GL_TEXTURE;
    GL1_State::loadMatrixf(m);
    EXPECT_EQ(line("glActiveTexture(0x%x)", GL_TEXTURE1) + line("glMatrixMode(0x%x)", GL_TEXTURE) + transposed,
              glfake::callText());
    // A texture matrix is stored in slot 2 plus the active unit, so unit 1 writes slot 3.
    EXPECT_EQ(0, std::memcmp(&GL1_State::sm_current.m_matrices[3], m, sizeof m));
    EXPECT_EQ(0, std::memcmp(&GL1_State::sm_current.m_matrices[2], &GL1_State::IDENTITY, sizeof m));
}

TEST_F(GL1State, TexturingIsKeptPerUnit) {
    GL1_State::setActiveTexture(2);
    GL1_State::setCapability(GL_TEXTURE_2D, true);
    GL1_State::setCapability(GL_TEXTURE_2D, true);
    GL1_State::setActiveTexture(0);
    GL1_State::setCapability(GL_TEXTURE_2D, true);
    // The texturing flag of each unit is stored under GL_TEXTURE_2D plus the unit number. Naming
    // unit 5's key directly makes the setter activate unit 5 and send glEnable of GL_TEXTURE_2D
    // there. The second identical request sends nothing.
    GL1_State::setCapability(GL_TEXTURE_2D + 5, true); // a unit's own key never reaches OpenGL
    GL1_State::setCapability(GL_TEXTURE_2D + 5, true);
    EXPECT_EQ("glActiveTexture(0x84c2)\nglEnable(0xde1)\nglActiveTexture(0x84c0)\nglEnable(0xde1)\n"
              "glActiveTexture(0x84c5)\nglEnable(0xde1)\n",
              glfake::callText());
    EXPECT_TRUE(GL1_State::sm_current.m_caps.get(GL_TEXTURE_2D + 2));
    // Unit 1 was never touched, so its key stays false.
    EXPECT_FALSE(GL1_State::sm_current.m_caps.get(GL_TEXTURE_2D + 1));
    EXPECT_TRUE(GL1_State::sm_current.m_caps.get(GL_TEXTURE_2D + 5));
}

// Each case picks a value that differs from the default, runs its setter twice and expects exactly
// one call. For example, bindTexture(0, 2) sends no glActiveTexture because unit 0 is already
// active.
TEST_F(GL1State, SettersCallOnlyOnChange) {
    const struct {
        std::function<void()> set;
        std::string call;
    } cases[] = {
        {[] { GL1_State::setCapability(GL_BLEND, true); }, line("glEnable(0x%x)", GL_BLEND)},
        {[] { GL1_State::setCapability(GL_VERTEX_ARRAY, true); }, line("glEnableClientState(0x%x)", GL_VERTEX_ARRAY)},
        {[] { GL1_State::setActiveTexture(1); }, "glActiveTexture(0x84c1)\n"},
        {[] { GL1_State::setClientActiveTexture(7); }, "glClientActiveTexture(0x84c7)\n"},
        {[] { GL1_State::bindTexture(0, 2); }, "glBindTexture(0xde1, 2)\n"},
        {[] { GL1_State::setBlendFunc(GL_ONE, GL_ONE); }, line("glBlendFunc(0x%x, 0x%x)", GL_ONE, GL_ONE)},
        {[] { GL1_State::setDepthFunc(GL_LEQUAL); }, line("glDepthFunc(0x%x)", GL_LEQUAL)},
        {[] { GL1_State::setDepthMask(false); }, "glDepthMask(0)\n"},
        {[] { GL1_State::setFrontFace(GL_CW); }, line("glFrontFace(0x%x)", GL_CW)},
        {[] { GL1_State::setLineWidth(2.5f); }, "glLineWidth(2.5)\n"},
        {[] { GL1_State::setClearColor(0, 0, 1, 1); }, "glClearColor(0, 0, 1, 1)\n"},
        {[] { GL1_State::setViewport(0, 0, 64, 48); }, "glViewport(0, 0, 64, 48)\n"},
        {[] { GL1_State::setScissor(2, 2, 4, 4); }, "glScissor(2, 2, 4, 4)\n"},
        {[] { GL1_State::setClientState(GL_COLOR_ARRAY, true); }, line("glEnableClientState(0x%x)", GL_COLOR_ARRAY)},
        {[] { GL1_State::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 3); },
         line("glBindBuffer(0x%x, 3)", GL_ELEMENT_ARRAY_BUFFER)},
    };
    for (const auto& c : cases) {
        // Calls SetUp directly so that no case sees the mirror or the calls left by the one before
        // it.
        SetUp();
        c.set();
        c.set();
        EXPECT_EQ(c.call, glfake::callText());
    }
    // Texture coordinate arrays are kept per client unit.
    SetUp();
    // The texture coordinate array flag is kept per client unit, so enabling it on unit 1 after
    // unit 0 is a change; it is sent again after glClientActiveTexture.
    GL1_State::setClientState(GL_TEXTURE_COORD_ARRAY, true);
    GL1_State::setClientActiveTexture(1);
    GL1_State::setClientState(GL_TEXTURE_COORD_ARRAY, true);
    EXPECT_EQ(line("glEnableClientState(0x%x)", GL_TEXTURE_COORD_ARRAY) + "glClientActiveTexture(0x84c1)\n" +
                  line("glEnableClientState(0x%x)", GL_TEXTURE_COORD_ARRAY),
              glfake::callText());
}

// With two texture units, sync queries the unit count and then sends every mirrored item from
// fresh defaults, whatever the mirror held before. The expectation leaves out
// GL_SAMPLE_COVERAGE_INVERT and the texturing keys of units 2 to 7. It holds no glDepthFunc,
// glViewport or glScissor call.
TEST_F(GL1State, SyncSendsEveryItemAndLeavesDefaults) {
    glfake::Profile twoUnits;
    twoUnits.integers[GL_MAX_TEXTURE_UNITS] = 2;
    // The profile makes the fake report two texture units for GL_MAX_TEXTURE_UNITS.
    glfake::reset(twoUnits);
    GL1_State::setCapability(GL_DEPTH_TEST, true);
    GL1_State::bindTexture(1, 3);
    GL1_State::bindBuffer(GL_ARRAY_BUFFER, 2);
    GL1_State::setDepthFunc(GL_LESS);
    GL1_State::release(); // sync must not copy an emptied sm_defaults
    glfake::clearCalls();

    GL1_State::sync();
    std::string expected = line("glGetIntegerv(0x%x)", GL_MAX_TEXTURE_UNITS);
    for (unsigned cap : CAPS) {
        if (cap == GL_SAMPLE_COVERAGE_INVERT || (cap > 0x0DE2 && cap <= 0x0DE8)) // two units
            continue;
        // The unit is the key minus 0x0DE1; for example, 0x0DE2 gives GL_TEXTURE0 + 1, followed by
        // glDisable of the unit-0 key.
        if (cap == 0x0DE1 || cap == 0x0DE2)
            expected += line("glActiveTexture(0x%x)", GL_TEXTURE0 + cap - 0x0DE1) + line("glDisable(0x%x)", 0x0DE1);
        else if (cap >= GL_VERTEX_ARRAY && cap <= GL_TEXTURE_COORD_ARRAY)
            expected += line("glDisableClientState(0x%x)", cap);
        else
            expected += line(cap == GL_MULTISAMPLE ? "glEnable(0x%x)" : "glDisable(0x%x)", cap);
    }
    const std::string identity = "glLoadMatrixf(1 0 0 0, 0 1 0 0, 0 0 1 0, 0 0 0 1)\n";
    // The texture matrices of both units are loaded under one glMatrixMode(GL_TEXTURE), before the
    // projection and modelview matrices.
    expected += line("glMatrixMode(0x%x)", GL_TEXTURE) + "glActiveTexture(0x84c0)\n" + identity +
                "glActiveTexture(0x84c1)\n" + identity + line("glMatrixMode(0x%x)", GL_PROJECTION) + identity +
                line("glMatrixMode(0x%x)", GL_MODELVIEW) + identity;
    // The units are visited from highest to lowest, so unit 0 is both active and client-active at
    // the end, as the defaults require.
    for (unsigned unit : {1, 0})
        expected += line("glActiveTexture(0x%x)", GL_TEXTURE0 + unit) + "glBindTexture(0xde1, 0)\n" +
                    line("glClientActiveTexture(0x%x)", GL_TEXTURE0 + unit) +
                    line("glDisableClientState(0x%x)", GL_TEXTURE_COORD_ARRAY);
    expected += line("glBlendFunc(0x%x, 0x%x)", GL_ONE, GL_ZERO) + line("glFrontFace(0x%x)", GL_CCW) +
                line("glDisableClientState(0x%x)", GL_VERTEX_ARRAY) +
                line("glDisableClientState(0x%x)", GL_NORMAL_ARRAY) +
                line("glDisableClientState(0x%x)", GL_COLOR_ARRAY) + line("glBindBuffer(0x%x, 0)", GL_ARRAY_BUFFER) +
                line("glBindBuffer(0x%x, 0)", GL_ELEMENT_ARRAY_BUFFER) +
                "glClearColor(0, 0, 0, 0)\nglLineWidth(1)\nglDepthMask(1)\n";
    EXPECT_EQ(expected, glfake::callText());
    // Both statics must equal a fresh state afterwards, so sync rebuilt sm_defaults instead of
    // copying the emptied one.
    expectSameMirror(GL1_State(), GL1_State::sm_current);
    expectSameMirror(GL1_State(), GL1_State::sm_defaults);
}

// With neither OpenGL 1.5 nor the buffer object extension in the profile, sync must leave out
// every buffer binding.
TEST_F(GL1State, SyncWithoutBufferObjects) {
    glfake::Profile old;
    old.version15 = false;
    old.vertexBufferObject = false;
    glfake::reset(old);
    GL1_State::sync();
    EXPECT_EQ(std::string::npos, glfake::callText().find("glBindBuffer"));
}

TEST_F(GL1State, ForgetClearsNamesSilently) {
    GL1_State::bindTexture(0, 3);
    // Binds name 3 on unit 5 as well as unit 0, so forgetTexture must clear every unit that holds
    // the name.
    GL1_State::bindTexture(5, 3);
    GL1_State::bindBuffer(GL_ARRAY_BUFFER, 3);
    GL1_State::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 3);
    glfake::clearCalls();
    GL1_State::forgetTexture(3);
    GL1_State::forgetBuffer(3);
    // Forgetting changes only the mirror and sends no call.
    EXPECT_EQ("", glfake::callText());
    for (uint32_t bound : GL1_State::sm_current.m_textures)
        EXPECT_EQ(0u, bound);
    EXPECT_EQ(0u, GL1_State::sm_current.m_arrayBuffer);
    EXPECT_EQ(0u, GL1_State::sm_current.m_elementArrayBuffer);
    // The mirror now holds 0, so binding 3 again is a change and is sent.
    GL1_State::bindBuffer(GL_ARRAY_BUFFER, 3);
    EXPECT_EQ(line("glBindBuffer(0x%x, 3)", GL_ARRAY_BUFFER), glfake::callText());
}

// Unit 7 is accepted elsewhere, so 8 is the first unit out of range. Each call must throw before
// it reaches OpenGL and before it changes the mirror.
TEST_F(GL1State, UnitsOutsideTheMirrorAreRefused) {
    const std::function<void()> calls[] = {
        [] { GL1_State::setActiveTexture(8); },
        [] { GL1_State::setClientActiveTexture(8); },
        [] { GL1_State::bindTexture(8, 1); },
    };
    for (const auto& call : calls)
        EXPECT_EQ("Texture unit 8 out of range", imgtest::thrownMessage<gr::GraphicsException>(call));
    EXPECT_EQ("", glfake::callText());
    expectSameMirror(GL1_State(), GL1_State::sm_current);
}

} // namespace
