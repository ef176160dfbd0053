#ifndef ZO_TESTS_SHADERGLTESTUTIL_H
#define ZO_TESTS_SHADERGLTESTUTIL_H

#include <GL/glew.h>

#include <gr/Shader.h>
#include <gr/gl/GL_Shader_Platform.h>

#include <NamedTexture.h>

#include <algorithm>
#include <cstdint>

/** A 1x1 RGBA texture sampled without mipmaps; unit 0 is left with nothing bound. */
inline unsigned makeTexel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t texel[4] = {r, g, b, a};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

/** A quad in clip space: top-left, top-right, bottom-left and bottom-right corners. */
struct Quad {
    float left, top, right, bottom;
    uint8_t color[4];
};

/**
 * Draws the quad through every pass of shader, as the 2D batcher does: client
 * arrays at the current program's attribute locations, triangles (0, 1, 2)
 * and (2, 1, 3), or the other winding when reversed.
 */
inline void drawQuad(gr::Shader* shader, const Quad& q, bool reversed = false) {
    const float positions[4][3] = {
        {q.left, q.top, 0.001f}, {q.right, q.top, 0.001f}, {q.left, q.bottom, 0.001f}, {q.right, q.bottom, 0.001f}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    uint8_t colors[4][4];
    for (auto& c : colors)
        std::copy(q.color, q.color + 4, c);
    const GLushort batcher[6] = {0, 1, 2, 2, 1, 3};
    const GLushort other[6] = {0, 2, 1, 1, 2, 3};
    typedef gr::VertexFormat VF;
    const struct {
        VF::DataType type;
        int size;
        GLenum format;
        const void* data;
    } ARRAYS[] = {
        {VF::DT_POSITION, 3, GL_FLOAT, positions},
        {VF::DT_TEX0, 2, GL_FLOAT, uv},
        {VF::DT_TEX1, 2, GL_FLOAT, uv},
        {VF::DT_DIFFUSE, 4, GL_UNSIGNED_BYTE, colors},
    };
    const int passes = shader->begin();
    for (int i = 0; i < passes; ++i) {
        shader->beginPass(i);
        const gr::GL_Shader_Platform* program = gr::GL_Shader_Platform::sm_currentPlatformShader;
        for (const auto& a : ARRAYS) {
            const int location = program->attribLocation(a.type);
            if (location == -1)
                continue;
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, a.size, a.format, a.format == GL_UNSIGNED_BYTE, 0, a.data);
        }
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, reversed ? other : batcher);
        for (const auto& a : ARRAYS) {
            const int location = program->attribLocation(a.type);
            if (location != -1)
                glDisableVertexAttribArray(location);
        }
        shader->endPass();
    }
    shader->end();
}

#endif
