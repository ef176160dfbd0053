#ifndef ZO_TESTS_HGR_SCENEGLFIXTURE_H
#define ZO_TESTS_HGR_SCENEGLFIXTURE_H

// The scene graph's pixel tests on both OpenGL back ends (typed tests): a
// 64 x 48 window whose context reads the test effects in data/shaders; the
// fixed-function context has its templates built in.

#include "../BackEndDriverTestUtil.h"
#include "TreePath.h"

#include <gr/Context.h>
#include <gr/Shader.h>
#include <hgr/DefaultResourceManager.h>

#include <string>

namespace scenegl {

const int WIDTH = 64;
const int HEIGHT = 48;
const std::string SHADERS = zotest::treePath(ZO_TEST_DATA_DIR "/shaders");

template <class B> class SceneGL : public B::Fixture {
protected:
    lang::Ptr<gr::Context> context;
    TempFolder dir;

    void SetUp() override {
        B::Fixture::SetUp();
        context = betest::createContext(B(), WIDTH, HEIGHT, SHADERS.c_str());
    }

    void TearDown() override {
        // A scene loaded without a manager installs one over this context: it goes with it.
        hgr::DefaultResourceManager::set(nullptr);
        context = nullptr;
        B::Fixture::TearDown();
    }

    /** The RGB window after draw, on a frame cleared to color. */
    template <class Draw>
    imgtest::Bytes frame(unsigned int color, Draw draw) {
        context->setRenderTarget(nullptr);
        context->clear(color, true, true, false);
        draw();
        context->present();
        return betest::windowRgb(this->surface().presented());
    }

    /** ImageMagick's picture: black with the given drawing arguments. */
    imgtest::Bytes golden(const std::string& args) {
        return betest::convertOutput(dir, "-size 64x48 xc:black " + args, "rgb");
    }

    /** The shader that draws vertex colours unblended and unculled: the test effect or its template twin. */
    static std::string vertexColorShader() { return B::FIXED_FUNCTION ? "sprite-plain" : "mesh-test"; }
    /** A shader of the test effects by name; the fixed-function back end takes the name's template. */
    lang::Ptr<gr::Shader> shader(const std::string& name) {
        return context->createShader((SHADERS + "/" + name).c_str(), 0);
    }
};

} // namespace scenegl

#endif
