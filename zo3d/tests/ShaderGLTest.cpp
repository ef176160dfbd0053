/*
 * Tests GL_Shader_Platform and GL_Shader in the GL context that GL2Fixture sets up: compile and
 * link failures and their logs, the attribute and uniform tables, uniform uploads read back
 * through OpenGL, texture binding, and effect files whose passes hold linked programs. Bare
 * programs come from linkProgram given two GLSL texts. Effect tests write v.glsl, p.glsl and e.fx
 * into a temporary folder and give GL_Shader the effect's path. Uploads and texture binds run with
 * the program made current by glUseProgram, and each such test makes program 0 current again at
 * its end.
 */
#include "../../zo-core/tests/TempFolder.h"
#include "ShaderGLTestUtil.h"
#include <GLFixture.h>
#include <LinkedProgram.h>
#include <StubBackEndContext.h>

#include <gr/GraphicsException.h>
#include <gr/gl/GL_Shader.h>
#include <gr/gl/GL_Shader_Platform.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

using gr::GL_Shader;
using gr::GL_Shader_Platform;

namespace {

// Every attribute and uniform feeds gl_Position, so the linker keeps them all active; the
// forty-character uniform tests name cutting and BONEWORLDTM tests matrix arrays.
const char* const VERTEX = "#version 120\n"
                           "attribute vec3 DT_POSITION;\n"
                           "attribute vec3 DT_NORMAL;\n"
                           "uniform mat4 BONEWORLDTM[4];\n"
                           "uniform vec4 SCALEBIAS;\n"
                           "uniform float A_UNIFORM_NAME_OF_FORTY_CHARACTERS_LONG;\n"
                           "void main() {\n"
                           "    vec4 p = BONEWORLDTM[1] * vec4(DT_POSITION + DT_NORMAL, 1.0);\n"
                           "    gl_Position = p * SCALEBIAS * A_UNIFORM_NAME_OF_FORTY_CHARACTERS_LONG;\n"
                           "}\n";
// All three uniforms are used, so together with VERTEX the linked program lists six active
// uniforms.
const char* const FRAGMENT = "#version 120\n"
                             "uniform mat4 TOTALTM;\n"
                             "uniform float TIME;\n"
                             "uniform sampler2D BASEMAP;\n"
                             "void main() { gl_FragColor = TOTALTM[2] * TIME + texture2D(BASEMAP, vec2(0.5)); }\n";

// The whole formatted text of the exception, so tests can compare its prefix and check that a log
// follows it.
std::string message(const lang::Throwable& e) {
    return e.getMessage().format().c_str();
}

// Fills the rows of m with from, from + 1, ..., from + 15, so any transposition shows:
// counting(1).m[1][0] is 5 while m[0][1] is 2.
math::float4x4 counting(float from) {
    math::float4x4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = from + float(i);
    return m;
}

::testing::AssertionResult same(const math::float4x4& a, const math::float4x4& b) {
    // Compares exactly and reports the first element that differs, e.g. element 1 (2 vs 5) for
    // counting(1) against its transpose.
    for (int i = 0; i < 16; ++i) {
        if (a.m[i / 4][i % 4] != b.m[i / 4][i % 4])
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i / 4][i % 4] << " vs "
                                                 << b.m[i / 4][i % 4];
    }
    return ::testing::AssertionSuccess();
}

class ShaderPlatformGL : public GL2Fixture {};

} // namespace

