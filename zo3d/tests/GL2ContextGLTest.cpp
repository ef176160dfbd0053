// The OpenGL 2.0 context on the driver: 2D scenes against pictures ImageMagick
// makes from committed command lines, and creation as the environment allows.

#include "BackEndDriverTestUtil.h"

#include <gr/Image.h>
#include <gr/Texture.h>
#include <gr/gl/GL_Context.h>
#include <sys/Window.h>

#include <cstdlib>
#include <functional>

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
        context->setShaderPath(ZO_SHADER_DIR);
    }
    void TearDown() override {
        context = nullptr;
        BackEndDriver<GL2>::TearDown();
    }
    lang::Ptr<GL_Context> context;
};

/** The largest difference of two pictures in any byte; 256 when their sizes differ. */
int largestDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

} // namespace

TEST_F(GL2ContextDriver, ScenesMatchImageMagick) {
    const TempFolder dir;
    const std::string picture = imgtest::makePng(dir.path("picture"), 20, 12, false);
    lang::Ptr<gr::Image> image = context->createImage(picture.c_str());
    // The alpha sprite blends (ONE, ONE_MINUS_SRC_ALPHA): its picture holds premultiplied colours.
    Bytes premultiplied = imgtest::testPicture(20, 12, true);
    for (size_t i = 0; i < premultiplied.size(); i += 4) {
        for (size_t k = 0; k < 3; ++k)
            premultiplied[i + k] = uint8_t(premultiplied[i + k] * premultiplied[i + 3] / 255);
    }
    imgtest::saveFile(dir.path("translucent.raw"), premultiplied);
    const std::string translucent = dir.path("translucent.png");
    ASSERT_TRUE(imgtest::runQuietly("/usr/bin/convert -size 20x12 -depth 8 rgba:" + dir.path("translucent.raw") +
                                    " " + translucent));
    lang::Ptr<gr::Image> alphaImage = context->createImage(translucent.c_str());
    GL_Context* c = context;
    const struct {
        const char* name;
        std::function<void()> draw;
        std::string convert; // drawn over -size 64x48 xc:black
        int tolerance;
    } scenes[] = {
        {"opaque fill", [c] { c->fillRect2D(0xFFFF8040, 10, 20, 20, 10); },
         "-fill '#FF8040' -draw 'rectangle 10,20 29,29'", 0},
        {"translucent fill after an opaque one",
         [c] { c->fillRect2D(0xFF0000FF, 0, 0, 64, 48), c->fillRect2D(0x80000000, 10, 10, 20, 20); },
         "-fill '#0000FF' -draw 'rectangle 0,0 63,47' -fill '#00000080' -draw 'rectangle 10,10 29,29'", 1},
        {"clear and fill inside the clip rectangle",
         [c] {
             c->getRenderState2D().clipRect = Rect(8, 8, 40, 24);
             c->clear(0xFF00FF00, true, false, false);
             c->fillRect2D(0xFFFF0000, 0, 0, 20, 48);
         },
         "-fill '#00FF00' -draw 'rectangle 8,8 39,23' -fill '#FF0000' -draw 'rectangle 8,8 19,23'", 0},
        {"image file drawn 1:1", [c, &image] { image->draw(c, 5, 7, 0, 0, 20, 12, 20, 12); },
         picture + " -geometry +5+7 -composite", 0},
        {"translucent image file drawn 1:1 over blue",
         [c, &alphaImage] {
             c->fillRect2D(0xFF0000FF, 0, 0, 64, 48);
             alphaImage->draw(c, 5, 7, 0, 0, 20, 12, 20, 12);
         },
         "-fill '#0000FF' -draw 'rectangle 0,0 63,47' \\( -size 64x48 xc:none " + translucent +
             " -geometry +5+7 -composite \\) -channel RGB -fx 'u*(1-v.a)+v'",
         0},
    };
    for (const auto& s : scenes) {
        context->setRenderState2D(gr::RenderState2D());
        context->clear(0xFF000000, true, true, false);
        s.draw();
        context->present();
        const Bytes expected = convertOutput(dir, "-size 64x48 xc:black " + s.convert, "rgb");
        EXPECT_LE(largestDifference(expected, windowRgb(surface().presented())), s.tolerance) << s.name;
    }
    EXPECT_EQ(5, context->presentCount());
    EXPECT_EQ(5, surface().presentCount());
}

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
    c->setShaderPath(ZO_SHADER_DIR);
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

