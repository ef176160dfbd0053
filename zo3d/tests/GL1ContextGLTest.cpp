// The fixed-function context on the driver: creation in the shell's order,
// what it leaves in OpenGL's matrices and depth writes, templates by name,
// texturing, masking and lighting against outside tools.

#include "BackEndDriverTestUtil.h"

#include <gr/Image.h>
#include <gr/Texture.h>
#include <gr/gl/GL_Context.h>
#include <gr/gl1/GL1_Context.h>
#include <gr/gl1/GL1_Shader.h>
#include <gr/gl1/GL1_createContext.h>

#include <math/float3x3.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

using gr::Context;
using gr::GL1_Context;
using imgtest::Bytes;
using namespace betest;

namespace {

// Gives each test a fresh 64x48 fixed-function context at orientation 0 on the driver fixture's
// surface, presenting through GLSurface::present; tests that need another orientation or a second
// context replace it.
class GL1ContextDriver : public BackEndDriver<GL1> {
protected:
    void SetUp() override {
        BackEndDriver<GL1>::SetUp();
        // The factory's result is taken as a GL1_Context so that tests can reach its
        // fixed-function methods.
        context = static_cast<GL1_Context*>(gr::GL1_createContext(64, 48, Context::ORIENTATION_0, GLSurface::present));
    }
    void TearDown() override {
        // Releases the context before the base fixture's teardown runs.
        context = nullptr;
        BackEndDriver<GL1>::TearDown();
    }
    lang::Ptr<GL1_Context> context;
};

/** OpenGL's matrix as row-major floats (it answers column-major). */
math::float4x4 glMatrix(GLenum which) {
    // Element (r, c) sits at index c * 4 + r in OpenGL's column-major array, so an x translation
    // stored at index 12 comes out in m[0][3].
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
    // Every element must be within 1e-6; a failure names the element by row and column.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected.m[r][c], actual.m[r][c], 1e-6) << what << " [" << r << "][" << c << "]";
    }
}

/** A scene both back ends draw, and the ImageMagick command line of its picture over black. */
void drawFallbackScene(Context* context, gr::Image* image) {
    // Colours are 0xAARRGGBB: an opaque orange rectangle, then black at alpha 0x80 over part of
    // it, then the 20x12 picture at (2, 3).
    context->clear(0xFF000000, true, true, false);
    context->fillRect2D(0xFFFF8040, 30, 20, 20, 10);
    context->fillRect2D(0x80000000, 35, 15, 20, 20);
    image->draw(context, 2, 3, 0, 0, 20, 12, 20, 12);
    context->present();
}

std::string fallbackScene(const std::string& picture) {
    // ImageMagick's rectangle takes inclusive corners, so the 20x10 rectangle at (30, 20) ends at
    // 49,29 and the 20x20 one at (35, 15) ends at 54,34; '#00000080' is the 0x80000000 fill
    // written with its alpha last.
    return "-size 64x48 xc:black -fill '#FF8040' -draw 'rectangle 30,20 49,29' -fill '#00000080' -draw "
           "'rectangle 35,15 54,34' " +
           picture + " -geometry +2+3 -composite";
}

} // namespace

// One CTest case per driver row (CMakeLists.txt): both factories in the
// shell's order on a bare surface, which has not run glewInit.
TEST(GL1FallbackRow, FactoriesInTheShellsOrder) {
    GLSurface surface(64, 48);
    // The GL2 factory runs first and any message it throws is kept; a context it might make is
    // dropped inside the lambda.
    const std::string gl2 = thrownMessage([] {
        const lang::Ptr<Context> context = gr::GL_createContext(64, 48, Context::ORIENTATION_0, GLSurface::present);
    });
    // The GL2 message is compared only when the environment names one, so rows without that
    // variable accept any outcome.
    if (const char* expected = std::getenv("ZO_EXPECTED_GL2_FAILURE")) {
        EXPECT_EQ(expected, gl2);
    }
    lang::Ptr<Context> context;
    const std::string gl1 = thrownMessage([&context] {
        context = gr::GL1_createContext(64, 48, Context::ORIENTATION_0, GLSurface::present);
    });
    const char* expected = std::getenv("ZO_EXPECTED_GL1_FAILURE");
    // Without ZO_EXPECTED_GL1_FAILURE, the GL1 factory must not throw.
    EXPECT_EQ(expected ? expected : NOTHING, gl1);
    // A row that expects GL1 to fail stops here, after its message has been checked.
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
    // The ImageMagick command is rendered to raw RGB and compared byte by byte with the presented
    // window, each byte within one step.
    const Bytes expectedPicture = convertOutput(dir, fallbackScene(picture), "rgb");
    const Bytes drawn = windowRgb(surface.presented());
    ASSERT_EQ(expectedPicture.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        ASSERT_NEAR(int(expectedPicture[i]), int(drawn[i]), 1) << "byte " << i;
    // The image is released before the context that created it.
    image = nullptr;
    context = nullptr;
}

TEST_F(GL1ContextDriver, ScaledAndBiasedModelViewReachesOpenGL) {
    // Scale 2 with bias (1, 0, 0): the expected column-major array has 2 on the diagonal, 1 in the
    // last entry and x translation 1 at index 12, so a stored p is drawn at 2p + (1, 0, 0).
    context->applyModelViewMatrix(math::float4(2, 1, 0, 0));
    const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1};
    float columns[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, columns);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], columns[i]) << i;
}

