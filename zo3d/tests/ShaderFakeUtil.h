#ifndef ZO_TESTS_SHADERFAKEUTIL_H
#define ZO_TESTS_SHADERFAKEUTIL_H

#include <GLFake.h>

#include <gr/gl/GL_Shader_Platform.h>
#include <gr/gl/GL_State.h>
#include <math/float4x4.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

/** Tests over the recording fake: a fresh fake, mirror and current program each. */
class FakeGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        glfake::reset();
        gr::GL_State::reset();
        gr::GL_Shader_Platform::sm_currentPlatformShader = nullptr;
    }
};

inline const std::vector<std::string>& fakeCalls() {
    return glfake::calls();
}

inline void clearFakeCalls() {
    glfake::clearCalls();
}

inline glfake::Profile& fakeShaderAnswers() {
    return glfake::profile();
}

/** Text as the fake records a shader source: line breaks escaped. */
inline std::string fakeText(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

inline std::string fakeSourceCall(unsigned shader, const std::string& text) {
    return "glShaderSource(" + std::to_string(shader) + ", 1, \"" + fakeText(text) + "\")";
}

/** glUniformMatrix4fv of count copies of m as they lie in memory, untransposed. */
inline std::string fakeMatrixCall(int location, int count, const math::float4x4& m) {
    std::string values;
    for (int i = 0; i < 16 * count; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%g", i == 0 ? "" : i % 4 ? " " : ", ", m.m[i % 16 / 4][i % 4]);
        values += number;
    }
    return "glUniformMatrix4fv(" + std::to_string(location) + ", " + std::to_string(count) + ", 0, " + values + ")";
}

#endif
