#ifndef ZO_TESTS_GLSURFACE_H
#define ZO_TESTS_GLSURFACE_H

#include <sys/Window.h>

#include <cstdint>
#include <vector>

/** Buffers and flags of a surface's context. */
using GLSurfaceAttributes = sys::GLAttributes;

/**
 * A hidden window of a given size whose OpenGL context is current on the
 * creating thread (through the context lock) until the surface is destroyed.
 * One at a time; many may follow each other in one process. No glewInit: a
 * back end's own start-up may fail on it.
 */
class GLSurface {
public:
    explicit GLSurface(int width = 64, int height = 48, const GLSurfaceAttributes& attributes = GLSurfaceAttributes());
    ~GLSurface();

    int width() const { return m_width; }
    int height() const { return m_height; }

    /** The back buffer now: RGBA, top row first. */
    std::vector<uint8_t> readBack() const;

    /**
     * Present callback for the back ends: keeps the back buffer of the live
     * surface (presented()), counts the call, then swaps.
     */
    static void present() noexcept;
    const std::vector<uint8_t>& presented() const { return m_presented; }
    int presentCount() const { return m_presentCount; }

private:
    static GLSurface* sm_live;
    int m_width;
    int m_height;
    std::vector<uint8_t> m_presented;
    int m_presentCount = 0;

    GLSurface(const GLSurface&) = delete;
    GLSurface& operator=(const GLSurface&) = delete;
};

#endif