TEST_F(GL1ContextDriver, ProjectionTurnsOnlyWithoutARenderTarget) {
    // turns[o - 1] is the projection expected for orientation o = 1..3 when drawing to the window.
    const math::float4x4 turns[] = {gr::rot90, gr::rot180, gr::rot270};
    for (int o = 1; o <= 3; ++o) {
        // The previous context goes before the new one is created, so two never live at once.
        context = nullptr;
        context = static_cast<GL1_Context*>(
            gr::GL1_createContext(64, 48, Context::OrientationType(o), GLSurface::present));
        // A 32x32 render-target texture for the second half of each iteration.
        lang::Ptr<gr::Texture> target = context->createTexture(32, 32, 0, gr::SurfaceFormat::A8R8G8B8, nullptr,
                                        gr::OpenGLTexture::USAGE_RENDER_TARGET);
        context->setOrthographicProjection();
        expectNear(turns[o - 1], glMatrix(GL_PROJECTION_MATRIX), "window, orientation " + std::to_string(o));
        context->setRenderTarget(target);
        // Once a target is bound, the projection must be the identity both in OpenGL and in the
        // context's stored transform, whatever the orientation.
        context->setOrthographicProjection();
        expectNear(math::float4x4(1.f), glMatrix(GL_PROJECTION_MATRIX), "target, orientation " + std::to_string(o));
        expectNear(math::float4x4(1.f), context->projectionTransform(), "stored, orientation " + std::to_string(o));
        // Back to the window before the next iteration drops this context.
        context->setRenderTarget(nullptr);
    }
}

TEST_F(GL1ContextDriver, ColourOnlyClearKeepsDepthWrites) {
    // Starts with depth writes on, so the colour-only clear has something to keep.
    gr::GL1_State::setDepthMask(true);
    context->clear(0xFF102030, true, false, false);
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(GL_TRUE, writes);
    // A clear that includes depth leaves depth writes off afterwards; this pins that state.
    context->clear(0xFF102030, true, true, false);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(GL_FALSE, writes);
}

TEST_F(GL1ContextDriver, ShadersAreClonesOfTemplatesByBaseName) {
    // The directory and the .fx suffix are dropped when the template is looked up, so both paths
    // reach sprite-alpha.
    const lang::Ptr<gr::Shader> a = context->createShader("shaders/sprite-alpha", 7);
    const lang::Ptr<gr::Shader> b = context->createShader("elsewhere/sprite-alpha.fx", 0);
    EXPECT_STREQ("sprite-alpha", a->name().c_str());
    // Each call clones, so the same template gives two distinct objects.
    EXPECT_NE(a.ptr(), b.ptr());
    EXPECT_EQ(NOTHING, thrownMessage([this] { lang::Ptr<gr::Shader> s = context->createShader("x/lines-debug", 0); }));
    context->removeShaderTemplates();
    // After the templates are removed a lookup throws, naming the path as it was passed.
    EXPECT_EQ("Shader template x/sprite not found", thrownMessage([this] { context->createShader("x/sprite", 0); }));
}

TEST_F(GL1ContextDriver, PresentCounts) {
    EXPECT_EQ(0, context->presentCount());
    context->present();
    context->present();
    EXPECT_EQ(2, context->presentCount());
    // Each present of the context is one present on the surface.
    EXPECT_EQ(2, surface().presentCount());
}

