/*
 * Logs 2D fills, lines and textured rectangles as text lines through the image context's draw log,
 * and hands out recording fake shaders and primitives. The constructor sets the size and asks the
 * log to append the clip rectangle to every line. Each draw asks drawLog().count() first and
 * formats nothing when it yields false.
 */
#include "NullContext.h"

#include <cstdio>

NullContext::NullContext(int width, int height) {
    reset(width, height);
    drawLog().withClip = true;
}

void NullContext::fillRect2D(unsigned int color, int x, int y, int width, int height) {
    // When count() yields false the draw ends here, before any snprintf work, which keeps unlogged
    // runs cheap.
    if (!drawLog().count())
        return;
    char line[100];
    std::snprintf(line, sizeof line, "fill %08x %d %d %d %d", color, x, y, width, height);
    drawLog().log(this, line);
}

void NullContext::drawLine2D(unsigned int color, int x0, int y0, int x1, int y1, int width) {
    if (!drawLog().count())
        return;
    char line[100];
    std::snprintf(line, sizeof line, "line %08x %d %d %d %d %d", color, x0, y0, x1, y1, width);
    drawLog().log(this, line);
}

void NullContext::texturizeRect2D(gr::Image* image, const math::float4& pattern, int x, int y, int width, int height) {
    if (!drawLog().count())
        return;
    char line[160];
    // The leading space joins these numbers onto "texturize " and the image's name in the logged
    // line.
    std::snprintf(line, sizeof line, " %d %d %d %d %g %g %g %g", x, y, width, height, pattern.x, pattern.y, pattern.z,
                  pattern.w);
    drawLog().log(this, "texturize " + imageName(image) + line);
}

gr::Shader* NullContext::createShader(const lang::String& name, int) {
    // The flags are ignored; the fake is kept in shaders so tests can inspect it after the call.
    shaders.push_back(new FakeShader(name));
    return shaders.back();
}

gr::Primitive* NullContext::getDynamicPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format,
                                                int vertices, int indices) {
    primitives.push_back(new FakePrimitive(type, format, vertices, indices));
    return primitives.back();
}
