// The OpenGL 2.0 context on the driver: file loading, shadowing, reloaded
// shaders, the screen, and creation as the environment allows (the 2D scenes
// both back ends draw are in ContextScenesGLTest.cpp).

#include "BackEndDriverTestUtil.h"
#include "TreePath.h"

#include <gr/Image.h>
#include <gr/Texture.h>
#include <gr/gl/GL_Context.h>
#include <io/IOException.h>
#include <sys/Window.h>

#include <cstdlib>
#include <functional>

#include <unistd.h>

using gr::Context;
using gr::GL_Context;
using gr::Rect;
using imgtest::Bytes;
using namespace betest;

namespace {

class GL2ContextDriver : public BackEndDriver<GL2> {
protected:
    void SetUp() override {
        BackEndDriver<GL2>::SetUp();
        context = new GL_Context(64, 48, Context::ORIENTATION_0, GLSurface::present);
        context->setShaderPath(zotest::treePath(ZO_SHADER_DIR).c_str());
    }
    void TearDown() override {
        context = nullptr;
        BackEndDriver<GL2>::TearDown();
    }
    lang::Ptr<GL_Context> context;
};

} // namespace

TEST_F(GL2ContextDriver, FailedFileLoadLeavesNothing) {
    const TempFolder dir;
    // A PNG fails in its header; a TGA with half its pixels only when its level is read.
    Bytes png = imgtest::loadFile(imgtest::makePng(dir.path("whole"), 16, 16, true));
    png.resize(png.size() / 2);
    imgtest::saveFile(dir.path("cut.png"), png);
    Bytes tga = imgtest::tgaHeader(0, 0, 2, 0, 0, 0, 16, 16, 32, 8);
    tga.resize(tga.size() + 16 * 8 * 4, 0x7F);
    imgtest::saveFile(dir.path("cut.tga"), tga);
    for (const char* name : {"cut.png", "cut.tga"}) {
        const lang::String path = dir.path(name).c_str();
        EXPECT_ANY_THROW(context->createTexture(path)) << name;
        EXPECT_ANY_THROW(context->createImage(path)) << name;
        EXPECT_EQ(0, context->textures().size()) << name;
    }
    EXPECT_EQ(2, context->statistics().allocatedTextures); // the two TGA attempts got as far as their textures
}

// A picture far larger than any shipped one (a whole PNG grown to 3 GB, sparse) is refused unread,
// naming the file; nothing is made of it.
TEST_F(GL2ContextDriver, AHugePictureIsRefusedUnread) {
    const TempFolder dir;
    const std::string png = imgtest::makePng(dir.path("huge"), 16, 16, true);
    ASSERT_EQ(0, truncate(png.c_str(), 3LL << 30));
    const lang::String path = png.c_str();
    const std::string refused = "Failed to open " + png + ": too large, over 524288 bytes";
    EXPECT_EQ(refused, imgtest::thrownMessage<io::IOException>([&] { context->createTexture(path); }));
    EXPECT_EQ(refused, imgtest::thrownMessage<io::IOException>([&] { context->createImage(path); }));
    EXPECT_EQ(0, context->textures().size());
}

// One CTest case per driver the environment makes (see CMakeLists.txt): the
// context is created on a bare surface, which has not run glewInit.
TEST(GL2CreationRow, FailsOrSucceedsAsExpected) {
    const char* expected = std::getenv("ZO_EXPECTED_CREATION_FAILURE");
    GLSurface surface(64, 48);
    const std::string got = thrownMessage([] {
        const lang::Ptr<Context> context = gr::GL_createContext(64, 48, Context::ORIENTATION_0, GLSurface::present);
        EXPECT_EQ(Context::PLATFORM_GL2, context->platform());
    });
    EXPECT_EQ(expected ? expected : NOTHING, got);
}

namespace {

/** Level of the texture as RGBA bytes. */
Bytes textureLevel(gr::Texture* texture, int level) {
    const int w = std::max(1, texture->width() >> level), h = std::max(1, texture->height() >> level);
    Bytes out(size_t(w * h * 4));
    gr::GL_State::bindTexture(0, texture->glTextureName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    gr::GL_State::bindTexture(0, 0);
    return out;
}

} // namespace

TEST_F(GL2ContextDriver, EveryLevelOfAFileIsReadCountedAndUploaded) {
    // 64 x 64 "A8B8G8R8" with 6 levels below the top; level m is filled with 10 m.
    Bytes data;
    for (int m = 0; m <= 6; ++m)
        data.insert(data.end(), size_t((64 >> m) * (64 >> m) * 4), uint8_t(10 * m));
    const TempFolder dir;
    imgtest::saveFile(dir.path("chain.pvr"), imgtest::pvrFile(64, 64, 6, 18, 32, 1, data));
    lang::Ptr<gr::Texture> texture = context->createTexture(dir.path("chain.pvr").c_str());
    EXPECT_EQ(1, context->statistics().allocatedTextures);
    EXPECT_EQ(int(data.size()), context->statistics().allocatedTextureMemory);
    EXPECT_STREQ(dir.path("chain.pvr").c_str(), texture->getName().c_str());
    EXPECT_EQ(Bytes(8 * 8 * 4, 30), textureLevel(texture, 3));
}

TEST_F(GL2ContextDriver, ResumeWithShadowingRebuildsTexturePixels) {
    context->enableTextureShadowing(true);
    lang::Ptr<gr::Image> image = context->createImage(3, 2, 0, gr::SurfaceFormat::A8B8G8R8, nullptr);
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    image->blt(0, 0, pixels.data(), 12, 0, 3, 2, gr::SurfaceFormat::A8B8G8R8, nullptr, gr::SurfaceFormat());
    context->hibernateContext();
    EXPECT_FALSE(glIsTexture(image->getTexture()->glTextureName()));
    context->resumeContext();
    const Bytes level = textureLevel(image->getTexture(), 0);
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 12), Bytes(level.begin(), level.begin() + 12));
    EXPECT_EQ(Bytes(pixels.begin() + 12, pixels.end()), Bytes(level.begin() + 16, level.begin() + 28));
}

