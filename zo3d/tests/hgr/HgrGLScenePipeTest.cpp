// A scene file written by the outside-check script, loaded and drawn by both
// OpenGL back ends through a default pipe against an ImageMagick picture, and
// the glow pipe's targets read back after one and two frames on the OpenGL 2.0
// back end, which alone has the effects; the fixed-function one refuses the
// glow pipe. The pipe effects in data/shaders copy for the blurs, add for the
// glow and keep half of the last trail.
#include "SceneGLFixture.h"
#include "SceneGraphTestUtil.h"
#include "TreePath.h"

#include <GL/glew.h>

#include <gr/ContextObject.h>
#include <gr/GraphicsException.h>
#include <gr/Texture.h>
#include <hgr/Camera.h>
#include <hgr/DefaultPipe.h>
#include <hgr/GlowPipe.h>
#include <hgr/Mesh.h>
#include <hgr/Scene.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using imgtest::Bytes;
using scenegl::HEIGHT;
using scenegl::SHADERS;
using scenegl::WIDTH;
using scenetest::named;

namespace {

template <class B> class HgrGLScene : public scenegl::SceneGL<B> {};
template <class B> class HgrGLPipe : public scenegl::SceneGL<B> {};
TYPED_TEST_SUITE(HgrGLScene, betest::BackEnds, betest::BackEndNames);
TYPED_TEST_SUITE(HgrGLPipe, betest::BackEnds, betest::BackEndNames);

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

TYPED_TEST(HgrGLScene, ScriptMadeSceneThroughTheDefaultPipe) {
    const std::string path = this->dir.path("python.hgr");
    imgtest::commandOutput(ZO_PYTHON3 " " + zotest::treePath(ZO_HGR_EXT_DIR) + "/scene_file.py write 193 " + path +
                           " " + std::to_string(this->context->platform()) + " " + this->vertexColorShader());
    betest::convertOutput(this->dir, "-size 4x4 xc:white", "png");
    imgtest::saveFile(this->dir.path("wood.png"), imgtest::loadFile(this->dir.path("out")));

    lang::Ptr<hgr::Scene> scene = new hgr::Scene(this->context, path.c_str(), nullptr, "", SHADERS.c_str(), "");
    scene->getNodeByName("wire")->setEnabled(false);
    hgr::Camera* camera = scene->camera();
    EXPECT_EQ("cam", std::string(camera->name().c_str()));
    camera->setOrthographicProjection();
    lang::Ptr<hgr::PipeSetup> setup = new hgr::PipeSetup(this->context);
    hgr::DefaultPipe pipe(setup, "Default", -100, 100);
    const Bytes drawn = this->frame(0xFF000000, [&] {
        setup->setup(camera);
        pipe.render(nullptr, this->context, scene, camera);
    });
    // The quad spans -0.5..0.5 after its snapped transform: the middle half of the window.
    const Bytes golden = this->golden("-fill red -draw 'rectangle 16,12 47,35'");
    EXPECT_EQ(0, betest::largestDifference(golden, drawn));
}

TYPED_TEST(HgrGLPipe, GlowAddsTheTrailAndKeepsItsHistory) {
    gr::Context* context = this->context;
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
    quad->setShader(this->shader(this->vertexColorShader()));
    mesh->addPrimitive(quad);

    lang::Ptr<hgr::PipeSetup> setup = new hgr::PipeSetup(context);
    if (TypeParam::FIXED_FUNCTION) {
        EXPECT_EQ("The glow pipe needs effect shaders, which the gl1 back end does not have",
                  betest::thrownMessage([&] { hgr::GlowPipe refused(setup); }));
        return;
    }
    hgr::GlowPipe pipe(setup);
    gr::Texture* firstTrail = pipe.trailTarget();
    const int size = hgr::GlowPipe::SIZE;
    const std::vector<int> blue = {0, 0, 64};
    for (int frameNumber = 1; frameNumber <= 2; ++frameNumber) {
        SCOPED_TRACE(frameNumber);
        const Bytes drawn = this->frame(0xFF000040, [&] {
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
