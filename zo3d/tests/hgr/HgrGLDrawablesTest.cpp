// A mesh and a line box drawn by both OpenGL back ends, and console text and
// images by the OpenGL 2.0 one (the fixed-function back end draws no
// pre-transformed vertices), with the test effects in data/shaders, against
// ImageMagick pictures. Frames are cleared black and read back before the swap.
#include "SceneGLFixture.h"
#include "SceneGraphTestUtil.h"

#include <gr/Texture.h>
#include <hgr/Camera.h>
#include <hgr/Console.h>
#include <hgr/Lines.h>
#include <hgr/Mesh.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using imgtest::Bytes;
using scenegl::WIDTH;
using scenetest::named;

namespace {

// Fixture for a back end B that builds a fresh scene for each test: a root node with an
// orthographic camera under it, made only after the base SetUp has run.
template <class B> class Drawables : public scenegl::SceneGL<B> {
protected:
    // root owns the tree through a lang::Ptr, while camera is a plain pointer to a node created
    // under root; camera is not reset in TearDown.
    lang::Ptr<hgr::Node> root;
    hgr::Camera* camera = nullptr;

    void SetUp() override {
        scenegl::SceneGL<B>::SetUp();
        root = named("root");
        camera = named<hgr::Camera>("camera", root);
        // With this projection, x and y from -1..1 fill the 64x48 frame, so the mesh test's quad
        // at -0.5..0.5 covers columns (−0.5+1)*32 = 16 to (0.5+1)*32 − 1 = 47 and rows (1−0.5)*24
        // = 12 to 35, which is the golden rectangle 16,12 47,35.
        camera->setOrthographicProjection();
    }

    void TearDown() override {
        // Drops the tree before the base TearDown runs, so the nodes are released while the base
        // fixture is still set up.
        root = nullptr;
        scenegl::SceneGL<B>::TearDown();
    }

    /** The RGB frame of what draw puts on black. */
    template <class Draw>
    Bytes frame(Draw draw) {
        // Every frame in these tests is taken against the same fixed clear value, so any non-zero
        // pixel was put there by draw.
        return scenegl::SceneGL<B>::frame(0xFF000000, draw);
    }

    /** An RGB frame grown by one pixel in every direction, by ImageMagick. */
    Bytes dilated(const Bytes& rgb) {
        // The raw bytes go to a file in the test folder and ImageMagick reads them back as 8-bit
        // RGB. Square:1 dilation lights every pixel with a lit pixel among its eight neighbours.
        // The 64x48 in the command must equal the frame's size for the bytes to be read back in
        // place.
        const std::string file = this->dir.write("frame.rgb", std::string(rgb.begin(), rgb.end()));
        return betest::convertOutput(this->dir, "-size 64x48 -depth 8 rgb:" + file + " -morphology Dilate Square:1",
                                     "rgb");
    }
};

// The empty subclasses give each typed suite its own name over every type in betest::BackEnds.
// HgrGLConsole is a plain fixture bound to betest::GL2 alone.
template <class B> class HgrGLMesh : public Drawables<B> {};
template <class B> class HgrGLLines : public Drawables<B> {};
TYPED_TEST_SUITE(HgrGLMesh, betest::BackEnds, betest::BackEndNames);
TYPED_TEST_SUITE(HgrGLLines, betest::BackEnds, betest::BackEndNames);
class HgrGLConsole : public Drawables<betest::GL2> {};

/** Pixels lit in a that are black in b. */
int outside(const Bytes& a, const Bytes& b) {
    // Walks the two buffers as RGB triples and assumes b is at least as long as a. A pixel counts
    // when any channel of a is non-zero and all of b's are zero: (0,0,1) against (0,0,0) counts 1,
    // and (5,5,5) against (0,1,0) counts 0. Against an all-zero b it counts every lit pixel of a.
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        count += (a[i] | a[i + 1] | a[i + 2]) && !(b[i] | b[i + 1] | b[i + 2]);
    return count;
}

/** How many pixels differ, as compare -metric AE counts them. */
int differentPixels(const Bytes& a, const Bytes& b) {
    // A size mismatch returns -1, so a length difference can never pass an expectation of 0.
    // Otherwise each RGB triple with any differing channel adds one.
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return count;
}

} // namespace

