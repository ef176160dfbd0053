// A scene file written by the outside-check script, loaded and drawn by the
// OpenGL 2.0 back end through a default pipe against an ImageMagick picture,
// and the glow pipe's targets read back after one and two frames. The pipe
// effects in data/shaders copy for the blurs, add for the glow and keep half
// of the last trail.
#include "GLFixture.h"
#include "SceneGraphTestUtil.h"
#include "../BackEndDriverTestUtil.h"

#include <GL/glew.h>

#include <gr/ContextObject.h>
#include <gr/Texture.h>
#include <gr/gl/GL_Context.h>
#include <hgr/Camera.h>
#include <hgr/DefaultPipe.h>
#include <hgr/GlowPipe.h>
#include <hgr/Mesh.h>
#include <hgr/Scene.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using imgtest::Bytes;
using scenetest::named;

namespace {

const int WIDTH = 64;
const int HEIGHT = 48;
const std::string SHADERS = ZO_TEST_DATA_DIR "/shaders";

class ScenesOnGL2 : public GL2Fixture {
protected:
    lang::Ptr<gr::Context> context;
    TempFolder dir;

    void SetUp() override {
        GL2Fixture::SetUp();
        context = gr::GL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, GLSurface::present);
        context->setShaderPath(SHADERS.c_str());
    }

    void TearDown() override {
        context = nullptr;
        GL2Fixture::TearDown();
    }

    /** The RGB window after draw on a frame cleared to colour. */
    template <class Draw>
    Bytes frame(unsigned int color, Draw draw) {
        context->setRenderTarget(nullptr);
        context->clear(color, true, true, false);
        draw();
        context->present();
        return betest::windowRgb(surface().presented());
    }
};

class HgrGLScene : public ScenesOnGL2 {};
class HgrGLPipe : public ScenesOnGL2 {};

/** RGBA bytes of level 0 of a render target, bottom row first. */
std::vector<uint8_t> texturePixels(gr::Texture* texture) {
    std::vector<uint8_t> pixels(size_t(texture->width() * texture->height() * 4));
    glBindTexture(GL_TEXTURE_2D, texture->glTextureName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<int> pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[size_t((y * width + x) * 4)];
    return {p[0], p[1], p[2]};
}

std::vector<int> pixelAt(const Bytes& rgb, int x, int y) {
    const uint8_t* p = &rgb[size_t((y * WIDTH + x) * 3)];
    return {p[0], p[1], p[2]};
}

void expectNearPixel(const std::vector<int>& expected, const std::vector<int>& actual) {
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1) << i;
}

} // namespace

TEST_F(HgrGLScene, ScriptMadeSceneThroughTheDefaultPipe) {
    const std::string path = dir.path("python.hgr");
    imgtest::commandOutput(ZO_PYTHON3 " " ZO_HGR_EXT_DIR "/scene_file.py write 193 " + path);
    betest::convertOutput(dir, "-size 4x4 xc:white", "png");
    imgtest::saveFile(dir.path("wood.png"), imgtest::loadFile(dir.path("out")));

    lang::Ptr<hgr::Scene> scene = new hgr::Scene(context, path.c_str(), nullptr, "", SHADERS.c_str(), "");
    scene->getNodeByName("wire")->setEnabled(false);
    hgr::Camera* camera = scene->camera();
    EXPECT_EQ("cam", std::string(camera->name().c_str()));
    camera->setOrthographicProjection();
    lang::Ptr<hgr::PipeSetup> setup = new hgr::PipeSetup(context);
    hgr::DefaultPipe pipe(setup, "Default", -100, 100);
    const Bytes drawn = frame(0xFF000000, [&] {
        setup->setup(camera);
        pipe.render(nullptr, context, scene, camera);
    });
    // The quad spans -0.5..0.5 after its snapped transform: the middle half of the window.
    const Bytes golden = betest::convertOutput(dir, "-size 64x48 xc:black -fill red -draw 'rectangle 16,12 47,35'", "rgb");
    EXPECT_EQ(0, betest::largestDifference(golden, drawn));
}

TEST_F(HgrGLPipe, GlowAddsTheTrailAndKeepsItsHistory) {
    lang::Ptr<hgr::Scene> scene = new hgr::Scene;
    hgr::Camera* camera = named<hgr::Camera>("camera", scene);
    camera->setOrthographicProjection();
    hgr::Mesh* mesh = named<hgr::Mesh>("quad", scene);
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32).addDiffuse(gr::VertexFormat::V4_8);
    lang::Ptr<gr::Primitive> quad =
        context->createPrimitive(gr::Primitive::PRIM_TRIANGLESTRIP, format, 4, 0, gr::Context::UsageFlags(2));
    {
        gr::ContextObject::Lock lock(quad, gr::ContextObject::LOCK_WRITE);
        const math::float4 corners[4] = {{-0.5f, -0.5f, 0.5f, 1}, {0.5f, -0.5f, 0.5f, 1}, {-0.5f, 0.5f, 0.5f, 1},
                                         {0.5f, 0.5f, 0.5f, 1}};
        const math::float4 glow[4] = {{102, 0, 0, 255}, {102, 0, 0, 255}, {102, 0, 0, 255}, {102, 0, 0, 255}};
        quad->setVertexPositions(0, corners, 4);
        quad->setVertexDiffuseColors(0, glow, 4);
    }
    quad->setShader(context->createShader((SHADERS + "/mesh-test").c_str(), 0));
    mesh->addPrimitive(quad);

    lang::Ptr<hgr::PipeSetup> setup = new hgr::PipeSetup(context);
    hgr::GlowPipe pipe(setup);
    gr::Texture* firstTrail = pipe.trailTarget();
    const int size = hgr::GlowPipe::SIZE;
    const std::vector<int> blue = {0, 0, 64};
    for (int frameNumber = 1; frameNumber <= 2; ++frameNumber) {
        SCOPED_TRACE(frameNumber);
        const Bytes drawn = frame(0xFF000040, [&] {
            setup->setup(camera);
            pipe.render(nullptr, context, scene, camera);
        });
        // Source plus glow inside the quad, the source alone outside.
        expectNearPixel({frameNumber == 1 ? 102 : 153, 0, 64}, pixelAt(drawn, WIDTH / 2, HEIGHT / 2));
        expectNearPixel(blue, pixelAt(drawn, 2, 2));
    }
    // The first frame's trail is intact; the second added half of it.
    EXPECT_EQ(firstTrail, pipe.trailTarget());
    expectNearPixel({102, 0, 0}, pixelAt(texturePixels(firstTrail), size, size / 2, size / 2));
    expectNearPixel({0, 0, 0}, pixelAt(texturePixels(firstTrail), size, 4, 4));
    expectNearPixel({153, 0, 0}, pixelAt(texturePixels(pipe.trailHistory()), size, size / 2, size / 2));
}
