/*
 * Drives GL_Shader_Platform against the fake GL of FakeGLTest and compares the exact list of GL
 * calls it records. Compiling, linking, ownership of shader and program objects, the per-program
 * uniform caches and the texture-unit mirror in GL_State are each checked by the calls they make
 * or skip. Object names follow from the fake: in link() the shaders come out as 1 and 2 and the
 * program as 3, while a bare createShaderProgram(1, 2) yields program 1. Tests clear the call log
 * after setup, so only the calls under test remain.
 */
#include "ShaderFakeUtil.h"
#include <NamedTexture.h>

#include <gr/GraphicsException.h>
#include <gr/gl/GL_Shader_Platform.h>
#include <gr/gl/GL_State.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using gr::GL_Shader_Platform;
typedef std::vector<std::string> Calls;

namespace {

// Copies the text and appends a zero byte, so the array holds it as a C string for the compile
// calls.
lang::Array<char> source(const std::string& text) {
    lang::Array<char> out;
    for (char c : text)
        out.add(c);
    out.add(0);
    return out;
}

// The link helper builds a linked program; the fake's answers, set by a test before it calls
// link(), decide which attributes and uniforms that program finds.
class ShaderPlatform : public FakeGLTest {
protected:
    // A program linked from shader objects 1 and 2, with the fake's uniforms.
    lang::Ptr<GL_Shader_Platform> link() {
        lang::Ptr<GL_Shader_Platform> program = new GL_Shader_Platform;
        const unsigned vs = GL_Shader_Platform::compileVertexShader(source("V"), "v");
        const unsigned ps = GL_Shader_Platform::compilePixelShader(source("P"), "p");
        // The program takes over both shader objects and deletes them when it is destroyed,
        // together with its program, as ShaderObjectsAreReplacedAndDeleted expects.
        program->setVertexShader(vs);
        program->setPixelShader(ps);
        program->createShaderProgram(vs, ps);
        // Dropping the compile and link calls leaves the log holding only what the test does next.
        clearFakeCalls();
        return program;
    }
};

} // namespace

TEST_F(ShaderPlatform, Compile) {
    const struct {
        bool vertex;
        bool compiles;
        const char* log;
        const char* message;
    } CASES[] = {
        {true, true, "", nullptr},
        {false, true, "", nullptr},
        {true, false, "0:1(1): error: x", "Failed to compile vertex shader: v.glsl\n\n0:1(1): error: x"},
        {false, false, "0:2(2): error: y", "Failed to compile fragment shader: v.glsl\n\n0:2(2): error: y"},
        {false, false, "", "Failed to compile fragment shader: v.glsl\n\n"},
    };
    for (const auto& c : CASES) {
        clearFakeCalls();
        // Each case sets whether the fake compile succeeds and what log it returns; the create
        // call is expected with the shader type enum as the fake prints it in hex.
        fakeShaderAnswers().compiles = c.compiles;
        fakeShaderAnswers().compileLog = c.log;
        const std::string type = c.vertex ? "0x8b31" : "0x8b30";
        try {
            const lang::Array<char> text = source("void main() {}");
            const unsigned name = c.vertex ? GL_Shader_Platform::compileVertexShader(text, "v.glsl")
                                           : GL_Shader_Platform::compilePixelShader(text, "v.glsl");
            EXPECT_EQ(name, 1u);
            EXPECT_EQ(c.message, nullptr);
            // A successful compile queries the shader once after compiling and reads no log.
            EXPECT_EQ(fakeCalls(), (Calls{"glCreateShader(" + type + ")", fakeSourceCall(1, "void main() {}"),
                                          "glCompileShader(1)", "glGetShaderiv(1, 0x8b81)"}));
            // No program owns this shader, so the test deletes it itself.
            glDeleteShader(name);
        } catch (const gr::GraphicsException& e) {
            ASSERT_NE(c.message, nullptr);
            EXPECT_STREQ(e.getMessage().format().c_str(), c.message);
            // A failure adds a second shader query and ends by deleting the shader, so a failed
            // compile leaves no object behind.
            Calls expected = {"glCreateShader(" + type + ")", fakeSourceCall(1, "void main() {}"), "glCompileShader(1)",
                              "glGetShaderiv(1, 0x8b81)", "glGetShaderiv(1, 0x8b84)"};
            // The log is read only when it is non-empty, into a buffer of its length plus the
            // terminator: "0:1(1): error: x" has 16 characters, hence 17. With an empty log the
            // message ends at the blank line.
            if (*c.log)
                expected.push_back("glGetShaderInfoLog(1, " + std::to_string(strlen(c.log) + 1) + ")");
            expected.push_back("glDeleteShader(1)");
            EXPECT_EQ(fakeCalls(), expected);
        }
    }
}