// Each case must throw a GraphicsException whose message starts with the prefix and continues with
// the driver log. The third case compiles, since f is declared, but fails at link time because f
// is never defined.
TEST_F(ShaderPlatformGL, CompileAndLinkFailuresCarryTheLog) {
    const struct {
        const char* vertex;
        const char* fragment;
        const char* prefix;
    } CASES[] = {
        {"#version 120\nvoid main() { gl_Position = x; }\n", nullptr, "Failed to compile vertex shader: v.glsl\n\n"},
        {VERTEX, "#version 120\nvoid main() { gl_FragColor = y; }\n", "Failed to compile fragment shader: p.glsl\n\n"},
        {"#version 120\nvoid f();\nvoid main() { f(); gl_Position = vec4(0.0); }\n",
         "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n", "Failed to link shader!\n\n"},
    };
    GLErrorScope driverMessages; // the driver reports the compile errors too
    for (const auto& c : CASES) {
        try {
            // With no fragment text FRAGMENT is used, so the first case can fail only on its
            // vertex shader.
            linkProgram(c.vertex, c.fragment ? c.fragment : FRAGMENT);
            ADD_FAILURE() << c.prefix << "not thrown";
        } catch (const gr::GraphicsException& e) {
            const std::string text = message(e);
            EXPECT_EQ(text.substr(0, strlen(c.prefix)), c.prefix);
            // A message longer than the prefix shows that the log was appended.
            EXPECT_GT(text.size(), strlen(c.prefix)) << "no log: " << text;
        }
    }
    // Scans the low object names for any shader or program still alive after the three failures;
    // each failure must delete what it created.
    GLint objects = 0;
    for (GLuint name = 1; name < 20; ++name)
        objects += glIsShader(name) || glIsProgram(name);
    EXPECT_EQ(objects, 0) << "failed objects are deleted";
}

TEST_F(ShaderPlatformGL, AttributeAndUniformTables) {
    lang::Ptr<GL_Shader_Platform> program = linkProgram(VERTEX, FRAGMENT);
    typedef gr::VertexFormat VF;
    // DT_POSITION is expected at location 0 and DT_NORMAL at some later one.
    EXPECT_EQ(program->attribLocation(VF::DT_POSITION), 0);
    EXPECT_GT(program->attribLocation(VF::DT_NORMAL), 0);
    // None of these types is declared in VERTEX, so each must map to -1.
    for (VF::DataType type : {VF::DT_POSITIONT, VF::DT_DIFFUSE, VF::DT_TEX0, VF::DT_TANGENT})
        EXPECT_EQ(program->attribLocation(type), -1) << VF::toString(type);

    // Names come back cut to 31 characters, which no uniform has.
    const char* const CUT = "A_UNIFORM_NAME_OF_FORTY_CHARACT";
    std::set<std::string> names;
    // The table maps each location to its name; array uniforms are listed without their [0]
    // suffix, as the expected set shows.
    for (const auto& uniform : program->uniforms()) {
        names.insert(uniform.second.c_str());
        // The cut name finds nothing in OpenGL, so its entry holds -1; every other entry must
        // match a fresh glGetUniformLocation.
        if (uniform.second == CUT)
            EXPECT_EQ(uniform.first, -1);
        else
            EXPECT_EQ(uniform.first, glGetUniformLocation(program->getProgramObject(), uniform.second.c_str()));
    }
    EXPECT_EQ(names, (std::set<std::string>{"BONEWORLDTM", "SCALEBIAS", CUT, "TOTALTM", "TIME", "BASEMAP"}));
    // Neither the full forty-character name nor its cut form resolves through uniformLocation.
    EXPECT_EQ(program->uniformLocation("A_UNIFORM_NAME_OF_FORTY_CHARACTERS_LONG"), -1);
    EXPECT_EQ(program->uniformLocation(CUT), -1);
}