TEST_F(GL2ContextDriver, OrientationsTurnTheUprightPicture) {
    const TempFolder dir;
    const Context::OrientationType orientations[] = {Context::ORIENTATION_90, Context::ORIENTATION_180,
                                                     Context::ORIENTATION_270};
    for (Context::OrientationType o : orientations) {
        context = nullptr;
        context = new GL_Context(64, 48, o, GLSurface::present);
        context->setShaderPath(ZO_SHADER_DIR);
        context->clear(0xFF000000, true, true, false);
        context->fillRect2D(0xFFFF8040, 5, 10, 20, 8);
        context->fillRect2D(0xFF20C0FF, 30, 2, 10, 30);
        context->present();
        const std::string upright = "-size " + std::to_string(context->width()) + "x" +
                                    std::to_string(context->height()) +
                                    " xc:black -fill '#FF8040' -draw 'rectangle 5,10 24,17'"
                                    " -fill '#20C0FF' -draw 'rectangle 30,2 39,31'";
        const Bytes expected = convertOutput(dir, upright + " -rotate " + std::to_string(90 * o), "rgb");
        EXPECT_EQ(expected, windowRgb(surface().presented())) << "orientation " << o;
    }
}

TEST_F(GL2ContextDriver, ReloadedShadersDrawWithTheEditedProgram) {
    const TempFolder dir;
    for (const std::string& file : imgtest::filesIn(ZO_SHADER_DIR)) {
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
        context->setShaderPath(ZO_SHADER_DIR);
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

namespace {

/** How many rows and columns of the frame's bounding box of lit pixels span. */
void litBox(const Bytes& rgb, int width, int height, int* rows, int* columns) {
    int top = height, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[size_t((y * width + x) * 3)];
            if (p[0] || p[1] || p[2]) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
        }
    }
    *rows = bottom - top + 1;
    *columns = right - left + 1;
}

} // namespace

TEST_F(GL2ContextDriver, WideLinesFollowTheScale) {
    // Width 3 under scale (2, 1): 3 rows across a horizontal line, 6 columns across a vertical one.
    context->getRenderState2D().scale = math::float2(2, 1);
    const struct {
        int x0, y0, x1, y1;
        int thickness;
        int length; // in pixels along the line, within 1
        bool horizontal;
    } lines[] = {{2, 20, 12, 20, 3, 20, true}, {20, 5, 20, 35, 6, 30, false}};
    for (const auto& l : lines) {
        context->clear(0xFF000000, true, true, false);
        context->drawLine2D(0xFFFFFFFF, l.x0, l.y0, l.x1, l.y1, 3);
        context->present();
        int rows, columns;
        litBox(windowRgb(surface().presented()), 64, 48, &rows, &columns);
        EXPECT_EQ(l.thickness, l.horizontal ? rows : columns) << l.horizontal;
        EXPECT_NEAR(l.length, l.horizontal ? columns : rows, 1) << l.horizontal;
    }
}

TEST_F(GL2ContextDriver, ImageAtTwiceItsSizeMatchesATriangleFilterInside) {
    const TempFolder dir;
    const std::string picture = imgtest::makePng(dir.path("picture"), 20, 12, false);
    lang::Ptr<gr::Image> image = context->createImage(picture.c_str());
    context->clear(0xFF000000, true, true, false);
    image->draw(context, 4, 4, 0, 0, 20, 12, 40, 24);
    context->present();
    const Bytes drawn = windowRgb(surface().presented());
    const Bytes expected = convertOutput(
        dir, "-size 64x48 xc:black \\( " + picture + " -filter Triangle -resize 200% \\) -geometry +4+4 -composite",
        "rgb");
    ASSERT_EQ(expected.size(), drawn.size());
    // The outermost ring differs by edge handling (clamping against the padded texture); inside,
    // llvmpipe's 8-bit filter weights round a step apart from ImageMagick's now and then.
    Bytes inside, insideExpected;
    for (int y = 5; y < 4 + 24 - 1; ++y) {
        const long row = long((y * 64 + 5) * 3), end = long((y * 64 + 4 + 40 - 1) * 3);
        inside.insert(inside.end(), drawn.begin() + row, drawn.begin() + end);
        insideExpected.insert(insideExpected.end(), expected.begin() + row, expected.begin() + end);
    }
    EXPECT_LE(largestDifference(insideExpected, inside), 1);
}
