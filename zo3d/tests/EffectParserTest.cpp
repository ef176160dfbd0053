/*
 * Runs the effect-file parser through GL_Shader against a fake GL and checks several behaviours:
 * the error text it reports, how included files are numbered, which directive lines go in front of
 * each pass's shader sources, how #ifdef branches pick pass state, and how reload() behaves after
 * failures. The fixture writes the effect as e.fx into a temporary folder beside two small shader
 * files, then constructs a GL_Shader on that path. Parse errors are read back with the outer
 * report stripped, and uploaded sources are recovered from the fake's recorded glShaderSource
 * calls. Reload tests rewrite e.fx through effect() and call reload() on the same shader.
 */
#include "../../zo-core/tests/TempFolder.h"
#include "ShaderFakeUtil.h"
#include <StubBackEndContext.h>

#include <gr/GraphicsException.h>
#include <gr/gl/GL_Shader.h>
#include <io/IOException.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using gr::GL_Shader;

namespace {

class EffectParser : public FakeGLTest {
protected:
    TempFolder m_folder;
    StubBackEndContext m_context;

    void SetUp() override {
        FakeGLTest::SetUp();
        // The one-letter contents let sources() tell which shader file ended up in which uploaded
        // source.
        m_folder.write("v.glsl", "V");
        m_folder.write("p.glsl", "P");
    }

    // Overwrites e.fx on every call and returns its path, so a shader built earlier sees the new
    // text only after reload().
    std::string effect(const std::string& text) { return m_folder.write("e.fx", text); }

    lang::Ptr<GL_Shader> load(const std::string& text) {
        // The constructor parses at once, so parse and read errors escape from this call.
        return new GL_Shader(&m_context, "e", effect(text).c_str());
    }

    // The message of what loading text throws, without the outer "Error in effect" report.
    std::string parseError(const std::string& text) {
        // Every parse error is expected to begin with this report naming the effect's full path,
        // followed by a blank line.
        const std::string outer = "Error in effect: " + m_folder.path("e.fx") + "\n\n";
        try {
            load(text);
        } catch (const gr::GraphicsException& e) {
            const std::string message = e.getMessage().format().c_str();
            // A GraphicsException without the prefix is returned marked rather than stripped, so
            // an unwrapped error fails the comparison visibly; other exception types are not
            // caught here.
            if (message.compare(0, outer.size(), outer) != 0)
                return "not wrapped: " + message;
            return message.substr(outer.size());
        }
        // Reached only when loading succeeded, which the Messages table uses for text the parser
        // accepts.
        return "no error";
    }

    // The sources given to OpenGL, in order, as the fake records them.
    std::vector<std::string> sources() {
        std::vector<std::string> out;
        for (const std::string& call : fakeCalls()) {
            // Keeps the text between the first and the last double quote of each recorded call, so
            // quotes inside the source itself survive.
            if (call.compare(0, 15, "glShaderSource(") == 0)
                out.push_back(call.substr(call.find('"') + 1, call.rfind('"') - call.find('"') - 1));
        }
        return out;
    }
};

// Both shader lines are needed for a pass to be accepted; without either, the parser reports a
// missing vertex or pixel shader.
const char PASS[] = "VertexShader = v.glsl; PixelShader = p.glsl;";

// The indices are not checked here, so callers must know that the technique and pass exist.
gr::GL_State& passState(GL_Shader* shader, int technique = 0, int pass = 0) {
    return shader->technique(technique)->passes()[pass]->getState();
}

} // namespace

