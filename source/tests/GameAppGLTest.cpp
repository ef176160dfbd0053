// The game application on both OpenGL back ends: sixty frames of the test game
// logic (a red rectangle on blue), read back and sampled by ImageMagick.
#include "../../zo3d/tests/BackEndDriverTestUtil.h"
#include "../../zo3d/tests/ImageTestUtil.h"
#include "TreePath.h"
#include "support/GameAppWorld.h"

#include <gr/gl/GL_Context.h>
#include <gr/gl/GL_Shader.h>
#include <gr/gl1/GL1_createContext.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const int WIDTH = 160;
const int HEIGHT = 120;

/** Runs sixty frames on the context and returns ImageMagick's reading of a pixel inside the rectangle and one outside. */
std::string framePixels(GLSurface& surface, gr::Context* context) {
    GameAppWorld world;
    std::filesystem::copy(zotest::treePath(ZO_SHADER_SOURCE_DIR), world.root.path("data/shaders"));
    world.target = context;
    world.start();
    for (int frame = 0; frame < 60; ++frame)
        world.frame();
    EXPECT_EQ(world.calls().size(), std::string("compiled updateValues createStartUpAssets").size() +
                                        60 * std::string(" update draw").size());
    const std::string file = world.root.path("frame.ppm");
    const std::string header = "P6\n" + std::to_string(WIDTH) + " " + std::to_string(HEIGHT) + "\n255\n";
    imgtest::Bytes ppm(header.begin(), header.end());
    const imgtest::Bytes rgb = betest::windowRgb(surface.presented());
    ppm.insert(ppm.end(), rgb.begin(), rgb.end());
    imgtest::saveFile(file, ppm);
    return imgtest::commandOutput("/usr/bin/convert " + file + " -format '%[pixel:p{20,15}] %[pixel:p{100,80}]' info:");
}

const char* const EXPECTED = "srgb(255,0,0) srgb(0,0,255)";

class GameApp : public GL2Fixture {
protected:
    GameApp() : GL2Fixture(WIDTH, HEIGHT) {}
};

TEST_F(GameApp, Frames) {
    lang::Ptr<gr::GL_Context> context =
        static_cast<gr::GL_Context*>(gr::GL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, GLSurface::present));
    EXPECT_EQ(framePixels(surface(), context), EXPECTED);
    // The host's masked image first, then the application's five; drawing may add more later.
    std::vector<std::string> effects;
    for (const auto& shader : context->shaders())
        if (effects.size() < 6)
            effects.push_back(shader->name().c_str());
    EXPECT_EQ(effects, (std::vector<std::string>{"2d-sprite-alpha-masked", "2d-sprite-alpha-masked", "2d-sprite",
                                                 "2d-sprite-alpha", "2d-vertexcolor-alpha", "2d-vertexcolor"}));
}

/** Run by CTest under an OpenGL 1.5 driver, where the shell falls back to the fixed-function back end. */
class GameAppFixedFunction : public GL1Fixture {
protected:
    GameAppFixedFunction() : GL1Fixture(WIDTH, HEIGHT) {}
};

TEST_F(GameAppFixedFunction, Frames) {
    // This back end has no effect files: asking it for one would fail the start-up.
    lang::Ptr<gr::Context> context = gr::GL1_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, GLSurface::present);
    EXPECT_EQ(framePixels(surface(), context), EXPECTED);
}

} // namespace