TEST_F(ShaderPlatform, LinkReadsAttributesAndUniforms) {
    // Only DT_POSITION and DT_TEX0 exist as attributes; the uniforms include an array reported
    // with its [0] suffix and one name longer than the read buffer.
    fakeShaderAnswers().attributes = {{"DT_POSITION", 0}, {"DT_TEX0", 3}};
    fakeShaderAnswers().uniforms = {
        {"BONEWORLDTM[0]", 4}, {"PROJTM", 7}, {"A_UNIFORM_NAME_OF_FORTY_CHARACTERS_LONG", 9}};
    lang::Ptr<GL_Shader_Platform> program = new GL_Shader_Platform;
    program->createShaderProgram(1, 2);
    // Program 1 gets the pixel shader attached before the vertex shader, and only DT_POSITION is
    // bound to a location before linking; after the link succeeds and is validated, every vertex
    // data type is asked for its location.
    Calls expected = {"glCreateProgram()", "glAttachShader(1, 2)", "glAttachShader(1, 1)",
                      "glBindAttribLocation(1, 0, DT_POSITION)", "glLinkProgram(1)", "glGetProgramiv(1, 0x8b82)",
                      "glValidateProgram(1)"};
    // The vertex data types in enumeration order, which is the order their locations are queried
    // in; the list also labels failures below.
    const char* const TYPES[] = {"DT_POSITION", "DT_POSITIONT", "DT_BONEWEIGHTS", "DT_BONEINDICES",
                                 "DT_NORMAL",   "DT_DIFFUSE",   "DT_SPECULAR",    "DT_TEX0",
                                 "DT_TEX1",     "DT_TEX2",      "DT_TEX3",        "DT_TANGENT"};
    for (const char* type : TYPES)
        expected.push_back(std::string("glGetAttribLocation(1, ") + type + ")");
    expected.push_back("glGetProgramiv(1, 0x8b86)");
    // Uniform names as they are looked up after a read through a 32-byte buffer: the trailing [0]
    // is gone, and the long name is cut to 31 characters plus the terminator.
    const char* const CUT[] = {"BONEWORLDTM", "PROJTM", "A_UNIFORM_NAME_OF_FORTY_CHARACT"};
    for (int i = 0; i < 3; ++i) {
        expected.push_back("glGetActiveUniform(1, " + std::to_string(i) + ", 32)");
        expected.push_back(std::string("glGetUniformLocation(1, ") + CUT[i] + ")");
    }
    EXPECT_EQ(fakeCalls(), expected);

    EXPECT_EQ(program->getProgramObject(), 1u);
    for (int type = 0; type < gr::VertexFormat::DATATYPE_COUNT; ++type) {
        // DT_POSITION and DT_TEX0 report the locations the fake gave them; every other type
        // reports -1.
        const int want = type == gr::VertexFormat::DT_POSITION ? 0 : type == gr::VertexFormat::DT_TEX0 ? 3 : -1;
        EXPECT_EQ(program->attribLocation(gr::VertexFormat::DataType(type)), want) << TYPES[type];
    }
    EXPECT_EQ(program->uniformLocation("BONEWORLDTM"), 4);
    // The table is keyed by the name without [0], so the spelling the array was reported under is
    // not found.
    EXPECT_EQ(program->uniformLocation("BONEWORLDTM[0]"), -1);
    EXPECT_EQ(program->uniformLocation("PROJTM"), 7);
    // Neither the full long name nor its cut form is found after the link.
    EXPECT_EQ(program->uniformLocation("A_UNIFORM_NAME_OF_FORTY_CHARACTERS_LONG"), -1);
    EXPECT_EQ(program->uniformLocation(CUT[2]), -1);
}