TEST_F(EffectParser, Messages) {
    // Opens a technique and a pass with both shaders but closes nothing, so each case adds its own
    // closing braces.
    const std::string pass = std::string("technique T { pass P { ") + PASS;
    const struct {
        std::string text;
        const char* message;
    } CASES[] = {
        {"#", "Line 1: Unexpected EOF while parsing pre-prosessor directive"},
        {"\n#define", "Line 2: Unexpected EOF while parsing pre-prosessor directive"},
        {"#ifdef", "Line 1: Unexpected EOF while parsing pre-prosessor directive"},
        {"#undef X", "Line 1: Unsupported pre-prosessor directive undef"},
        {"\r\n\r\n}", "Line 3: Unexpected '}' encountered"},
        {"technique T", "Line 1: Unexpected EOF while parsing 'technique'"},
        {"technique ; {", "Line 1: Malformed or missing name ';' for 'technique'"},
        {"technique T x {", "Line 1: Expected '{' instead of: x"},
        {"a = b", "Line 1: Unexpected EOF while parsing property"},
        {"= a b ;", "Line 1: Malformed name '=' for property!"},
        {"a b c ;", "Line 1: Malformed property! Expecting '=' instead of b"},
        {"a = ; ;", "Line 1: Malformed value ';' for property!"},
        {"a = b c", "Line 1: Malformed property! Expecting ';' instead of c"},
        {"#version 120\n#define FOO 1\ntechnique T { }", "Line 2: Malformed property! Expecting '=' instead of technique"},
        {"technique T {\npass", "Line 2: Unexpected EOF while parsing 'pass'"},
        {"technique T { pass { {", "Line 1: Malformed or missing name '{' for 'pass'"},
        {"technique T { pass P P {", "Line 1: Expected '{' instead of: P"},
        {"technique T {;\n x", "Line 1: Unexpected token ';', expecting 'pass'"},
        {"technique T { pass P { PixelShader = p.glsl;\n}", "Line 2: Pass missing vertex shader!"},
        {"technique T { pass P { VertexShader = v.glsl; \n\n}", "Line 3: Pass missing pixel shader!"},
        {"technique T {", "Unexpected EOF while parsing file"},
        {pass + "}", "Unexpected EOF while parsing file"},
        {"technique T { pass P {\n X = Y", "Line 2: Unexpected EOF while parsing pass property"},
        {pass + "\nColour = Red; } }", "Unsupported key \"Colour\""},
        {pass + "\nEnableBlending = true; } }", "Unsupported value \"true\""},
        {pass + "} } #endif #else garbage {", "no error"},
        {"sort = sideways;", "Unknown sort mode sideways"},
        {"Colour = Red;", "Unknown property for shader: Colour"},
        // Nothing to draw with: an empty or cut file.
        {"", "No technique with a pass"},
        {"\n\r\n ", "No technique with a pass"},
        {"#version 120\npriority = 3;", "No technique with a pass"},
        {"technique T { }", "No technique with a pass"},
        {pass + "} } technique U { }", "No technique with a pass"},
    };
    // Each load overwrites e.fx, and the failing text is printed to identify the case.
    for (const auto& c : CASES)
        EXPECT_EQ(parseError(c.text), c.message) << c.text;
}

// An error in included text names the included file and its own line; the
// effect's lines after an include keep their own numbers.
TEST_F(EffectParser, IncludedLinesNameTheirFile) {
    const struct {
        std::string text;
        std::map<std::string, std::string> included;
        std::string message;
    } CASES[] = {
        {"\n#include \"i.fxh\"\n", {{"i.fxh", "priority = 3;\n}"}},
         "File {dir}/i.fxh: Line 2: Unexpected '}' encountered"},
        {"#include \"sub/i.fxh\"", {{"sub/i.fxh", "\n\ntechnique ; {"}},
         "File {dir}/sub/i.fxh: Line 3: Malformed or missing name ';' for 'technique'"},
        {"priority = 3;\n#include \"i.fxh\"\n}", {{"i.fxh", "priority = 3;\npriority = 3;\n"}},
         "Line 3: Unexpected '}' encountered"},
        {"priority = 3; #include \"i.fxh\" dropped\n\n}", {{"i.fxh", "priority = 3;"}},
         "Line 3: Unexpected '}' encountered"},
        {"#include \"i.fxh\"\n", {{"i.fxh", "\n#include \"j.fxh\"\npriority = 3;\n#"}, {"j.fxh", "\n\n"}},
         "File {dir}/i.fxh: Line 4: Unexpected EOF while parsing pre-prosessor directive"},
        {"#include \"i.fxh\"\n\n}", {{"i.fxh", "priority = 3;\n#include \"j.fxh\""}, {"j.fxh", "\n\ntechnique T x {"}},
         "File {dir}/j.fxh: Line 3: Expected '{' instead of: x"},
        {"#include \"i.fxh\"\n\n}", {{"i.fxh", "priority = 3;\n#include \"j.fxh\"\n"}, {"j.fxh", "priority = 3;\n"}},
         "Line 3: Unexpected '}' encountered"},
    };
    for (const auto& c : CASES) {
        // Files from earlier cases stay in the folder, and later cases rewrite any name they reuse
        // before parsing.
        for (const auto& file : c.included)
            m_folder.write(file.first, file.second);
        std::string message = c.message;
        // Swaps the five characters "{dir}" at offset 5, just after "File ", for the folder path,
        // so "File {dir}/i.fxh" names the real file.
        if (message.compare(0, 10, "File {dir}") == 0)
            message.replace(5, 5, m_folder.path());
        EXPECT_EQ(parseError(c.text), message) << c.text;
    }
}

