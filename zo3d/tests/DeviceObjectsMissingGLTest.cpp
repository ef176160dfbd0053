// The refusals of features the driver lacks, on the real driver with Mesa's overrides taking them away
// (each executable runs with its own environment, see CMakeLists.txt).

#include "GLMirrorCheck.h"
#include "GLSurface.h"
#include "ImageTestUtil.h"
#include "StubBackEndContext.h"

#include <gr/GraphicsException.h>
#include <gr/gl/GL_Primitive.h>
#include <gr/gl/GL_Texture.h>
#include <gr/gl1/GL1_Primitive.h>
#include <gr/gl1/GL1_State.h>
#include <gr/gl1/GL1_Texture.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using gr::SurfaceFormat;
using gr::VertexFormat;

namespace {

/**
 * A context of the overridden driver, which offers GL 2.1 only: no profile
 * and no debug output, which the shared fixture asks for, so errors are
 * polled at the end instead.
 */
class OverriddenDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "no display: run the gl tests through tools/test";
        m_surface = std::make_unique<GLSurface>();
        ASSERT_EQ(GLenum(GLEW_OK), glewInit());
        gr::GL1_State::sync();
    }
    void TearDown() override {
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        expectMirrorMatchesDriver(gr::GL1_State::sm_current);
        m_surface.reset();
    }

private:
    std::unique_ptr<GLSurface> m_surface;
};

} // namespace

#ifdef ZO_WITHOUT_FRAMEBUFFER_OBJECT
TEST_F(OverriddenDriver, TextureDriverWithoutFramebufferObject) {
    ASSERT_FALSE(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object) << "MESA_EXTENSION_OVERRIDE took no effect";
    StubBackEndContext context;
    EXPECT_EQ("Render targets are not supported by the OpenGL driver",
              imgtest::thrownMessage<gr::GraphicsException>([&] {
                  lang::Ptr<gr::GL_Texture> t(
                      new gr::GL_Texture(&context, 8, 8, 0, SurfaceFormat(SurfaceFormat::A8B8G8R8), nullptr, 8));
              }));
    // The fixed-function back end makes its render targets through the extension.
    ASSERT_TRUE(GLEW_EXT_framebuffer_object);
    lang::Ptr<gr::GL1_Texture> t =
        new gr::GL1_Texture(&context, 8, 8, 0, SurfaceFormat(SurfaceFormat::A8B8G8R8), nullptr, 8);
    std::vector<uint8_t> pixels(8 * 8 * 4);
    glBindTexture(GL_TEXTURE_2D, t->glTextureName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 255, 255}), std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4));
}
#endif

#ifdef ZO_WITHOUT_HALF_FLOAT_VERTEX
TEST_F(OverriddenDriver, PrimitiveDriverWithoutHalfFloats) {
    ASSERT_FALSE(GLEW_VERSION_3_0 || GLEW_ARB_half_float_vertex) << "the Mesa overrides took no effect";
    StubBackEndContext context;
    VertexFormat half;
    half.addPosition(VertexFormat::V3_16F);
    const std::string message = "Half-float vertex data is not supported by the OpenGL driver";
    EXPECT_EQ(message, imgtest::thrownMessage<gr::GraphicsException>([&] {
        lang::Ptr<gr::GL_Primitive> p(new gr::GL_Primitive(&context, gr::Primitive::PRIM_TRIANGLES, half, 3, 0, 4));
    }));
    EXPECT_EQ(message, imgtest::thrownMessage<gr::GraphicsException>([&] {
        lang::Ptr<gr::GL1_Primitive> p(new gr::GL1_Primitive(&context, gr::Primitive::PRIM_TRIANGLES, half, 3, 0, 4));
    }));
}
#endif
