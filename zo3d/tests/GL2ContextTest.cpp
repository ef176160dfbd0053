// The OpenGL 2.0 context, its batcher and images without a display: pure
// functions, then call lists on the recording fake.

#include "BackEndTestUtil.h"
#include "StubShader.h"
#include "TreePath.h"

#include <gr/gl/GL_Context.h>
#include <gr/gl/GL_Image.h>
#include <gr/gl/GL_Shader.h>
#include <lang/Exception.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

using gr::Context;
using gr::GL_Context;
using gr::GL_Image;
using gr::GL_RenderBatcher;
using gr::Rect;
using gr::SurfaceFormat;
using math::float3;
using namespace betest;

namespace {

// A global shared across tests, counted by the present callback the fixture passes to its context;
// PresentCountsAndCallsBack zeroes it before it counts.
int presents = 0;
void countingPresent() {
    ++presents;
}

/** A context on the fake driver with the 2D effects as authored. */
class GL2FakeContext : public ::testing::Test {
protected:
    // Starts the fake driver, builds a 480 x 320 context and resets it to 800 x 600. It then
    // clears the calls, so each test sees only its own calls on an 800 x 600 surface.
    void SetUp() override {
        startDriver();
        context = new GL_Context(480, 320, Context::ORIENTATION_0, countingPresent);
        context->setShaderPath(zotest::treePath(ZO_SHADER_DIR).c_str());
        // Tests on this fixture work in 800 x 600; for example, a clip rectangle 50 high at the
        // top gives a scissor y of 600 - 50 = 550.
        context->reset(800, 600);
        glfake::clearCalls();
    }
    // Counts the glDrawArrays calls the fake has recorded since the last clearCalls.
    int draws() const { return int(matching("glDrawArrays").size()); }

    lang::Ptr<GL_Context> context;
};

} // namespace

