// The masked image batcher on the null context: culling, coordinates, the effect by platform and the draw.
#include "../../zo3d/tests/support/NullContext.h"

#include <MaskedImage.h>
#include <game/SpriteSheet.h>
#include <gr/Texture.h>
#include <gr/VertexFormat.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

/** A 640 x 480 context, a 256 x 256 sheet with a 64 x 64 sprite at (32, 16), and two mask images. */
struct MaskedScene {
    NullContext context;
    lang::Ptr<gr::Image> sheetImage, maskA, maskB;
    lang::Ptr<game::SpriteSheet> sheet;
    game::Sprite* sprite;

    // Every image created here is 256 x 256, so sprite texture coordinates are divisions by 256.
    // The sprite at (32, 16) spans u 0.125 to 0.375 and starts at v 0.0625.
    explicit MaskedScene(gr::Context::PlatformType platform = gr::Context::PLATFORM_GL2) {
        context.platformType = platform;
        context.defaults().fixedWidth = 256;
        context.defaults().fixedHeight = 256;
        sheetImage = context.createImage("sheet");
        maskA = context.createImage("maskA");
        maskB = context.createImage("maskB");
        sheet = new game::SpriteSheet(sheetImage.ptr());
        sprite = sheet->createSprite("S", 32, 16, 64, 64, 0, 0);
    }

    // This is the first shader the context made, which is the one `MaskedImage` creates on
    // platforms that have an effect.
    FakeShader& shader() { return *context.shaders.at(0); }
};

// The raw bytes are read back as floats, dropping any tail shorter than a float; for example, 144
// bytes give 36 floats. `at` throws when the render has no stream of that type.
std::vector<float> stream(const FakePrimitive::Render& render, gr::VertexFormat::DataType type) {
    const auto& bytes = render.streams.at(type);
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// GL1 and EGL get the straight-alpha sprite effect, GLES2 and GL2 get the alpha-masked one, and
// the software and DX platforms get none.
TEST(GameLua, MaskedEffectByPlatform) {
    struct Row {
        gr::Context::PlatformType platform;
        const char* effect;
    } rows[] = {
        {gr::Context::PLATFORM_EGL, "sprite-straightalpha"}, {gr::Context::PLATFORM_GL1, "sprite-straightalpha"},
        {gr::Context::PLATFORM_GLES2, "2d-sprite-alpha-masked"}, {gr::Context::PLATFORM_GL2, "2d-sprite-alpha-masked"},
        {gr::Context::PLATFORM_SW, nullptr}, {gr::Context::PLATFORM_DX, nullptr},
    };
    for (const Row& r : rows) {
        MaskedScene s(r.platform);
        MaskedImage masked(&s.context);
        // Without an effect, `add` still counts the quad, and `render` only empties the batch.
        if (!r.effect) {
            EXPECT_TRUE(s.context.shaders.empty()) << r.platform;
            masked.add(100, 100, s.maskA, s.sprite);
            EXPECT_EQ(1, masked.quads());
            masked.render();
            EXPECT_EQ(0, masked.quads()) << "rendering without an effect only empties the batch";
            EXPECT_TRUE(s.context.primitives.empty());
            continue;
        }
        ASSERT_EQ(1u, s.context.shaders.size());
        EXPECT_STREQ(r.effect, s.shader().name().c_str()) << "under the context's shader path, empty here";
    }
}

// The bounds match a 64-wide quad on a 640 x 480 screen: x -30 still reaches 34, while x -70
// reaches only -6. At the right edge 639 stays and 640 goes; at the bottom 480 stays and 481 goes.
TEST(GameLua, MaskedQuadsOffScreenAreDropped) {
    struct Row {
        float x, y;
        bool added;
    } rows[] = {{-70, 100, false}, {-30, 100, true}, {640, 100, false}, {639, 100, true},
                {100, -70, false}, {100, 481, false}, {100, 480, true}};
    for (const Row& r : rows) {
        MaskedScene s;
        MaskedImage masked(&s.context);
        masked.add(r.x, r.y, s.maskA, s.sprite);
        EXPECT_EQ(r.added ? 1 : 0, masked.quads()) << r.x << ", " << r.y;
    }
}

TEST(GameLua, MaskedBatchDrawsOnceWithTheLastImages) {
    MaskedScene s;
    MaskedImage masked(&s.context);
    // The shader's call log stays empty, which the first check uses to show that an empty batch
    // reaches no shader at all.
    masked.render();
    EXPECT_TRUE(s.shader().calls.empty()) << "an empty batch touches nothing";
    // The 2D render state's alpha factor reaches the shader as ALPHA_FACTOR.
    s.context.getRenderState2D().alphaFactor = 0.5f;
    masked.add(512, 0, s.maskA, s.sprite);
    masked.add(0, 0, s.maskB, s.sprite);
    masked.render();
    ASSERT_EQ(1u, s.context.primitives.size());
    const FakePrimitive& primitive = *s.context.primitives[0];
    ASSERT_EQ(1u, primitive.renders.size());
    const FakePrimitive::Render& render = primitive.renders[0];
    EXPECT_EQ(0, render.vertexRangeBegin);
    // Both quads share one render of 12 vertices, so the batch is drawn once.
    EXPECT_EQ(12, render.vertexRangeEnd);
    EXPECT_EQ(gr::Primitive::PRIM_TRIANGLES, primitive.type());
    EXPECT_EQ(static_cast<gr::BaseTexture*>(s.maskB->getTexture()), render.values.at("BASEMAP").texture) << "the later add's mask serves the batch";
    EXPECT_EQ(static_cast<gr::BaseTexture*>(s.sheetImage->getTexture()), render.values.at("BASEMAP1").texture);
    EXPECT_EQ(std::vector<float>{0.5f}, render.values.at("ALPHA_FACTOR").floats);

    // Corners (0,0), (w,0), (0,h), (0,h), (w,0), (w,h) of the quad at x 512: X = 512 * 2 / 640 - 1.
    const std::vector<float> positions = stream(render, gr::VertexFormat::DT_POSITION);
    ASSERT_EQ(12u * 3, positions.size());
    // Worked values: x0 = 1024 / 640 - 1 = 0.6, x1 = 1152 / 640 - 1 = 0.8, y1 = 1 - 128 / 480 ≈
    // 0.733. Every z is 0.001.
    const float x0 = 512 * 2.0f / 640 - 1, x1 = 576 * 2.0f / 640 - 1, y1 = 1 - 64 * 2.0f / 480;
    const std::vector<float> first(positions.begin(), positions.begin() + 18);
    const std::vector<float> expected = {x0, 1, 0.001f, x1, 1, 0.001f, x0, y1, 0.001f,
                                         x0, y1, 0.001f, x1, 1, 0.001f, x1, y1, 0.001f};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], first[i], 1e-6) << i;
    // The mask repeats every 256 drawing units: u 2 at world x 512; the sprite's own rectangle in the sheet.
    const std::vector<float> mask = stream(render, gr::VertexFormat::DT_TEX0);
    // Each vertex has two mask coordinates. Index 2 is the second corner's u, 576 / 256 = 2.25,
    // and index 5 is the third corner's v, 64 / 256 = 0.25.
    EXPECT_FLOAT_EQ(2, mask[0]);
    EXPECT_FLOAT_EQ(2.25f, mask[2]);
    EXPECT_FLOAT_EQ(0.25f, mask[5]);
    const std::vector<float> spriteUV = stream(render, gr::VertexFormat::DT_TEX1);
    EXPECT_EQ((std::vector<float>{0.125f, 0.0625f, 0.375f, 0.0625f}), std::vector<float>(spriteUV.begin(), spriteUV.begin() + 4));

    const std::vector<std::string> calls = s.shader().calls;
    ASSERT_GE(calls.size(), 9u);
    // Four calls come before `begin()`. The world and view matrices follow, then pass 0, with
    // `end()` last.
    EXPECT_EQ("begin()", calls[4]);
    EXPECT_EQ(0u, calls[5].find("setMatrix(WORLDTM"));
    EXPECT_EQ(0u, calls[6].find("setMatrix(VIEWTM"));
    EXPECT_EQ("beginPass(0)", calls[7]);
    EXPECT_EQ("end()", calls.back());
    // Rendering empties the batch, so the next frame starts from zero quads.
    EXPECT_EQ(0, masked.quads());
}

