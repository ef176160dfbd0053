// The script host's drawing on both OpenGL back ends, read back and compared with pictures and
// pixels ImageMagick makes. Frames are cleared black; the test art is opaque but for the masked
// box, whose sprite's alpha cuts its texture. With ZO_SCENE_DIR set,
// the frames both back ends must draw alike are kept as <dir>/<back end>/<scene>.rgb for a later
// comparison of the two.
#include "../../zo3d/tests/BackEndDriverTestUtil.h"
#include "../../zo3d/tests/ResourceTestUtil.h"
#include "TreePath.h"
#include "support/GameLuaFixture.h"

#include <MaskedImage.h>
#include <Particles.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

using imgtest::Bytes;

namespace {

const int WIDTH = 320;
const int HEIGHT = 240;
const std::string SIZE = std::to_string(WIDTH) + "x" + std::to_string(HEIGHT);

template <class B> class GameLuaPixels : public B::Fixture {
protected:
    GameLuaPixels() : B::Fixture(WIDTH, HEIGHT), app(&os) {}

    void SetUp() override {
        B::Fixture::SetUp();
        context = betest::createContext(B(), WIDTH, HEIGHT, zotest::treePath(ZO_SAMPLE_DATA_DIR "/shaders").c_str());
        lua = new lua::LuaState();
        resources.reset(new game::Resources(context));
        host.reset(new ::GameLua(&app, resources.get(), lua, context));
    }

    void TearDown() override {
        host.reset();
        resources.reset();
        lua = nullptr;
        context = nullptr;
        B::Fixture::TearDown();
    }

    /** A PNG made by convert from the arguments, opaque unless asked, then a sheet of the sprites over it. */
    void sheet(const std::string& key, const std::string& convertArgs, const std::vector<restest::SpriteDef>& sprites,
               bool opaque = true) {
        const std::string format = opaque ? " -alpha off PNG24:" : " PNG32:";
        ASSERT_TRUE(imgtest::runQuietly("/usr/bin/convert " + convertArgs + format + dir.path(key + ".png")));
        resources->createSpriteSheet(dir.write(key + ".zo3d", restest::sheetFile(key + ".png", sprites)).c_str(), false);
    }

    /** Runs Lua text with the host table as its environment. */
    void run(const std::string& code) { lua->compile(code.c_str(), int(code.size()), "test", host.get()); }

    /** The RGB frame drawn by f on black, kept under ZO_SCENE_DIR by the scene's name when it has one. */
    template <class F>
    Bytes frameOf(F f, const std::string& scene = "") {
        context->setRenderState2D(gr::RenderState2D());
        context->clear(0xFF000000, true, true, false);
        f();
        context->present();
        const Bytes rgb = betest::windowRgb(this->surface().presented());
        if (!scene.empty())
            betest::keepFrame(rgb, B::FIXED_FUNCTION, scene);
        return rgb;
    }

    Bytes frame(const std::string& code, const std::string& scene = "") {
        return frameOf([&] { run(code); }, scene);
    }

    /** A box of physics size 1 with the sprite at physics (x, y). */
    void box(const std::string& name, const std::string& sprite, float x, float y, bool bird = false) {
        run("objects.world = objects.world or {} createBox('" + name + "', '" + sprite + "', " + std::to_string(x) +
            ", " + std::to_string(y) + ", 1, 1, 1, 0.5, 0, false, " + (bird ? "true" : "false") + ", 0)");
    }

    TempFolder dir;
    /** Where the host saves its settings at its end. */
    UserFolder user;
    RecordingOS os;
    TestApp app;
    lang::Ptr<gr::Context> context;
    lang::Ptr<lua::LuaState> lua;
    std::unique_ptr<game::Resources> resources;
    std::unique_ptr<::GameLua> host;
};

TYPED_TEST_SUITE(GameLuaPixels, betest::BackEnds, betest::BackEndNames);

const char* const RED = "255 0 0";
const char* const LIME = "0 255 0";
const char* const BLUE = "0 0 255";
const char* const WHITE = "255 255 255";
const char* const YELLOW = "255 255 0";
const char* const BLACK = "0 0 0";

/** The RGB of a pixel of a frame as "r g b". */
std::string at(const Bytes& rgb, int x, int y) {
    const size_t i = (size_t(y) * WIDTH + size_t(x)) * 3;
    return std::to_string(rgb[i]) + " " + std::to_string(rgb[i + 1]) + " " + std::to_string(rgb[i + 2]);
}

/** The box around the frame's lit pixels as "x0 y0 x1 y1", inclusive; "none" when all are black. */
std::string litBox(const Bytes& rgb) {
    int x0 = WIDTH, y0 = HEIGHT, x1 = -1, y1 = -1;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            if (at(rgb, x, y) != BLACK) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0)
        return "none";
    return std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " + std::to_string(y1);
}

