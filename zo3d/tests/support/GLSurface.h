#ifndef ZO_TESTS_GLSURFACE_H
#define ZO_TESTS_GLSURFACE_H

#include <cstdint>
#include <vector>

/** Buffers and flags of a surface's context. */
struct GLSurfaceAttributes {
    int depthBits = 0;
    int stencilBits = 0;
    bool debug = false;
};

/**
 * A hidden window of a given size with an OpenGL compatibility context,
 * current on the creating thread until the surface is destroyed. One at a
 * time; many may follow each other in one process.
 */
class GLSurface {
public:
    explicit GLSurface(int width = 64, int height = 48, const GLSurfaceAttributes& attributes = GLSurfaceAttributes());
    ~GLSurface();

    int width() const { return m_width; }
    int height() const { return m_height; }

    /** The back buffer now: RGBA, top row first. */
    std::vector<uint8_t> readBack() const;

private:
    int m_width;
    int m_height;
    void* m_window;
    void* m_context;

    GLSurface(const GLSurface&) = delete;
    GLSurface& operator=(const GLSurface&) = delete;
};

#endif
