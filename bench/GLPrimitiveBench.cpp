// Primitive draws and texture uploads of the OpenGL 2.0 back end beside the direct OpenGL calls they wrap.
// Needs a display: run under xvfb-run -a. Each pair is registered together so the report shows it side by side.

#include "GLSurface.h"
#include "LinkedProgram.h"
#include "StubBackEndContext.h"

#include <GL/glew.h>

#include <gr/gl/GL_Primitive.h>
#include <gr/gl/GL_Shader_Platform.h>
#include <gr/gl/GL_State.h>
#include <gr/gl/GL_Texture.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

using gr::SurfaceFormat;
using gr::VertexFormat;

namespace {

const int TRIANGLES = 10000;
// A SIDE × SIDE RGBA texture is 1024 × 1024 × 4 = 4194304 bytes per upload.
const int SIDE = 1024;

/** One surface and one position-and-colour program for the whole run. */
class Scene {
public:
    // The surface comes first because glewInit needs a current context. The program is linked,
    // made current through GL_State and begun once, so every draw uses it.
    Scene() : m_surface(new GLSurface(256, 256)) {
        glewInit();
        gr::GL_State::sync();
        // The vertex shader passes positions through unchanged as clip space, and the colour goes
        // to the fragment shader.
        m_program = linkProgram("#version 120\nattribute vec4 DT_POSITION;\nattribute vec4 DT_DIFFUSE;\n"
                                "varying vec4 c;\nvoid main() { gl_Position = DT_POSITION; c = DT_DIFFUSE; }\n",
                                "#version 120\nvarying vec4 c;\nvoid main() { gl_FragColor = c; }\n");
        gr::GL_State::useProgram(m_program->getProgramObject());
        m_program->begin();
    }

    GLint location(VertexFormat::DataType type) const { return m_program->attribLocation(type); }
    // The stub back-end context is shared by every primitive and texture the benchmarks create.
    StubBackEndContext context;

private:
    std::unique_ptr<GLSurface> m_surface;
    lang::Ptr<gr::GL_Shader_Platform> m_program;
};

// The function-local static is built on the first call, before any timed loop, and all four
// benchmarks share it. The window and program cost is therefore paid once.
Scene& scene() {
    static Scene s;
    return s;
}

VertexFormat triangleFormat() {
    VertexFormat f;
    f.addPosition(VertexFormat::V3_32).addDiffuse(VertexFormat::V4_8);
    return f;
}

/** Small triangles spread over clip space. */
std::vector<math::float4> positions() {
    // A linear congruential sequence gives x = (seed >> 8) / 2^23 − 1 and y = (seed & 0xFFFF) /
    // 32768 − 1, both in [−1, 1). The first seed, 1015568748, gives about (−0.527, −0.301).
    std::vector<math::float4> p;
    uint32_t seed = 1;
    for (int i = 0; i < 3 * TRIANGLES; ++i) {
        seed = seed * 1664525 + 1013904223;
        p.emplace_back(float(seed >> 8) / float(1 << 23) - 1, float(seed & 0xFFFF) / 32768.f - 1, 0, 1);
    }
    return p;
}

void PrimitiveRender(benchmark::State& state) {
    Scene& s = scene();
    lang::Ptr<gr::GL_Primitive> p =
        new gr::GL_Primitive(&s.context, gr::Primitive::PRIM_TRIANGLES, triangleFormat(), 3 * TRIANGLES, 0, 4);
    const std::vector<math::float4> corners = positions();
    p->setVertexPositions(0, corners.data(), 3 * TRIANGLES);
    // The first draw of a state compiles the driver's code for it.
    p->render();
    // Finishing the warm-up draw keeps its cost out of the first timed iteration.
    glFinish();
    for (auto _ : state) {
        p->render();
        // glFinish on each pass makes the time include the GPU work.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * TRIANGLES);
}

void DirectDrawArrays(benchmark::State& state) {
    Scene& s = scene();
    lang::Ptr<gr::GL_Primitive> p =
        new gr::GL_Primitive(&s.context, gr::Primitive::PRIM_TRIANGLES, triangleFormat(), 3 * TRIANGLES, 0, 4);
    const std::vector<math::float4> corners = positions();
    p->setVertexPositions(0, corners.data(), 3 * TRIANGLES);
    unsigned char* xyz;
    unsigned char* rgba;
    int xyzPitch, rgbaPitch;
    // The pointers and pitches come from the primitive's own vertex storage, so the direct draw
    // uses the same data. With array buffer 0 bound, glVertexAttribPointer takes them as client
    // memory addresses.
    p->getVertexDataPtr(VertexFormat::DT_POSITION, &xyz, &xyzPitch);
    p->getVertexDataPtr(VertexFormat::DT_DIFFUSE, &rgba, &rgbaPitch);
    const GLuint position = GLuint(s.location(VertexFormat::DT_POSITION));
    const GLuint colour = GLuint(s.location(VertexFormat::DT_DIFFUSE));
    for (auto _ : state) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(position);
        glVertexAttribPointer(position, 3, GL_FLOAT, GL_FALSE, xyzPitch, xyz);
        glEnableVertexAttribArray(colour);
        // Normalised unsigned bytes map each 0..255 colour channel to 0..1.
        glVertexAttribPointer(colour, 4, GL_UNSIGNED_BYTE, GL_TRUE, rgbaPitch, rgba);
        glDrawArrays(GL_TRIANGLES, 0, 3 * TRIANGLES);
        // Each pass enables and disables the attribute arrays itself, as a complete standalone
        // draw would.
        glDisableVertexAttribArray(position);
        glDisableVertexAttribArray(colour);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * TRIANGLES);
}

void TextureBlt(benchmark::State& state) {
    Scene& s = scene();
    lang::Ptr<gr::GL_Texture> t =
        new gr::GL_Texture(&s.context, SIDE, SIDE, 0, SurfaceFormat(SurfaceFormat::A8B8G8R8), nullptr, 0);
    // Every texel byte is 0x5A, 4 MiB in all.
    const std::vector<uint8_t> pixels(size_t(SIDE) * SIDE * 4, 0x5A);
    for (auto _ : state)
        t->blt(0, 0, pixels.data(), SIDE * 4, 0, SIDE, SIDE, SurfaceFormat(SurfaceFormat::A8B8G8R8), nullptr,
               SurfaceFormat());
    state.SetBytesProcessed(state.iterations() * int64_t(pixels.size()));
}

void DirectTexSubImage(benchmark::State& state) {
    Scene& s = scene();
    lang::Ptr<gr::GL_Texture> t =
        new gr::GL_Texture(&s.context, SIDE, SIDE, 0, SurfaceFormat(SurfaceFormat::A8B8G8R8), nullptr, 0);
    const std::vector<uint8_t> pixels(size_t(SIDE) * SIDE * 4, 0x5A);
    // The texture is bound through GL_State and unbound at the end because the scene's GL state is
    // shared with the other benchmarks.
    gr::GL_State::bindTexture(0, t->glTextureName());
    // Rows are 4096 bytes, so any unpack alignment from 1 to 8 reads the same layout.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SIDE, SIDE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glFinish();
    gr::GL_State::bindTexture(0, 0);
    state.SetBytesProcessed(state.iterations() * int64_t(pixels.size()));
}

// Reports are in microseconds.
BENCHMARK(PrimitiveRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(DirectDrawArrays)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextureBlt)->Unit(benchmark::kMicrosecond);
BENCHMARK(DirectTexSubImage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