// checkDriver returns an empty string for a usable driver and otherwise the reason. A non-zero
// GLEW code is reported first, with its error text, and then a missing OpenGL 2.0. The GLSL
// version text must reach 1.20: "1.2", "1.19", "1.", ".5" and "abc.def" are refused. An empty or
// null string, a bare "4", trailing words and a leading space are all accepted.
TEST(GL2Driver, CheckTable) {
    const struct {
        unsigned glew;
        const char* glewError;
        bool version20;
        const char* glsl;
        const char* message;
    } cases[] = {
        {4, "Unknown error", true, "4.50", "glewInit failed! Reason: Unknown error"},
        {0, "", false, "4.50", "OpenGL 2.0 is not supported"},
        {0, "", true, "1.20", ""},
        {0, "", true, "1.10", "GLSL 1.20 is not supported"},
        {0, "", true, "1.2", "GLSL 1.20 is not supported"},
        {0, "", true, "1.19", "GLSL 1.20 is not supported"},
        {0, "", true, "4.10 vendor words", ""},
        {0, "", true, "4.50", ""},
        {0, "", true, "2.0", ""},
        {0, "", true, "1.20.8", ""},
        {0, "", true, "", ""},
        {0, "", true, nullptr, ""},
        {0, "", true, "4", ""},
        {0, "", true, "1.", "GLSL 1.20 is not supported"},
        {0, "", true, ".5", "GLSL 1.20 is not supported"},
        {0, "", true, "abc.def", "GLSL 1.20 is not supported"},
        {0, "", true, " 1.30", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.message, GL_Context::checkDriver(c.glew, c.glewError, "2.0", c.version20, c.glsl).c_str())
            << (c.glsl ? c.glsl : "(null)");
}

// glBox turns a logical rectangle into an OpenGL box with its origin at the bottom left. For r =
// (10, 20)-(110, 70) at ORIENTATION_0, y is 320 - 70 = 250. At ORIENTATION_90, x is 480 - 70 = 410
// and y is 320 - 110 = 210, with width and height swapped. On a target 64 high the orientation is
// ignored and y is 64 - 70 = -6.
TEST(GL2Orientation, BoxesOnThePhysicalSurface) {
    // A logical rectangle on a 480 x 320 window, and on a render target 64 high.
    const Rect r(10, 20, 110, 70);
    const struct {
        Context::OrientationType orientation;
        int target;
        GL_Context::Box box;
    } cases[] = {
        {Context::ORIENTATION_0, -1, {10, 250, 100, 50}},  {Context::ORIENTATION_90, -1, {410, 210, 50, 100}},
        {Context::ORIENTATION_180, -1, {370, 20, 100, 50}}, {Context::ORIENTATION_270, -1, {20, 10, 50, 100}},
        {Context::ORIENTATION_90, 64, {10, -6, 100, 50}},
    };
    for (const auto& c : cases) {
        const GL_Context::Box b = GL_Context::glBox(r, c.orientation, 480, 320, c.target);
        EXPECT_EQ(c.box.x, b.x) << c.orientation;
        EXPECT_EQ(c.box.y, b.y) << c.orientation;
        EXPECT_EQ(c.box.width, b.width) << c.orientation;
        EXPECT_EQ(c.box.height, b.height) << c.orientation;
    }
}

// Every format maps to itself except three: R8G8B8 becomes B8G8R8, and P8 and A8R8G8B8 become
// A8B8G8R8.
TEST(GL2Formats, CompatibleConversionOfEveryType) {
    for (int t = 0; t < SurfaceFormat::SURFACEFORMAT_COUNT; ++t) {
        const SurfaceFormat f(static_cast<SurfaceFormat::SurfaceFormatType>(t));
        SurfaceFormat expected = f;
        if (f == SurfaceFormat::R8G8B8)
            expected = SurfaceFormat::B8G8R8;
        if (f == SurfaceFormat::P8 || f == SurfaceFormat::A8R8G8B8)
            expected = SurfaceFormat::A8B8G8R8;
        EXPECT_EQ(expected, gr::convertToCompatibleSurfaceFormat(f)) << f.toString();
    }
}

// The byte in bits 8 to 15 lands in rgba[1], and the other channels carry b. Truncating the
// product times 255 must give back the byte exactly, so any conversion that falls even slightly
// short fails, for example at b = 255.
TEST(GL2Colours, EveryByteSurvivesTheColourPath) {
    for (unsigned b = 0; b < 256; ++b) {
        float rgba[4];
        GL_Context::getColorF(b << 24 | b << 16 | (255 - b) << 8 | b, rgba);
        EXPECT_EQ(b, unsigned(rgba[0] * 255.f));
        EXPECT_EQ(255 - b, unsigned(rgba[1] * 255.f));
        EXPECT_EQ(b, unsigned(rgba[2] * 255.f));
        EXPECT_EQ(b, unsigned(rgba[3] * 255.f));
    }
}

// 0 stays 0, exact powers stay as they are, and 2^30 + 1 still fits as 2^31 in 32 bits.
TEST(GL2Image, NextPowerOfTwo) {
    const uint32_t cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {100, 128}, {1024, 1024}, {1025, 2048},
                                 {1u << 30, 1u << 30}, {(1u << 30) + 1, 1u << 31}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], GL_Image::nextPowerOfTwo(c[0])) << c[0];
}

// The quad maps pixels to clip space with x * 2 / 800 - 1 and y * -2 / 600 + 1, at depth 0.001.
TEST(GL2Image, QuadGeometryAndCulling) {
    gr::RenderState2D rs;
    float3 q[4];
    // Pin: 400 x 300 at the origin of an 800 x 600 surface is the top-left quarter.
    ASSERT_TRUE(GL_Image::quad(rs, 800, 600, 0, 0, 400, 300, q));
    const float3 expected[4] = {float3(-1, 1, 0.001f), float3(0, 1, 0.001f), float3(-1, 0, 0.001f),
                                float3(0, 0, 0.001f)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].x, q[i].x) << i;
        EXPECT_EQ(expected[i].y, q[i].y) << i;
        EXPECT_EQ(expected[i].z, q[i].z) << i;
    }
    // A right edge exactly on -1 stays, a left edge exactly on 1 goes; so do the vertical twins.
    EXPECT_TRUE(GL_Image::quad(rs, 800, 600, -16, 0, 16, 16, q));
    // A quad at x = 800 has its left edge at exactly 1 and is culled; the one at x = -16 has its
    // right edge at -1 and is kept.
    EXPECT_FALSE(GL_Image::quad(rs, 800, 600, 800, 0, 16, 16, q));
    EXPECT_TRUE(GL_Image::quad(rs, 800, 600, 0, 584, 16, 16, q));
    EXPECT_FALSE(GL_Image::quad(rs, 800, 600, 0, 600, 16, 16, q));
    // A mirrored state swaps the edges: the quad at 0 lands left of the screen.
    rs.scale = math::float2(-1, 1);
    // With scale x = -1, the quad spanning x 16 to 32 is mirrored to the left of -1 and culled.
    EXPECT_FALSE(GL_Image::quad(rs, 800, 600, 16, 0, 16, 16, q));

    // A quarter turn about the centre of a 20 x 10 quad at (100, 100); ignored while rotation is 0.
    gr::RenderState2D turn;
    const float m[4] = {0, 1, -1, 0};
    std::copy(m, m + 4, turn.matrix);
    turn.origin = math::float2(10, 5);
    // rotation is still 0, so the matrix is ignored and the first corner stays at x = 100.
    GL_Image::quad(turn, 800, 600, 100, 100, 20, 10, q);
    EXPECT_FLOAT_EQ(100 * 2.f / 800 - 1, q[0].x);
    // A NaN rotation is treated like a non-zero rotation, so the matrix is applied.
    for (float rotation : {1.5707964f, std::numeric_limits<float>::quiet_NaN()}) {
        turn.rotation = rotation;
        ASSERT_TRUE(GL_Image::quad(turn, 800, 600, 100, 100, 20, 10, q));
        // Top-left (0, 0) turns to (115, 95): the centre (110, 105) plus (5, -10).
        EXPECT_FLOAT_EQ(115 * 2.f / 800 - 1, q[0].x);
        EXPECT_FLOAT_EQ(95 * -2.f / 600 + 1, q[0].y);
    }
}

