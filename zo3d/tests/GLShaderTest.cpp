/*
 * Tests GL_Shader on the fake OpenGL of FakeGLTest, loading small effect files from a temporary
 * folder with a StubBackEndContext that counts flushes and records sort inputs. Parameters live in
 * per-kind tables keyed by name, whether set by name or by Shader enum. begin picks the current
 * technique, and beginPass uploads the tables to the pass's program in a fixed order, skipping
 * values the program already holds. Clones copy the tables and technique choice but share each
 * pass's platform program and its uploaded values, and start outside any pass. Most checks compare
 * the fake's recorded call text.
 */
#include "../../zo-core/tests/TempFolder.h"
#include "ShaderFakeUtil.h"
#include <StubBackEndContext.h>
#include <NamedTexture.h>

#include <gr/GraphicsException.h>
#include <gr/gl/GL_Shader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gr::GL_Shader;
using gr::Shader;
// The fake's record, one formatted string per GL call.
typedef std::vector<std::string> Calls;

namespace {

// Sets all sixteen elements to value; filled(0) equals the zero matrix the getters return for
// unset names.
math::float4x4 filled(float value) {
    math::float4x4 m;
    for (auto& row : m.m) {
        for (float& x : row)
            x = value;
    }
    return m;
}

class GLShader : public FakeGLTest {
protected:
    TempFolder m_folder;
    StubBackEndContext m_context;

    // An effect with techniques of the given names, each with one pass; the
    // program has the fake's uniforms.
    lang::Ptr<GL_Shader> load(const std::string& techniques = "technique Default {" + std::string(PASS) + "}") {
        // PASS names v.glsl and p.glsl, so both sources must exist beside the effect file before
        // GL_Shader reads it.
        m_folder.write("v.glsl", "V");
        m_folder.write("p.glsl", "P");
        lang::Ptr<GL_Shader> shader =
            new GL_Shader(&m_context, "e", m_folder.write("e.fx", techniques).c_str());
        // Loading issues fake calls of its own; clearing them leaves each test seeing only the
        // calls it causes.
        clearFakeCalls();
        return shader;
    }

    // One pass using both shader files, spliced into technique bodies by load and the Techniques
    // test.
    static constexpr const char* PASS = "pass P { VertexShader = v.glsl; PixelShader = p.glsl; }";
};

} // namespace

TEST_F(GLShader, Properties) {
    lang::Ptr<GL_Shader> shader = load();
    EXPECT_EQ(shader->classId(), gr::ContextObject::CLASSID_SHADER);
    EXPECT_EQ(shader->priority(), 0);
    EXPECT_EQ(shader->sort(), Shader::SORT_NONE);
    // Each case first resets priority to 0 and sort to none, so an ignored or failing property
    // shows as those values staying. Keys and sort names match case-insensitively. The priorities
    // fit wrapping into a signed byte (300 - 256 = 44, 200 - 256 = -56), and a non-number gives 0.
    const struct {
        const char* name;
        const char* value;
        int priority;
        Shader::SortType sort;
        const char* error;
    } CASES[] = {
        {"priority", "300", 44, Shader::SORT_NONE, nullptr},
        {"Priority", "-1", -1, Shader::SORT_NONE, nullptr},
        {"PRIORITY", "200", -56, Shader::SORT_NONE, nullptr},
        {"priority", "abc", 0, Shader::SORT_NONE, nullptr},
        {"sort", "BackToFront", 0, Shader::SORT_BACKTOFRONT, nullptr},
        {"SORT", "fronttoback", 0, Shader::SORT_FRONTTOBACK, nullptr},
        {"Sort", "INSIDEOUT", 0, Shader::SORT_INSIDEOUT, nullptr},
        {"sort", "outsidein", 0, Shader::SORT_OUTSIDEIN, nullptr},
        {"sort", "none", 0, Shader::SORT_NONE, nullptr},
        {"sort", "Sideways", 0, Shader::SORT_NONE, "Unknown sort mode Sideways"},
        {"Colour", "red", 0, Shader::SORT_NONE, "Unknown property for shader: Colour"},
    };
    for (const auto& c : CASES) {
        shader->setSort(Shader::SORT_NONE);
        try {
            shader->addProperty("priority", "0");
            shader->addProperty(c.name, c.value);
            EXPECT_EQ(c.error, nullptr);
        } catch (const gr::GraphicsException& e) {
            EXPECT_STREQ(e.getMessage().format().c_str(), c.error);
        }
        EXPECT_EQ(shader->priority(), c.priority) << c.name << " = " << c.value;
        EXPECT_EQ(shader->sort(), c.sort) << c.name << " = " << c.value;
    }
}

