// The fixed-function back end without a driver: the template table, what a
// template shares with its clones, the fixed answers, the model-view
// arithmetic for scaled and biased positions, and the driver check.
#include <gr/gl/GL_Context.h>
#include <gr/gl1/GL1_Context.h>
#include <gr/gl1/GL1_Shader_Default.h>
#include <gr/gl1/GL1_createContext.h>

#include "StubDeviceObjects.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

using gr::GL1_Shader_Default;
using gr::Shader;
using math::float4;
using math::float4x4;

namespace {

// One expected template: its name, flag bits and the source and destination blend factors.
struct TemplateRow {
    const char* name;
    int flags;
    int src;
    int dst;
};

// Written from the bit values, not from the named flags the table uses.
const TemplateRow EXPECTED[] = {
    {"unlit-plain", 0x1000, GL_ONE, GL_ZERO},
    {"unlit-tex", 0x4000, GL_ONE, GL_ZERO},
    {"unlit-tex-alpha", 0xC000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"diff-plain", 0x3000, GL_ONE, GL_ZERO},
    {"diff-tex", 0x6000, GL_ONE, GL_ZERO},
    {"diff-tex-alpha", 0xB000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite", 0x1C000, GL_ONE, GL_ZERO},
    {"sprite-alpha", 0x1C000, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-straightalpha", 0x1C000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-plain", 0x19000, GL_ONE, GL_ZERO},
    {"sprite-alphaplain", 0x19000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"lines-debug", 0x9000, GL_ONE, GL_ZERO},
    {"lines-alpha", 0x9000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
};

// Builds a context-less shader from a template row and applies its blend pair, so the table can be
// checked without a driver.
lang::Ptr<GL1_Shader_Default> shaderOf(const gr::GL1_ShaderTemplate& t) {
    lang::Ptr<GL1_Shader_Default> shader = new GL1_Shader_Default(nullptr, t.name, t.flags);
    shader->setBlend(t.blendSrc, t.blendDst);
    return shader;
}

// Exact comparison, since the values set are stored and returned unchanged.
void expectFloat4(const float4& expected, const float4& actual) {
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.z, actual.z);
    EXPECT_EQ(expected.w, actual.w);
}

// Compared within a few ULPs per element, because the scaleBiased products can round.
void expectMatrix(const float4x4& expected, const float4x4& actual) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(expected.m[r][c], actual.m[r][c]) << "row " << r << " column " << c;
}

} // namespace

TEST(GL1ShaderTemplates, NamesFlagsAndBlendPairsInRegistrationOrder) {
    // Row i of the table is compared with EXPECTED[i], so the order matters as well as the
    // content.
    ASSERT_EQ(std::size(EXPECTED), std::size(gr::GL1_SHADER_TEMPLATES));
    for (size_t i = 0; i < std::size(EXPECTED); ++i) {
        SCOPED_TRACE(EXPECTED[i].name);
        lang::Ptr<GL1_Shader_Default> shader = shaderOf(gr::GL1_SHADER_TEMPLATES[i]);
        EXPECT_EQ(std::string(EXPECTED[i].name), shader->name().c_str());
        EXPECT_EQ(EXPECTED[i].flags, shader->flags());
        EXPECT_EQ(EXPECTED[i].src, shader->blendSrc());
        EXPECT_EQ(EXPECTED[i].dst, shader->blendDst());
        // No template sets a priority or a sort.
        EXPECT_EQ(0, shader->priority());
        EXPECT_EQ(Shader::SORT_NONE, shader->sort());
    }
}

TEST(GL1ShaderTemplates, BlendingIsOffUntilSet) {
    GL1_Shader_Default shader(nullptr, "x", 0);
    // ONE, ZERO is plain replacement, so blending has no effect.
    EXPECT_EQ(GL_ONE, shader.blendSrc());
    EXPECT_EQ(GL_ZERO, shader.blendDst());
}