namespace {

/** The w x h block at (x, y) of a 64-wide RGB frame. */
Bytes block(const Bytes& rgb, int x, int y, int w, int h) {
    // Row r of the block starts at byte (r * 64 + x) * 3. The width 64 matches the contexts these
    // tests create, so block(drawn, 5, 7, 40, 30) copies 30 runs of 120 bytes.
    Bytes out;
    for (int row = y; row < y + h; ++row)
        out.insert(out.end(), rgb.begin() + (row * 64 + x) * 3, rgb.begin() + (row * 64 + x + w) * 3);
    return out;
}

} // namespace

// Samples land on texel centres, so the tiles equal ImageMagick's tiling exactly.
TEST_F(GL1ContextDriver, TexturizeRectTilesTheImageFromTheScreensOrigin) {
    const TempFolder dir;
    const std::string tile = dir.path("tile.png");
    // R = i/15, G = j/15 and B = i*j/225 give each of the 256 texels its own colour, so any shift
    // of the tiling shows.
    ASSERT_TRUE(imgtest::runQuietly("/usr/bin/convert -size 16x16 xc:black -channel R -fx 'i/15' -channel G "
                                    "-fx 'j/15' -channel B -fx '(i*j)/225' +channel PNG24:" + tile));
    lang::Ptr<gr::Image> image = context->createImage(tile.c_str());
    const struct {
        math::float4 mapping;
        const char* roll;
    } rows[] = {{math::float4(16, 16, 0, 0), ""}, {math::float4(16, 16, 3, 2), " -roll -3-2"}};
    for (const auto& r : rows) {
        context->clear(0xFF000000, true, true, false);
        context->texturizeRect2D(image, r.mapping, 5, 7, 40, 30);
        context->present();
        const Bytes expected =
            convertOutput(dir, "-size 64x48 tile:" + tile + r.roll + " -crop 40x30+5+7 +repage", "rgb");
        const Bytes drawn = windowRgb(surface().presented());
        EXPECT_EQ(expected, block(drawn, 5, 7, 40, 30)) << r.roll;
        // Seven rows of 64 pixels, 1344 bytes, must stay black.
        EXPECT_EQ(Bytes(64 * 7 * 3, 0), block(drawn, 0, 0, 64, 7)) << "nothing above the rectangle";
    }
}

// "sprite-straightalpha": colour of unit 0, alpha of both units multiplied, blended over the background.
// The combiner hands the product on as an 8-bit alpha, which the golden rounds the same way.
TEST_F(GL1ContextDriver, SecondTextureMasksTheFirst) {
    const TempFolder dir;
    const std::string colour = dir.path("colour.png"), mask = dir.path("mask.png");
    // Colour image: R = i/15 and G = j/15, with alpha 0.4 + i/25 rising from 0.4 to 1.0 across.
    ASSERT_TRUE(imgtest::runQuietly("/usr/bin/convert -size 16x16 xc:black -alpha set -channel R -fx 'i/15' "
                                    "-channel G -fx 'j/15' -channel A -fx '0.4+i/25' +channel PNG32:" + colour));
    // Mask: white, with alpha j/15 from 0 on the top row to 1 on the bottom.
    ASSERT_TRUE(imgtest::runQuietly("/usr/bin/convert -size 16x16 xc:white -alpha set -channel A -fx 'j/15' "
                                    "+channel PNG32:" + mask));
    lang::Ptr<gr::Texture> colourTexture = context->createTexture(colour.c_str());
    lang::Ptr<gr::Texture> maskTexture = context->createTexture(mask.c_str());
    lang::Ptr<gr::Shader> shader = context->createShader("sprite-straightalpha", 0);
    shader->setTexture("BASEMAP", colourTexture);
    shader->setTexture("BASEMAP1", maskTexture);

    // A position and two texture-coordinate sets, one for each texture unit.
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32)
        .addTextureCoordinate(gr::VertexFormat::V2_32)
        .addTextureCoordinate(gr::VertexFormat::V2_32);
    lang::Ptr<gr::Primitive> quad = context->createPrimitive(gr::Primitive::PRIM_TRIANGLES, format, 6, 0,
                                                             gr::Context::USAGE_CLIENTMEMORY);
    {
        // Pixels 16..31 across and down, in clip space.
        const float l = 16.f / 32 - 1, r = 32.f / 32 - 1, t = 1 - 16.f / 24, b = 1 - 32.f / 24;
        // With 32 and 24 as half of the 64x48 frame, pixel 16 maps to 16/32 - 1 = -0.5 across and
        // 1 - 16/24 = 0.33 down; two triangles cover the 16x16 square.
        const math::float4 corners[6] = {{l, t, 0, 1}, {r, t, 0, 1}, {l, b, 0, 1},
                                         {l, b, 0, 1}, {r, t, 0, 1}, {r, b, 0, 1}};
        const math::float4 uv[6] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}};
        gr::ContextObject::Lock lock(quad, gr::ContextObject::LOCK_WRITE);
        quad->setVertexPositions(0, corners, 6);
        quad->setVertexTextureCoordinates(0, 0, uv, 6);
        // Both units get the same coordinates, so each pixel pairs a colour texel with the mask
        // texel at the same spot.
        quad->setVertexTextureCoordinates(0, 1, uv, 6);
    }
    quad->setShader(shader);
    context->clear(0xFF3060C0, true, true, false);
    context->setOrthographicProjection();
    // Runs however many passes the shader reports, each one between beginPass and endPass.
    const int passes = shader->begin();
    for (int pass = 0; pass < passes; ++pass) {
        shader->beginPass(pass);
        quad->render();
        shader->endPass();
    }
    shader->end();
    context->present();
    // In the -fx expression u is the blue background, v the colour image and u[2] the mask;
    // round(v.a*u[2].a*255)/255 is the 8-bit product alpha.
    const Bytes expected = convertOutput(
        dir, "-size 16x16 xc:'#3060C0' " + colour + " " + mask +
                 " -channel RGB -fx 'u*(1-round(v.a*u[2].a*255)/255)+v*round(v.a*u[2].a*255)/255'",
        "rgb");
    // Only the 16x16 square is compared, within one step per byte.
    EXPECT_LE(largestDifference(expected, block(windowRgb(surface().presented()), 16, 16, 16, 16)), 1);
}

