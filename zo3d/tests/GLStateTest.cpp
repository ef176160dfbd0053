/*
 * Tests the GL_State mirror against glfake, a recording fake whose callText gives each GL call as
 * one line. A GL_State record holds nine pass items parsed from key/value text, while the static
 * sm_current holds what the driver is taken to hold. begin sends only items differing from it,
 * static setters call GL only on change, sync sends every item and returns to defaults, and
 * forgetTexture drops names silently. SetUp resets fake and mirror, and looping tests reset both
 * again per case. passCalls turns a record into the exact text a full begin sends, and most
 * expectations are built from it.
 */
#include <gr/GraphicsException.h>
#include <gr/gl/GL_State.h>

#include "GLFake.h"
#include "ImageTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

using gr::GL_State;

namespace {

class GLState : public ::testing::Test {
protected:
    void SetUp() override {
        glfake::reset();
        GL_State::reset();
    }
};

// Formats one expected call with up to two unsigned arguments, adding the newline callText puts
// after each call; 128 bytes covers every format used here.
std::string line(const char* format, unsigned a, unsigned b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return std::string(text) + "\n";
}

// The nine pass items of a record, in the order begin sends them.
std::string passCalls(const GL_State& s) {
    // Flags choose between glEnable and glDisable, and both blend factors travel in one
    // glBlendFunc call.
    return line(s.m_enableCulling ? "glEnable(0x%x)" : "glDisable(0x%x)", GL_CULL_FACE) +
           line("glCullFace(0x%x)", s.m_cullFace) +
           line(s.m_enableDepthTest ? "glEnable(0x%x)" : "glDisable(0x%x)", GL_DEPTH_TEST) +
           line("glDepthMask(%u)", s.m_enableDepthMask) + line("glDepthFunc(0x%x)", s.m_depthFunc) +
           line(s.m_enableBlending ? "glEnable(0x%x)" : "glDisable(0x%x)", GL_BLEND) +
           line("glBlendEquation(0x%x)", s.m_blendEquation) +
           line("glBlendFunc(0x%x, 0x%x)", s.m_blendFuncSrc, s.m_blendFuncDst) + line("glUseProgram(%u)", s.m_program);
}

// Compares every mirror field: pass items through their call text, then the eight texture units
// one by one.
void expectSameMirror(const GL_State& a, const GL_State& b) {
    EXPECT_EQ(passCalls(a), passCalls(b));
    for (int unit = 0; unit < 8; ++unit)
        EXPECT_EQ(a.m_textures[unit], b.m_textures[unit]) << unit;
    EXPECT_EQ(a.m_activeTexture, b.m_activeTexture);
    EXPECT_EQ(a.m_lineWidth, b.m_lineWidth);
    EXPECT_TRUE(a.m_viewport == b.m_viewport);
    EXPECT_TRUE(a.m_scissor == b.m_scissor);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.m_clearColor[i], b.m_clearColor[i]);
}

TEST_F(GLState, Defaults) {
    const GL_State s;
    EXPECT_EQ(line("glEnable(0x%x)", GL_CULL_FACE) + line("glCullFace(0x%x)", GL_BACK) +
                  line("glEnable(0x%x)", GL_DEPTH_TEST) + line("glDepthMask(%u)", GL_TRUE) +
                  line("glDepthFunc(0x%x)", GL_LESS) + line("glDisable(0x%x)", GL_BLEND) +
                  line("glBlendEquation(0x%x)", GL_FUNC_ADD) + line("glBlendFunc(0x%x, 0x%x)", GL_ONE, GL_ZERO) +
                  line("glUseProgram(%u)", 0),
              passCalls(s));
    for (uint32_t texture : s.m_textures)
        EXPECT_EQ(0u, texture);
    EXPECT_EQ(unsigned(GL_TEXTURE0), s.m_activeTexture);
    EXPECT_EQ(1.0f, s.m_lineWidth);
    // Viewport and scissor start at the same wide box, so a first real set differs from it.
    EXPECT_TRUE(s.m_viewport == gr::Rect(-10000, -10000, 10000, 10000));
    EXPECT_TRUE(s.m_scissor == gr::Rect(-10000, -10000, 10000, 10000));
    for (float c : s.m_clearColor)
        EXPECT_EQ(0.0f, c);
}

// Pairs a name's text with its GL_ constant; NAME(BACK) gives {"BACK", GL_BACK}.
#define NAME(name) {#name, GL_##name}

