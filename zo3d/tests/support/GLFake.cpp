#include "GLFake.h"

#include <cstdarg>
#include <cstdio>
#include <set>

namespace glfake {
namespace {

Profile g_profile;
std::vector<std::string> g_calls;
std::set<GLuint> g_textures;
std::set<GLuint> g_buffers;

void record(const char* format, ...) __attribute__((format(printf, 1, 2)));

void record(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_calls.push_back(line);
}

// Hands out the lowest free names, as a driver may: a new context starts again from 1.
void generate(std::set<GLuint>& live, GLsizei n, GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) {
        GLuint name = 1;
        while (live.count(name))
            ++name;
        live.insert(name);
        names[i] = name;
    }
}

void remove(std::set<GLuint>& live, GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i)
        live.erase(names[i]);
}

void GLAPIENTRY fakeActiveTexture(GLenum texture) {
    record("glActiveTexture(0x%x)", texture);
}

void GLAPIENTRY fakeClientActiveTexture(GLenum texture) {
    record("glClientActiveTexture(0x%x)", texture);
}

void GLAPIENTRY fakeBlendEquation(GLenum mode) {
    record("glBlendEquation(0x%x)", mode);
}

void GLAPIENTRY fakeUseProgram(GLuint program) {
    record("glUseProgram(%u)", program);
}

void GLAPIENTRY fakeBindBuffer(GLenum target, GLuint buffer) {
    record("glBindBuffer(0x%x, %u)", target, buffer);
}

void GLAPIENTRY fakeGenBuffers(GLsizei n, GLuint* buffers) {
    record("glGenBuffers(%d)", n);
    generate(g_buffers, n, buffers);
}

void GLAPIENTRY fakeDeleteBuffers(GLsizei n, const GLuint* buffers) {
    record("glDeleteBuffers(%d)", n);
    remove(g_buffers, n, buffers);
}

} // namespace

Profile::Profile()
    : integers{{GL_MAX_TEXTURE_SIZE, 16384},
               {GL_MAX_TEXTURE_IMAGE_UNITS, 32},
               {GL_MAX_TEXTURE_UNITS, 8},
               {GL_MAX_TEXTURE_COORDS, 8}},
      strings{{GL_VENDOR, "Mesa"},
              {GL_RENDERER, "llvmpipe (LLVM 15.0.6, 256 bits)"},
              {GL_VERSION, "4.5 (Compatibility Profile) Mesa 22.3.6"},
              {GL_SHADING_LANGUAGE_VERSION, "4.50"}} {}

void reset(const Profile& profile) {
    g_profile = profile;
    g_calls.clear();
    g_textures.clear();
    g_buffers.clear();
    glewInit();
}

const std::vector<std::string>& calls() {
    return g_calls;
}

std::string callText() {
    std::string text;
    for (const std::string& call : g_calls)
        text += call + "\n";
    return text;
}

void clearCalls() {
    g_calls.clear();
}

} // namespace glfake

using glfake::record;

// GLEW's entry-point pointers and flags, set by glewInit as the real library does.
PFNGLACTIVETEXTUREPROC __glewActiveTexture = nullptr;
PFNGLCLIENTACTIVETEXTUREPROC __glewClientActiveTexture = nullptr;
PFNGLBLENDEQUATIONPROC __glewBlendEquation = nullptr;
PFNGLUSEPROGRAMPROC __glewUseProgram = nullptr;
PFNGLBINDBUFFERPROC __glewBindBuffer = nullptr;
PFNGLGENBUFFERSPROC __glewGenBuffers = nullptr;
PFNGLDELETEBUFFERSPROC __glewDeleteBuffers = nullptr;
GLboolean __GLEW_VERSION_1_3 = GL_FALSE;
GLboolean __GLEW_VERSION_1_5 = GL_FALSE;
GLboolean __GLEW_VERSION_2_0 = GL_FALSE;
GLboolean __GLEW_EXT_framebuffer_object = GL_FALSE;
GLboolean __GLEW_ARB_vertex_buffer_object = GL_FALSE;

