/*
 * Turns two GLSL texts into one program object: each text is copied into a char array, compiled,
 * attached as vertex or pixel shader, and the pair is then linked.
 */
#include "LinkedProgram.h"

namespace {

lang::Array<char> source(const char* text) {
    lang::Array<char> out;
    for (const char* p = text; *p; ++p)
        out.add(*p);
    // A terminating 0 is stored after the copied characters, so the array holds the text as a C
    // string.
    out.add(0);
    return out;
}

} // namespace

lang::Ptr<gr::GL_Shader_Platform> linkProgram(const char* vertex, const char* pixel) {
    lang::Ptr<gr::GL_Shader_Platform> program = new gr::GL_Shader_Platform;
    const unsigned vs = gr::GL_Shader_Platform::compileVertexShader(source(vertex), "v.glsl");
    program->setVertexShader(vs);
    const unsigned ps = gr::GL_Shader_Platform::compilePixelShader(source(pixel), "p.glsl");
    program->setPixelShader(ps);
    program->createShaderProgram(vs, ps);
    return program;
}
