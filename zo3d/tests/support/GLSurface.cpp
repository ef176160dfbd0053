/*
 * Ties one hidden window and its current context to an object's lifetime: the constructor opens
 * the window, locks the context and records itself in sm_live, and the destructor undoes this in
 * reverse order. readBack reads the back buffer and flips it to top-row-first, and the static
 * present captures that image into the live surface before swapping.
 */
#include <GL/glew.h>

#include "GLSurface.h"

#include <cassert>
#include <cstring>

GLSurface* GLSurface::sm_live = nullptr;

GLSurface::GLSurface(int width, int height, const GLSurfaceAttributes& attributes) : m_width(width), m_height(height) {
    // Only one surface may exist at a time; sm_live is the one present() captures into.
    assert(!sm_live);
    sys::openWindow("test surface", sys::WindowRect{0, 0, width, height}, attributes);
    sys::lockContext();
    sm_live = this;
}

GLSurface::~GLSurface() {
    sm_live = nullptr;
    sys::unlockContext();
    sys::closeWindow();
}

std::vector<uint8_t> GLSurface::readBack() const {
    const size_t row = static_cast<size_t>(m_width) * 4;
    std::vector<uint8_t> bottomUp(row * m_height);
    // Alignment 1 keeps each row packed at exactly width*4 bytes, which matches the row size used
    // for the copy.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> pixels(bottomUp.size());
    for (int y = 0; y < m_height; ++y)
        std::memcpy(&pixels[y * row], &bottomUp[(m_height - 1 - y) * row], row);
    return pixels;
}

void GLSurface::present() noexcept {
    if (sm_live) {
        // Captured before the swap, after which the back buffer's contents are no longer those
        // drawn.
        sm_live->m_presented = sm_live->readBack();
        ++sm_live->m_presentCount;
    }
    sys::present();
}
