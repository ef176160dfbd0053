/*
 * Checks the graphics test doubles that the scene tests build on: a fake context, a fake shader,
 * fake primitives and a memory resource manager. The fake context records projections, render
 * targets, clears and resource requests. The fake shader logs each call as text, and each fake
 * primitive snapshots its data at every render. Each test drives a double through the gr
 * interfaces, then compares its recorded vectors or computed matrices with expected values. The
 * strings and orders here pin down the exact format in which the doubles record.
 */
#include "FakeContext.h"
#include "MemoryResourceManager.h"
#include "../ImageTestUtil.h"

#include <gr/GraphicsException.h>
#include <io/IOException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using imgtest::thrownMessage;
using Strings = std::vector<std::string>;

namespace {

// Element i is compared with row i / 4, column i % 4, so the expected arrays are written row by
// row; the 1e-6 tolerance absorbs float rounding in the perspective terms.
void expectMatrix(const float (&expected)[16], const math::float4x4& m) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], m.m[i / 4][i % 4], 1e-6f) << "element " << i;
}

TEST(HgrTestKit, ProjectionTurnsWithTheOrientationAsTheContextDoes) {
    // quarter is pi / 2, a 90 degree field of view; d is back / (back - front) for front 1 and
    // back 100, the depth scale of that perspective.
    const float quarter = 1.57079632679f, d = 100.f / 99.f;
    // Left-handed perspective of a 90 degree view from 1 to 100, and that turned by -90 degrees about z.
    const float plain[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, d, -d, 0, 0, 1, 0};
    // turned is plain with its first two rows turned: row 0 takes plain's row 1, and row 1 takes
    // plain's row 0 negated.
    const float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, d, -d, 0, 0, 1, 0};
    // A 480 x 320 context under ORIENTATION_90 reports width and height swapped, so its aspect is
    // 320 / 480.
    FakeContext ctx(480, 320, gr::Context::ORIENTATION_90);
    EXPECT_FLOAT_EQ(320.f / 480.f, ctx.aspect());
    // With no render target set the window is drawn to, so the projection is turned by the
    // orientation.
    ctx.setPerspectiveProjection(quarter, 1, 100, 1);
    expectMatrix(turned, ctx.projectionTransform());
    // The next projection into this texture comes out unturned, so whether the turn applies
    // depends on the target and not only on the orientation.
    lang::Ptr<gr::Texture> unturned = ctx.createTexture(64, 64, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 8 | 16);
    ctx.setRenderTarget(unturned);
    ctx.setPerspectiveProjection(quarter, 1, 100, 1);
    expectMatrix(plain, ctx.projectionTransform());
    // Back to the window, and to ORIENTATION_0, where no turn applies, so the orthographic
    // projection is the bare identity.
    ctx.setRenderTarget(nullptr);
    ctx.setOrientation(gr::Context::ORIENTATION_0);
    ctx.setOrthographicProjection();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expectMatrix(identity, ctx.projectionTransform());
    // Numbers are logged with %g, so pi / 2 prints as 1.5708; both perspective calls are logged
    // even though only the first was turned.
    EXPECT_EQ((Strings{"setPerspectiveProjection(1.5708, 1, 100, 1)", "setPerspectiveProjection(1.5708, 1, 100, 1)",
                       "setOrthographicProjection()"}),
              ctx.projectionCalls);
    // Every setRenderTarget argument is logged, including the null that returns drawing to the
    // window.
    EXPECT_EQ((std::vector<gr::Texture*>{unturned.ptr(), nullptr}), ctx.renderTargets);
}

// Public fields such as platformType and timeValue set what the context answers; a
// default-constructed context has a viewport 640 wide.
TEST(HgrTestKit, ContextStateAndResources) {
    FakeContext ctx;
    ctx.platformType = gr::Context::PLATFORM_GL1;
    ctx.timeValue = 2.5f;
    EXPECT_EQ("gl1", std::string(ctx.platformString().c_str()));
    EXPECT_EQ(2.5f, ctx.time());
    EXPECT_EQ(1.f, ctx.getFovScaleBias().x);
    EXPECT_EQ(640, ctx.viewport().right);
    // clear only records its arguments, and the colour is kept as given.
    ctx.clear(0xff102030, true, false, true);
    ASSERT_EQ(1u, ctx.clears.size());
    EXPECT_EQ(0xff102030u, ctx.clears[0].color);
    ctx.present();
    EXPECT_EQ(1, ctx.presentCount());

    // textureFiles stands in for the file system: a name needs a width, height and format name
    // registered before createTexture can load it.
    ctx.textureFiles["wood.png"] = {64, 32, "A8R8G8B8"};
    lang::Ptr<gr::Texture> wood = ctx.createTexture("wood.png");
    // A8R8G8B8 has 32 bits per pixel, so 64 x 32 pixels take 64 * 32 * 4 bytes.
    EXPECT_EQ(64 * 32 * 4, wood->width() * wood->height() * wood->format().bitsPerPixel() / 8);
    EXPECT_EQ("wood.png", std::string(wood->getName().c_str()));
    // An unregistered name throws IOException, yet its request is still logged, as textureRequests
    // shows below.
    EXPECT_EQ("Failed to open stone.png", thrownMessage<io::IOException>([&] { ctx.createTexture("stone.png"); }));
    // Cube textures fail with GraphicsException unless the context's fakeCubeTextures flag is set.
    EXPECT_EQ("Cube textures not supported",
              thrownMessage<gr::GraphicsException>([&] { ctx.createCubeTexture("sky.dds"); }));
    // Only 2D texture requests land here; cube requests go to their own log.
    EXPECT_EQ((Strings{"wood.png", "stone.png"}), ctx.textureRequests);
}