/** 64 x 64, left half red and right half blue, pivot at its centre. */
const std::string HALVES_ART = "-size 256x256 xc:black -fill red -draw 'rectangle 0,0 31,63' -fill blue "
                               "-draw 'rectangle 32,0 63,63'";
const std::vector<restest::SpriteDef> HALVES = {{"HALVES", 0, 0, 64, 64, 32, 32}};

} // namespace

TYPED_TEST(GameLuaPixels, DrawRectEqualsTheImageMagickRectangle) {
    const Bytes drawn = this->frame("drawRect(1, 0, 0, 1, 10, 10, 50, 50, false)", "rect");
    const Bytes golden =
        betest::convertOutput(this->dir, "-size " + SIZE + " xc:black -fill red -draw 'rectangle 10,10 49,49'", "rgb");
    EXPECT_EQ(golden, drawn);
}

// A world point P shows at S (P - L), with the sprite's pivot on it.
TYPED_TEST(GameLuaPixels, SpriteObjectsShowWhereCameraAndScalePutThem) {
    this->sheet("obj", HALVES_ART, HALVES);
    this->box("o", "HALVES", 5, 5);
    const struct {
        const char* camera;
        const char* box;
    } rows[] = {
        {"setTopLeft(0, 0) setWorldScale(1)", "68 68 131 131"},  // centred at (100, 100)
        {"setTopLeft(40, 20) setWorldScale(2)", "56 96 183 223"}, // centred at (120, 160), twice the size
    };
    for (const auto& r : rows) {
        const Bytes drawn = this->frame(std::string(r.camera) + " drawGameNative()", "placed" + std::to_string(&r - rows));
        EXPECT_EQ(r.box, litBox(drawn)) << r.camera;
    }
}

TYPED_TEST(GameLuaPixels, MirroredObjectsFlipAndUprightOnesAreNotTurned) {
    this->sheet("obj", HALVES_ART, HALVES);
    this->box("o", "HALVES", 5, 5);
    this->host->objects().get("o")->m_angle = 1.5707964f;
    Bytes drawn = this->frame("setObjectParameter('o', 10, 1) drawGameNative()", "upright");
    EXPECT_EQ(RED, at(drawn, 84, 100));
    EXPECT_EQ(BLUE, at(drawn, 116, 100));
    drawn = this->frame("setObjectParameter('o', 8, 1) drawGameNative()", "mirrored");
    EXPECT_EQ(BLUE, at(drawn, 84, 100));
    EXPECT_EQ(RED, at(drawn, 116, 100));
    // Turned a quarter: the halves lie above and below each other.
    drawn = this->frame("setObjectParameter('o', 8, 0) setObjectParameter('o', 10, 0) drawGameNative()", "turned");
    EXPECT_EQ(at(drawn, 84, 84), at(drawn, 116, 84));
    EXPECT_NE(at(drawn, 100, 84), at(drawn, 100, 116));
    EXPECT_EQ("68 68 131 131", litBox(drawn));
}

// Tiles of 100 px, red then lime halves, pivot (0, 0); the hand arithmetic of each row:
// m = fmod(Lx P, 100 F), first tile at x0 = trunc(-(100 F + m) / F), drawn at scale F.
TYPED_TEST(GameLuaPixels, ThemeTilesStartWhereTheParallaxPutsThem) {
    this->sheet("tile", "-size 256x256 xc:black -fill red -draw 'rectangle 0,0 49,99' -fill lime "
                        "-draw 'rectangle 50,0 99,99'",
                {{"TILE", 0, 0, 100, 100, 0, 0}});
    const struct {
        float lx, parallax, scale;
        int firstTile; // on the screen
    } rows[] = {
        {200, 0.5f, 1, -100}, // m = 0
        {260, 0.5f, 1, -130}, // m = 30
        {200, 0.5f, 2, -300}, // m = 100, x0 = -150
        {260, 1, 1, -160},    // m = 60
    };
    lua::LuaTable blocks = this->host->blockTable();
    for (const auto& r : rows) {
        char setup[300];
        std::snprintf(setup, sizeof setup,
                      "source = { t = { skyColor = {}, groundColor = {}, bgLayers = { {'a', 'TILE', %g, %g} },"
                      "  fgLayers = {} } }",
                      r.parallax, r.scale);
        this->run(setup);
        blocks.setTable("themes", this->host->getTable("source"));
        this->run("setTheme('t') setWorldScale(1) setTopLeft(" + std::to_string(r.lx) + ", 0)");
        const Bytes drawn = this->frame("drawBackgroundNative()", "tiles" + std::to_string(&r - rows));
        const int half = int(50 * r.scale);
        SCOPED_TRACE(r.lx);
        SCOPED_TRACE(r.scale);
        for (int x = 0; x < WIDTH; ++x) {
            const int k = (x - r.firstTile) / half, within = (x - r.firstTile) % half;
            // Magnified, the filtered texture blends the pixel either side of a colour edge.
            if (r.scale > 1 && (within == 0 || within == half - 1))
                continue;
            ASSERT_EQ(k % 2 == 0 ? RED : LIME, at(drawn, x, 50)) << x;
            ASSERT_EQ(BLACK, at(drawn, x, 2 * half)) << x;
        }
    }
}

