// The surface under SDL's EGL path (set in this test's environment): the back
// ends' creation tests rely on getting one even where glewInit then fails.
#include <GL/glew.h>

#include "GLSurface.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(SysGLSurfaceEgl, EnvironmentBeatsTheLayersHint) {
    ASSERT_STREQ("1", std::getenv("SDL_VIDEO_X11_FORCE_EGL"));
    GLSurface surface(64, 48);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<uint8_t> pixels = surface.readBack();
    EXPECT_EQ(255, pixels[2]);
    EXPECT_EQ(255, pixels[pixels.size() - 2]);
}

} // namespace
