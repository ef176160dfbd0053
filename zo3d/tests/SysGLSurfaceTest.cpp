// The GL test surface on the shared display: real driver, exact read-back.
#include <GL/glew.h>

#include "GLSurface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fifty surfaces are created and destroyed one after another, each inside its own iteration. Each
// one clears to a different red of i * 5, from 0 up to 245 at i = 49. So pixels left over from an
// earlier surface would show the wrong red and fail the exact comparison.
TEST(SysGLSurface, FiftySurfacesClearAndReadBackExactly) {
    for (int i = 0; i < 50; ++i) {
        GLSurface surface(64, 48);
        int width = 0, height = 0;
        sys::drawableSize(&width, &height);
        ASSERT_EQ(64, width);
        ASSERT_EQ(48, height);
        const GLubyte red = static_cast<GLubyte>(i * 5);
        glClearColor(red / 255.0f, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The top row differs from the rest, to show the row order.
        glEnable(GL_SCISSOR_TEST);
        // In GL coordinates the origin is at the bottom left, so a one-pixel-high scissor at y =
        // 47 covers only the top row. The loop below expects that blue row at y == 0, which means
        // presented() stores the top row first.
        glScissor(0, 47, 64, 1);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        GLSurface::present();
        // Every iteration expects exactly 1, so each new surface starts counting presents from
        // zero.
        ASSERT_EQ(1, surface.presentCount());
        const std::vector<uint8_t>& pixels = surface.presented();
        ASSERT_EQ(64u * 48u * 4u, pixels.size());
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Each pixel is four bytes in R, G, B, A order, and rows are 64 pixels wide. Pixel
                // (x, y) therefore starts at (y * 64 + x) * 4; for example, (63, 47) starts at
                // byte 12284.
                const uint8_t* p = &pixels[(y * 64 + x) * 4];
                const uint8_t expected[4] = {static_cast<uint8_t>(y == 0 ? 0 : red), static_cast<uint8_t>(y == 0 ? 0 : 255),
                                             static_cast<uint8_t>(y == 0 ? 255 : 0), 255};
                ASSERT_EQ(0, std::memcmp(expected, p, 4)) << "surface " << i << " pixel " << x << "," << y;
            }
        }
    }
}

// The driver may grant more depth and stencil bits than asked for, which is why the checks use
// EXPECT_GE. The version string must name a compatibility profile.
TEST(SysGLSurface, CompatibilityContextWithAskedForBuffers) {
    sys::GLAttributes attributes;
    attributes.depthBits = 24;
    attributes.stencilBits = 8;
    attributes.debug = true;
    GLSurface surface(32, 32, attributes);
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 8);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(nullptr, version);
    EXPECT_NE(nullptr, std::strstr(version, "Compatibility")) << version;
}

// The constructed surface already holds the context. The inner ContextLock must nest on top of it
// rather than block, and after the inner level is released, the same context still serves
// readBack.
TEST(SysGLSurface, ContextLockIsRecursiveAndPresentNeedsNoGlobal) {
    GLSurface surface(16, 16);
    {
        sys::ContextLock again;
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Still current after the inner level is released.
    const std::vector<uint8_t> pixels = surface.readBack();
    // Byte 0 is the red channel of the first pixel, which should be full after the red clear.
    EXPECT_EQ(255, pixels[0]);
    // The free function is called while the surface is still alive; the test only requires that
    // the call returns.
    sys::present();
}

} // namespace