// For each failing profile, GL_createContext throws the checkDriver message. No glFrontFace is
// recorded, so the failure comes before any state setup.
TEST(GL2Creation, FailuresOnTheFakeDriver) {
    glfake::Profile noGL20;
    noGL20.version20 = false;
    glfake::Profile oldGlsl;
    oldGlsl.strings[GL_SHADING_LANGUAGE_VERSION] = "1.10";
    const struct {
        const glfake::Profile* profile;
        const char* message;
    } cases[] = {{&noGL20, "OpenGL 2.0 is not supported"}, {&oldGlsl, "GLSL 1.20 is not supported"}};
    for (const auto& c : cases) {
        startDriver(*c.profile);
        EXPECT_EQ(c.message, thrownMessage([] { lang::Ptr<Context> c = gr::GL_createContext(64, 48, {}, nullptr); }));
        EXPECT_EQ(Lines(), matching("glFrontFace"));
    }
}

TEST_F(GL2FakeContext, ViewportAndClipRectangle) {
    lang::Ptr<GL_Context> c = new GL_Context(480, 320, Context::ORIENTATION_90, nullptr);
    glfake::clearCalls();
    // At ORIENTATION_90, the logical 320 x 480 viewport becomes glViewport 480 x 320; the repeated
    // equal viewport sends nothing.
    c->setViewport(Rect(0, 0, 320, 480));
    c->setViewport(Rect(0, 0, 320, 480));
    c->setClipRect(Rect(0, 0, 100, 50));
    c->setClipRect(Rect(0, 0, 100, 50));
    // At ORIENTATION_90, (10, 10)-(0, 0) gives x = 480 - 0 and y = 320 - 0, so the box is (480,
    // 320, 0, 0). The scissor enable is sent on every setClipRect call, but glScissor only when
    // the box changes.
    c->setClipRect(Rect(10, 10, 0, 0)); // inverted: an empty box
    EXPECT_EQ(Lines({"glViewport(0, 0, 480, 320)", "glEnable(0xc11)", "glScissor(430, 220, 50, 100)",
                     "glEnable(0xc11)", "glEnable(0xc11)", "glScissor(480, 320, 0, 0)"}),
              glfake::calls());
    // Equal values change nothing; a new size or orientation sets the whole surface.
    glfake::clearCalls();
    c->reset(480, 320);
    c->setOrientation(Context::ORIENTATION_90);
    EXPECT_EQ(Lines(), glfake::calls());
    // At ORIENTATION_0, the full 480 x 320 surface gives the same viewport box as before, so
    // nothing is sent.
    c->setOrientation(Context::ORIENTATION_0); // the same box: the mirror skips it
    c->reset(200, 100);
    EXPECT_EQ(Lines({"glViewport(0, 0, 200, 100)"}), glfake::calls());
    EXPECT_EQ(200, c->width());
}