TEST_F(GLShader, ParameterTables) {
    lang::Ptr<GL_Shader> shader = load();
    NamedTexture a(5), b(6);
    // Unset names of every kind read as zero or null rather than failing.
    EXPECT_EQ(shader->getFloat("ALPHA_FACTOR"), 0.0f);
    EXPECT_EQ(shader->getVector("V").x, 0.0f);
    EXPECT_EQ(shader->getMatrix("M").m[0][0], 0.0f) << "the zero matrix, not the identity";
    EXPECT_EQ(shader->getTexture("BASEMAP"), nullptr);

    shader->setFloat("ALPHA_FACTOR", 0.5f);
    // Enum setters store under the enum's name, so TIME set through Shader::TIME reads back
    // through getFloat with "TIME".
    shader->setFloat(Shader::TIME, 2);
    shader->setVector(Shader::LIGHTC7, math::float4(1, 2, 3, 4));
    shader->setMatrix(Shader::PROJTM, filled(3));
    shader->setTexture("BASEMAP", &a);
    shader->setTexture(Shader::NONE, &b);
    EXPECT_EQ(shader->getFloat("ALPHA_FACTOR"), 0.5f);
    EXPECT_EQ(shader->getFloat("TIME"), 2.0f);
    EXPECT_EQ(shader->getVector("LIGHTC7").w, 4.0f);
    EXPECT_EQ(shader->getMatrix("PROJTM").m[3][2], 3.0f);
    EXPECT_EQ(shader->getTexture("BASEMAP"), &a);
    EXPECT_EQ(shader->getTexture("NONE"), &b);
    EXPECT_EQ(shader->getFloat("BASEMAP"), 0.0f) << "tables are per kind";

    // clone returns the base pointer type, hence the cast. It starts with copies of every table,
    // so later sets on either side stay apart.
    lang::Ptr<GL_Shader> clone = static_cast<GL_Shader*>(shader->clone());
    clone->setFloat("ALPHA_FACTOR", 1);
    clone->setTexture("BASEMAP", &b);
    EXPECT_EQ(shader->getFloat("ALPHA_FACTOR"), 0.5f);
    EXPECT_EQ(shader->getTexture("BASEMAP"), &a);
    EXPECT_EQ(clone->getMatrix("PROJTM").m[0][0], 3.0f);
}

TEST_F(GLShader, Techniques) {
    lang::Ptr<GL_Shader> shader = load(std::string("technique A {") + PASS + "} technique Default {" + PASS + PASS +
                                       "}");
    EXPECT_TRUE(shader->enabled());
    // Before any setTechnique, the first technique in the file is current: A, with one pass.
    EXPECT_EQ(shader->begin(), 1) << "the first technique";
    // Names match exactly and case-sensitively, and null or empty picks Default. An unknown name
    // disables the shader, so begin returns 0 passes and flushes nothing; an enabled begin flushes
    // the context once.
    const struct {
        const char* name;
        bool enabled;
        int passes;
    } CASES[] = {
        {"Default", true, 2}, {"Nope", false, 0}, {"A", true, 1},      {nullptr, true, 2},
        {"a", false, 0},      {"", true, 2},      {"Default ", false, 0},
    };
    for (const auto& c : CASES) {
        m_context.flushes = 0;
        shader->setTechnique(c.name);
        const char* shown = c.name ? c.name : "(null)";
        EXPECT_EQ(shader->enabled(), c.enabled) << shown;
        EXPECT_EQ(shader->begin(), c.passes) << shown;
        EXPECT_EQ(m_context.flushes, c.enabled ? 1 : 0) << shown;
        shader->end();
    }
    EXPECT_TRUE(shader->hasTechnique("A"));
    EXPECT_TRUE(shader->hasTechnique("Default"));
    // hasTechnique accepts only real names, even though setTechnique treats null and empty as
    // Default.
    EXPECT_FALSE(shader->hasTechnique(""));
    EXPECT_FALSE(shader->hasTechnique(nullptr));
    EXPECT_FALSE(shader->hasTechnique("default"));

    shader->setTechnique("A");
    lang::Ptr<GL_Shader> clone = static_cast<GL_Shader*>(shader->clone());
    clone->setTechnique("Nope");
    EXPECT_TRUE(shader->enabled()) << "a clone chooses its own technique";
}