TYPED_TEST(GameLuaPixels, TrajectoriesAndPuffsAtTheirPoints) {
    this->sheet("traj", "-size 256x256 xc:black -fill white -draw 'rectangle 0,0 3,3' -fill red -draw 'rectangle 4,0 7,3' "
                        "-fill lime -draw 'rectangle 8,0 11,3' -fill blue -draw 'rectangle 12,0 15,3' "
                        "-fill yellow -draw 'rectangle 16,0 23,7'",
                {{"TRAIL_WHITE_1", 0, 0, 4, 4, 2, 2},
                 {"TRAIL_WHITE_2", 4, 0, 4, 4, 2, 2},
                 {"TRAIL_WHITE_3", 8, 0, 4, 4, 2, 2},
                 {"BIRD_SPECIAL", 12, 0, 4, 4, 2, 2},
                 {"BIRD", 16, 0, 8, 8, 4, 4}});
    this->box("bird", "BIRD", 10, 10, true);
    const Bytes drawn = this->frame("for x = 30, 150, 40 do addToTrajectory(1, x, 40) end addPuffToTrajectory(1, 190, 40)"
                                    "startNewTrajectory() addToTrajectory(2, 30, 80) addPuffToTrajectory(2, 70, 80)"
                                    "setTopLeft(10, 0) setWorldScale(1) drawGameNative()",
                                    "trajectories");
    const struct {
        int x, y;
        const char* colour;
    } marks[] = {{20, 40, WHITE}, {60, 40, RED},  {100, 40, LIME}, {140, 40, WHITE},
                 {180, 40, BLUE}, {20, 80, WHITE}, {60, 80, BLUE},  {190, 200, YELLOW}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.x);
        SCOPED_TRACE(m.y);
        EXPECT_EQ(m.colour, at(drawn, m.x, m.y));
        EXPECT_EQ(m.colour, at(drawn, m.x - 2, m.y - 2));
        EXPECT_EQ(BLACK, at(drawn, m.x - (m.y == 200 ? 5 : 3), m.y));
    }
}

TYPED_TEST(GameLuaPixels, ResizeHandleSitsInTheBottomRightCornerInAWindow) {
    this->sheet("ui", "-size 256x256 xc:blue", {{"MAC_BTN_RESIZER", 0, 0, 16, 16, 16, 16}});
    Bytes drawn = this->frameOf([&] { this->host->drawWindowResizer(); }, "resizer");
    EXPECT_EQ(std::to_string(WIDTH - 16) + " " + std::to_string(HEIGHT - 16) + " " + std::to_string(WIDTH - 1) + " " +
                  std::to_string(HEIGHT - 1),
              litBox(drawn));
    this->os.fullscreen = true;
    drawn = this->frameOf([&] { this->host->drawWindowResizer(); });
    EXPECT_EQ("none", litBox(drawn));
}