TEST_F(GL2FakeContext, ProjectionTurnsWithTheOrientation) {
    lang::Ptr<GL_Context> c = new GL_Context(480, 320, Context::ORIENTATION_90, nullptr);
    c->setOrthographicProjection();
    // At ORIENTATION_90, the projection takes (1, 0) to (0, -1), a quarter turn.
    const math::float4 x = c->projectionTransform() * math::float4(1, 0, 0, 1);
    EXPECT_NEAR(0, x.x, 1e-6);
    EXPECT_NEAR(-1, x.y, 1e-6);
    // The stored projection keeps its rotation until it is set again.
    c->setOrientation(Context::ORIENTATION_0);
    EXPECT_NEAR(-1, (c->projectionTransform() * math::float4(1, 0, 0, 1)).y, 1e-6);
}

TEST_F(GL2FakeContext, ClearDepthWritesAndWinding) {
    context->getRenderState2D().clipRect = Rect(0, 0, 100, 50);
    // The clip rectangle is applied before clearing, with a scissor y of 600 - 50 = 550 on the 800
    // x 600 surface; glDepthMask(0) ends the clear.
    context->clear(0xFF0000FF, true, true, false);
    EXPECT_EQ(Lines({"glEnable(0xc11)", "glScissor(0, 550, 100, 50)", "glClearColor(0, 0, 1, 1)",
                     "glClear(0x4100)", "glDepthMask(0)"}),
              glfake::calls());
    glfake::clearCalls();
    // With every flag false, only the scissor enable is sent, and no glClear.
    context->clear(0, false, false, false);
    EXPECT_EQ(Lines({"glEnable(0xc11)"}), glfake::calls());
    glfake::clearCalls();
    context->clear(0, false, false, true); // depth writes were off: on for the clear, off after
    EXPECT_EQ(Lines({"glEnable(0xc11)", "glDepthMask(1)", "glClear(0x400)", "glDepthMask(0)"}), glfake::calls());
    glfake::clearCalls();
    // Each flip sends glFrontFace with the other winding, so two flips return to the start.
    context->flipWindingOrder();
    context->flipWindingOrder();
    EXPECT_EQ(Lines({"glFrontFace(0x901)", "glFrontFace(0x900)"}), glfake::calls());
}

TEST_F(GL2FakeContext, TexturesImagesAndTheirStatistics) {
    // R8G8B8 is stored as B8G8R8, and 64 * 64 * 3 = 12288 bytes are counted.
    lang::Ptr<gr::Texture> t = context->createTexture(64, 64, 0, SurfaceFormat::R8G8B8, nullptr, 0);
    EXPECT_EQ(SurfaceFormat(SurfaceFormat::B8G8R8), t->format());
    EXPECT_EQ(12288, context->statistics().allocatedTextureMemory);
    lang::Ptr<gr::Image> image = context->createImage(100, 30, 0, SurfaceFormat::R8G8B8, nullptr);
    EXPECT_EQ(SurfaceFormat(SurfaceFormat::B8G8R8), image->format());
    // The 100 x 30 image is padded to a 128 x 32 texture. Texture memory counts the padded 128 *
    // 32 * 3 bytes, while image memory counts the unpadded 100 * 30 * 3.
    EXPECT_EQ(128, image->getTexture()->width());
    EXPECT_EQ(32, image->getTexture()->height());
    EXPECT_EQ(2, context->statistics().allocatedTextures);
    EXPECT_EQ(12288 + 128 * 32 * 3, context->statistics().allocatedTextureMemory);
    EXPECT_EQ(1, context->statistics().allocatedImages);
    EXPECT_EQ(100 * 30 * 3, context->statistics().allocatedImageMemory);
    EXPECT_EQ(2, context->textures().size());
    // Dropping the last reference removes the texture from the context's list, leaving only the
    // image's texture.
    t = nullptr;
    ASSERT_EQ(1, context->textures().size());
    EXPECT_EQ(image->getTexture(), context->textures()[0]);
    EXPECT_EQ("Cube textures not supported", thrownMessage([&] { context->createCubeTexture("x"); }));
}