TEST_F(ShaderPlatformGL, UploadsReadBack) {
    lang::Ptr<GL_Shader_Platform> program = linkProgram(VERTEX, FRAGMENT);
    // The program is made current before the set calls upload their values.
    glUseProgram(program->getProgramObject());
    program->setFloat("TIME", 2.5f);
    program->setVector("SCALEBIAS", math::float4(1, 2, 3, 4));
    program->setMatrix("TOTALTM", counting(1));
    EXPECT_EQ(program->getFloat("TIME"), 2.5f);
    const math::float4 v = program->getVector("SCALEBIAS");
    // A weighted sum checks all four components in order at once: 1 + 20 + 300 + 4000 = 4321.
    EXPECT_EQ(v.x + 10 * v.y + 100 * v.z + 1000 * v.w, 4321.0f);
    EXPECT_TRUE(same(program->getMatrix("TOTALTM"), counting(1)));
    // OpenGL holds the same matrix, column by column.
    float raw[16];
    glGetUniformfv(program->getProgramObject(), program->uniformLocation("TOTALTM"), raw);
    // raw[1] is row 1 of column 0, which is 5 for counting(1).
    EXPECT_EQ(raw[1], counting(1).m[1][0]);

    // Matrix arrays go up as stored: each reads back transposed.
    const math::float4x4 bones[2] = {counting(100), counting(200)};
    // Both matrices are uploaded from memory untransposed, so each reads back through getMatrix at
    // its location as the transpose.
    program->setMatrixArray("BONEWORLDTM", bones, 2);
    const int first = program->uniformLocation("BONEWORLDTM");
    EXPECT_TRUE(same(program->getMatrix(first), counting(100).transpose()));
    // The second element is read through its own location, BONEWORLDTM[1].
    EXPECT_TRUE(same(program->getMatrix(glGetUniformLocation(program->getProgramObject(), "BONEWORLDTM[1]")),
                     counting(200).transpose()));

    // An unknown name reads back as zero rather than failing.
    EXPECT_EQ(program->getFloat("NOT_A_UNIFORM"), 0.0f);
    EXPECT_TRUE(same(program->getMatrix("NOT_A_UNIFORM"), math::float4x4(0.0f)));
    glUseProgram(0);
}

TEST_F(ShaderPlatformGL, TextureBindsThroughTheMirror) {
    lang::Ptr<GL_Shader_Platform> program = linkProgram(VERTEX, FRAGMENT);
    glUseProgram(program->getProgramObject());
    // makeTexel leaves nothing bound, so the binding checked below can only come from setTexture.
    const unsigned name = makeTexel(1, 2, 3, 4);
    NamedTexture texture(name);
    // Binding to unit 3 must leave GL_TEXTURE3 active, the texture bound there, and the sampler
    // uniform set to 3.
    program->setTexture("BASEMAP", &texture, 3);
    GLint bound = 0, active = 0, sampler = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetUniformiv(program->getProgramObject(), program->uniformLocation("BASEMAP"), &sampler);
    EXPECT_EQ(active, GL_TEXTURE3);
    EXPECT_EQ(GLuint(bound), name);
    EXPECT_EQ(sampler, 3);
    // A null texture unbinds the unit; unit 3 stays active, so the query reads its binding.
    program->setTexture("BASEMAP", nullptr, 3);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glUseProgram(0);
    glDeleteTextures(1, &name);
}

namespace {

// Effect tests share a temporary folder and a stub context; writeEffect writes the same two shader
// files each time and returns the effect's path.
class GLShaderGL : public GL2Fixture {
protected:
    TempFolder m_folder;
    StubBackEndContext m_context;