// Run under apitrace by tests/ext/context_apitrace.sh, which checks the calls this makes.
TEST_F(GL2ContextDriver, TracedScenario) {
    context = nullptr;
    lang::Ptr<GL_Context> c = new GL_Context(480, 320, Context::ORIENTATION_90, GLSurface::present);
    c->setShaderPath(zotest::treePath(ZO_SHADER_DIR).c_str());
    c->setViewport(Rect(0, 0, 320, 480));
    c->setViewport(Rect(0, 0, 320, 480));
    c->setClipRect(Rect(0, 0, 100, 50));
    c->fillRect2D(0xFF102030, 10, 10, 20, 20);
    c->fillRect2D(0xFF102030, 40, 10, 20, 20);
    c->present();
    c->drawLine2D(0xFFFFFFFF, 10, 100, 50, 100, 1);
    c->drawLine2D(0xFFFFFFFF, 10, 110, 50, 110, 2);
    c->present();
    c->present();
    EXPECT_EQ(3, surface().presentCount());
    c->fillRect2D(0xFF102030, 10, 10, 20, 20);
    c = nullptr;
}

TEST_F(GL2ContextDriver, ReloadedShadersDrawWithTheEditedProgram) {
    const TempFolder dir;
    for (const std::string& file : imgtest::filesIn(zotest::treePath(ZO_SHADER_DIR))) {
        const Bytes bytes = imgtest::loadFile(file);
        dir.write(file.substr(file.rfind('/') + 1), std::string(bytes.begin(), bytes.end()));
    }
    context->setShaderPath(dir.path().c_str());
    const auto centre = [this] {
        context->clear(0xFF000000, true, false, false);
        context->fillRect2D(0xFF204060, 0, 0, 64, 48);
        context->present();
        const Bytes rgb = windowRgb(surface().presented());
        return Bytes(rgb.begin() + (24 * 64 + 32) * 3, rgb.begin() + (24 * 64 + 32) * 3 + 3);
    };
    EXPECT_EQ(Bytes({0x20, 0x40, 0x60}), centre());
    dir.write("2d-vertexcolor-ps.glsl", "varying vec4 color;\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n");
    context->reloadShaders();
    EXPECT_EQ(Bytes({0xFF, 0x00, 0xFF}), centre());
}

// Run by CMake through the display wrapper, on an X display of its own with no
// window manager: what present() puts on the screen, as ImageMagick's import sees it.
TEST(GL2PresentX, TheScreenShowsThePresentedFrame) {
    if (!std::getenv("ZO_OWN_DISPLAY"))
        GTEST_SKIP() << "needs a display of its own (ctest runs it through xvfb_run.sh)";
    const TempFolder dir;
    sys::openWindow("present", sys::WindowRect{0, 0, 64, 48});
    sys::showWindow();
    {
        sys::ContextLock lock;
        lang::Ptr<GL_Context> context = new GL_Context(64, 48, Context::ORIENTATION_0, sys::present);
        context->setShaderPath(zotest::treePath(ZO_SHADER_DIR).c_str());
        // Two frames: the first may go out before the window is mapped.
        for (int frame = 0; frame < 2; ++frame) {
            context->clear(0xFF000000, true, true, false);
            context->fillRect2D(0xFFFF8040, 10, 20, 20, 10);
            context->present();
        }
        glFinish();
    }
    const std::string shot = dir.path("shot");
    ASSERT_TRUE(imgtest::runQuietly("/usr/bin/import -window root -crop 64x48+0+0 -depth 8 rgb:" + shot));
    const Bytes expected =
        convertOutput(dir, "-size 64x48 xc:black -fill '#FF8040' -draw 'rectangle 10,20 29,29'", "rgb");
    EXPECT_EQ(expected, imgtest::loadFile(shot));
    sys::closeWindow();
}