TEST_F(GLShader, BeginPassHandsOverEveryTableInOrder) {
    // Uniform names the fake program reports, with their locations; the bone array is found under
    // its first element's name.
    fakeShaderAnswers().uniforms = {{"BASEMAP1", 1}, {"BONEWORLDTM[0]", 2}, {"PROJTM", 3}, {"CAMERAP", 4},
                                    {"TIME", 5},     {"BASEMAP", 6}};
    lang::Ptr<GL_Shader> shader = load();
    NamedTexture a(5), b(6);
    math::float4x4 bone = filled(2);
    math::float4x4* bones[] = {&bone, &bone, &bone};
    shader->setMatrixArray(Shader::BONEWORLDTM, bones, 3);
    shader->setTexture("BASEMAP", &a);
    shader->setTexture("BASEMAP1", &b);
    shader->setMatrix(Shader::PROJTM, filled(1));
    shader->setVector(Shader::CAMERAP, math::float4(1, 2, 3, 4));
    shader->setFloat(Shader::TIME, 0.25f);
    // No uniform has this name, so nothing for it appears in the expected calls.
    shader->setFloat("UNUSED", 1);
    // Setting BASEMAP again keeps its first place, so it takes unit 0 and BASEMAP1 unit 1.
    shader->setTexture("BASEMAP", &a);

    ASSERT_EQ(shader->begin(), 1);
    shader->beginPass(0);
    EXPECT_EQ(gr::GL_Shader_Platform::sm_currentPlatformShader, shader->technique(0)->passes()[0]->platform());
    shader->endPass();
    shader->end();
    EXPECT_EQ(gr::GL_Shader_Platform::sm_currentPlatformShader, nullptr);
    // Order: program, floats, vectors, matrices, textures by unit, then matrix arrays. Unit 0 is
    // already active, so BASEMAP's bind needs no glActiveTexture, and only BASEMAP1 gets a sampler
    // call, naming unit 1.
    Calls expected = {"glUseProgram(3)",
                           "glUniform1f(5, 0.25)",
                           "glUniform4f(4, 1, 2, 3, 4)",
                           fakeMatrixCall(3, 1, filled(1)),
                           "glBindTexture(0xde1, 5)",
                           "glActiveTexture(0x84c1)",
                           "glBindTexture(0xde1, 6)",
                           "glUniform1i(1, 1)",
                           fakeMatrixCall(2, 3, filled(2))};
    EXPECT_EQ(fakeCalls(), expected);

    // Unchanged values and an equal pass state send nothing but the units and the array.
    const Calls units = {"glActiveTexture(0x84c0)", "glActiveTexture(0x84c1)"};
    clearFakeCalls();
    shader->begin();
    shader->beginPass(0);
    shader->endPass();
    EXPECT_EQ(fakeCalls(), (Calls{units[0], units[1], fakeMatrixCall(2, 3, filled(2))}));

    // A clone shares the program and what was uploaded to it.
    clearFakeCalls();
    lang::Ptr<GL_Shader> clone = static_cast<GL_Shader*>(shader->clone());
    clone->setFloat(Shader::TIME, 0.5f);
    math::float4x4* none[] = {nullptr};
    // A negative count reaches the driver as an empty upload with count 0.
    clone->setMatrixArray("BONEWORLDTM", none, -2);
    clone->begin();
    clone->beginPass(0);
    clone->endPass();
    EXPECT_EQ(fakeCalls(), (Calls{"glUniform1f(5, 0.5)", units[0], units[1], fakeMatrixCall(2, 0, filled(0))}));
    EXPECT_EQ(clone->technique(0)->passes()[0]->platform(), shader->technique(0)->passes()[0]->platform());
    // Each clone owns its pass objects, yet they point at the same platform program.
    EXPECT_NE(clone->technique(0)->passes()[0].ptr(), shader->technique(0)->passes()[0].ptr());

    // Pass numbers outside the technique do nothing; so does a second endPass.
    clearFakeCalls();
    clone->beginPass(1);
    clone->beginPass(-1);
    clone->endPass();
    EXPECT_EQ(fakeCalls(), Calls{});
}