TEST_F(ShaderPlatform, LinkFailureKeepsNoProgram) {
    fakeShaderAnswers().links = false;
    fakeShaderAnswers().linkLog = "error: f undefined";
    lang::Ptr<GL_Shader_Platform> program = new GL_Shader_Platform;
    try {
        program->createShaderProgram(1, 2);
        ADD_FAILURE() << "no exception";
    } catch (const gr::GraphicsException& e) {
        EXPECT_STREQ(e.getMessage().format().c_str(), "Failed to link shader!\n\nerror: f undefined");
    }
    // A failed link reads the program log, 18 characters plus the terminator giving the 19, and
    // deletes the program before throwing; no validation or attribute queries follow.
    EXPECT_EQ(fakeCalls(), (Calls{"glCreateProgram()", "glAttachShader(1, 2)", "glAttachShader(1, 1)",
                                  "glBindAttribLocation(1, 0, DT_POSITION)", "glLinkProgram(1)",
                                  "glGetProgramiv(1, 0x8b82)", "glGetProgramiv(1, 0x8b84)",
                                  "glGetProgramInfoLog(1, 19)", "glDeleteProgram(1)"}));
    // After the failure no program object is held, so the name reads as 0.
    EXPECT_EQ(program->getProgramObject(), 0u);
}

TEST_F(ShaderPlatform, ShaderObjectsAreReplacedAndDeleted) {
    {
        lang::Ptr<GL_Shader_Platform> program = new GL_Shader_Platform;
        // Setting the shader already held deletes nothing; replacing it deletes the old one at
        // once, so 5 is deleted when 6 arrives.
        program->setVertexShader(5);
        program->setVertexShader(5);
        program->setVertexShader(6);
        program->setPixelShader(7);
        EXPECT_EQ(fakeCalls(), Calls{"glDeleteShader(5)"});
        clearFakeCalls();
    }
    // Destruction deletes the vertex and pixel shaders still held; with no program made, no
    // program is deleted.
    EXPECT_EQ(fakeCalls(), (Calls{"glDeleteShader(6)", "glDeleteShader(7)"}));
    clearFakeCalls();
    fakeShaderAnswers().uniforms = {{"TIME", 2}};
    // The returned pointer is dropped at once, so destruction runs right after link() cleared its
    // log: shaders 1 and 2 are deleted, then program 3.
    link();
    EXPECT_EQ(fakeCalls(), (Calls{"glDeleteShader(1)", "glDeleteShader(2)", "glDeleteProgram(3)"}));
}

