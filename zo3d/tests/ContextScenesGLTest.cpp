// Both OpenGL contexts draw the same 2D scenes on the driver, checked against
// pictures ImageMagick makes from committed command lines. With ZO_SCENE_DIR
// set each frame is also kept as <dir>/<back end>/<scene>.rgb, so that a
// later check can compare the back ends with each other.

#include "BackEndDriverTestUtil.h"
#include "TreePath.h"

#include <gr/Image.h>
#include <gr/Texture.h>
#include <gr/gl/GL_Context.h>
#include <gr/gl1/GL1_Context.h>
#include <gr/gl1/GL1_createContext.h>

#include <cstdlib>
#include <functional>

using gr::Context;
using gr::OpenGLContext;
using gr::Rect;
using imgtest::Bytes;
using namespace betest;

namespace {

// The primary template is left undefined, so only back ends with a specialisation below can build
// a context.
template <class B> struct Scenes;

template <> struct Scenes<GL2> {
    static OpenGLContext* create(int w, int h, Context::OrientationType o) {
        OpenGLContext* c = new gr::GL_Context(w, h, o, GLSurface::present);
        // The GL2 context is given the shader directory from the source tree; the GL1 context
        // below gets no shader path.
        c->setShaderPath(zotest::treePath(ZO_SHADER_DIR).c_str());
        return c;
    }
};

template <> struct Scenes<GL1> {
    static OpenGLContext* create(int w, int h, Context::OrientationType o) {
        // The result of GL1_createContext is cast to OpenGLContext, so both specialisations share
        // one create signature.
        return static_cast<OpenGLContext*>(gr::GL1_createContext(w, h, o, GLSurface::present));
    }
};

template <class B> class ContextScenes : public BackEndDriver<B> {
protected:
    void SetUp() override {
        BackEndDriver<B>::SetUp();
        // Every test starts on a 64 by 48 upright context, made after the driver is set up.
        context = Scenes<B>::create(64, 48, Context::ORIENTATION_0);
    }
    void TearDown() override {
        // The context is released before the base class tears the driver down.
        context = nullptr;
        BackEndDriver<B>::TearDown();
    }

    /** The presented frame as RGB, kept under ZO_SCENE_DIR when it is set. */
    Bytes frame(const std::string& scene) {
        // This reads the last presented frame from the surface, so callers present before asking
        // for it.
        const Bytes rgb = windowRgb(this->surface().presented());
        keepFrame(rgb, B::FIXED_FUNCTION, scene);
        return rgb;
    }

    lang::Ptr<OpenGLContext> context;
};

TYPED_TEST_SUITE(ContextScenes, BackEnds, BackEndNames);

/** How many rows and columns of the frame's bounding box of lit pixels span. */
void litBox(const Bytes& rgb, int width, int height, int* rows, int* columns) {
    // The box starts inverted. A pixel counts as lit when any of its three bytes is nonzero. With
    // no lit pixel the box stays inverted, and the results come out as -height rows and -width
    // columns, here -48 and -64.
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

TYPED_TEST(ContextScenes, ScenesMatchImageMagick) {
    const TempFolder dir;
    const std::string picture = imgtest::makePng(dir.path("picture"), 20, 12, false);
    lang::Ptr<gr::Image> image = this->context->createImage(picture.c_str());
    // The alpha sprite blends (ONE, ONE_MINUS_SRC_ALPHA): its picture holds premultiplied colours.
    Bytes premultiplied = imgtest::testPicture(20, 12, true);
    // Each pixel's three colour bytes are scaled by alpha / 255 with integer division, while alpha
    // is left as is. For example, 200 at alpha 128 becomes 25600 / 255 = 100.
    for (size_t i = 0; i < premultiplied.size(); i += 4) {
        for (size_t k = 0; k < 3; ++k)
            premultiplied[i + k] = uint8_t(premultiplied[i + k] * premultiplied[i + 3] / 255);
    }
    imgtest::saveFile(dir.path("translucent.raw"), premultiplied);
    const std::string translucent = dir.path("translucent.png");
    // ImageMagick turns the raw premultiplied bytes into a PNG that the context loads like the
    // opaque picture.
    ASSERT_TRUE(imgtest::runQuietly("/usr/bin/convert -size 20x12 -depth 8 rgba:" + dir.path("translucent.raw") +
                                    " " + translucent));
    lang::Ptr<gr::Image> alphaImage = this->context->createImage(translucent.c_str());
    OpenGLContext* c = this->context;
    // Colours are 0xAARRGGBB in the draw calls, while ImageMagick takes #RRGGBBAA. The x, y, width
    // and height of fillRect2D become an inclusive rectangle, so 10, 20, 20, 10 covers 10,20 to
    // 29,29. Translucent scenes allow a difference of 1 per byte.
    const struct {
        const char* name;
        std::function<void()> draw;
        std::string convert; // drawn over -size 64x48 xc:black
        int tolerance;
    } scenes[] = {
        {"opaque-fill", [c] { c->fillRect2D(0xFFFF8040, 10, 20, 20, 10); },
         "-fill '#FF8040' -draw 'rectangle 10,20 29,29'", 0},
        {"translucent-fill", [c] { c->fillRect2D(0x80FF8040, 10, 20, 20, 10); },
         "-fill '#FF804080' -draw 'rectangle 10,20 29,29'", 1},
        {"translucent-after-opaque",
         [c] { c->fillRect2D(0xFF0000FF, 0, 0, 64, 48), c->fillRect2D(0x80000000, 10, 10, 20, 20); },
         "-fill '#0000FF' -draw 'rectangle 0,0 63,47' -fill '#00000080' -draw 'rectangle 10,10 29,29'", 1},
        {"clip-and-clear",
         [c] {
             // Rect takes left, top, right and bottom, with right and bottom exclusive, as the
             // expected 8,8 39,23 shows. The clear honours the clip, and the red fill is cut to x
             // 8 to 19.
             c->getRenderState2D().clipRect = Rect(8, 8, 40, 24);
             c->clear(0xFF00FF00, true, false, false);
             c->fillRect2D(0xFFFF0000, 0, 0, 20, 48);
         },
         "-fill '#00FF00' -draw 'rectangle 8,8 39,23' -fill '#FF0000' -draw 'rectangle 8,8 19,23'", 0},
        {"image-1to1", [c, &image] { image->draw(c, 5, 7, 0, 0, 20, 12, 20, 12); },
         picture + " -geometry +5+7 -composite", 0},
        {"alpha-image-1to1",
         [c, &alphaImage] {
             c->fillRect2D(0xFF0000FF, 0, 0, 64, 48);
             // The expected picture applies the blend by hand: the premultiplied picture v over
             // the blue background u, as u*(1-v.a)+v on the colour channels.
             alphaImage->draw(c, 5, 7, 0, 0, 20, 12, 20, 12);
         },
         "-fill '#0000FF' -draw 'rectangle 0,0 63,47' \\( -size 64x48 xc:none " + translucent +
             " -geometry +5+7 -composite \\) -channel RGB -fx 'u*(1-v.a)+v'",
         0},
    };
    for (const auto& s : scenes) {
        // Render state is reset for each scene, so the clip set by clip-and-clear does not reach
        // later scenes. The clear to opaque black matches the xc:black base of every expected
        // picture.
        this->context->setRenderState2D(gr::RenderState2D());
        this->context->clear(0xFF000000, true, true, false);
        s.draw();
        this->context->present();
        const Bytes expected = convertOutput(dir, "-size 64x48 xc:black " + s.convert, "rgb");
        EXPECT_LE(largestDifference(expected, this->frame(s.name)), s.tolerance) << s.name;
    }
    // Each scene presents once: six presents counted by the context and six seen by the surface.
    EXPECT_EQ(6, this->context->presentCount());
    EXPECT_EQ(6, this->surface().presentCount());
}

TYPED_TEST(ContextScenes, OrientationsTurnTheUprightPicture) {
    const TempFolder dir;
    const Context::OrientationType orientations[] = {Context::ORIENTATION_90, Context::ORIENTATION_180,
                                                     Context::ORIENTATION_270};
    for (Context::OrientationType o : orientations) {
        // The old context is released before the next one is made on the same surface.
        this->context = nullptr;
        this->context = Scenes<TypeParam>::create(64, 48, o);
        this->context->clear(0xFF000000, true, true, false);
        this->context->fillRect2D(0xFFFF8040, 5, 10, 20, 8);
        this->context->fillRect2D(0xFF20C0FF, 30, 2, 10, 30);
        this->context->present();
        // width() and height() give the logical size, so the upright picture is drawn at the size
        // that orientation produces.
        const std::string upright = "-size " + std::to_string(this->context->width()) + "x" +
                                    std::to_string(this->context->height()) +
                                    " xc:black -fill '#FF8040' -draw 'rectangle 5,10 24,17'"
                                    " -fill '#20C0FF' -draw 'rectangle 30,2 39,31'";
        // ImageMagick's -rotate turns clockwise, here 90 degrees per orientation step, and the
        // frame must match it byte for byte.
        const Bytes expected = convertOutput(dir, upright + " -rotate " + std::to_string(90 * o), "rgb");
        EXPECT_EQ(expected, this->frame("orientation-" + std::to_string(o))) << "orientation " << o;
    }
}

TYPED_TEST(ContextScenes, WideLinesFollowTheScale) {
    // Width 3 under scale (2, 1): 3 rows across a horizontal line, 6 columns across a vertical one.
    this->context->getRenderState2D().scale = math::float2(2, 1);
    // Horizontal: 2 to 12 is 10 units, or 20 pixels at x scale 2. Vertical: 5 to 35 is 30 pixels
    // at y scale 1.
    const struct {
        const char* name;
        int x0, y0, x1, y1;
        int thickness;
        int length; // in pixels along the line, within 1
        bool horizontal;
    } lines[] = {{"line-horizontal", 2, 20, 12, 20, 3, 20, true}, {"line-vertical", 20, 5, 20, 35, 6, 30, false}};
    for (const auto& l : lines) {
        this->context->clear(0xFF000000, true, true, false);
        // The scale set above still applies to the second line, since clear leaves the render
        // state alone.
        this->context->drawLine2D(0xFFFFFFFF, l.x0, l.y0, l.x1, l.y1, 3);
        this->context->present();
        int rows, columns;
        litBox(this->frame(l.name), 64, 48, &rows, &columns);
        EXPECT_EQ(l.thickness, l.horizontal ? rows : columns) << l.name;
        EXPECT_NEAR(l.length, l.horizontal ? columns : rows, 1) << l.name;
    }
}

TYPED_TEST(ContextScenes, ImageAtTwiceItsSizeMatchesATriangleFilterInside) {
    const TempFolder dir;
    const std::string picture = imgtest::makePng(dir.path("picture"), 20, 12, false);
    lang::Ptr<gr::Image> image = this->context->createImage(picture.c_str());
    this->context->clear(0xFF000000, true, true, false);
    // The 20 by 12 picture is stretched to 40 by 24 at (4, 4), covering x 4 to 43 and y 4 to 27.
    image->draw(this->context, 4, 4, 0, 0, 20, 12, 40, 24);
    this->context->present();
    const Bytes drawn = this->frame("image-2x");
    const Bytes expected = convertOutput(
        dir, "-size 64x48 xc:black \\( " + picture + " -filter Triangle -resize 200% \\) -geometry +4+4 -composite",
        "rgb");
    // Sizes are checked first, because the slicing below indexes both buffers with the same
    // offsets.
    ASSERT_EQ(expected.size(), drawn.size());
    // The outermost ring differs by edge handling (clamping against the padded texture); inside,
    // llvmpipe's 8-bit filter weights round a step apart from ImageMagick's now and then.
    Bytes inside, insideExpected;
    // Rows 5 to 26 and columns 5 to 42 are kept, three bytes a pixel, which drops one pixel on
    // every side of the drawn area.
    for (int y = 5; y < 4 + 24 - 1; ++y) {
        const long row = long((y * 64 + 5) * 3), end = long((y * 64 + 4 + 40 - 1) * 3);
        inside.insert(inside.end(), drawn.begin() + row, drawn.begin() + end);
        insideExpected.insert(insideExpected.end(), expected.begin() + row, expected.begin() + end);
    }
    EXPECT_LE(largestDifference(insideExpected, inside), 1);
}