TEST_F(GLState, ParseEveryKeyAndName) {
    struct Name {
        const char* text;
        unsigned value;
    };
    struct Key {
        const char* key;
        uint16_t GL_State::*field;
        const char* const* strings;
        std::vector<Name> names; // in table order, values from GLEW's header
    };
    const Key keys[] = {
        {"CullFace", &GL_State::m_cullFace, gr::CullFaceStrings,
         {NAME(FRONT), NAME(BACK), NAME(FRONT_AND_BACK)}},
        {"DepthFunc", &GL_State::m_depthFunc, gr::DepthFuncStrings,
         {NAME(NEVER), NAME(ALWAYS), NAME(LESS), NAME(LEQUAL), NAME(EQUAL), NAME(GREATER), NAME(GEQUAL),
          NAME(NOTEQUAL)}},
        {"BlendEquation", &GL_State::m_blendEquation, gr::BlendEquationStrings,
         {NAME(FUNC_ADD), NAME(FUNC_SUBTRACT), NAME(FUNC_REVERSE_SUBTRACT)}},
        {"BlendFuncSrc", &GL_State::m_blendFuncSrc, gr::BlendFuncSrcStrings,
         {NAME(ZERO), NAME(ONE), NAME(DST_COLOR), NAME(ONE_MINUS_DST_COLOR), NAME(SRC_ALPHA_SATURATE),
          NAME(SRC_ALPHA), NAME(ONE_MINUS_SRC_ALPHA), NAME(DST_ALPHA), NAME(ONE_MINUS_DST_ALPHA)}},
        {"BlendFuncDst", &GL_State::m_blendFuncDst, gr::BlendFuncDstStrings,
         {NAME(ZERO), NAME(ONE), NAME(SRC_COLOR), NAME(ONE_MINUS_SRC_COLOR), NAME(SRC_ALPHA),
          NAME(ONE_MINUS_SRC_ALPHA), NAME(DST_ALPHA), NAME(ONE_MINUS_DST_ALPHA)}},
    };
    for (const Key& k : keys) {
        size_t i = 0;
        // Each gr string table ends at a null entry and must equal the list in order. The count
        // check below catches a table shorter than the list.
        for (; k.strings[i]; ++i) {
            ASSERT_LT(i, k.names.size()) << k.key;
            EXPECT_STREQ(k.names[i].text, k.strings[i]) << k.key;
        }
        EXPECT_EQ(k.names.size(), i) << k.key;
        GL_State s;
        for (const Name& n : k.names) {
            // parse both writes the field and returns the stored value as an int.
            EXPECT_EQ(int(n.value), s.parse(k.key, n.text)) << k.key << " " << n.text;
            EXPECT_EQ(n.value, s.*k.field) << k.key << " " << n.text;
        }
    }
    const struct {
        const char* key;
        uint8_t GL_State::*field;
    } flags[] = {{"EnableCulling", &GL_State::m_enableCulling},
                 {"EnableDepthTest", &GL_State::m_enableDepthTest},
                 {"EnableDepthMask", &GL_State::m_enableDepthMask},
                 {"EnableBlending", &GL_State::m_enableBlending}};
    for (const auto& f : flags) {
        GL_State s;
        for (bool value : {false, true, false}) { // the last one wins
            EXPECT_EQ(int(value), s.parse(f.key, value ? "TRUE" : "FALSE")) << f.key;
            EXPECT_EQ(value, s.*f.field) << f.key;
        }
    }
}

TEST_F(GLState, ParseErrorsKeepTheField) {
    // Keys and values must match exactly: case, a trailing space and a GL_ prefix all fail, and
    // each blend factor list has names the other lacks.
    const struct {
        const char* key;
        const char* value;
        const char* message;
    } cases[] = {
        {"EnableBlending", "true", "Unsupported value \"true\""},
        {"EnableCulling", "", "Unsupported value \"\""},
        {"CullFace", "BACK ", "Unsupported value \"BACK \""},
        {"CullFace", "GL_BACK", "Unsupported value \"GL_BACK\""},
        {"BlendFuncSrc", "SRC_COLOR", "Unsupported value \"SRC_COLOR\""}, // a destination factor only
        {"BlendFuncDst", "DST_COLOR", "Unsupported value \"DST_COLOR\""},
        {"blendFuncDst", "ZERO", "Unsupported key \"blendFuncDst\""},
        {"Program", "1", "Unsupported key \"Program\""},
    };
    for (const auto& c : cases) {
        GL_State s;
        s.parse("EnableBlending", "TRUE");
        s.parse("CullFace", "FRONT");
        s.parse("BlendFuncSrc", "DST_ALPHA");
        s.parse("BlendFuncDst", "ONE");
        // The record differs from defaults first, so a failed parse that reset any field would
        // show in the text.
        const std::string before = passCalls(s);
        EXPECT_EQ(c.message, imgtest::thrownMessage<gr::GraphicsException>([&] { s.parse(c.key, c.value); }));
        EXPECT_EQ(before, passCalls(s)) << c.key;
    }
}