// techniques and passes set what the fake answers: begin returns the pass count only when the
// current technique is listed, so "Missing" gives 0 and "Default" gives 2.
TEST(HgrTestKit, ShaderRecordsCallsAndAnswersLikeTheRealOne) {
    FakeShader shader("fx/glow");
    shader.techniques = {"Default"};
    shader.passes = 2;
    shader.setFloat("ALPHA_FACTOR", 0.5f);
    shader.setVector(gr::Shader::LIGHTC0, math::float4(1, 0.5f, 0, 1));
    shader.setTechnique("Missing");
    EXPECT_EQ(0, shader.begin());
    shader.end();
    shader.setTechnique("Default");
    EXPECT_EQ(2, shader.begin());
    shader.beginPass(0);
    shader.endPass();
    // failBeginPass makes beginPass throw after it has logged the call, which is why beginPass(1)
    // still appears in calls.
    shader.failBeginPass = true;
    EXPECT_EQ("Pass failed: 1", thrownMessage<gr::GraphicsException>([&] { shader.beginPass(1); }));
    shader.end();
    // Strings are logged in quotes, predefined parameters by their enum name and vectors as
    // space-separated components.
    EXPECT_EQ((Strings{"setFloat(\"ALPHA_FACTOR\", 0.5)", "setVector(LIGHTC0, 1 0.5 0 1)", "setTechnique(\"Missing\")",
                       "begin()", "end()", "setTechnique(\"Default\")", "begin()", "beginPass(0)", "endPass()",
                       "beginPass(1)", "end()"}),
              shader.calls);
    // The values set earlier read back, and LIGHTC0 can be looked up by its name string.
    EXPECT_EQ(0.5f, shader.getFloat("ALPHA_FACTOR"));
    EXPECT_EQ(0.5f, shader.getVector("LIGHTC0").y);
}

// Rendering copies the streams, indices and the shader's current values into a Render record.
TEST(HgrTestKit, PrimitiveRenderKeepsStreamsAndShaderValues) {
    FakeContext ctx;
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32);
    lang::Ptr<gr::Primitive> primitive =
        ctx.createPrimitive(gr::Primitive::PRIM_TRIANGLES, format, 3, 3, gr::Context::UsageFlags(2));
    lang::Ptr<gr::Shader> shader = ctx.createShader("fx/plain", 0);
    const math::float4 corners[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 2, 0, 1}};
    primitive->setVertexPositions(0, corners, 3);
    const int index[] = {2, 1, 0};
    primitive->setIndices(0, index, 3);
    primitive->setShader(shader);
    shader->setFloat("ALPHA_FACTOR", 0.25f);
    primitive->render();
    // Changing the value after render checks that the record kept 0.25.
    shader->setFloat("ALPHA_FACTOR", 1.f);
    auto* fake = static_cast<FakePrimitive*>(primitive.ptr());
    ASSERT_EQ(1u, fake->renders.size());
    const FakePrimitive::Render& r = fake->renders[0];
    EXPECT_EQ(3, r.vertexRangeEnd);
    const std::vector<unsigned char>& positions = r.streams.at(gr::VertexFormat::DT_POSITION);
    // V3_32 keeps three 4-byte floats per vertex, 12 bytes, so three vertices take 36; the w of
    // each float4 is not stored.
    ASSERT_EQ(3u * 12u, positions.size());
    float y;
    // The y of vertex 2 sits at byte 2 * 12 + 4: past two whole vertices, then past x.
    std::memcpy(&y, positions.data() + 2 * 12 + 4, 4);
    EXPECT_EQ(2.f, y);
    // Indices are stored as 16-bit values in the order given.
    EXPECT_EQ((std::vector<unsigned short>{2, 1, 0}), r.indices);
    EXPECT_EQ(std::vector<float>{0.25f}, r.values.at("ALPHA_FACTOR").floats);
}

// Pooled primitives are rounded up to multiples of 32 and reused when one matches type and format
// and has room: 6 gives 32, 40 gives 64, and a request for 20 reuses the 32-vertex one, found
// first.
TEST(HgrTestKit, DynamicPrimitivesArePooled) {
    FakeContext ctx;
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32);
    auto tri = gr::Primitive::PRIM_TRIANGLES;
    gr::Primitive* first = ctx.getDynamicPrimitive(tri, format, 6, 0);
    EXPECT_EQ(32, first->vertices());
    gr::Primitive* second = ctx.getDynamicPrimitive(tri, format, 40, 0);
    EXPECT_EQ(64, second->vertices());
    EXPECT_EQ(first, ctx.getDynamicPrimitive(tri, format, 20, 0));
    // A different primitive type never matches, even when format and size would.
    EXPECT_NE(first, ctx.getDynamicPrimitive(gr::Primitive::PRIM_LINES, format, 20, 0));
}

// The manager makes placeholder resources without files and caches them by name: the same name
// returns the same object, textures are 1 pixel wide, and each request is still logged.
TEST(HgrTestKit, MemoryManagerServesWithoutFiles) {
    MemoryResourceManager manager;
    gr::Texture* wood = manager.getTexture("levels/wood.png");
    EXPECT_EQ(wood, manager.getTexture("levels/wood.png"));
    EXPECT_EQ(1, wood->width());
    EXPECT_EQ(manager.getCubeTexture("sky"), manager.getCubeTexture("sky"));
    EXPECT_EQ("fx/glow", std::string(manager.getShader("fx/glow", 0)->name().c_str()));
    EXPECT_EQ((Strings{"levels/wood.png", "levels/wood.png"}), manager.textureRequests);
}

} // namespace