TEST_F(EffectParser, CompactFormParsesLikeSpaced) {
    // The same tokens with and without whitespace; only the layout differs.
    const std::string FORMS[] = {
        "priority = 3;\ntechnique T\n{\n    pass P\n    {\n        VertexShader = v.glsl;\n"
        "        PixelShader = p.glsl;\n        EnableBlending = TRUE;\n    }\n}\n",
        "priority=3;technique T{pass P{VertexShader=v.glsl;PixelShader=p.glsl;EnableBlending=TRUE;}}",
    };
    std::vector<std::string> calls[2];
    for (int i = 0; i < 2; ++i) {
        // Clearing before each load lets the two complete call records be compared, showing that
        // layout changes nothing sent to the driver.
        clearFakeCalls();
        lang::Ptr<GL_Shader> shader = load(FORMS[i]);
        calls[i] = fakeCalls();
        EXPECT_EQ(shader->priority(), 3);
        ASSERT_EQ(shader->techniques(), 1);
        EXPECT_STREQ(shader->technique(0)->name().c_str(), "T");
        ASSERT_EQ(shader->technique(0)->passes().size(), 1);
        EXPECT_STREQ(shader->technique(0)->passes()[0]->name().c_str(), "P");
        // The property value TRUE sets the flag to 1.
        EXPECT_EQ(passState(shader).m_enableBlending, 1);
    }
    EXPECT_EQ(calls[0], calls[1]);
}

TEST_F(EffectParser, DirectiveLinesInForce) {
    // The pixel shader in a subfolder checks that shader paths resolve against the effect's
    // folder.
    m_folder.write("sub/w.glsl", "W");
    load("#version 120\n#define A\n"
         "technique T {\n"
         "  pass P { #define B\n VertexShader = v.glsl;\n #pragma C\n PixelShader = sub/w.glsl; }\n"
         "  pass Q { VertexShader = v.glsl; PixelShader = p.glsl; }\n"
         "}\n"
         "technique U { #define D\n pass R { VertexShader = v.glsl; PixelShader = p.glsl; } }\n");
    // File-scope directives lead every source, in file order.
    const std::string top = "#version 120\n#define A\n";
    // A directive inside a pass applies from where it appears to that pass only: W gets both B and
    // C, V gets only B, and pass Q gets neither. A directive in technique U reaches the pass that
    // follows it.
    EXPECT_EQ(sources(), (std::vector<std::string>{
                             fakeText(top + "#define B\nV"),
                             fakeText(top + "#define B\n#pragma C\nW"),
                             fakeText(top + "V"),
                             fakeText(top + "P"),
                             fakeText(top + "#define D\nV"),
                             fakeText(top + "#define D\nP"),
                         }));
}

TEST_F(EffectParser, ConditionalBranches) {
    const struct {
        const char* what;
        std::string text;
        GLenum blendSource;
    } CASES[] = {
        {"file-scope define", "#define A\n technique T { pass P { #ifdef A BlendFuncSrc = ZERO; #endif", GL_ZERO},
        {"pragma", "technique T { #pragma A\n pass P { #ifdef A BlendFuncSrc = ZERO; #endif", GL_ZERO},
        {"version", "#version A\n technique T { pass P { #ifdef A BlendFuncSrc = ZERO; #endif", GL_ONE},
        {"else", "technique T { pass P { #ifdef A BlendFuncSrc = ZERO; #else BlendFuncSrc = DST_ALPHA; #endif",
         GL_DST_ALPHA},
        {"taken, then else", "#define A technique T { pass P { #ifdef A BlendFuncSrc = ZERO; #else "
                             "BlendFuncSrc = DST_ALPHA; #endif",
         GL_ZERO},
        {"nested", "technique T { pass P { #ifdef A #ifdef B BlendFuncSrc = ZERO; #endif BlendFuncSrc = ONE; #endif "
                   "BlendFuncSrc = SRC_ALPHA;",
         GL_SRC_ALPHA},
        {"nested in else", "#define A technique T { pass P { #ifdef A BlendFuncSrc = ZERO; #else #ifdef B #endif "
                           "BlendFuncSrc = ONE; #endif",
         GL_ZERO},
        {"closed pass", "technique T { pass O { #define A\n VertexShader = v.glsl; PixelShader = p.glsl; }"
                        "pass P { #ifdef A BlendFuncSrc = ZERO; #endif",
         GL_ONE},
        {"unmatched", "#endif technique T { pass P {", GL_ONE},
    };
    for (const auto& c : CASES) {
        lang::Ptr<GL_Shader> shader = load(c.text + " " + PASS + " } }");
        // The last pass is the one under test, since the closed-pass case has two.
        const int pass = shader->technique(0)->passes().size() - 1;
        // GL_ONE is what the pass holds when no BlendFuncSrc line takes effect.
        EXPECT_EQ(passState(shader, 0, pass).m_blendFuncSrc, c.blendSource) << c.what;
    }
}

