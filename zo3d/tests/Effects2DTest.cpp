/*
 * Loads the 2D effect files as GL shaders through a stub back-end context. It draws quads with
 * them on the GL2 fixture's surface and reads the surface back to check the blended colours, the
 * projection path and what each loaded effect exposes. The fixture's load builds the file path
 * from ZO_SHADER_DIR, and clearToBlue gives every draw the same blue background. pixel and near
 * then compare one read-back pixel against an expected colour, within one step per channel.
 */
#include "ShaderGLTestUtil.h"
#include "TreePath.h"
#include <GLFixture.h>
#include <StubBackEndContext.h>

#include <gr/gl/GL_Shader.h>
#include <gr/gl/GL_State.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using gr::GL_Shader;

namespace {

// The five effect names LoadAll walks; each must parse into one technique with one pass and a
// linked program.
const char* const EFFECTS[] = {"2d-sprite", "2d-sprite-alpha", "2d-sprite-alpha-masked", "2d-vertexcolor",
                               "2d-vertexcolor-alpha"};

const uint8_t GREEN[4] = {0, 255, 0, 255};
const uint8_t RED_HALF[4] = {255, 0, 0, 128};

// Channels are held as int so that the differences taken in near can go negative.
struct Rgb {
    int r, g, b;
};

class Effects2D : public GL2Fixture {
protected:
    StubBackEndContext m_context;

    lang::Ptr<GL_Shader> load(const char* name) {
        return new GL_Shader(&m_context, name, (zotest::treePath(ZO_SHADER_DIR "/") + name + ".fx").c_str());
    }

    // From the start state of an OpenGL 2.0 context: depth test LESS, culling BACK.
    void clearToBlue(GLbitfield buffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) {
        glClearColor(0, 0, 1, 1);
        glClear(buffers);
    }

    // Reads back the whole surface on every call and indexes four bytes per pixel, row y of width
    // columns; only the first three bytes are kept.
    Rgb pixel(int x, int y) {
        const std::vector<uint8_t> pixels = surface().readBack();
        const uint8_t* p = &pixels[(size_t(y) * surface().width() + x) * 4];
        return {p[0], p[1], p[2]};
    }

    ::testing::AssertionResult near(const Rgb& got, const Rgb& want) {
        // Passes when each channel is within one step of the wanted value, which absorbs rounding
        // in blending; on failure the message prints both colours.
        if (std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 && std::abs(got.b - want.b) <= 1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ") instead of ("
                                             << want.r << ", " << want.g << ", " << want.b << ")";
    }
};

} // namespace

TEST_F(Effects2D, PixelsOfEachEffect) {
    const unsigned dark = makeTexel(10, 20, 30, 0);
    const unsigned redHalf = makeTexel(128, 0, 0, 128);
    const unsigned green = makeTexel(0, 255, 0, 255);
    const unsigned redMask = makeTexel(255, 0, 0, 128);
    NamedTexture darkTexture(dark), redHalfTexture(redHalf), greenTexture(green), redMaskTexture(redMask);
    const uint8_t RED_CLEAR[4] = {255, 0, 0, 0};
    // Worked case for 2d-sprite-alpha: texel (128, 0, 0, 128) at factor 1 over blue gives red 128
    // and blue 255 * (1 - 128/255) = 127; at factor 0.5 it halves to (64, 0, 0, 64), giving (64,
    // 0, 191). The opaque effects show the colour even at alpha 0, so the dark texel stays (10,
    // 20, 30).
    const struct {
        const char* effect;
        gr::Texture* basemap;
        gr::Texture* basemap1;
        const uint8_t* color;
        float alphaFactor;
        Rgb expected;
    } CASES[] = {
        {"2d-sprite", &darkTexture, nullptr, GREEN, 0.5f, {10, 20, 30}},
        {"2d-sprite-alpha", &redHalfTexture, nullptr, GREEN, 1, {128, 0, 127}},
        {"2d-sprite-alpha", &redHalfTexture, nullptr, GREEN, 0.5f, {64, 0, 191}},
        {"2d-sprite-alpha-masked", &greenTexture, &redMaskTexture, GREEN, 1, {0, 128, 127}},
        {"2d-sprite-alpha-masked", &redMaskTexture, &greenTexture, GREEN, 1, {128, 0, 127}},
        {"2d-vertexcolor", nullptr, nullptr, RED_CLEAR, 0.5f, {255, 0, 0}},
        {"2d-vertexcolor-alpha", nullptr, nullptr, RED_HALF, 0.5f, {64, 0, 191}},
    };
    // The full-screen white quad, drawn first in each case to fill the depth buffer at the depth
    // the case's quad uses.
    const Quad first = {-1, 1, 1, -1, {255, 255, 255, 255}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.effect);
        gr::GL_State().begin(true);
        lang::Ptr<GL_Shader> shader = load(c.effect);
        // Identity projection, so the quad's coordinates are used as clip coordinates.
        shader->setMatrix(gr::Shader::PROJTM, math::float4x4(1.0f));
        shader->setTexture("BASEMAP", c.basemap);
        // Cases without a mask, and the vertex-colour effects, pass nullptr here.
        shader->setTexture("BASEMAP1", c.basemap1);
        shader->setFloat("ALPHA_FACTOR", c.alphaFactor);
        Quad quad = first;
        std::copy(c.color, c.color + 4, quad.color);

        // A second quad at the same depth shows.
        clearToBlue();
        drawQuad(shader, first);
        // Only colour is cleared; a depth clear here would let the check pass even if equal depths
        // were rejected.
        clearToBlue(GL_COLOR_BUFFER_BIT);
        drawQuad(shader, quad);
        EXPECT_TRUE(near(pixel(surface().width() / 2, surface().height() / 2), c.expected)) << "batcher's winding";

        // So does the other winding, also where it faces away.
        clearToBlue();
        // Clockwise fronts for this draw only, set back to OpenGL's default counter-clockwise
        // straight after so the next case starts from the default.
        glFrontFace(GL_CW);
        drawQuad(shader, quad, true);
        glFrontFace(GL_CCW);
        EXPECT_TRUE(near(pixel(surface().width() / 2, surface().height() / 2), c.expected)) << "other winding";
    }
    // The texture names from makeTexel are deleted once all cases have drawn.
    const GLuint textures[] = {dark, redHalf, green, redMask};
    glDeleteTextures(4, textures);
}