GLenum GLEWAPIENTRY glewInit() {
    using namespace glfake;
    const Profile& p = g_profile;
    __GLEW_VERSION_1_3 = p.version13;
    __GLEW_VERSION_1_5 = p.version15;
    __GLEW_VERSION_2_0 = p.version20;
    __GLEW_EXT_framebuffer_object = p.framebufferObject;
    __GLEW_ARB_vertex_buffer_object = p.vertexBufferObject;
    __glewActiveTexture = p.version13 ? fakeActiveTexture : nullptr;
    __glewClientActiveTexture = p.version13 ? fakeClientActiveTexture : nullptr;
    __glewBlendEquation = p.version20 ? fakeBlendEquation : nullptr;
    __glewUseProgram = p.version20 ? fakeUseProgram : nullptr;
    __glewBindBuffer = p.version15 ? fakeBindBuffer : nullptr;
    __glewGenBuffers = p.version15 ? fakeGenBuffers : nullptr;
    __glewDeleteBuffers = p.version15 ? fakeDeleteBuffers : nullptr;
    return GLEW_OK;
}

const GLubyte* GLEWAPIENTRY glewGetErrorString(GLenum error) {
    return reinterpret_cast<const GLubyte*>(error == GLEW_OK ? "No error" : "Unknown error");
}

// OpenGL 1.1, exported like libGL's.

void GLAPIENTRY glEnable(GLenum cap) {
    record("glEnable(0x%x)", cap);
}

void GLAPIENTRY glDisable(GLenum cap) {
    record("glDisable(0x%x)", cap);
}

void GLAPIENTRY glEnableClientState(GLenum array) {
    record("glEnableClientState(0x%x)", array);
}

void GLAPIENTRY glDisableClientState(GLenum array) {
    record("glDisableClientState(0x%x)", array);
}

void GLAPIENTRY glCullFace(GLenum mode) {
    record("glCullFace(0x%x)", mode);
}

void GLAPIENTRY glFrontFace(GLenum mode) {
    record("glFrontFace(0x%x)", mode);
}

void GLAPIENTRY glDepthMask(GLboolean flag) {
    record("glDepthMask(%d)", flag);
}

void GLAPIENTRY glDepthFunc(GLenum func) {
    record("glDepthFunc(0x%x)", func);
}

void GLAPIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor) {
    record("glBlendFunc(0x%x, 0x%x)", sfactor, dfactor);
}

void GLAPIENTRY glLineWidth(GLfloat width) {
    record("glLineWidth(%g)", width);
}

void GLAPIENTRY glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    record("glClearColor(%g, %g, %g, %g)", red, green, blue, alpha);
}

void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    record("glViewport(%d, %d, %d, %d)", x, y, width, height);
}

void GLAPIENTRY glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    record("glScissor(%d, %d, %d, %d)", x, y, width, height);
}

void GLAPIENTRY glMatrixMode(GLenum mode) {
    record("glMatrixMode(0x%x)", mode);
}

void GLAPIENTRY glLoadMatrixf(const GLfloat* m) {
    record("glLoadMatrixf(%g %g %g %g, %g %g %g %g, %g %g %g %g, %g %g %g %g)", m[0], m[1], m[2], m[3], m[4], m[5],
           m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
}

void GLAPIENTRY glBindTexture(GLenum target, GLuint texture) {
    record("glBindTexture(0x%x, %u)", target, texture);
}

void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    record("glGenTextures(%d)", n);
    glfake::generate(glfake::g_textures, n, textures);
}

void GLAPIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) {
    record("glDeleteTextures(%d)", n);
    glfake::remove(glfake::g_textures, n, textures);
}

void GLAPIENTRY glGetIntegerv(GLenum pname, GLint* params) {
    record("glGetIntegerv(0x%x)", pname);
    const auto it = glfake::g_profile.integers.find(pname);
    *params = it == glfake::g_profile.integers.end() ? 0 : it->second;
}

const GLubyte* GLAPIENTRY glGetString(GLenum name) {
    record("glGetString(0x%x)", name);
    const auto it = glfake::g_profile.strings.find(name);
    return it == glfake::g_profile.strings.end() ? nullptr : reinterpret_cast<const GLubyte*>(it->second.c_str());
}