// Light 0 is set under the view matrix: the colour of a lit quad under a world
// and a view rotation tells that matrix from the identity and from view * world.
TEST_F(GL1ContextDriver, LightingSumsInEyeSpace) {
    // Different angles about different axes, so the view, identity and view * world candidates
    // lead to different light directions.
    const math::float4x4 world(math::float3x3(math::float3(0, 1, 0), 0.6f), math::float3(0, 0, 0));
    const math::float4x4 view(math::float3x3(math::float3(1, 0, 0), 0.7f), math::float3(0, 0, 0));
    const math::float4 light(0.2f, 0.5f, 1.f, 0.f), lightColour(0.9f, 0.8f, 0.7f, 1);
    const math::float4 ambient(0.1f, 0.2f, 0.1f, 1), diffuse(0.8f, 0.6f, 0.5f, 1);
    // The fixed-function sum with light 0 given under each candidate matrix.
    const auto rows = [](const math::float4x4& m) {
        std::ostringstream out;
        out << "((" << m.m[0][0] << "," << m.m[0][1] << "," << m.m[0][2] << "),(" << m.m[1][0] << "," << m.m[1][1]
            << "," << m.m[1][2] << "),(" << m.m[2][0] << "," << m.m[2][1] << "," << m.m[2][2] << "))";
        return out.str();
    };
    // The script turns the normal (0, 0, 1) by V * W and takes its clamped dot with the unit light
    // direction under each candidate. It then sums 0.2 * k + a * k + dot * lc * k per channel,
    // clamps the result to 1 and scales it to 255.
    const std::string python =
        "import math\n"
        "W = " + rows(world) + "\nV = " + rows(view) + "\n"
        "def mul(m, v): return tuple(sum(m[r][c]*v[c] for c in range(3)) for r in range(3))\n"
        "def unit(v): n = math.sqrt(sum(c*c for c in v)); return tuple(c/n for c in v)\n"
        "n = unit(mul(V, mul(W, (0, 0, 1))))\n"
        "l = (0.2, 0.5, 1)\n"
        "for name, d in (('view', mul(V, l)), ('identity', l), ('viewworld', mul(V, mul(W, l)))):\n"
        "    dot = max(sum(a*b for a, b in zip(n, unit(d))), 0)\n"
        "    c = [0.2*k + a*k + dot*lc*k for a, k, lc in zip((0.1, 0.2, 0.1), (0.8, 0.6, 0.5), (0.9, 0.8, 0.7))]\n"
        "    print(name, *[round(min(x, 1)*255) for x in c])\n";
    // Needs python3 on the path; its output is parsed as one "name r g b" line per candidate.
    const std::string answers = imgtest::commandOutput("python3 -c \"" + python + "\"");
    std::map<std::string, Bytes> colours;
    std::istringstream in(answers);
    std::string name;
    int r, g, b;
    while (in >> name >> r >> g >> b)
        colours[name] = Bytes{uint8_t(r), uint8_t(g), uint8_t(b)};
    // Three entries show that the script ran; on failure, its output is printed.
    ASSERT_EQ(3u, colours.size()) << answers;

    lang::Ptr<gr::Shader> shader = context->createShader("diff-plain", 0);
    shader->setVector("DIFFUSEC", diffuse);
    shader->setVector("AMBIENTC", ambient);
    shader->setVector(gr::Shader::LIGHTC0, lightColour);
    shader->setVector(gr::Shader::LIGHTP0, math::float4(0, 0, -1, 0));
    shader->setVector(gr::Shader::LIGHTP3, light); // one light: the last one set wins
    shader->setMatrix(gr::Shader::WORLDTM, world);
    shader->setMatrix(gr::Shader::VIEWTM, view);

    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32).addNormal(gr::VertexFormat::V3_32);
    lang::Ptr<gr::Primitive> quad = context->createPrimitive(gr::Primitive::PRIM_TRIANGLES, format, 6, 0,
                                                             gr::Context::USAGE_CLIENTMEMORY);
    {
        // Clockwise seen from the front, the front faces of this back end.
        const math::float4 corners[6] = {{-.4f, .4f, 0, 1}, {.4f, .4f, 0, 1},  {-.4f, -.4f, 0, 1},
                                         {-.4f, -.4f, 0, 1}, {.4f, .4f, 0, 1}, {.4f, -.4f, 0, 1}};
        // Every normal points along +z, so the whole quad has one colour and the centre pixel
        // stands for it.
        const math::float4 normals[6] = {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0},
                                         {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};
        gr::ContextObject::Lock lock(quad, gr::ContextObject::LOCK_WRITE);
        quad->setVertexPositions(0, corners, 6);
        quad->setVertexNormals(0, normals, 6);
    }
    quad->setShader(shader);
    context->clear(0xFF000000, true, true, false);
    context->setOrthographicProjection();
    shader->begin();
    shader->beginPass(0);
    float position[4];
    // Read between beginPass and render; OpenGL reports a light position in eye space, as
    // transformed by the model-view matrix current when it was set.
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    quad->render();
    shader->endPass();
    shader->end();
    context->present();
    // The pixel at the centre of the 64x48 frame, inside the quad's ±0.4 extent.
    const Bytes drawn = block(windowRgb(surface().presented()), 32, 24, 1, 1);
    EXPECT_LE(largestDifference(colours["view"], drawn), 1);
    // The two other candidates must differ by more than one step, so the match cannot be a
    // coincidence.
    EXPECT_GT(largestDifference(colours["identity"], drawn), 1);
    EXPECT_GT(largestDifference(colours["viewworld"], drawn), 1);
    // LIGHTP3's direction turned by the view.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(view.m[k][0] * light.x + view.m[k][1] * light.y + view.m[k][2] * light.z, position[k], 1e-5);
    // w = 0 keeps the light directional.
    EXPECT_EQ(0, position[3]);

    // The camera position reaches the sort input only while the templates sort.
    shader->setVector(gr::Shader::CAMERAP, math::float4(1, 2, 3, 1));
    // Without sorting, the context's sort camera stays 0.
    EXPECT_EQ(0, context->getSortCameraPosition().x);
    shader->setSort(gr::Shader::SORT_BACKTOFRONT);
    shader->setVector(gr::Shader::CAMERAP, math::float4(1, 2, 3, 1));
    EXPECT_EQ(2, context->getSortCameraPosition().y);
    // Sort is shared with the template record, so it is set back to none.
    shader->setSort(gr::Shader::SORT_NONE);
}