TEST(GameLua, MaskedCornersFollowTheRenderState) {
    MaskedScene s;
    MaskedImage masked(&s.context);
    gr::RenderState2D& rs = s.context.getRenderState2D();
    rs.translation = math::float2(-100, 0);
    rs.scale = math::float2(2, 2);
    // A quarter turn about the origin (32, 32): corner (64, 0) goes to (64, 64).
    rs.origin = math::float2(32, 32);
    // This matrix is a quarter turn, so the offset (32, -32) from the origin becomes (32, 32).
    rs.matrix[0] = 0, rs.matrix[1] = 1, rs.matrix[2] = -1, rs.matrix[3] = 0;
    masked.add(200, 50, s.maskA, s.sprite);
    masked.render();
    const FakePrimitive::Render& render = s.context.primitives.at(0)->renders.at(0);
    const std::vector<float> positions = stream(render, gr::VertexFormat::DT_POSITION);
    // The second corner is traced here: x is 200 - 100 + 64, doubled by the scale, and mapped at 2
    // / 640. Y has no translation and uses 50 + 64 in the same way.
    EXPECT_NEAR((200 - 100 + 64) * 4.0f / 640 - 1, positions[3], 1e-6);
    EXPECT_NEAR((50 + 64) * -4.0f / 480 + 1, positions[4], 1e-6);
    const std::vector<float> mask = stream(render, gr::VertexFormat::DT_TEX0);
    // x + dx: the turned offset from the origin, without the origin, translation or scale.
    EXPECT_FLOAT_EQ((200 + 32) / 256.0f, mask[2]);
}

} // namespace