TEST_F(GL2FakeContext, DynamicPrimitivePool) {
    gr::VertexFormat f;
    f.addPosition(gr::VertexFormat::V3_32);
    // Capacity is rounded up: 6 requested vertices give 32 and 40 give 64. A later request that
    // fits, such as 20, gets the first primitive back, while a different primitive type gets
    // another.
    gr::Primitive* first = context->getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 6, 0);
    EXPECT_EQ(32, first->vertices());
    EXPECT_EQ(0, first->indices());
    gr::Primitive* second = context->getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 40, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(64, second->vertices());
    EXPECT_EQ(first, context->getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 20, 0));
    EXPECT_NE(first, context->getDynamicPrimitive(gr::Primitive::PRIM_LINES, f, 20, 0));
    EXPECT_EQ(64, context->getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 33, 33)->indices());
}

TEST_F(GL2FakeContext, ShaderCacheHandsOutClones) {
    const lang::String path = lang::String(zotest::treePath(ZO_SHADER_DIR).c_str()) + "/2d-sprite";
    // The same name with or without ".fx" gives two distinct objects, both kept in the list; the
    // name holds neither the directory nor the extension.
    gr::Shader* a = context->createShader(path, 0);
    gr::Shader* b = context->createShader(path + ".fx", 0);
    EXPECT_NE(a, b);
    EXPECT_STREQ("2d-sprite", b->name().c_str());
    ASSERT_EQ(2, context->shaders().size());
    EXPECT_EQ(a, context->shaders()[0].ptr());
    EXPECT_EQ(b, context->shaders()[1].ptr());
    // A missing shader throws and adds nothing to the list, and reloading keeps the count at 2.
    EXPECT_THROW(context->createShader(lang::String(zotest::treePath(ZO_SHADER_DIR).c_str()) + "/missing", 0),
                 lang::Exception);
    EXPECT_EQ(2, context->shaders().size());
    context->reloadShaders();
    EXPECT_EQ(2, context->shaders().size());
}

// Each case starts from a default render state. Two quads that share a batch key make one draw of
// 12 vertices, and any key change flushes, leaving only the last 6 pending. A NaN keyFloat never
// compares equal to itself, so its two fills are never merged. An off-screen quad and a
// zero-length line add nothing, and a quad whose right edge is exactly -1 is kept.
TEST_F(GL2FakeContext, BatchKey) {
    gr::RenderState2D nan;
    nan.keyFloat = std::numeric_limits<float>::quiet_NaN();
    lang::Ptr<gr::Image> image1 = context->createImage(16, 16, 0, SurfaceFormat::A8B8G8R8, nullptr);
    lang::Ptr<gr::Image> image2 = context->createImage(16, 16, 0, SurfaceFormat::A8B8G8R8, nullptr);
    GL_Context* c = context;
    const struct {
        const char* name;
        std::function<void()> draw;
        int draws;
        int vertices;
    } cases[] = {
        {"two fills of one colour", [c] { c->fillRect2D(0xFF102030, 0, 0, 10, 10), c->fillRect2D(0xFF102030, 20, 0, 10, 10); }, 1, 12},
        {"opaque, then translucent", [c] { c->fillRect2D(0xFF102030, 0, 0, 10, 10), c->fillRect2D(0x80102030, 20, 0, 10, 10); }, 2, 6},
        {"lines of widths 1 and 2", [c] { c->drawLine2D(0xFFFFFFFF, 0, 10, 10, 10, 1), c->drawLine2D(0xFFFFFFFF, 0, 15, 10, 15, 2); }, 2, 2},
        {"a line after a fill", [c] { c->fillRect2D(0xFF102030, 0, 0, 10, 10), c->drawLine2D(0xFF102030, 0, 10, 10, 10, 1); }, 2, 2},
        {"one image twice", [c, &image1] { image1->draw(c, 0, 0, 0, 0, 16, 16, 16, 16), image1->draw(c, 20, 0, 0, 0, 16, 16, 16, 16); }, 1, 12},
        {"two images", [c, &image1, &image2] { image1->draw(c, 0, 0, 0, 0, 16, 16, 16, 16), image2->draw(c, 20, 0, 0, 0, 16, 16, 16, 16); }, 2, 6},
        {"another state key", [c] { c->fillRect2D(0xFF102030, 0, 0, 10, 10); c->getRenderState2D().keyInt = 1; c->fillRect2D(0xFF102030, 20, 0, 10, 10); }, 2, 6},
        {"a NaN in the key", [c, nan] { c->setRenderState2D(nan); c->fillRect2D(0xFF102030, 0, 0, 10, 10), c->fillRect2D(0xFF102030, 20, 0, 10, 10); }, 2, 6},
        {"off screen and zero length", [c] { c->fillRect2D(0xFF102030, -20, 0, 10, 10), c->drawLine2D(0xFF102030, 5, 5, 5, 5, 1); }, 0, 0},
        {"right edge on -1", [c] { c->fillRect2D(0xFF102030, -10, 0, 10, 10); }, 1, 6},
    };
    for (const auto& k : cases) {
        context->setRenderState2D(gr::RenderState2D());
        glfake::clearCalls();
        k.draw();
        // Read before present, this counts only the batch still open, that is, the vertices since
        // the last flush.
        const int pending = context->getBatcher().pendingVertices();
        context->present();
        EXPECT_EQ(k.draws, draws()) << k.name;
        EXPECT_EQ(k.vertices, pending) << k.name;
    }
}

