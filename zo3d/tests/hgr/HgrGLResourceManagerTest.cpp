#include "GLFixture.h"
#include "../ImageTestUtil.h"
#include "../../../zo-core/tests/TempFolder.h"

#include <gr/Texture.h>
#include <gr/gl/GL_Context.h>
#include <hgr/DefaultResourceManager.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using imgtest::commandOutput;

namespace {

class HgrGLResourceManager : public GL2Fixture {};

// Texture files made by ImageMagick, found through the file search and loaded by the OpenGL 2.0 context.
TEST_F(HgrGLResourceManager, FallbackAndReleaseOnTheDriver) {
    TempFolder t;
    const std::string in = "cd '" + t.path() + "' && ";
    commandOutput(in + "convert -size 64x32 xc:red PNG32:wood.png && convert -size 32x32 xc:blue stone.tga");
    lang::Ptr<gr::Context> context = gr::GL_createContext(64, 48, gr::Context::ORIENTATION_0, GLSurface::present);
    lang::Ptr<hgr::DefaultResourceManager> manager = new hgr::DefaultResourceManager(context);
    manager->findTextureResources((t.path() + "/*").c_str());

    for (const char* file : {"wood.png", "stone.tga"}) {
        const std::string base = std::string(file).substr(0, std::string(file).find('.'));
        gr::Texture* texture = manager->getTexture(("levels/x/" + base + ".png").c_str());
        ASSERT_NE(nullptr, texture) << file;
        EXPECT_EQ(commandOutput(in + "identify -format '%w %h' " + file),
                  std::to_string(texture->width()) + " " + std::to_string(texture->height()));
        // The context lists its textures without counting them.
        EXPECT_EQ(1, texture->references()) << file;
    }
    // The 24-bit TGA stays 3 bytes a pixel on the driver; the PNG32 file has 4.
    std::istringstream sizes(commandOutput(in + "identify -format '%[fx:w*h] %[channels]\\n' wood.png stone.tga"));
    int expected = 0, pixels;
    for (std::string channels; sizes >> pixels >> channels;)
        expected += pixels * (channels == "srgba" ? 4 : 3);
    EXPECT_EQ(8192 + 3072, expected);
    EXPECT_EQ(expected, manager->releaseUnusedTextures());
    EXPECT_EQ(0, manager->releaseUnusedTextures());
}

} // namespace
