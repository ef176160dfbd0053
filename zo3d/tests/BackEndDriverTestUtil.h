#ifndef ZO3D_TESTS_BACKENDDRIVERTESTUTIL_H
#define ZO3D_TESTS_BACKENDDRIVERTESTUTIL_H

// What the driver tests of textures and primitives share.

#include "BackEndTestUtil.h"
#include "GLMirrorCheck.h"

#include "../../zo-core/tests/TempFolder.h"

#include <algorithm>
#include <cstdlib>

namespace betest {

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
