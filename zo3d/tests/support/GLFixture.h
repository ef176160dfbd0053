#ifndef ZO_TESTS_GLFIXTURE_H
#define ZO_TESTS_GLFIXTURE_H

#include "GLSurface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/**
 * Base of the tests labelled gl: each test gets a fresh hidden window with
 * a compatibility context (double buffered, depth 24, stencil 8, debug
 * output where the driver has it) on the display tools/test starts, current and with glewInit done.
 * Every OpenGL error fails the test, naming the call, unless a
 * GLErrorScope accepts it. Derive from GL2Fixture or GL1Fixture, which
 * sync their back end's mirror onto the new context.
 */
class GLFixture : public ::testing::Test {
protected:
    /** Window size for the tests of a fixture that needs another one. */
    explicit GLFixture(int width = 64, int height = 48) : m_width(width), m_height(height) {}

    void SetUp() override;
    void TearDown() override;

    /** Brings the back end's process-wide state in line with the new context. */
    virtual void resetBackEnd() = 0;
    /** True where OpenGL 1.3 without debug output will do. */
    virtual bool fixedFunction() const { return false; }

    GLSurface& surface() { return *m_surface; }

private:
    int m_width;
    int m_height;
    std::unique_ptr<GLSurface> m_surface;
    bool m_debugOutput = false;
};

/** Fixture of the OpenGL 2.0 back end. */
class GL2Fixture : public GLFixture {
protected:
    using GLFixture::GLFixture;
    void resetBackEnd() override;
};

/** Fixture of the fixed-function back end. */
class GL1Fixture : public GLFixture {
protected:
    using GLFixture::GLFixture;
    void resetBackEnd() override;
    bool fixedFunction() const override { return true; }
};

/**
 * Fixture of either back end, by the test's parameter (true: fixed function), for
 * value-parameterised suites whose every case runs on both:
 * INSTANTIATE_TEST_SUITE_P(BackEnds, Suite, testing::Values(false, true), GLBackEndFixture::name)
 * names the cases ".../GL2" and ".../GL1".
 */
class GLBackEndFixture : public GLFixture, public ::testing::WithParamInterface<bool> {
public:
    static std::string name(const ::testing::TestParamInfo<bool>& info) { return info.param ? "GL1" : "GL2"; }

protected:
    using GLFixture::GLFixture;
    void resetBackEnd() override;
    bool fixedFunction() const override { return GetParam(); }
};

/** Names the calls that follow in an apitrace dump (a debug marker message, which apitrace records). */
void markTrace(const char* text);

/** While it exists, OpenGL errors are counted instead of failing the test. */
class GLErrorScope {
public:
    GLErrorScope();
    ~GLErrorScope();

    int errors() const { return m_errors; }

    /** The fixture's debug callback: counts in the innermost scope, or fails the test. */
    static void report(const char* message);

private:
    int m_errors = 0;
    GLErrorScope* m_outer;

    GLErrorScope(const GLErrorScope&) = delete;
    GLErrorScope& operator=(const GLErrorScope&) = delete;
};

#endif