TEST(GL1ShaderShared, SortAndBlendReachTheTemplateAndEveryClone) {
    lang::Ptr<GL1_Shader_Default> original = new GL1_Shader_Default(nullptr, "sprite", 0x1C000);
    // b is a clone of a clone, so the shared record passes down through more than one generation.
    lang::Ptr<Shader> a = original->clone();
    lang::Ptr<Shader> b = a->clone();
    auto* cloneA = static_cast<GL1_Shader_Default*>(a.ptr());
    auto* cloneB = static_cast<GL1_Shader_Default*>(b.ptr());

    cloneA->setSort(Shader::SORT_BACKTOFRONT);
    cloneB->setBlend(GL_SRC_ALPHA, GL_ONE);
    // The sort set on one clone and the blend set on the other show on all three, with the flags
    // unchanged.
    for (GL1_Shader_Default* s : {original.ptr(), cloneA, cloneB}) {
        EXPECT_EQ(Shader::SORT_BACKTOFRONT, s->sort());
        EXPECT_EQ(GL_SRC_ALPHA, s->blendSrc());
        EXPECT_EQ(GL_ONE, s->blendDst());
        EXPECT_EQ(0x1C000, s->flags());
    }

    // The record outlives the template that made it.
    original = nullptr;
    EXPECT_EQ(Shader::SORT_BACKTOFRONT, cloneB->sort());
}

TEST(GL1ShaderShared, ParametersAndNameStayWithEachClone) {
    GL1_Shader_Default original(nullptr, "unlit-tex", 0x4000);
    lang::Ptr<StubTexture> stub = new StubTexture;
    // The texture is passed as BaseTexture, the type that baseMap returns, so the pointer
    // comparisons match.
    gr::BaseTexture* texture = stub;
    original.setTexture("BASEMAP", texture);
    original.setVector("DIFFUSEC", float4(1, 0.5f, 0.25f, 1));
    original.setFloat("LINE_WIDTH", 3);
    lang::Ptr<Shader> copy = original.clone();
    auto* clone = static_cast<GL1_Shader_Default*>(copy.ptr());

    // The clone starts with the template's values...
    EXPECT_EQ(texture, clone->baseMap());
    expectFloat4(float4(1, 0.5f, 0.25f, 1), clone->diffuse());
    EXPECT_EQ(3.f, clone->lineWidth());

    // ...and later changes on either side stay there.
    clone->setTexture("BASEMAP", nullptr);
    clone->setTexture("BASEMAP1", texture);
    clone->setVector("DIFFUSEC", float4(0, 0, 0, 1));
    clone->setFloat("LINE_WIDTH", 5);
    clone->setName("renamed");
    EXPECT_EQ(texture, original.baseMap());
    EXPECT_EQ(nullptr, original.baseMap1());
    expectFloat4(float4(1, 0.5f, 0.25f, 1), original.diffuse());
    EXPECT_EQ(3.f, original.lineWidth());
    EXPECT_STREQ("unlit-tex", original.name().c_str());
}

TEST(GL1ShaderParameters, OnlyTheKnownNamesAndIdentifiersStore) {
    GL1_Shader_Default shader(nullptr, "diff-plain", 0x3000);
    // Unset vectors read zero; the scale-bias starts as no scale and no bias.
    expectFloat4(float4(0, 0, 0, 0), shader.diffuse());
    expectFloat4(float4(0, 0, 0, 0), shader.lightPosition());
    expectFloat4(float4(1, 0, 0, 0), shader.scaleBias());

    struct {
        const char* name;
        const float4& (GL1_Shader_Default::*field)() const;
    } vectors[] = {{"AMBIENTC", &GL1_Shader_Default::ambient},
                   {"DIFFUSEC", &GL1_Shader_Default::diffuse},
                   {"SPECULARC", &GL1_Shader_Default::specular},
                   {"SCALEBIAS", &GL1_Shader_Default::scaleBias}};
    // v rises by 4 per row, so AMBIENTC gets (1, 2, 3, 4), DIFFUSEC (5, 6, 7, 8), SPECULARC
    // (9..12) and SCALEBIAS (13..16); a name wired to the wrong field shows up.
    float v = 1;
    for (const auto& row : vectors) {
        shader.setVector(row.name, float4(v, v + 1, v + 2, v + 3));
        expectFloat4(float4(v, v + 1, v + 2, v + 3), (shader.*row.field)());
        v += 4;
    }

    // One light: any index sets it and the last one wins.
    shader.setVector(Shader::LIGHTP0, float4(1, 2, 3, 0));
    shader.setVector(Shader::LIGHTP3, float4(4, 5, 6, 1));
    // A colour index other than the position's still sets the one light colour.
    shader.setVector(Shader::LIGHTC7, float4(0.5f, 0.5f, 0.5f, 1));
    expectFloat4(float4(4, 5, 6, 1), shader.lightPosition());
    expectFloat4(float4(0.5f, 0.5f, 0.5f, 1), shader.lightColor());

    // Names outside the list, ALPHA_FACTOR among them, change nothing.
    const float4 diffuse = shader.diffuse();
    // Lookup is case-sensitive, so the lowercase diffusec is ignored.
    shader.setVector("diffusec", float4(9, 9, 9, 9));
    shader.setVector(Shader::TIME, float4(9, 9, 9, 9));
    shader.setFloat("ALPHA_FACTOR", 0.5f);
    lang::Ptr<StubTexture> texture = new StubTexture;
    shader.setTexture("BASEMAP2", texture);
    shader.setTexture(Shader::NONE, texture);
    expectFloat4(diffuse, shader.diffuse());
    // The line width keeps its starting value of 1.
    EXPECT_EQ(1.f, shader.lineWidth());
    EXPECT_EQ(nullptr, shader.baseMap());
    EXPECT_EQ(nullptr, shader.baseMap1());

    // Without sorting the camera position is not wanted: the context is not touched.
    shader.setVector(Shader::CAMERAP, float4(1, 2, 3, 1));
}