TEST_F(GL2FakeContext, ImageQuadsAndStatistics) {
    lang::Ptr<gr::Image> image = context->createImage(100, 30, 0, SurfaceFormat::A8B8G8R8, nullptr);
    EXPECT_EQ(context->getSpriteAlphaShader(), image->getShader());
    // Two draws of the same image share one batch, so present flushes once.
    image->draw(context, 0, 0, 0, 0, 100, 30, 100, 30);
    image->draw(context, 200, 0, 0, 0, 100, 30, 100, 30);
    EXPECT_EQ(2, context->statistics().renderedImages);
    context->present();
    EXPECT_EQ(1, context->statistics().renderedImageFlushes);
    gr::VertexFormat f;
    f.addPosition(gr::VertexFormat::V3_32).addTextureCoordinate(gr::VertexFormat::V2_32);
    gr::Primitive* p = context->getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, f, 12, 0);
    math::float4 uv[6];
    // The pooled primitive for this format still holds the batch just drawn. Its corners reach 100
    // / 128 = 0.78125 in u and 30 / 32 = 0.9375 in v, because the image sits in a padded texture.
    p->getVertexTextureCoordinates(0, 0, uv, 6);
    // Corners 0, 1, 2, 2, 1, 3.
    EXPECT_EQ(0, uv[0].x);
    EXPECT_EQ(0, uv[0].y);
    EXPECT_EQ(0.78125f, uv[5].x);
    EXPECT_EQ(0.9375f, uv[5].y);
    EXPECT_EQ(0.78125f, uv[1].x);
    EXPECT_EQ(0.9375f, uv[2].y);

    // Destroying the batch's image draws its quads first.
    image->draw(context, 0, 0, 0, 0, 100, 30, 100, 30);
    glfake::clearCalls();
    // Dropping the image while its quad is pending flushes the quad before the texture goes away.
    image = nullptr;
    EXPECT_EQ(1, draws());
}

TEST_F(GL2FakeContext, LineWidthsFollowTheScale) {
    context->getRenderState2D().scale = math::float2(2, 1);
    context->drawLine2D(0xFFFFFFFF, 0, 10, 100, 10, 3);
    context->present();
    context->drawLine2D(0xFFFFFFFF, 10, 0, 10, 100, 3);
    context->present();
    // Line width is multiplied by the scale across the line. The horizontal line takes scale y = 1
    // and gives 3; the vertical line takes scale x = 2 and gives 6.
    EXPECT_EQ(Lines({"glLineWidth(3)", "glLineWidth(6)"}), matching("glLineWidth"));
}

TEST_F(GL2FakeContext, PresentCountsAndCallsBack) {
    presents = 0;
    EXPECT_EQ(0, context->presentCount());
    context->present();
    context->fillRect2D(0xFF102030, 0, 0, 10, 10);
    context->present();
    context->present();
    // Resetting the statistics does not reset presentCount. Empty presents draw nothing, so only
    // the fill makes a draw.
    context->statistics().reset();
    EXPECT_EQ(3, context->presentCount());
    EXPECT_EQ(3, presents);
    EXPECT_EQ(1, draws());
}

TEST_F(GL2FakeContext, AFailedFlushStillEmptiesTheBatchAndFlushesLater) {
    struct FailingShader : StubShader {
        int begin() override { throw std::runtime_error("pass failed"); }
    };
    const lang::Ptr<StubShader> failing = new FailingShader; // the pooled primitive keeps a reference
    const float3 corners[4] = {float3(0, 0, 0), float3(1, 0, 0), float3(0, 1, 0), float3(1, 1, 0)};
    context->getBatcher().render(GL_RenderBatcher::TYPE_FILL, failing, corners, nullptr, nullptr, nullptr, 1);
    // The exception from begin leaves present, but the batch is still emptied, and the next fill
    // is drawn normally.
    EXPECT_THROW(context->present(), std::runtime_error);
    EXPECT_EQ(0, context->getBatcher().pendingVertices());
    context->fillRect2D(0xFF102030, 0, 0, 10, 10);
    context->present();
    EXPECT_EQ(1, draws());
}