    std::string writeEffect(const std::string& fx) {
        m_folder.write("v.glsl", "attribute vec3 DT_POSITION;\nuniform vec4 SCALEBIAS;\n"
                                 "void main() { gl_Position = vec4(DT_POSITION, 1.0) * SCALEBIAS; }\n");
        // TIME exists only when RED is defined, so an active TIME shows the effect's #define
        // reached this source.
        m_folder.write("p.glsl", "#ifdef RED\nuniform float TIME;\nvoid main() { gl_FragColor = vec4(TIME); }\n"
                                 "#else\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
        return m_folder.write("e.fx", fx);
    }

    // The source OpenGL holds for the shader of type attached to program.
    static std::string attachedSource(unsigned program, GLenum type) {
        // Looks at no more than two attached shaders and returns the source of the first of the
        // requested type, or an empty string if none; text beyond 999 bytes is cut.
        GLuint shaders[2] = {};
        GLsizei count = 0;
        glGetAttachedShaders(program, 2, &count, shaders);
        for (int i = 0; i < count; ++i) {
            GLint t = 0;
            glGetShaderiv(shaders[i], GL_SHADER_TYPE, &t);
            if (GLenum(t) != type)
                continue;
            char text[1000] = {};
            glGetShaderSource(shaders[i], sizeof text, nullptr, text);
            return text;
        }
        return "";
    }
};

class EffectParserGL : public GLShaderGL {};

} // namespace

TEST_F(EffectParserGL, DirectiveLinesReachTheSources) {
    const std::string path = writeEffect("#version 120\ntechnique T { pass P { VertexShader = v.glsl;\n"
                                         "#define RED\nPixelShader = p.glsl; } }");
    lang::Ptr<GL_Shader> shader = new GL_Shader(&m_context, "e", path.c_str());
    const unsigned program = shader->technique(0)->passes()[0]->platform()->getProgramObject();
    // The vertex source must start with #version followed directly by the file text, so #define
    // RED, written after VertexShader, does not reach it.
    EXPECT_EQ(attachedSource(program, GL_VERTEX_SHADER).find("#version 120\nattribute vec3 DT_POSITION;\n"), 0u);
    // The fragment source gets both directive lines ahead of the file text.
    EXPECT_EQ(attachedSource(program, GL_FRAGMENT_SHADER).find("#version 120\n#define RED\n#ifdef RED\n"), 0u);
    EXPECT_NE(shader->technique(0)->passes()[0]->platform()->uniformLocation("TIME"), -1);
}

TEST_F(EffectParserGL, CompileErrorNamesEffectAndFile) {
    m_folder.write("bad.glsl", "void main() { gl_FragColor = y; }\n");
    const std::string path = writeEffect("technique T { pass P { VertexShader = v.glsl; PixelShader = bad.glsl; } }");
    GLErrorScope driverMessages;
    try {
        lang::Ptr<GL_Shader> shader = new GL_Shader(&m_context, "e", path.c_str());
        ADD_FAILURE() << "no exception";
    } catch (const gr::GraphicsException& e) {
        // The message names the effect path, then the failing file's full path, then the log.
        const std::string prefix = "Error in effect: " + path + "\n\nFailed to compile fragment shader: " +
                                   m_folder.path("bad.glsl") + "\n\n";
        EXPECT_EQ(message(e).substr(0, prefix.size()), prefix);
        EXPECT_GT(message(e).size(), prefix.size());
    }
}

TEST_F(GLShaderGL, PassesDrawWithTheirProgramAndClonesShareIt) {
    const std::string path = writeEffect("technique T { pass P { VertexShader = v.glsl; PixelShader = p.glsl; } }");
    lang::Ptr<GL_Shader> shader = new GL_Shader(&m_context, "e", path.c_str());
    shader->setVector("SCALEBIAS", math::float4(1, 2, 3, 4));
    const unsigned program = shader->technique(0)->passes()[0]->platform()->getProgramObject();
    lang::Ptr<gr::Shader> clone = shader->clone();
    // Dropping the original must not delete the program, since the clone's pass still uses it.
    shader = nullptr;
    EXPECT_TRUE(glIsProgram(program)) << "the clone keeps the program";

    // The effect has one technique with one pass, so begin returns 1.
    ASSERT_EQ(clone->begin(), 1);
    clone->beginPass(0);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), program);
    float scaleBias[4] = {};
    glGetUniformfv(program, glGetUniformLocation(program, "SCALEBIAS"), scaleBias);
    // The last component, 4, shows that a value set on the original before cloning is uploaded
    // when the clone's pass begins.
    EXPECT_EQ(scaleBias[3], 4.0f);
    clone->endPass();
    clone->end();
    // end leaves no platform shader current.
    EXPECT_EQ(GL_Shader_Platform::sm_currentPlatformShader, nullptr);
    clone = nullptr;
    GLint deleted = GL_FALSE;
    glGetProgramiv(program, GL_DELETE_STATUS, &deleted);
    // Dropping the last holder flags the program for deletion in OpenGL.
    EXPECT_EQ(deleted, GL_TRUE);
}