// Builds a record by parsing each pair in order.
GL_State pass(std::initializer_list<std::pair<const char*, const char*>> properties) {
    GL_State s;
    for (const auto& p : properties)
        s.parse(p.first, p.second);
    return s;
}

TEST_F(GLState, BeginSendsOnlyWhatDiffers) {
    // A lone source factor still sends both factors, with the mirror's GL_ZERO destination, and a
    // forced begin sends all nine items even when they are equal.
    const struct {
        const char* name;
        std::function<void()> run;
        std::string calls;
    } cases[] = {
        {"source factor only", [] { pass({{"BlendFuncSrc", "SRC_ALPHA"}}).begin(false); },
         line("glBlendFunc(0x%x, 0x%x)", GL_SRC_ALPHA, GL_ZERO)},
        {"reverse subtract", [] { pass({{"BlendEquation", "FUNC_REVERSE_SUBTRACT"}}).begin(false); },
         "glBlendEquation(0x800b)\n"},
        {"forced equal record", [] { GL_State().begin(true); }, passCalls(GL_State())},
        {"second equal pass",
         [] {
             GL_State p = pass({{"EnableBlending", "TRUE"}, {"DepthFunc", "LEQUAL"}});
             p.begin(false);
             glfake::clearCalls();
             // end does not restore defaults, so a copy of the same pass finds nothing to send.
             p.end();
             GL_State(p).begin(false);
         },
         ""},
        {"default pass after reset",
         [] {
             pass({{"EnableCulling", "FALSE"}, {"BlendFuncDst", "ONE"}}).begin(false);
             // reset makes the mirror claim defaults without any call, so the default pass sends
             // nothing though the fake still holds the earlier pass.
             GL_State::reset();
             glfake::clearCalls();
             GL_State().begin(false);
         },
         ""},
        {"all nine differ",
         [] {
             GL_State p = pass({{"EnableCulling", "FALSE"},
                                {"CullFace", "FRONT"},
                                {"EnableDepthTest", "FALSE"},
                                {"EnableDepthMask", "FALSE"},
                                {"DepthFunc", "ALWAYS"},
                                {"EnableBlending", "TRUE"},
                                {"BlendEquation", "FUNC_SUBTRACT"},
                                {"BlendFuncSrc", "SRC_ALPHA"},
                                {"BlendFuncDst", "ONE_MINUS_SRC_ALPHA"}});
             // No key parses the program, so the field is set directly.
             p.m_program = 7;
             p.begin(false);
         },
         line("glDisable(0x%x)", GL_CULL_FACE) + line("glCullFace(0x%x)", GL_FRONT) +
             line("glDisable(0x%x)", GL_DEPTH_TEST) + "glDepthMask(0)\n" + line("glDepthFunc(0x%x)", GL_ALWAYS) +
             line("glEnable(0x%x)", GL_BLEND) + line("glBlendEquation(0x%x)", GL_FUNC_SUBTRACT) +
             line("glBlendFunc(0x%x, 0x%x)", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) + "glUseProgram(7)\n"},
    };
    for (const auto& c : cases) {
        glfake::reset();
        GL_State::reset();
        c.run();
        EXPECT_EQ(c.calls, glfake::callText()) << c.name;
    }
}

TEST_F(GLState, SettersCallOnlyOnChange) {
    const struct {
        std::function<void()> set;
        const char* call;
    } cases[] = {
        {[] { GL_State::setViewport(1, 2, 30, 40); }, "glViewport(1, 2, 30, 40)\n"},
        {[] { GL_State::setScissor(0, 0, 64, 48); }, "glScissor(0, 0, 64, 48)\n"},
        {[] { GL_State::setClearColor(0.5f, 0, 1, 1); }, "glClearColor(0.5, 0, 1, 1)\n"},
        {[] { GL_State::setDepthMask(false); }, "glDepthMask(0)\n"},
        {[] { GL_State::setActiveTexture(3); }, "glActiveTexture(0x84c3)\n"},
        {[] { GL_State::bindTexture(0, 5); }, "glBindTexture(0xde1, 5)\n"},
        {[] { GL_State::setLineWidth(3); }, "glLineWidth(3)\n"},
        {[] { GL_State::useProgram(9); }, "glUseProgram(9)\n"},
    };
    for (const auto& c : cases) {
        glfake::reset();
        GL_State::reset();
        // Two identical calls must give one GL call, because the second finds the mirror already
        // equal.
        c.set();
        c.set();
        EXPECT_EQ(c.call, glfake::callText());
    }
    // The unit is made active before the bind, and the box is stored as edges.
    glfake::clearCalls();
    GL_State::bindTexture(2, 4);
    EXPECT_EQ("glActiveTexture(0x84c2)\nglBindTexture(0xde1, 4)\n", glfake::callText());
    EXPECT_EQ(4u, GL_State::sm_current.m_textures[2]);
    EXPECT_TRUE(GL_State::sm_current.m_viewport == gr::Rect(-10000, -10000, 10000, 10000));
    GL_State::setViewport(1, 2, 30, 40);
    // Edges: x 1 plus width 30 gives 31, y 2 plus height 40 gives 42.
    EXPECT_TRUE(GL_State::sm_current.m_viewport == gr::Rect(1, 2, 31, 42));
}