TYPED_TEST(HgrGLMesh, RedQuadSeenOrthographically) {
    hgr::Mesh* mesh = named<hgr::Mesh>("quad", this->root);
    gr::VertexFormat format;
    // Each vertex is a 32-bit float position with three components, plus a diffuse colour of four
    // 8-bit components.
    format.addPosition(gr::VertexFormat::V3_32).addDiffuse(gr::VertexFormat::V4_8);
    lang::Ptr<gr::Primitive> quad =
        this->context->createPrimitive(gr::Primitive::PRIM_TRIANGLES, format, 6, 0, gr::Context::UsageFlags(2));
    {
        // The lock lives only in this block, so it is released before the primitive is given a
        // shader and attached to the mesh.
        gr::ContextObject::Lock lock(quad, gr::ContextObject::LOCK_WRITE);
        const math::float4 corners[6] = {{-0.5f, -0.5f, 0.5f, 1}, {0.5f, -0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1},
                                         {-0.5f, -0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, {-0.5f, 0.5f, 0.5f, 1}};
        // Colours are given on a 0..255 scale per channel, matching the 8-bit diffuse format.
        const math::float4 red[6] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255},
                                     {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
        quad->setVertexPositions(0, corners, 6);
        quad->setVertexDiffuseColors(0, red, 6);
    }
    quad->setShader(this->shader(this->vertexColorShader()));
    mesh->addPrimitive(quad);
    const Bytes drawn = this->frame([&] { this->camera->render(this->context); });
    // The inclusive rectangle is 32x24 pixels, half the frame in each direction, and it must match
    // with no pixel different.
    EXPECT_EQ(0, differentPixels(this->golden("-fill red -draw 'rectangle 16,12 47,35'"), drawn));
}

TYPED_TEST(HgrGLLines, BoxEdgesWithinAPixel) {
    // The Lines node uses the lines-alpha effect and is linked under root, so the camera's render
    // reaches it.
    auto* lines = new hgr::Lines(this->context, (scenegl::SHADERS + "/lines-alpha").c_str());
    lines->linkTo(this->root);
    // The expected lines are read back from the node through getLine, so the test holds whatever
    // edges addBox makes from tm, min and max.
    const math::float3x4 tm(math::float3x3(math::float3(1, 1, 0.3f), 0.6f), math::float3(0.05f, -0.1f, 0.5f));
    const math::float3 min(-0.4f, -0.3f, -0.2f);
    const math::float3 max(0.4f, 0.3f, 0.2f);
    lines->addBox(tm, min, max, math::float4(1, 0.5f, 0, 1));
    const Bytes drawn = this->frame([&] { this->camera->render(this->context); });

    // The same edges projected by hand: ImageMagick's pixel centres lie on whole numbers.
    std::string draw = "+antialias -stroke white -fill none";
    // Each stored endpoint is mapped from -1..1 to pixel coordinates, with y flipped. For example,
    // x = −1 gives (−1+1)*32 − 0.5 = −0.5, which is the left edge of column 0.
    for (int i = 0; i < lines->lines(); ++i) {
        // 96 bytes holds the fixed text plus four %.2f values; snprintf truncates rather than
        // writing past the buffer.
        char line[96];
        const math::float3& a = lines->getLine(i).start;
        const math::float3& b = lines->getLine(i).end;
        std::snprintf(line, sizeof line, " -draw 'line %.2f,%.2f %.2f,%.2f'", (a.x + 1) * 32 - 0.5f,
                      (1 - a.y) * 24 - 0.5f, (b.x + 1) * 32 - 0.5f, (1 - b.y) * 24 - 0.5f);
        draw += line;
    }
    const Bytes expected = this->golden(draw);
    // Over 100 lit pixels are required, so an empty frame cannot pass the two containment checks
    // below.
    EXPECT_GT(outside(drawn, Bytes(drawn.size(), 0)), 100);
    // Each drawn pixel must lie within one pixel of an expected line, and each expected pixel
    // within one pixel of a drawn one. This allows the two rasterisations to differ by a pixel
    // without requiring the same pixels.
    EXPECT_EQ(0, outside(drawn, this->dilated(expected)));
    EXPECT_EQ(0, outside(expected, this->dilated(drawn)));
    // Every lit pixel has the box's orange, on either back end's colour byte order.
    int orange = 0, lit = 0;
    for (size_t i = 0; i < drawn.size(); i += 3) {
        lit += (drawn[i] | drawn[i + 1] | drawn[i + 2]) != 0;
        // The box's green is 0.5, and 0.5*255 = 127.5, so either 127 or 128 is accepted; red 255
        // and blue 0 must be exact.
        orange += drawn[i] == 255 && drawn[i + 1] >= 127 && drawn[i + 1] <= 128 && drawn[i + 2] == 0;
    }
    // Equal counts mean no lit pixel carries any other colour, such as a blended or dimmed edge.
    EXPECT_EQ(lit, orange);
}

TEST_F(HgrGLConsole, GlyphCellAndImageCrop) {
    // 256 cells of 8 x 8, cell (c, r) coloured (16c, 16r, 200).
    std::string cells = "-size 128x128 xc:black";
    // Builds a 16x16 grid of 8x8 cells in a 128x128 image. The test expects 'A', code 65 = 4*16 +
    // 1, to take cell c = 1, r = 4, whose colour is (16, 64, 200).
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c)
            cells += " -fill 'rgb(" + std::to_string(16 * c) + "," + std::to_string(16 * r) + ",200)' -draw 'rectangle " +
                     std::to_string(8 * c) + "," + std::to_string(8 * r) + " " + std::to_string(8 * c + 7) + "," +
                     std::to_string(8 * r + 7) + "'";
    }
    // PNG24 writes RGB without alpha. The test stops here if convert fails, since the rest needs
    // the font file.
    ASSERT_TRUE(imgtest::runQuietly("/usr/bin/convert " + cells + " PNG24:" + dir.path("font.png")));
    const std::string picture = imgtest::makePng(dir.path("picture"), 64, 32, false);

    lang::Ptr<gr::Texture> font = context->createTexture(dir.path("font.png").c_str());
    lang::Ptr<gr::Texture> source = context->createTexture(picture.c_str());
    lang::Ptr<hgr::Console> console =
        new hgr::Console(context, font, 8, 8, 0, (scenegl::SHADERS + "/console-test").c_str());
    // Pixel 12,12, checked below, is the middle of an 8x8 glyph placed at 8,8: 8 + 4 = 12.
    console->put(8, 8, "A");
    // Rect(8, 4, 24, 20) spans 16 by 16 pixels of the source, as the crop 16x16+8+4 does, drawn at
    // 30,20, so the region compared is x 30..45, y 20..35.
    console->drawImage(30, 20, gr::Rect(8, 4, 24, 20), source);
    const Bytes drawn = frame([&] { console->render(context); });

    // Byte offset of pixel (12, 12) in the RGB frame: (12*WIDTH + 12)*3.
    const size_t centre = (12 * WIDTH + 12) * 3;
    EXPECT_EQ((Bytes{16, 64, 200}), Bytes(drawn.begin() + long(centre), drawn.begin() + long(centre) + 3));
    // +repage drops the crop's page offset, so the output holds only the 16x16 pixels.
    const Bytes crop = betest::convertOutput(dir, picture + " -crop 16x16+8+4 +repage", "rgb");
    Bytes region;
    // Copies the drawn block row by row into the same 16-pixel-wide RGB layout as crop, so the two
    // can be compared byte for byte.
    for (int y = 20; y < 36; ++y)
        region.insert(region.end(), drawn.begin() + long((y * WIDTH + 30) * 3), drawn.begin() + long((y * WIDTH + 46) * 3));
    EXPECT_EQ(0, differentPixels(crop, region));
}