TEST_F(Effects2D, ProjectionReachesGlslAsGiven) {
    lang::Ptr<GL_Shader> shader = load("2d-vertexcolor");
    // Applied to column vectors this matrix sends (x, y) to (-y, x), so the red quad from (-1, 1)
    // to (0, 0) lands in the lower-left quarter. Its transpose sends (x, y) to (y, -x), which
    // would move the quad to the upper right, and that corner is checked to stay blue.
    math::float4x4 turn(0.0f);
    turn.m[0][1] = -1;
    turn.m[1][0] = 1;
    turn.m[2][2] = 1;
    turn.m[3][3] = 1;
    shader->setMatrix(gr::Shader::PROJTM, turn);
    clearToBlue();
    drawQuad(shader, {-1, 1, 0, 0, {255, 0, 0, 255}});
    const Rgb RED = {255, 0, 0};
    const Rgb BLUE = {0, 0, 255};
    // Sample points at the centre of each quarter of the surface.
    const int x0 = surface().width() / 4, x1 = 3 * surface().width() / 4, y0 = surface().height() / 4, y1 = 3 * surface().height() / 4;
    EXPECT_TRUE(near(pixel(x0, y1), RED)) << "bottom left";
    EXPECT_TRUE(near(pixel(x0, y0), BLUE)) << "top left";
    EXPECT_TRUE(near(pixel(x1, y0), BLUE)) << "top right";
}

TEST_F(Effects2D, LoadAll) {
    // Prints the driver's versions into the test log.
    std::printf("%s, GLSL %s\n", glGetString(GL_VERSION), glGetString(GL_SHADING_LANGUAGE_VERSION));
    for (const char* name : EFFECTS) {
        lang::Ptr<GL_Shader> shader = load(name);
        EXPECT_STREQ(shader->name().c_str(), name);
        ASSERT_EQ(shader->techniques(), 1);
        EXPECT_STREQ(shader->technique(0)->name().c_str(), "Default");
        EXPECT_EQ(shader->technique(0)->passes().size(), 1);
        // A zero program object would mean the pass has no linked program.
        EXPECT_NE(shader->technique(0)->passes()[0]->platform()->getProgramObject(), 0u);
    }
}