TEST_F(ShaderPlatform, UniformCachesSendOnlyChanges) {
    fakeShaderAnswers().uniforms = {{"F", 2}, {"V", 3}, {"M", 4}, {"B[0]", 5}};
    lang::Ptr<GL_Shader_Platform> program = link();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only m[0][1] is nonzero, so m and its transpose differ and the expected calls show which
    // form is sent.
    math::float4x4 m(0.0f);
    m.m[0][1] = 2;
    const math::float4x4 bones[2] = {m, m};

    // The caches start at zero, so setting zero first sends nothing.
    program->setFloat("F", 0);
    program->setVector("V", math::float4(0, 0, 0, 0));
    program->setMatrix("M", math::float4x4(0.0f));
    EXPECT_EQ(fakeCalls(), Calls{}) << "a first zero";

    program->setFloat("F", 1.5f);
    program->setFloat("F", 1.5f);
    // NaN never equals the cached value, so each NaN is sent again.
    program->setFloat("F", nan);
    program->setFloat("F", nan);
    program->setVector("V", math::float4(1, 2, 3, 4));
    program->setVector("V", math::float4(1, 2, 3, 4));
    // A change in one component is enough to send all four.
    program->setVector("V", math::float4(1, 2, 3, 5));
    program->setMatrix("M", m);
    program->setMatrix("M", m);
    program->setMatrixArray("B", bones, 2);
    program->setMatrixArray("B", bones, 2);
    // Repeats are dropped except for NaN and matrix arrays. The single matrix goes out transposed
    // and is cached; the array B goes out as given on every call, found through its reported name
    // B[0].
    EXPECT_EQ(fakeCalls(), (Calls{"glUniform1f(2, 1.5)", "glUniform1f(2, nan)", "glUniform1f(2, nan)",
                                  "glUniform4f(3, 1, 2, 3, 4)", "glUniform4f(3, 1, 2, 3, 5)",
                                  fakeMatrixCall(4, 1, m.transpose()), fakeMatrixCall(5, 2, m), fakeMatrixCall(5, 2, m)}));

    // Location -1 does nothing, in every setter and getter.
    clearFakeCalls();
    NamedTexture texture(9);
    program->setFloat("NONE", 1);
    program->setVector("NONE", math::float4(1, 1, 1, 1));
    program->setMatrix("NONE", m);
    program->setMatrixArray("NONE", bones, 2);
    program->setTexture("NONE", &texture, 3);
    // For a missing name the getters answer zero without calling GL.
    EXPECT_EQ(program->getFloat("NONE"), 0.0f);
    EXPECT_EQ(program->getVector("NONE").w, 0.0f);
    EXPECT_EQ(program->getMatrix("NONE").m[3][3], 0.0f);
    EXPECT_EQ(fakeCalls(), Calls{});

    // Caches belong to the program.
    lang::Ptr<GL_Shader_Platform> other = link();
    // other has a cache of its own, so 1.5 is sent again although the first program already holds
    // it.
    other->setFloat("F", 1.5f);
    EXPECT_EQ(fakeCalls(), Calls{"glUniform1f(2, 1.5)"});
}

TEST_F(ShaderPlatform, TextureBindsThroughTheMirror) {
    fakeShaderAnswers().uniforms = {{"BASEMAP", 2}, {"BASEMAP1", 3}};
    lang::Ptr<GL_Shader_Platform> program = link();
    NamedTexture five(5), six(6);
    // Unit 0 is already active and the sampler's cached unit is 0, so the bind is the only call;
    // the repeat finds 5 already on unit 0 in the GL_State mirror and sends nothing.
    program->setTexture("BASEMAP", &five, 0);
    program->setTexture("BASEMAP", &five, 0);
    // A new unit needs the active unit switched, the bind, and the sampler set to 1.
    program->setTexture("BASEMAP1", &six, 1);
    // Going back to unit 0 switches the active unit but skips the bind, because the mirror still
    // records 5 there.
    program->setTexture("BASEMAP", &five, 0);
    // A null texture binds 0 on its unit; the sampler already holds 1, so no uniform call follows.
    program->setTexture("BASEMAP1", nullptr, 1);
    EXPECT_EQ(fakeCalls(), (Calls{"glBindTexture(0xde1, 5)", "glActiveTexture(0x84c1)", "glBindTexture(0xde1, 6)",
                                  "glUniform1i(3, 1)", "glActiveTexture(0x84c0)", "glActiveTexture(0x84c1)",
                                  "glBindTexture(0xde1, 0)"}));
    // The mirror keeps what each unit was last given.
    EXPECT_EQ(gr::GL_State::sm_current.m_textures[0], 5u);
    EXPECT_EQ(gr::GL_State::sm_current.m_textures[1], 0u);
    try {
        // An out-of-range unit throws instead of binding.
        program->setTexture("BASEMAP", &five, 8);
        ADD_FAILURE() << "no exception";
    } catch (const gr::GraphicsException& e) {
        EXPECT_STREQ(e.getMessage().format().c_str(), "Texture unit 8 out of range");
    }
}