TEST_F(GLState, SyncSendsEveryItemAndLeavesDefaults) {
    glfake::Profile twoUnits;
    // A fake reporting two image units, so sync clears only units 1 and 0.
    twoUnits.integers[GL_MAX_TEXTURE_IMAGE_UNITS] = 2;
    glfake::reset(twoUnits);
    pass({{"EnableBlending", "TRUE"}}).begin(false);
    GL_State::bindTexture(1, 3);
    GL_State::setLineWidth(3);
    GL_State::setClearColor(1, 0, 0, 1);
    GL_State::setViewport(0, 0, 64, 48);
    glfake::clearCalls();

    GL_State::sync();
    // Default pass items come first, then the unit query and the units from highest down, ending
    // with unit 0 active. Viewport and scissor are not sent, yet the mirror's boxes still return
    // to defaults.
    EXPECT_EQ(passCalls(GL_State()) + line("glGetIntegerv(0x%x)", GL_MAX_TEXTURE_IMAGE_UNITS) +
                  "glActiveTexture(0x84c1)\nglBindTexture(0xde1, 0)\n"
                  "glActiveTexture(0x84c0)\nglBindTexture(0xde1, 0)\n"
                  "glLineWidth(1)\nglClearColor(0, 0, 0, 0)\n",
              glfake::callText());
    expectSameMirror(GL_State(), GL_State::sm_current);

    // Mesa has 32 image units: the mirror's 8 are all cleared, highest first.
    glfake::reset();
    GL_State::sync();
    const std::string text = glfake::callText();
    EXPECT_NE(std::string::npos, text.find("glActiveTexture(0x84c7)\nglBindTexture(0xde1, 0)\n"));
    EXPECT_EQ(std::string::npos, text.find("glActiveTexture(0x84c8)"));
}

TEST_F(GLState, ForgetTextureClearsEveryUnitSilently) {
    GL_State::bindTexture(0, 3);
    GL_State::bindTexture(2, 3);
    GL_State::bindTexture(1, 4);
    glfake::clearCalls();
    // Every unit holding 3 is cleared in the mirror only, with no GL call.
    GL_State::forgetTexture(3);
    EXPECT_EQ("", glfake::callText());
    EXPECT_EQ(0u, GL_State::sm_current.m_textures[0]);
    EXPECT_EQ(4u, GL_State::sm_current.m_textures[1]);
    EXPECT_EQ(0u, GL_State::sm_current.m_textures[2]);
    // A new texture with the same name is bound again.
    GL_State::bindTexture(2, 3);
    EXPECT_EQ("glActiveTexture(0x84c2)\nglBindTexture(0xde1, 3)\n", glfake::callText());
}

TEST_F(GLState, UnitsOutsideTheMirrorAreRefused) {
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { GL_State::setActiveTexture(8); }, "Texture unit 8 out of range"},
        {[] { GL_State::bindTexture(8, 1); }, "Texture unit 8 out of range"},
        {[] { GL_State::bindTexture(-1, 1); }, "Texture unit -1 out of range"},
    };
    // Units 8 and -1 lie outside the mirror's eight. Each throws before any call, leaving the
    // mirror at defaults.
    for (const auto& c : cases)
        EXPECT_EQ(c.message, imgtest::thrownMessage<gr::GraphicsException>(c.call));
    EXPECT_EQ("", glfake::callText());
    expectSameMirror(GL_State(), GL_State::sm_current);
}

// The fake hands out the lowest unused name, counting textures and buffers apart.
TEST(GLFake, NamesAreTheLowestFree) {
    glfake::reset();
    GLuint names[3];
    glGenTextures(3, names);
    EXPECT_EQ(1u, names[0]);
    EXPECT_EQ(3u, names[2]);
    glDeleteTextures(1, &names[1]);
    glGenTextures(1, &names[1]);
    EXPECT_EQ(2u, names[1]);
    glGenBuffers(1, names);
    EXPECT_EQ(1u, names[0]);
    glfake::reset(); // a new context numbers from 1 again
    glGenTextures(1, names);
    EXPECT_EQ(1u, names[0]);
}

} // namespace