TEST_F(GL2FakeContext, APassThatThrowsIsEndedBeforeTheShader) {
    static std::string steps;
    struct DrawFailingShader : StubShader {
        int begin() override { return 1; }
        void beginPass(int) override { steps += "beginPass "; }
        void endPass() override { steps += "endPass "; }
        void end() override { steps += "end"; }
        SortType sort() const override { throw std::runtime_error("draw failed"); }
    };
    steps.clear();
    const lang::Ptr<StubShader> failing = new DrawFailingShader;
    const float3 corners[4] = {float3(0, 0, 0), float3(1, 0, 0), float3(0, 1, 0), float3(1, 1, 0)};
    context->getBatcher().render(GL_RenderBatcher::TYPE_FILL, failing, corners, nullptr, nullptr, nullptr, 1);
    EXPECT_THROW(context->present(), std::runtime_error);
    // The failure in sort happens inside a pass, so endPass runs before end.
    EXPECT_EQ("beginPass endPass end", steps);
}

TEST_F(GL2FakeContext, DestroyingTheContextDropsTheBatch) {
    context->fillRect2D(0xFF102030, 0, 0, 10, 10);
    // Destroying the context discards the pending fill without drawing it.
    context = nullptr;
    EXPECT_EQ(0, draws());
}

TEST(GL2RenderTarget, BindsTheTargetAndItsViewportThroughTheEntryPointsThereAre) {
    const struct {
        bool core;
        bool ext;
        const char* bind;
    } cases[] = {{true, true, "glBindFramebuffer"}, {false, true, "glBindFramebufferEXT"}, {false, false, nullptr}};
    // The three cases have core, EXT only and no framebuffer entry points. A target is created
    // only in the core case, and returning to the screen binds 0 through whichever entry point
    // exists.
    for (const auto& c : cases) {
        glfake::Profile profile;
        profile.version30 = profile.arbFramebufferObject = c.core;
        profile.framebufferObject = c.ext;
        startDriver(profile);
        lang::Ptr<GL_Context> context = new GL_Context(480, 320, Context::ORIENTATION_90, nullptr);
        lang::Ptr<gr::Texture> target;
        if (c.core)
            target = context->createTexture(32, 16, 0, SurfaceFormat::A8B8G8R8, nullptr, 8);
        glfake::clearCalls();
        if (target) {
            context->setRenderTarget(target);
            // No turn on a target; the projection turns only for an oriented one (usage 8).
            EXPECT_EQ(Lines({line("glBindFramebuffer(0x8d40, %u)",
                                  static_cast<gr::GL_Texture*>(target.ptr())->framebuffer()),
                             "glViewport(0, 0, 32, 16)"}),
                      glfake::calls());
            context->setOrthographicProjection();
            EXPECT_NEAR(-1, (context->projectionTransform() * math::float4(1, 0, 0, 1)).y, 1e-6);
            glfake::clearCalls();
        }
        context->setRenderTarget(nullptr);
        // Back on the screen, the viewport is the physical 480 x 320 of the oriented window.
        const Lines expected = c.bind ? Lines({line("%s(0x8d40, 0)", c.bind), "glViewport(0, 0, 480, 320)"})
                                      : Lines({"glViewport(0, 0, 480, 320)"});
        EXPECT_EQ(expected, glfake::calls()) << (c.bind ? c.bind : "none");
        // Releases the target before the next case restarts the driver.
        target = nullptr;
    }
}

// Rounding (1 << 30) + 1 up gives 2^31, which the texture refuses. Nothing is added to the list of
// textures.
TEST_F(GL2FakeContext, ImageSidesAbove2To30AreRefusedByTheTexture) {
    // The padded side does not wrap to a small or negative number: the texture refuses it.
    EXPECT_NE(NOTHING,
              thrownMessage([this] { context->createImage((1 << 30) + 1, 30, 0, SurfaceFormat::A8B8G8R8, nullptr); }));
    EXPECT_EQ(0, context->textures().size());
}
