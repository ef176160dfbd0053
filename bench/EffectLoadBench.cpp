// Reading the five 2D effects (file reading, includes, parsing, compiling and
// linking) beside compiling and linking the same source pairs directly. Run
// by hand on a display (xvfb-run -a).
#include <GL/glew.h>


#include <StubBackEndContext.h>
#include <gr/gl/GL_EffectParser.h>
#include <gr/gl/GL_Shader.h>

#include <benchmark/benchmark.h>


#include <string>
#include <vector>

#include "TreePath.h"

namespace {

// The five 2D effects are read in this order on each pass.
const char* const EFFECTS[] = {"2d-sprite", "2d-sprite-alpha", "2d-sprite-alpha-masked", "2d-vertexcolor",
                               "2d-vertexcolor-alpha"};

std::string effectPath(const char* name) {
    // ZO_SHADER_DIR "/" joins as one string literal, so the path is dir/name.fx.
    return zotest::treePath(ZO_SHADER_DIR "/") + name + ".fx";
}

void BM_ReadEffects(benchmark::State& state) {
    StubBackEndContext context;
    for (auto _ : state) {
        for (const char* name : EFFECTS) {
            // Each construction reads, parses, compiles and links one effect. The shader is
            // released at the end of each pass.
            lang::Ptr<gr::GL_Shader> shader = new gr::GL_Shader(&context, name, effectPath(name).c_str());
            benchmark::DoNotOptimize(shader.ptr());
        }
    }
    glFinish();
}
// Reports are in milliseconds.
BENCHMARK(BM_ReadEffects)->Unit(benchmark::kMillisecond);

// The shader is compiled but its compile status is not read here.
GLuint compile(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const GLchar* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// The peer: the same sources as the driver got them, compiled and linked.
void BM_CompileAndLinkDirectly(benchmark::State& state) {
    StubBackEndContext context;
    std::vector<std::pair<std::string, std::string> > sources;
    for (const char* name : EFFECTS) {
        lang::Ptr<gr::GL_Shader> shader = new gr::GL_Shader(&context, name, effectPath(name).c_str());
        GLuint attached[2] = {};
        // The two shaders attached to the program of technique 0's first pass hold the source
        // exactly as the back end gave it to the driver, with its includes already resolved.
        glGetAttachedShaders(shader->technique(0)->passes()[0]->platform()->getProgramObject(), 2, nullptr, attached);
        std::string text[2];
        for (int i = 0; i < 2; ++i) {
            char buffer[4096] = {};
            // Each source is read into a 4096-byte buffer.
            glGetShaderSource(attached[i], sizeof buffer, nullptr, buffer);
            GLint type = 0;
            glGetShaderiv(attached[i], GL_SHADER_TYPE, &type);
            // The shader type, not the attachment order, decides which slot the text goes to: slot
            // 0 is vertex and slot 1 is fragment.
            text[type == GL_VERTEX_SHADER ? 0 : 1] = buffer;
        }
        sources.emplace_back(text[0], text[1]);
    }
    for (auto _ : state) {
        for (const auto& pair : sources) {
            const GLuint vs = compile(GL_VERTEX_SHADER, pair.first);
            const GLuint fs = compile(GL_FRAGMENT_SHADER, pair.second);
            const GLuint program = glCreateProgram();
            glAttachShader(program, fs);
            glAttachShader(program, vs);
            glLinkProgram(program);
            GLint linked = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            // The link status is read and kept from being optimised away, so each pass asks the
            // driver for the link's outcome.
            benchmark::DoNotOptimize(linked);
            // Every program and shader is deleted in the same pass, so objects do not build up
            // across iterations.
            glDeleteProgram(program);
            glDeleteShader(vs);
            glDeleteShader(fs);
        }
    }
    glFinish();
}
BENCHMARK(BM_CompileAndLinkDirectly)->Unit(benchmark::kMillisecond);

} // namespace
