// The script host's drawing on the OpenGL 2.0 back end, read back and compared with pictures and
// pixels ImageMagick makes. Frames are cleared black; all test art is opaque.
#include "../../zo3d/tests/BackEndDriverTestUtil.h"
#include "../../zo3d/tests/ResourceTestUtil.h"
#include "support/GameLuaFixture.h"

#include <MaskedImage.h>
#include <Particles.h>
#include <gr/gl/GL_Context.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using imgtest::Bytes;

namespace {

const int WIDTH = 320;
const int HEIGHT = 240;

/** Named as the host so that the cases read GameLua.Pixels...; the host itself is ::GameLua here. */
class GameLua : public GL2Fixture {
protected:
    GameLua() : GL2Fixture(WIDTH, HEIGHT), app(&os) {}

    void SetUp() override {
        GL2Fixture::SetUp();
        context = gr::GL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, GLSurface::present);
        context->setShaderPath(ZO_SAMPLE_DATA_DIR "/shaders");
        lua = new lua::LuaState();
        resources.reset(new game::Resources(context));
        host.reset(new ::GameLua(&app, resources.get(), lua, context));
    }

    void TearDown() override {
        host.reset();
        resources.reset();
        lua = nullptr;
        context = nullptr;
        GL2Fixture::TearDown();
    }

    /** An opaque PNG made by convert from the arguments, then a sheet of the sprites over it. */
    void sheet(const std::string& key, const std::string& convertArgs, const std::vector<restest::SpriteDef>& sprites) {
        ASSERT_TRUE(imgtest::runQuietly("/usr/bin/convert " + convertArgs + " -alpha off PNG24:" + dir.path(key + ".png")));
        resources->createSpriteSheet(dir.write(key + ".zo3d", restest::sheetFile(key + ".png", sprites)).c_str(), false);
    }

    /** Runs Lua text with the host table as its environment. */
    void run(const std::string& code) { lua->compile(code.c_str(), int(code.size()), "test", host.get()); }

    /** The RGB frame drawn by f on black. */
    template <class F>
    Bytes frame(F f) {
        context->setRenderState2D(gr::RenderState2D());
        context->clear(0xFF000000, true, true, false);
        f();
        context->present();
        return betest::windowRgb(surface().presented());
    }

    /** The RGB of a pixel of a frame as "r g b". */
    static std::string at(const Bytes& rgb, int x, int y) {
        const size_t i = (size_t(y) * WIDTH + size_t(x)) * 3;
        return std::to_string(rgb[i]) + " " + std::to_string(rgb[i + 1]) + " " + std::to_string(rgb[i + 2]);
    }

    TempFolder dir;
    RecordingOS os;
    TestApp app;
    lang::Ptr<gr::Context> context;
    lang::Ptr<lua::LuaState> lua;
    std::unique_ptr<game::Resources> resources;
    std::unique_ptr<::GameLua> host;
};

const char* const RED = "255 0 0";
const char* const BLUE = "0 0 255";
const char* const LIME = "0 255 0";
const char* const BLACK = "0 0 0";

TEST_F(GameLua, PixelsDrawRectEqualsTheImageMagickRectangle) {
    const Bytes drawn = frame([&] { run("drawRect(1, 0, 0, 1, 10, 10, 50, 50, false)"); });
    const Bytes golden = betest::convertOutput(
        dir, "-size " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + " xc:black -fill red -draw 'rectangle 10,10 49,49'",
        "rgb");
    EXPECT_EQ(golden, drawn);
}

TEST_F(GameLua, PixelsDrawTexturedRectLeavesTheAreaOnThisBackEnd) {
    sheet("tile", "-size 256x256 xc:red", {{"TILE", 0, 0, 100, 100, 0, 0}});
    const Bytes drawn = frame([&] { run("drawTexturedRect('TILE', 0, 0, 100, 100, false)"); });
    EXPECT_EQ(BLACK, at(drawn, 50, 50));
}

TEST_F(GameLua, PixelsResizeHandleSitsInTheBottomRightCorner) {
    sheet("ui", "-size 256x256 xc:blue", {{"MAC_BTN_RESIZER", 0, 0, 16, 16, 16, 16}});
    Bytes drawn = frame([&] { host->drawWindowResizer(); });
    EXPECT_EQ(BLUE, at(drawn, WIDTH - 1, HEIGHT - 1));
    EXPECT_EQ(BLUE, at(drawn, WIDTH - 16, HEIGHT - 16));
    EXPECT_EQ(BLACK, at(drawn, WIDTH - 17, HEIGHT - 17));
    os.fullscreen = true;
    drawn = frame([&] { host->drawWindowResizer(); });
    EXPECT_EQ(BLACK, at(drawn, WIDTH - 1, HEIGHT - 1));
}

TEST_F(GameLua, PixelsMaskedBoxesContinueTheStripesAcrossTheirSeam) {
    // Stripes 16 px wide, red and lime, fixed to the world; two 64 px boxes side by side.
    std::string stripes = "-size 256x256 xc:red -fill lime";
    for (int x = 16; x < 256; x += 32)
        stripes += " -draw 'rectangle " + std::to_string(x) + ",0 " + std::to_string(x + 15) + ",255'";
    sheet("stripes", stripes, {{"STRIPES", 0, 0, 8, 8, 0, 0}});
    sheet("box", "-size 64x64 xc:white", {{"BOX", 0, 0, 64, 64, 0, 0}});
    MaskedImage masked(context);
    game::Sprite* box = resources->getSprite("BOX");
    gr::Image* texture = resources->getSpriteSheet("stripes")->getImage();
    const Bytes drawn = frame([&] {
        masked.add(40, 20, texture, box);
        masked.add(104, 20, texture, box);
        masked.render();
    });
    // World x 40 ... 167: stripe k covers 16k ... 16k + 15, red for even k.
    for (int x = 40; x < 168; x += 4) {
        SCOPED_TRACE(x);
        EXPECT_EQ((x / 16) % 2 == 0 ? RED : LIME, at(drawn, x, 50));
    }
    EXPECT_EQ(BLACK, at(drawn, 168, 50));
    EXPECT_EQ(BLACK, at(drawn, 100, 84));
}

TEST_F(GameLua, PixelsParticleBurstShowsItsSpritesWhereTheyMoved) {
    sheet("fx", "-size 256x256 xc:black -fill red -draw 'rectangle 0,0 7,7' -fill lime -draw 'rectangle 8,0 15,7'",
          {{"R", 0, 0, 8, 8, 4, 4}, {"G", 8, 0, 8, 8, 4, 4}});
    run("particleTable = { particles = { two = { sprites = {'R', 'G'}, lifeTime = 10, minScaleBegin = 1,"
        "  maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1 } } }");
    std::srand(1);
    host->particles()->addParticles("two", 6, 160, 120, 200, 160, 0, false, true);
    const Bytes drawn = frame([&] { run("drawMenuParticlesNative()"); });
    const auto& list = host->particles()->menuParticles();
    ASSERT_EQ(6, list.size());
    for (const auto& p : list) {
        SCOPED_TRACE(p.spriteName.c_str());
        EXPECT_EQ(p.spriteName == "R" ? RED : LIME, at(drawn, int(std::floor(p.x)), int(std::floor(p.y))));
    }
}

} // namespace