// The second context of a process starts from a mirror the first one's destruction emptied.
TEST_F(GL1ContextDriver, TwoContextsInARowDrawTheSame) {
    const TempFolder dir;
    const std::string picture = imgtest::makePng(dir.path("picture"), 20, 12, false);
    Bytes frames[2];
    for (Bytes& frame : frames) {
        // Destroys the previous context first, so the second iteration draws with a context
        // created after another one's destruction.
        context = nullptr;
        context =
            static_cast<GL1_Context*>(gr::GL1_createContext(64, 48, Context::ORIENTATION_0, GLSurface::present));
        lang::Ptr<gr::Image> image = context->createImage(picture.c_str());
        drawFallbackScene(context, image);
        frame = windowRgb(surface().presented());
    }
    EXPECT_EQ(frames[0], frames[1]);
    // Sizes are checked first, so the difference check compares frames of the same shape.
    EXPECT_EQ(convertOutput(dir, fallbackScene(picture), "rgb").size(), frames[1].size());
    EXPECT_LE(largestDifference(convertOutput(dir, fallbackScene(picture), "rgb"), frames[1]), 1);
}

// Every template's pass twice in a row on a fresh context, one triangle drawn
// after each: ext/template_passes_apitrace.py compares the calls apitrace
// records between each pass's marker and "draw" with a list worked out by hand.
TEST_F(GL1ContextDriver, TracedTemplatePasses) {
    // Two 4x4 textures with no initial data; only their names matter for the trace.
    lang::Ptr<gr::Texture> colour = context->createTexture(4, 4, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
    lang::Ptr<gr::Texture> mask = context->createTexture(4, 4, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
    gr::VertexFormat format;
    // Positions, normals and two coordinate sets give every template the attributes it might read.
    format.addPosition(gr::VertexFormat::V3_32)
        .addNormal(gr::VertexFormat::V3_32)
        .addTextureCoordinate(gr::VertexFormat::V2_32)
        .addTextureCoordinate(gr::VertexFormat::V2_32);
    lang::Ptr<gr::Primitive> triangle = context->createPrimitive(gr::Primitive::PRIM_TRIANGLES, format, 3, 0,
                                                                 gr::Context::USAGE_CLIENTMEMORY);
    {
        const math::float4 corners[3] = {{-.5f, .5f, 0, 1}, {.5f, .5f, 0, 1}, {-.5f, -.5f, 0, 1}};
        const math::float4 normals[3] = {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};
        const math::float4 uv[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
        gr::ContextObject::Lock lock(triangle, gr::ContextObject::LOCK_WRITE);
        triangle->setVertexPositions(0, corners, 3);
        triangle->setVertexNormals(0, normals, 3);
        triangle->setVertexTextureCoordinates(0, 0, uv, 3);
        triangle->setVertexTextureCoordinates(0, 1, uv, 3);
    }
    // Names the texture objects for the expected list.
    markTrace(("textures " + std::to_string(colour->glTextureName()) + " " + std::to_string(mask->glTextureName()))
                  .c_str());
    // Templates are visited in the context's order, each through a clone made by its name.
    for (const lang::Ptr<gr::GL1_Shader>& shaderTemplate : context->shaderTemplates()) {
        lang::Ptr<gr::Shader> shader = context->createShader(shaderTemplate->name(), 0);
        shader->setTexture("BASEMAP", colour);
        shader->setTexture("BASEMAP1", mask);
        // The same colours and light are set on every template, whether or not it reads them.
        shader->setVector("DIFFUSEC", math::float4(0.25f, 0.5f, 0.75f, 1));
        shader->setVector("AMBIENTC", math::float4(0.125f, 0.25f, 0.375f, 1));
        shader->setVector("SPECULARC", math::float4(0.5f, 0.5f, 0.5f, 1));
        shader->setVector(gr::Shader::LIGHTP0, math::float4(0, 0, 1, 0));
        shader->setVector(gr::Shader::LIGHTC0, math::float4(1, 0.75f, 0.5f, 1));
        // Only lines-debug receives a line width, of 2.
        if (shaderTemplate->name() == "lines-debug")
            shader->setFloat("LINE_WIDTH", 2);
        triangle->setShader(shader);
        for (int pass = 1; pass <= 2; ++pass) {
            shader->begin();
            // The marker goes after begin and before beginPass(0), so the calls between it and
            // "draw" are those that beginPass makes.
            markTrace((std::string(shaderTemplate->name().c_str()) + " " + std::to_string(pass)).c_str());
            shader->beginPass(0);
            markTrace("draw");
            triangle->render();
            shader->endPass();
            shader->end();
        }
    }
}