TEST_F(EffectParser, MoveUvZeroesTheTextureOffset) {
    const std::string tail = std::string(" technique T { pass P { ") + PASS + " } }";
    // Unlike #ifdef, the MoveUv flag is also raised by a #version line that names it, but only in
    // a branch that is taken.
    const struct {
        std::string text;
        float x;
    } CASES[] = {
        {"#define ENABLE_MOVEUV" + tail, 0},
        {"#pragma ENABLE_MOVEUV" + tail, 0},
        {"#ifdef X #define ENABLE_MOVEUV #endif" + tail, 7},
        {"#ifdef X #else #version ENABLE_MOVEUV #endif" + tail, 0},
    };
    for (const auto& c : CASES) {
        // The offset is set on a shader parsed without the flag; the case text is then written and
        // reloaded, so the value read back shows whether reload cleared it (0) or kept it (7).
        lang::Ptr<GL_Shader> shader = load(tail);
        shader->setVector("TEX0_OFFSET", math::float4(7, 7, 7, 7));
        effect(c.text);
        shader->reload();
        EXPECT_EQ(shader->getVector("TEX0_OFFSET").x, c.x) << c.text;
    }
}

TEST_F(EffectParser, ReadErrorsAndReset) {
    lang::Ptr<GL_Shader> shader = load(std::string("technique T { pass P { ") + PASS + " } }");
    EXPECT_STREQ(shader->name().c_str(), "e");
    EXPECT_EQ(shader->filePath(), lang::String(m_folder.path("e.fx").c_str()));

    // Reading the effect file fails unwrapped and resets nothing.
    effect("#include \"missing.fxh\"\n");
    // A missing include raises an IOException, and the earlier techniques stay in force.
    EXPECT_THROW(shader->reload(), io::IOException);
    EXPECT_TRUE(shader->enabled());
    effect("#include \"e.fx\"\n");
    try {
        // The cycle error reaches the caller without the "Error in effect" report, and it too
        // leaves the shader enabled.
        shader->reload();
        ADD_FAILURE() << "no exception";
    } catch (const gr::GraphicsException& e) {
        EXPECT_EQ(std::string(e.getMessage().format().c_str()),
                  "File " + m_folder.path("e.fx") + " contains cyclic dependencies (e.fx) which are not supported!");
    }
    EXPECT_TRUE(shader->enabled());

    // A parse error is wrapped, and the shader is left without techniques.
    effect("technique T { pass P { VertexShader = v.glsl; } }");
    // A parse error, unlike a read error, clears the loaded techniques.
    EXPECT_THROW(shader->reload(), gr::GraphicsException);
    EXPECT_FALSE(shader->enabled());
    EXPECT_EQ(shader->techniques(), 0);
    EXPECT_EQ(shader->begin(), 0);

    // A later good reload restores the shader from the error state.
    effect(std::string("technique Again { pass P { ") + PASS + " } }");
    shader->reload();
    EXPECT_TRUE(shader->enabled());
    EXPECT_STREQ(shader->technique(0)->name().c_str(), "Again");
}

// An effect, or a file it includes, far larger than any shipped one (3 GB, sparse) is refused
// unread, naming the file.
TEST_F(EffectParser, AHugeFileIsRefusedUnread) {
    // Makes first the effect itself and then the file it includes oversized.
    for (const char* huge : {"e.fx", "big.fxh"}) {
        SCOPED_TRACE(huge);
        effect("#include \"big.fxh\"\n");
        // Rewriting big.fxh as empty undoes the previous iteration's size before one of the two
        // files is enlarged again.
        m_folder.write("big.fxh", "");
        // 3LL << 30 is 3221225472 bytes; truncate extends the file with a sparse hole, so nothing
        // is written to disk.
        ASSERT_EQ(0, truncate(m_folder.path(huge).c_str(), 3LL << 30));
        try {
            // Built directly rather than through load(), which would rewrite e.fx and undo the
            // truncate.
            lang::Ptr<GL_Shader> shader = new GL_Shader(&m_context, "e", m_folder.path("e.fx").c_str());
            ADD_FAILURE() << "no exception";
        } catch (const io::IOException& e) {
            const std::string message = e.getMessage().format().c_str();
            // A find result of 0 means the message begins with this text; the limit named after
            // "over " is not checked.
            EXPECT_EQ(0u, message.find("Failed to open " + m_folder.path(huge) + ": too large, over ")) << message;
        }
    }
}
