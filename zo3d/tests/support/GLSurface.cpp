#include <GL/glew.h>

#include "GLSurface.h"

#include <SDL.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

void startVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Debian's GLEW is the GLX build, so the context must come from X11's GLX, never EGL.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        fail("SDL_Init");
}

} // namespace

GLSurface::GLSurface(int width, int height, const GLSurfaceAttributes& attributes)
    : m_width(width), m_height(height), m_window(nullptr), m_context(nullptr) {
    startVideo();
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencilBits);
    if (attributes.debug)
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
    SDL_Window* window = SDL_CreateWindow("test surface", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        fail("SDL_CreateWindow");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_DestroyWindow(window);
        fail("SDL_GL_CreateContext");
    }
    m_window = window;
    m_context = context;
}

GLSurface::~GLSurface() {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), nullptr);
    SDL_GL_DeleteContext(m_context);
    SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
}

std::vector<uint8_t> GLSurface::readBack() const {
    const size_t row = static_cast<size_t>(m_width) * 4;
    std::vector<uint8_t> bottomUp(row * m_height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> pixels(bottomUp.size());
    for (int y = 0; y < m_height; ++y)
        std::memcpy(&pixels[y * row], &bottomUp[(m_height - 1 - y) * row], row);
    return pixels;
}