TEST_F(GLShader, ClonesStartOutsideAPass) {
    lang::Ptr<GL_Shader> shader = load();
    shader->begin();
    shader->beginPass(0);
    lang::Ptr<GL_Shader> clone = static_cast<GL_Shader*>(shader->clone());
    // The clone never began a pass, so its endPass leaves the original's platform shader current.
    clone->endPass();
    EXPECT_NE(gr::GL_Shader_Platform::sm_currentPlatformShader, nullptr) << "the clone ended no pass";
    shader->endPass();
    EXPECT_EQ(gr::GL_Shader_Platform::sm_currentPlatformShader, nullptr);
}

TEST_F(GLShader, PassClonesHaveTheirOwnState) {
    lang::Ptr<GL_Shader> shader = load();
    gr::GL_Pass* pass = shader->technique(0)->passes()[0];
    // The state record is copied, so a property added to the clone leaves the original untouched,
    // while the program and platform stay the same.
    lang::Ptr<gr::GL_Pass> clone = pass->clone();
    clone->addProperty("EnableBlending", "TRUE");
    EXPECT_EQ(pass->getState().m_enableBlending, 0);
    EXPECT_EQ(clone->getState().m_enableBlending, 1);
    EXPECT_EQ(clone->getState().m_program, pass->getState().m_program);
    EXPECT_EQ(clone->platform(), pass->platform());
}

TEST_F(GLShader, SortInputsReachTheContext) {
    lang::Ptr<GL_Shader> shader = load();
    math::float4x4 bone = filled(5);
    math::float4x4* bones[] = {&bone, &bone};
    // Only enum-keyed setters feed the context. SORT_NONE feeds nothing, every other mode feeds
    // world and camera, and all but SORT_INSIDEOUT feed bones.
    const struct {
        Shader::SortType sort;
        bool fed;
        bool bonesFed;
    } CASES[] = {
        {Shader::SORT_NONE, false, false},
        {Shader::SORT_BACKTOFRONT, true, true},
        {Shader::SORT_FRONTTOBACK, true, true},
        {Shader::SORT_INSIDEOUT, true, false},
        {Shader::SORT_OUTSIDEIN, true, true},
    };
    for (const auto& c : CASES) {
        // The context's inputs are zeroed each round, so any value seen can only come from this
        // case.
        m_context.sortWorldTransform = filled(0);
        m_context.sortCameraPosition = math::float4(0, 0, 0, 0);
        m_context.sortBones.clear();
        shader->setSort(c.sort);
        shader->setMatrix("WORLDTM", filled(9));
        shader->setVector("CAMERAP", math::float4(9, 9, 9, 9));
        shader->setMatrixArray("BONEWORLDTM", bones, 2);
        EXPECT_EQ(m_context.sortWorldTransform.m[0][0], 0.0f) << "names do not feed the sort";
        shader->setMatrix(Shader::WORLDTM, filled(1));
        shader->setVector(Shader::CAMERAP, math::float4(1, 2, 3, 4));
        shader->setMatrixArray(Shader::BONEWORLDTM, bones, 2);
        EXPECT_EQ(m_context.sortWorldTransform.m[0][0], c.fed ? 1.0f : 0.0f) << c.sort;
        EXPECT_EQ(m_context.sortCameraPosition.z, c.fed ? 3.0f : 0.0f) << c.sort;
        EXPECT_EQ(m_context.sortBones.size(), c.bonesFed ? 2 : 0) << c.sort;
        // Whatever the sort mode, the matrix is still stored in the shader's own table.
        EXPECT_EQ(shader->getMatrix("WORLDTM").m[0][0], 1.0f);
    }
}

TEST_F(GLShader, NinthTextureIsRefused) {
    // Only T8 has a uniform, yet the nine textures take units in the order set. T8 gets unit 8,
    // one past the eight the mirror tracks.
    fakeShaderAnswers().uniforms = {{"T8", 1}};
    lang::Ptr<GL_Shader> shader = load();
    NamedTexture texture(5);
    for (int unit = 0; unit <= 8; ++unit)
        shader->setTexture(("T" + std::to_string(unit)).c_str(), &texture);
    shader->begin();
    try {
        shader->beginPass(0);
        ADD_FAILURE() << "no exception";
    } catch (const gr::GraphicsException& e) {
        EXPECT_STREQ(e.getMessage().format().c_str(), "Texture unit 8 out of range");
    }
    // endPass and end still run after the throw, so the shader leaves its pass.
    shader->endPass();
    shader->end();
}