TYPED_TEST(GameLuaPixels, MaskedBoxesContinueTheStripesAcrossTheirSeam) {
    // Stripes 16 px wide, red and lime, fixed to the world; two 64 px boxes side by side,
    // each sprite opaque in its left half and clear in its right half.
    std::string stripes = "-size 256x256 xc:red -fill lime";
    for (int x = 16; x < 256; x += 32)
        stripes += " -draw 'rectangle " + std::to_string(x) + ",0 " + std::to_string(x + 15) + ",255'";
    this->sheet("stripes", stripes, {{"STRIPES", 0, 0, 8, 8, 0, 0}});
    this->sheet("box", "-size 64x64 xc:none -fill white -draw 'rectangle 0,0 31,63'", {{"BOX", 0, 0, 64, 64, 0, 0}},
                false);
    MaskedImage masked(this->context);
    game::Sprite* box = this->resources->getSprite("BOX");
    gr::Image* texture = this->resources->getSpriteSheet("stripes")->getImage();
    const Bytes drawn = this->frameOf(
        [&] {
            masked.add(40, 20, texture, box);
            masked.add(104, 20, texture, box);
            masked.render();
        },
        "masked");
    // World x 40 ... 167: stripe k covers 16k ... 16k + 15, red for even k, where a sprite is opaque.
    for (int x = 40; x < 168; ++x) {
        SCOPED_TRACE(x);
        const bool opaque = (x - 40) % 64 < 32;
        EXPECT_EQ(!opaque ? BLACK : (x / 16) % 2 == 0 ? RED : LIME, at(drawn, x, 50));
    }
    EXPECT_EQ("40 20 135 83", litBox(drawn));
}

// The whole sheet tiles the rectangle, shifted by the camera less the sprite's place in the sheet:
// (40 - 16, 20 - 32) rolls the tiling by (-24, +12).
TYPED_TEST(GameLuaPixels, TexturedRectTilesTheSheetOnlyOnTheFixedFunctionBackEnd) {
    this->sheet("tex", "-size 256x256 xc:red -fill lime -draw 'rectangle 0,0 99,99' -fill blue "
                       "-draw 'rectangle 100,150 200,255' -fill white -draw 'rectangle 30,200 60,220'",
                {{"PATCH", 16, 32, 8, 8, 0, 0}});
    const Bytes drawn = this->frame("setTopLeft(40, 20) setRenderState(7, 7, 3, 3) "
                                    "drawTexturedRect('PATCH', 30, 40, 130, 120, true)");
    if (!TypeParam::FIXED_FUNCTION) {
        EXPECT_EQ("none", litBox(drawn));
        return;
    }
    const Bytes golden = betest::convertOutput(this->dir,
                                               "-size " + SIZE + " xc:black \\( -size 512x512 tile:" +
                                                   this->dir.path("tex.png") +
                                                   " -roll -24+12 -crop 100x80+30+40 +repage \\) -geometry +30+40 -composite",
                                               "rgb");
    EXPECT_EQ(golden, drawn);
}

// An animated type starts on its first sprite and shows the second past half its life; it does
// not move, so each particle stays where the independent oracle put it.
TYPED_TEST(GameLuaPixels, ParticleBurstShowsItsFramesWhereTheOracleSpawnedThem) {
    this->sheet("fx", "-size 256x256 xc:black -fill red -draw 'rectangle 0,0 7,7' -fill lime -draw 'rectangle 8,0 15,7'",
                {{"R", 0, 0, 8, 8, 4, 4}, {"G", 8, 0, 8, 8, 4, 4}});
    const std::string oracle = "python3 " + zotest::treePath(ZO_TEST_SOURCE_DIR) +
                               "/particle_oracle.py --menu --animated 6 160 120 200 160 0 -1e30 1e30 0 0 0 0 1 1";
    FILE* pipe = popen(oracle.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::vector<std::array<float, 4>> spawned;
    for (std::array<float, 4> row; std::fscanf(pipe, "%f %f %f %f", &row[0], &row[1], &row[2], &row[3]) == 4;)
        spawned.push_back(row);
    ASSERT_EQ(0, pclose(pipe));
    ASSERT_EQ(6u, spawned.size());

    this->run("particleTable = { particles = { two = { sprites = {'R', 'G'}, animation = 'lifeTime', lifeTime = 10,"
              "  minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1 } } }");
    std::srand(1);
    this->host->particles()->addParticles("two", 6, 160, 120, 200, 160, 0, false, true);
    const struct {
        const char* step;
        const char* colour;
    } steps[] = {{"0", RED}, {"6", LIME}};
    for (const auto& step : steps) {
        const Bytes drawn = this->frame("updateMenuParticlesNative(" + std::string(step.step) +
                                            ") drawMenuParticlesNative()",
                                        std::string("burst") + step.step);
        for (const auto& p : spawned) {
            SCOPED_TRACE(p[0]);
            EXPECT_EQ(step.colour, at(drawn, int(std::floor(p[0])), int(std::floor(p[1]))));
        }
    }
}