TEST_F(ShaderPlatform, IdentifiersReachTheUniformsOfTheirNames) {
    // Each uniform is named as toString names its parameter; BONEWORLDTM is reached through
    // BONEWORLDTM[0].
    fakeShaderAnswers().uniforms = {{"TIME", 2}, {"CAMERAP", 3}, {"TOTALTM", 4}, {"BONEWORLDTM[0]", 5}, {"LIGHTC7", 6}};
    lang::Ptr<GL_Shader_Platform> program = link();
    math::float4x4 m(0.0f);
    m.m[0][1] = 2;
    NamedTexture texture(9);
    program->setFloat(gr::Shader::TIME, 1.5f);
    program->setVector(gr::Shader::CAMERAP, math::float4(1, 2, 3, 4));
    program->setMatrix(gr::Shader::TOTALTM, m);
    program->setMatrixArray(gr::Shader::BONEWORLDTM, &m, 1);
    program->setTexture(gr::Shader::LIGHTC7, &texture, 2);
    program->setFloat(gr::Shader::TIME, 1.5f);       // cached like the name
    program->setFloat(gr::Shader::WORLDTM, 1);       // not a uniform of the program
    program->setVector(gr::Shader::LIGHTP7, math::float4(1, 1, 1, 1));
    // An identifier reaches the same location and cache as its name, and WORLDTM and LIGHTP7,
    // which the program lacks, send nothing. The texture goes to unit 2, and the sampler uniform
    // LIGHTC7 is set to 2.
    EXPECT_EQ(fakeCalls(), (Calls{"glUniform1f(2, 1.5)", "glUniform4f(3, 1, 2, 3, 4)",
                                  fakeMatrixCall(4, 1, m.transpose()), fakeMatrixCall(5, 1, m),
                                  "glActiveTexture(0x84c2)", "glBindTexture(0xde1, 9)", "glUniform1i(6, 2)"}));

    // A sampler uniform holds a unit, not a texture.
    clearFakeCalls();
    // Neither getTexture form returns a texture or calls GL.
    EXPECT_EQ(nullptr, program->getTexture("LIGHTC7"));
    EXPECT_EQ(nullptr, program->getTexture(6));
    EXPECT_EQ(fakeCalls(), Calls{});
}

TEST_F(ShaderPlatform, ATakenOverProgramReplacesTheOneHeld) {
    fakeShaderAnswers().attributes = {{"DT_POSITION", 0}};
    fakeShaderAnswers().uniforms = {{"TIME", 2}};
    lang::Ptr<GL_Shader_Platform> program = link();
    const unsigned linked = program->getProgramObject();
    program->setFloat("TIME", 1.5f);
    clearFakeCalls();
    // Taking over the program already held changes nothing.
    program->setProgramObject(linked);
    EXPECT_EQ(fakeCalls(), Calls{}) << "its own program";
    // A different program deletes the one held and replaces it; the attribute and uniform tables
    // from the old link are emptied, so lookups give -1.
    program->setProgramObject(7);
    EXPECT_EQ(fakeCalls(), Calls{"glDeleteProgram(" + std::to_string(linked) + ")"});
    EXPECT_EQ(7u, program->getProgramObject());
    EXPECT_EQ(-1, program->uniformLocation("TIME"));
    EXPECT_EQ(-1, program->attribLocation(gr::VertexFormat::DT_POSITION));

    // A program of its own from nothing; the destructor deletes the one held last.
    clearFakeCalls();
    lang::Ptr<GL_Shader_Platform> bare = new GL_Shader_Platform;
    // Nothing was held before, so nothing is deleted.
    bare->setProgramObject(8);
    EXPECT_EQ(fakeCalls(), Calls{});
    // bare deletes only its program 8; program deletes its two shaders from link() and then the
    // adopted program 7, not the one it linked.
    bare = nullptr;
    program = nullptr;
    EXPECT_EQ(fakeCalls(),
              (Calls{"glDeleteProgram(8)", "glDeleteShader(1)", "glDeleteShader(2)", "glDeleteProgram(7)"}));
}
