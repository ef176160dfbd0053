#ifndef ZO3D_TESTS_BACKENDDRIVERTESTUTIL_H
#define ZO3D_TESTS_BACKENDDRIVERTESTUTIL_H

// What the driver tests of textures and primitives share.

#include "BackEndTestUtil.h"
#include "GLMirrorCheck.h"

#include "../../zo-core/tests/TempFolder.h"

#include <gr/gl/GL_Context.h>
#include <gr/gl1/GL1_createContext.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace betest {

/** The OpenGL 2.0 context for the fixture's window, reading its effects under shaderPath. */
inline gr::Context* createContext(GL2, int width, int height, const char* shaderPath) {
    gr::Context* context = gr::GL_createContext(width, height, gr::Context::ORIENTATION_0, GLSurface::present);
    context->setShaderPath(shaderPath);
    return context;
}

/** The fixed-function context for the fixture's window; its effects are built in. */
inline gr::Context* createContext(GL1, int width, int height, const char*) {
    return gr::GL1_createContext(width, height, gr::Context::ORIENTATION_0, GLSurface::present);
}

/** Runs convert with the arguments and returns what it writes to the file it is given last. */
inline imgtest::Bytes convertOutput(const TempFolder& dir, const std::string& args, const std::string& format) {
    const std::string out = dir.path("out");
    EXPECT_TRUE(imgtest::runQuietly("/usr/bin/convert " + args + " -depth 8 " + format + ":" + out))
        << "ImageMagick's convert is needed (apt-get install imagemagick)";
    return imgtest::loadFile(out);
}

/** RGB bytes of the window, top row first. */
inline imgtest::Bytes windowRgb(const imgtest::Bytes& rgba) {
    imgtest::Bytes rgb;
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), rgba.begin() + std::ptrdiff_t(i), rgba.begin() + std::ptrdiff_t(i + 3));
    return rgb;
}

/**
 * Keeps an RGB frame as <ZO_SCENE_DIR>/<GL2 or GL1>/<scene>.rgb when that
 * variable is set, for a later comparison of the two back ends' frames.
 */
inline void keepFrame(const imgtest::Bytes& rgb, bool fixedFunction, const std::string& scene) {
    if (const char* dir = std::getenv("ZO_SCENE_DIR")) {
        const std::string folder = std::string(dir) + "/" + (fixedFunction ? "GL1" : "GL2");
        // The build's artifacts folder may not exist yet: make every level.
        std::filesystem::create_directories(folder);
        imgtest::saveFile(folder + "/" + scene + ".rgb", rgb);
    }
}

/** The largest difference of two pictures in any byte; 256 when their sizes differ. */
inline int largestDifference(const imgtest::Bytes& a, const imgtest::Bytes& b) {
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

/** Each test ends with the back end's mirror agreeing with the driver. */
template <class B> class BackEndDriver : public B::Fixture {
protected:
    void TearDown() override {
        expectMirrorMatchesDriver(B::State::sm_current);
        B::Fixture::TearDown();
    }
};

} // namespace betest

#endif
