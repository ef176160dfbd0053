/*
 * Sets up and tears down each OpenGL test. SetUp opens a surface, asking first for a debug context
 * and falling back to a plain one only for fixed-function fixtures; it then runs glewInit, checks
 * the version and the compatibility profile, sends debug errors to onDebugMessage, and finally
 * lets the subclass resync its back end. GLErrorScope objects form a stack through g_errorScope
 * and each scope's m_outer; report counts an error in the innermost scope or fails the test.
 * TearDown detaches the callback, or checks glGetError where there is no debug output, before
 * closing the surface.
 */
#include <GL/glew.h>

#include "GLFixture.h"

#include <gr/gl/GL_Shader_Platform.h>
#include <gr/gl/GL_State.h>
#include <gr/gl1/GL1_State.h>
#include <lang/Throwable.h>

#include <cstdlib>

namespace {

// Innermost live GLErrorScope, or null when there is none, in which case each error fails the
// test.
GLErrorScope* g_errorScope = nullptr;

void GLAPIENTRY onDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                               const GLchar* message, const void* user) {
    // Only error-type messages count; markers inserted by markTrace and other notifications also
    // arrive here and are ignored.
    if (type == GL_DEBUG_TYPE_ERROR)
        GLErrorScope::report(message);
}

void resetGL2() {
    gr::GL_State::sync();
    // The process-wide current-shader pointer is cleared along with the state mirror, because a
    // new context starts with no program in use.
    gr::GL_Shader_Platform::sm_currentPlatformShader = nullptr;
}

void resetGL1() {
    gr::GL1_State::sync();
}

} // namespace

// Pushes this scope onto the stack, and the destructor pops it, so scopes must end in the reverse
// order of their creation.
GLErrorScope::GLErrorScope() : m_outer(g_errorScope) {
    g_errorScope = this;
}

GLErrorScope::~GLErrorScope() {
    g_errorScope = m_outer;
}

// With two nested scopes alive, an error is counted in the inner one only.
void GLErrorScope::report(const char* message) {
    if (g_errorScope)
        ++g_errorScope->m_errors;
    else
        ADD_FAILURE() << "OpenGL error: " << message;
}

void markTrace(const char* text) {
    if (glDebugMessageInsert) // a driver without debug messages leaves the trace unmarked
        glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 0, GL_DEBUG_SEVERITY_NOTIFICATION, -1,
                             text);
}

void GLFixture::SetUp() {
    ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "no display: run the gl tests through tools/test, or under xvfb-run -a";
    // The first attempt asks for a debug context (third attribute true).
    try {
        m_surface = std::make_unique<GLSurface>(m_width, m_height, GLSurfaceAttributes{24, 8, true});
    } catch (const lang::Throwable& e) {
        // A driver told to be older than OpenGL 2.0 makes no debug context; the fixed-function back end runs there.
        if (!fixedFunction())
            FAIL() << e.getMessage().format().c_str();
    }
    try {
        // A plain context is tried only when the debug attempt failed and the fixture is
        // fixed-function; otherwise FAIL has already returned from SetUp.
        if (!m_surface)
            m_surface = std::make_unique<GLSurface>(m_width, m_height, GLSurfaceAttributes{24, 8, false});
    } catch (const lang::Throwable& e) {
        FAIL() << e.getMessage().format().c_str();
    }
    ASSERT_EQ(GLenum(GLEW_OK), glewInit());
    ASSERT_TRUE(fixedFunction() ? GLEW_VERSION_1_3 : GLEW_VERSION_2_0);
    // Profiles came with OpenGL 3.2; an older context (a driver told to offer 2.1) is compatibility by nature.
    if (GLEW_VERSION_3_2) {
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        ASSERT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << "client arrays and fixed function need compatibility";
    }
    // Debug output is used on any 2.0 context, so a GL1 fixture on a newer driver gets it too.
    m_debugOutput = GLEW_VERSION_2_0;
    if (m_debugOutput) {
        ASSERT_TRUE(glDebugMessageCallback) << "no debug output";
        glEnable(GL_DEBUG_OUTPUT);
        // Synchronous delivery runs the callback inside the failing call, so the report belongs to
        // the call on the stack.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(onDebugMessage, nullptr);
    }
    // Runs last, once the context is current and GLEW is loaded.
    resetBackEnd();
}

void GLFixture::TearDown() {
    // m_surface is null if SetUp failed before creating it; the callback is detached before the
    // context goes away.
    if (m_surface && m_debugOutput) {
        glDebugMessageCallback(nullptr, nullptr);
    } else if (m_surface) {
        // Without debug output, errors show up only here, once, at the end of the test.
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << "an OpenGL error on a driver without debug output";
    }
    m_surface.reset();
}

void GL2Fixture::resetBackEnd() {
    resetGL2();
}

void GL1Fixture::resetBackEnd() {
    resetGL1();
}

void GLBackEndFixture::resetBackEnd() {
    // The parameter true selects the fixed-function back end.
    if (GetParam())
        resetGL1();
    else
        resetGL2();
}
