// The sources the driver compiled for each pass of the 2D effects, checked
// by glslangValidator: they must pass, and its reflection must list the
// pass's uniforms and attributes.
#include "../../zo-core/tests/TempFolder.h"
#include "TreePath.h"

#include <GL/glew.h>
#include <GLFixture.h>
#include <StubBackEndContext.h>

#include <gr/gl/GL_Shader.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

typedef std::set<std::string> Names;

// GL_SHADER_SOURCE_LENGTH counts the terminating null while written does not, so the string is
// trimmed to written after the read.
std::string sourceOf(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    std::string text(size_t(length), '\0');
    GLsizei written = 0;
    glGetShaderSource(shader, length, &written, &text[0]);
    text.resize(size_t(written));
    return text;
}

// Exit status and output of a command.
int run(const std::string& command, std::string& output) {
    // Standard error is merged into output, so the test shows the validator's messages when it
    // fails; -1 means the command could not be started, otherwise pclose's status is returned, 0
    // on success.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    return pclose(pipe);
}

// The names listed under a heading of glslangValidator's reflection, up to the next blank line.
Names section(const std::string& output, const std::string& heading) {
    Names names;
    // Reading starts on the line after the heading; each line gives the name before its first
    // colon, e.g. "TIME: offset ..." gives TIME.
    std::istringstream in(output.substr(output.find(heading + "\n") + heading.size() + 1));
    std::string line;
    while (std::getline(in, line) && !line.empty())
        names.insert(line.substr(0, line.find(':')));
    return names;
}

class Effects2DGlslang : public GL2Fixture {};

} // namespace

// For each pass of five 2D effects, writes the two sources OpenGL holds to effect.pass.vert and
// effect.pass.frag, links them with glslangValidator with reflection on, and requires its
// reflected uniforms and inputs to equal the program's own tables.
TEST_F(Effects2DGlslang, CompiledSourcesPassAndReflectTheProgram) {
    TempFolder folder;
    StubBackEndContext context;
    for (const char* name : {"2d-sprite", "2d-sprite-alpha", "2d-sprite-alpha-masked", "2d-vertexcolor",
                             "2d-vertexcolor-alpha"}) {
        lang::Ptr<gr::GL_Shader> shader =
            new gr::GL_Shader(&context, name, (zotest::treePath(ZO_SHADER_DIR "/") + name + ".fx").c_str());
        for (const lang::Ptr<gr::GL_Pass>& pass : shader->technique(0)->passes()) {
            const gr::GL_Shader_Platform* program = pass->platform();
            const std::string base = folder.path(std::string(name) + "." + pass->name().c_str());
            GLuint shaders[2] = {};
            GLsizei count = 0;
            glGetAttachedShaders(program->getProgramObject(), 2, &count, shaders);
            // Each pass's program must hold a vertex and a fragment shader.
            ASSERT_EQ(count, 2);
            for (GLuint s : shaders) {
                GLint type = 0;
                glGetShaderiv(s, GL_SHADER_TYPE, &type);
                std::ofstream(base + (type == GL_VERTEX_SHADER ? ".vert" : ".frag")) << sourceOf(s);
            }

            std::string output;
            ASSERT_EQ(run("glslangValidator -l -q " + base + ".vert " + base + ".frag", output), 0) << output;
            Names uniforms, attributes;
            for (const auto& uniform : program->uniforms())
                uniforms.insert(uniform.second.c_str());
            typedef gr::VertexFormat VF;
            // Attributes are compared by their VertexFormat names, which the shaders use as their
            // attribute names.
            for (int type = 0; type < VF::DATATYPE_COUNT; ++type) {
                if (program->attribLocation(VF::DataType(type)) != -1)
                    attributes.insert(VF::toString(VF::DataType(type)));
            }
            EXPECT_EQ(section(output, "Uniform reflection:"), uniforms) << name;
            EXPECT_EQ(section(output, "Pipeline input reflection:"), attributes) << name;
        }
    }
}
