#ifndef ZO3D_TESTS_BACKENDTESTUTIL_H
#define ZO3D_TESTS_BACKENDTESTUTIL_H

// What the texture and primitive tests of both back ends share: the twins as
// type parameters, and the helpers of the fake-driver call lists.

#include "GLFake.h"
#include "GLFixture.h"
#include "ImageTestUtil.h"

#include <gr/GraphicsException.h>
#include <gr/gl/GL_Primitive.h>
#include <gr/gl/GL_Shader_Platform.h>
#include <gr/gl/GL_State.h>
#include <gr/gl/GL_Texture.h>
#include <gr/gl1/GL1_Primitive.h>
#include <gr/gl1/GL1_State.h>
#include <gr/gl1/GL1_Texture.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace betest {

struct GL2 {
    typedef gr::GL_Texture Texture;
    typedef gr::GL_Primitive Primitive;
    typedef gr::GL_State State;
    typedef GL2Fixture Fixture;
    static const bool FIXED_FUNCTION = false;
};

struct GL1 {
    typedef gr::GL1_Texture Texture;
    typedef gr::GL1_Primitive Primitive;
    typedef gr::GL1_State State;
    typedef GL1Fixture Fixture;
    static const bool FIXED_FUNCTION = true;
};

/** Names the typed tests' back ends "GL2" and "GL1". */
struct BackEndNames {
    template <class T> static std::string GetName(int) { return T::FIXED_FUNCTION ? "GL1" : "GL2"; }
};

typedef ::testing::Types<GL2, GL1> BackEnds;
typedef std::vector<std::string> Lines;

const char* const NOTHING = "<nothing thrown>";

template <class F>
std::string thrownMessage(F f) {
    return imgtest::thrownMessage<gr::GraphicsException>(f);
}

inline std::string line(const char* format, ...) __attribute__((format(printf, 1, 2)));

/** A call line as the fake records it. */
inline std::string line(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

inline Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

/** The recorded calls that start with prefix. */
inline Lines matching(const std::string& prefix) {
    Lines out;
    for (const std::string& c : glfake::calls()) {
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    }
    return out;
}

/** A fresh fake driver with the profile and default mirrors; no call recorded yet. */
inline void startDriver(const glfake::Profile& profile = glfake::Profile()) {
    glfake::reset(profile);
    gr::GL_State::sm_current = gr::GL_State();
    gr::GL1_State::sm_current = gr::GL1_State();
    gr::GL_Shader_Platform::sm_currentPlatformShader = nullptr;
}

} // namespace betest

#endif
