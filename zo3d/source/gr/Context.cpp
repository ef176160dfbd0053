/*
 * Names and describes renderer platforms from fixed tables, and maps points from the rotated view
 * to the screen. RenderScene brackets a scene: its constructor calls beginScene and its destructor
 * calls endScene through destructorCall.
 */
#include <gr/Context.h>

#include "DestructorCall.h"

namespace gr {

const char* const PLATFORM_NAME[8] = {"dx", "egl", "psp", "sw", "n3d", "gles2", "gl1", "gl2"};
const char* const PLATFORM_DESC[8] = {"DirectX",           "OpenGL ES 1.1", "Playstation Portable", "Software Renderer",
                                      "Nokia N3D",         "OpenGL ES 2.0", "OpenGL 1.4",           "OpenGL 2.0"};

namespace {

// Renderer types come from configuration files, so they are range checked.
lang::String tableEntry(const char* const (&table)[8], int type) {
    // Types outside 0..7 give an empty string.
    return type >= 0 && type < 8 ? lang::String(table[type]) : lang::String();
}

} // namespace

lang::String Context::getString(PlatformType type) {
    return tableEntry(PLATFORM_NAME, type);
}

lang::String Context::getDescription(PlatformType type) {
    return tableEntry(PLATFORM_DESC, type);
}

void Context::transformPointToScreen(int& x, int& y) const {
    const int x0 = x;
    const int y0 = y;
    switch (orientation()) {
    case ORIENTATION_0:
        break;
    case ORIENTATION_90:
        // Example: ORIENTATION_90 with height 480 moves (10, 20) to (20, 470).
        x = y0;
        y = height() - x0;
        break;
    case ORIENTATION_180:
        x = width() - x0;
        y = height() - y0;
        break;
    case ORIENTATION_270:
        x = width() - y0;
        y = x0;
        break;
    }
}

// The count of exceptions in flight at construction is kept and handed to destructorCall.
Context::RenderScene::RenderScene(Context* context) : m_context(context), m_uncaught(std::uncaught_exceptions()) {
    context->beginScene();
}

Context::RenderScene::~RenderScene() noexcept(false) {
    // m_context releases after the body, also when endScene throws.
    destructorCall(m_uncaught, "endScene", [this] { m_context->endScene(); });
}

} // namespace gr
