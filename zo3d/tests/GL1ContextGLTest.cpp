// The fixed-function context on the driver: creation in the shell's order,
// what it leaves in OpenGL's matrices and depth writes, templates by name,
// texturing, masking and lighting against outside tools.

#include "BackEndDriverTestUtil.h"

#include <gr/Image.h>
#include <gr/Texture.h>
#include <gr/gl/GL_Context.h>
#include <gr/gl1/GL1_Context.h>
#include <gr/gl1/GL1_createContext.h>

#include <cstdlib>

using gr::Context;
using gr::GL1_Context;
using imgtest::Bytes;
using namespace betest;

namespace {

class GL1ContextDriver : public BackEndDriver<GL1> {
protected:
    void SetUp() override {
        BackEndDriver<GL1>::SetUp();
        context = static_cast<GL1_Context*>(gr::GL1_createContext(64, 48, Context::ORIENTATION_0, GLSurface::present));
    }
    void TearDown() override {
        context = nullptr;
        BackEndDriver<GL1>::TearDown();
    }
    lang::Ptr<GL1_Context> context;
};

/** OpenGL's matrix as row-major floats (it answers column-major). */
math::float4x4 glMatrix(GLenum which) {
    float columns[16];
    glGetFloatv(which, columns);
    math::float4x4 m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = columns[c * 4 + r];
    }
    return m;
}

void expectNear(const math::float4x4& expected, const math::float4x4& actual, const std::string& what) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected.m[r][c], actual.m[r][c], 1e-6) << what << " [" << r << "][" << c << "]";
    }
}

/** A scene both back ends draw, and the ImageMagick command line of its picture over black. */
void drawFallbackScene(Context* context, gr::Image* image) {
    context->clear(0xFF000000, true, true, false);
    context->fillRect2D(0xFFFF8040, 30, 20, 20, 10);
    context->fillRect2D(0x80000000, 35, 15, 20, 20);
    image->draw(context, 2, 3, 0, 0, 20, 12, 20, 12);
    context->present();
}

std::string fallbackScene(const std::string& picture) {
    return "-size 64x48 xc:black -fill '#FF8040' -draw 'rectangle 30,20 49,29' -fill '#00000080' -draw "
           "'rectangle 35,15 54,34' " +
           picture + " -geometry +2+3 -composite";
}

} // namespace

// One CTest case per driver row (CMakeLists.txt): both factories in the
// shell's order on a bare surface, which has not run glewInit.
TEST(GL1FallbackRow, FactoriesInTheShellsOrder) {
    GLSurface surface(64, 48);
    const std::string gl2 = thrownMessage([] {
        const lang::Ptr<Context> context = gr::GL_createContext(64, 48, Context::ORIENTATION_0, GLSurface::present);
    });
    if (const char* expected = std::getenv("ZO_EXPECTED_GL2_FAILURE")) {
        EXPECT_EQ(expected, gl2);
    }
    lang::Ptr<Context> context;
    const std::string gl1 = thrownMessage([&context] {
        context = gr::GL1_createContext(64, 48, Context::ORIENTATION_0, GLSurface::present);
    });
    const char* expected = std::getenv("ZO_EXPECTED_GL1_FAILURE");
    EXPECT_EQ(expected ? expected : NOTHING, gl1);
    if (!context)
        return;
    EXPECT_EQ(Context::PLATFORM_GL1, context->platform());
    EXPECT_STREQ("gl1", context->platformString().c_str());
    const TempFolder dir;
    const std::string picture = imgtest::makePng(dir.path("picture"), 20, 12, false);
    lang::Ptr<gr::Image> image = context->createImage(picture.c_str());
    // Without framebuffer objects this binds nothing (the apitrace row checks); the window still draws.
    context->setRenderTarget(nullptr);
    drawFallbackScene(context, image);
    const Bytes expectedPicture = convertOutput(dir, fallbackScene(picture), "rgb");
    const Bytes drawn = windowRgb(surface.presented());
    ASSERT_EQ(expectedPicture.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        ASSERT_NEAR(int(expectedPicture[i]), int(drawn[i]), 1) << "byte " << i;
    image = nullptr;
    context = nullptr;
}

TEST_F(GL1ContextDriver, ScaledAndBiasedModelViewReachesOpenGL) {
    context->applyModelViewMatrix(math::float4(2, 1, 0, 0));
    const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1};
    float columns[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, columns);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], columns[i]) << i;
}

TEST_F(GL1ContextDriver, ProjectionTurnsOnlyWithoutARenderTarget) {
    const math::float4x4 turns[] = {gr::rot90, gr::rot180, gr::rot270};
    for (int o = 1; o <= 3; ++o) {
        context = nullptr;
        context = static_cast<GL1_Context*>(
            gr::GL1_createContext(64, 48, Context::OrientationType(o), GLSurface::present));
        lang::Ptr<gr::Texture> target = context->createTexture(32, 32, 0, gr::SurfaceFormat::A8R8G8B8, nullptr,
                                        gr::OpenGLTexture::USAGE_RENDER_TARGET);
        context->setOrthographicProjection();
        expectNear(turns[o - 1], glMatrix(GL_PROJECTION_MATRIX), "window, orientation " + std::to_string(o));
        context->setRenderTarget(target);
        context->setOrthographicProjection();
        expectNear(math::float4x4(1.f), glMatrix(GL_PROJECTION_MATRIX), "target, orientation " + std::to_string(o));
        expectNear(math::float4x4(1.f), context->projectionTransform(), "stored, orientation " + std::to_string(o));
        context->setRenderTarget(nullptr);
    }
}

TEST_F(GL1ContextDriver, ColourOnlyClearKeepsDepthWrites) {
    gr::GL1_State::setDepthMask(true);
    context->clear(0xFF102030, true, false, false);
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(GL_TRUE, writes);
    context->clear(0xFF102030, true, true, false);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(GL_FALSE, writes);
}

TEST_F(GL1ContextDriver, ShadersAreClonesOfTemplatesByBaseName) {
    const lang::Ptr<gr::Shader> a = context->createShader("shaders/sprite-alpha", 7);
    const lang::Ptr<gr::Shader> b = context->createShader("elsewhere/sprite-alpha.fx", 0);
    EXPECT_STREQ("sprite-alpha", a->name().c_str());
    EXPECT_NE(a.ptr(), b.ptr());
    EXPECT_EQ(NOTHING, thrownMessage([this] { lang::Ptr<gr::Shader> s = context->createShader("x/lines-debug", 0); }));
    context->removeShaderTemplates();
    EXPECT_EQ("Shader template x/sprite not found", thrownMessage([this] { context->createShader("x/sprite", 0); }));
}

TEST_F(GL1ContextDriver, PresentCounts) {
    EXPECT_EQ(0, context->presentCount());
    context->present();
    context->present();
    EXPECT_EQ(2, context->presentCount());
    EXPECT_EQ(2, surface().presentCount());
}