TEST(GL1ShaderFixedAnswers, TechniquesAndReadBacks) {
    GL1_Shader_Default shader(nullptr, "unlit-plain", 0x1000);
    // Every technique name, the empty one included, is accepted.
    for (const char* name : {"", "default", "anything at all"}) {
        EXPECT_TRUE(shader.hasTechnique(name));
        shader.setTechnique(name);
    }
    EXPECT_TRUE(shader.enabled());
    shader.setVector("DIFFUSEC", float4(1, 1, 1, 1));
    shader.setMatrix("WORLDTM", float4x4(1.f));
    shader.setMatrixArray(Shader::BONEWORLDTM, nullptr, 0);
    // The getters give fixed answers whatever was set: a null texture, a zero vector and float,
    // and a zero matrix, even though DIFFUSEC was just set to ones.
    EXPECT_EQ(nullptr, shader.getTexture("BASEMAP"));
    expectFloat4(float4(0, 0, 0, 0), shader.getVector("DIFFUSEC"));
    EXPECT_EQ(0.f, shader.getFloat("LINE_WIDTH"));
    expectMatrix(float4x4(0.f), shader.getMatrix("WORLDTM"));
}

TEST(GL1ContextMatrices, ScaleBiasPins) {
    float4x4 m;
    // Values such as -2.5, 0.5 and 3.5 give a matrix with no special structure.
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = float(i * 3 % 7) - 2.5f;
    // No scale and no bias: exactly the matrix.
    expectMatrix(m, gr::GL1_Context::scaleBiased(m, float4(1, 0, 0, 0)));

    // Scale 2 with x bias 1 on the identity gives 2 on the first three diagonal entries, 1 at
    // [3][3] and the bias in [0][3]: the row-major form of the array the driver test reads back.
    float4x4 expected(2.f);
    expected.m[3][3] = 1;
    expected.m[0][3] = 1;
    expectMatrix(expected, gr::GL1_Context::scaleBiased(float4x4(1.f), float4(2, 1, 0, 0)));
}

TEST(GL1ContextMatrices, ScaleBiasEqualsTheMatrixAfterScalingAndOffsetting) {
    float4x4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = float((i * 5) % 11) * 0.25f - 1;
    const float4 scaleBias(0.5f, 3, -2, 7);
    // A position p stored as (p - bias) / scale is restored by T(bias) * S(scale).
    float4x4 restore(scaleBias.x);
    restore.m[3][3] = 1;
    restore.m[0][3] = scaleBias.y;
    restore.m[1][3] = scaleBias.z;
    restore.m[2][3] = scaleBias.w;
    // m * restore restores the stored position before m applies.
    expectMatrix(m * restore, gr::GL1_Context::scaleBiased(m, scaleBias));
}

TEST(GL1ContextDriver, NeedsGlewAndOpenGL13ButNoShadingLanguage) {
    struct {
        unsigned glew;
        const char* glewError;
        bool version13;
        const char* message;
    } cases[] = {
        {4, "Unknown error", true, "glewInit failed! Reason: Unknown error"},
        {4, "Unknown error", false, "glewInit failed! Reason: Unknown error"},
        {0, "", false, "OpenGL 1.3 is not supported"},
        {0, "", true, ""},
    };
    // A non-zero glew code fails with glew's reason whether or not 1.3 is present. With glew fine,
    // a missing 1.3 gives its own message, and with both present the answer is empty even with
    // nullptr as the last argument.
    for (const auto& c : cases)
        EXPECT_STREQ(c.message, gr::GL_Context::checkDriver(c.glew, c.glewError, "1.3", c.version13, nullptr).c_str());
}
