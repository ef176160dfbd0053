// One 2D draw's worth of shader work on llvmpipe: beginPass/endPass of a
// "2d-sprite-alpha" clone with five parameters (three of them uniforms of the
// program), beside the same uploads made directly at pre-resolved locations
// with no caches. Run by hand on a display (xvfb-run -a).
#include <GL/glew.h>


#include <StubBackEndContext.h>
#include <NamedTexture.h>
#include <gr/gl/GL_Shader.h>

#include <benchmark/benchmark.h>

#include "TreePath.h"

namespace {

struct Scene {
    StubBackEndContext context;
    lang::Ptr<gr::GL_Shader> shader;
    GLuint textureName = 0;
    NamedTexture* texture = nullptr;

    Scene() {
        lang::Ptr<gr::GL_Shader> loaded = new gr::GL_Shader(
            &context, "2d-sprite-alpha", zotest::treePath(ZO_SHADER_DIR "/2d-sprite-alpha.fx").c_str());
        shader = static_cast<gr::GL_Shader*>(loaded->clone());
        glGenTextures(1, &textureName);
        texture = new NamedTexture(textureName);
        shader->setMatrix(gr::Shader::PROJTM, math::float4x4(1.0f));
        shader->setTexture("BASEMAP", texture);
        shader->setFloat("ALPHA_FACTOR", 1);
        shader->setFloat(gr::Shader::TIME, 0);
        shader->setVector(gr::Shader::LIGHTC0, math::float4(1, 1, 1, 1));
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void drawPass(gr::Shader* shader) {
    const int passes = shader->begin();
    for (int i = 0; i < passes; ++i) {
        shader->beginPass(i);
        shader->endPass();
    }
    shader->end();
}

void BM_ShaderPass_Unchanged(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state)
        drawPass(s.shader);
    glFinish();
}
BENCHMARK(BM_ShaderPass_Unchanged);

void BM_ShaderPass_Changing(benchmark::State& state) {
    Scene& s = scene();
    math::float4x4 projection(1.0f);
    float alpha = 0;
    for (auto _ : state) {
        alpha = alpha > 0.5f ? 0.25f : 0.75f;
        projection.m[0][3] = alpha;
        s.shader->setFloat("ALPHA_FACTOR", alpha);
        s.shader->setMatrix(gr::Shader::PROJTM, projection);
        drawPass(s.shader);
    }
    glFinish();
}
BENCHMARK(BM_ShaderPass_Changing);

// The peer: what a pass amounts to in OpenGL, every value sent every time.
void BM_DirectUniforms(benchmark::State& state) {
    Scene& s = scene();
    const gr::GL_Shader_Platform* program = s.shader->technique(0)->passes()[0]->platform();
    const GLuint name = program->getProgramObject();
    const GLint projection = glGetUniformLocation(name, "PROJTM");
    const GLint basemap = glGetUniformLocation(name, "BASEMAP");
    const GLint alphaFactor = glGetUniformLocation(name, "ALPHA_FACTOR");
    const math::float4x4 identity(1.0f);
    float alpha = 0;
    for (auto _ : state) {
        alpha = alpha > 0.5f ? 0.25f : 0.75f;
        glUseProgram(name);
        glUniformMatrix4fv(projection, 1, GL_FALSE, &identity.m[0][0]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, s.textureName);
        glUniform1i(basemap, 0);
        glUniform1f(alphaFactor, alpha);
        glUseProgram(0);
    }
    glFinish();
}
BENCHMARK(BM_DirectUniforms);

} // namespace
