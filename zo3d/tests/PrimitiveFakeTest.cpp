// Exact OpenGL call lists of the primitives of both back ends, on the recording fake.

#include "BackEndTestUtil.h"
#include "LinkedProgram.h"
#include "StubBackEndContext.h"
#include "StubShader.h"

#include <cstring>

using gr::VertexFormat;
using math::float4;
using namespace betest;

namespace {

typedef VertexFormat VF;

// Builds a vertex format by setting the data format of each listed data type in order.
VF format(std::initializer_list<std::pair<VF::DataType, VF::DataFormat>> types) {
    VF f;
    for (const auto& t : types)
        f.setDataFormat(t.first, t.second);
    return f;
}

/** A current GL2 program, linked on the fake, whose attributes sit at the data type numbers. */
struct AllAttributes {
    // Registers one attribute per data type under its name, at the location equal to its type
    // number, skipping without (the default DATATYPE_COUNT skips none), then links an empty
    // program on the fake so it picks up those locations.
    explicit AllAttributes(VF::DataType without = VF::DATATYPE_COUNT) {
        for (int t = 0; t < VF::DATATYPE_COUNT; ++t) {
            if (t != without)
                glfake::profile().attributes[VF::toString(VF::DataType(t))] = t;
        }
        program = linkProgram("", "");
        // The attribute table is only read while linking; clearing the call log leaves tests to
        // see only calls made after the program becomes current.
        glfake::profile().attributes.clear();
        glfake::clearCalls();
        program->begin();
    }
    // Ending the program in the destructor leaves no program current once the test finishes.
    ~AllAttributes() { program->end(); }
    lang::Ptr<gr::GL_Shader_Platform> program;
};

// Each test runs once per back end; members are built in declaration order, so the fresh driver
// exists before the context and before AllAttributes links and begins its program.
template <class B> class PrimitiveCalls : public ::testing::Test {
protected:
    typedef typename B::Primitive Primitive;
    // Defaults are usage 4 and a triangle list.
    lang::Ptr<Primitive> make(const VF& f, int vertices, int indices, int usage = 4,
                              gr::Primitive::PrimType type = gr::Primitive::PRIM_TRIANGLES) {
        return new Primitive(&context, type, f, vertices, indices, usage);
    }
    struct FreshDriver {
        FreshDriver() { startDriver(); }
    } driver; // before the program links on it
    StubBackEndContext context;
    AllAttributes attributes;
};
TYPED_TEST_SUITE(PrimitiveCalls, BackEnds, BackEndNames);

} // namespace

// componentType gives the OpenGL component type of a data type's format, and 0 both for the 5-bit
// format, which OpenGL has no type for, and for an unset format.
TEST(GLPrimitiveCalls, ComponentTypes) {
    const struct {
        VF::DataType type;
        VF::DataFormat format;
        GLenum component;
    } cases[] = {
        {VF::DT_POSITION, VF::V3_32, GL_FLOAT},   {VF::DT_POSITION, VF::V3_16, GL_SHORT},
        {VF::DT_POSITION, VF::V4_16F, GL_HALF_FLOAT}, {VF::DT_DIFFUSE, VF::V4_8, GL_UNSIGNED_BYTE},
        {VF::DT_NORMAL, VF::V3_8, GL_BYTE},       {VF::DT_TEX0, VF::S_32, GL_FLOAT},
        {VF::DT_DIFFUSE, VF::V4_5, 0},            {VF::DT_NORMAL, VF::NONE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.component, gr::OpenGLPrimitive::componentType(format({{c.type, c.format}}), c.type))
            << VF::toString(c.type) << " " << VF::toString(c.format);
}

TYPED_TEST(PrimitiveCalls, DrawsWithinTheRangesAndCounts) {
    auto p = this->make(format({{VF::DT_POSITION, VF::V3_32}}), 30, 30);
    unsigned short* index;
    int size;
    p->getIndexDataPtr(&index, &size);
    p->setIndexRangeBegin(6);
    p->setIndexRangeEnd(12);
    // Indices 6 to 12 draw 6 unsigned shorts (0x1403) as triangles (0x4), starting 6 × 2 = 12
    // bytes into the index data.
    p->render();
    EXPECT_EQ(Lines({line("glDrawElements(0x4, 6, 0x1403, %p)", reinterpret_cast<char*>(index) + 12)}),
              matching("glDraw"));
    p->setIndexRangeBegin(0);
    p->setIndexRangeEnd(30);
    p->render();
    // Statistics add up over draws: 6 indices give 2 triangles and the full 30 give 10, and each
    // draw counts its 30 vertices as points, 60 in all.
    EXPECT_EQ(10 + 2, this->context.statistics().renderedTriangles);
    EXPECT_EQ(60, this->context.statistics().renderedPoints);

    // Ranges past the stored data are cut to it.
    p->setIndexRangeEnd(40000);
    p->setVertexRangeEnd(70000);
    glfake::clearCalls();
    p->render();
    EXPECT_EQ(Lines({line("glDrawElements(0x4, 30, 0x1403, %p)", static_cast<void*>(index))}), matching("glDraw"));

    // With no indices the primitive draws straight from the vertices with glDrawArrays, here as a
    // line strip (0x3) over all 30.
    auto q = this->make(format({{VF::DT_POSITION, VF::V3_32}}), 30, 0, 4, gr::Primitive::PRIM_LINESTRIP);
    // Resetting the statistics makes the following counts belong to this one draw, which counts as
    // a single primitive.
    this->context.statistics().reset();
    glfake::clearCalls();
    q->render();
    EXPECT_EQ(Lines({"glDrawArrays(0x3, 0, 30)"}), matching("glDraw"));
    EXPECT_EQ(28, this->context.statistics().renderedTriangles);
    EXPECT_EQ(30, this->context.statistics().renderedPoints);
    EXPECT_EQ(1, this->context.statistics().renderedPrimitives);
}

TYPED_TEST(PrimitiveCalls, HalfFloatsNeedDriverSupport) {
    const VF half = format({{VF::DT_POSITION, VF::V3_16F}});
    // Under the default fake profile half-float positions are accepted.
    EXPECT_EQ(NOTHING, thrownMessage([&] { this->make(half, 3, 0); }));
    glfake::Profile old;
    old.version30 = old.halfFloatVertex = false;
    // A profile with both version30 and halfFloatVertex off makes construction throw.
    startDriver(old);
    EXPECT_EQ("Half-float vertex data is not supported by the OpenGL driver",
              thrownMessage([&] { this->make(half, 3, 0); }));
}

TYPED_TEST(PrimitiveCalls, NothingStaysEnabled) {
    auto p = this->make(format({{VF::DT_POSITION, VF::V3_32},
                                {VF::DT_NORMAL, VF::V4_5},
                                {VF::DT_DIFFUSE, VF::V4_8},
                                {VF::DT_TEX0, VF::V2_32},
                                {VF::DT_TEX1, VF::V2_16}}),
                        3, 0);
    p->render();
    // Enable and disable calls of both APIs are gathered, so the counts hold whichever one a back
    // end uses.
    const Lines enables = concat({matching("glEnableVertexAttribArray"), matching("glEnableClientState")});
    const Lines disables = concat({matching("glDisableVertexAttribArray"), matching("glDisableClientState")});
    // Position, diffuse and two coordinate sets; the 5-bit normals never (OpenGL has no type for them).
    EXPECT_EQ(4u, enables.size());
    // Each enabled array is disabled again after the draw, so no array state carries into the next
    // primitive.
    EXPECT_EQ(enables.size(), disables.size());
    for (const std::string& e : enables)
        EXPECT_EQ(std::string::npos, e.find("0x8075")) << e;  // GL_NORMAL_ARRAY
    EXPECT_EQ(Lines(), matching("glVertexAttribPointer(4,"));
    EXPECT_EQ(Lines(), matching("glNormalPointer"));
}

// No program is current here, so render issues no OpenGL calls and adds nothing to the statistics.
TEST(GLPrimitiveCalls, WithoutAProgramNothingIsDrawn) {
    startDriver();
    StubBackEndContext context;
    lang::Ptr<gr::GL_Primitive> p =
        new gr::GL_Primitive(&context, gr::Primitive::PRIM_TRIANGLES, format({{VF::DT_POSITION, VF::V3_32}}), 3, 0, 4);
    glfake::clearCalls();
    p->render();
    EXPECT_EQ(Lines(), glfake::calls());
    EXPECT_EQ(0, context.statistics().renderedPrimitives);
}

TEST(GLPrimitiveCalls, AttributesAndNoBufferObjects) {
    startDriver();
    StubBackEndContext context;
    // The program has no attribute for DT_TEX0, so those coordinates are neither enabled nor
    // pointed to although they are in the format.
    AllAttributes attributes(VF::DT_TEX0);
    lang::Ptr<gr::GL_Primitive> p = new gr::GL_Primitive(
        &context, gr::Primitive::PRIM_TRIANGLES,
        format({{VF::DT_POSITION, VF::V3_32}, {VF::DT_DIFFUSE, VF::V4_8}, {VF::DT_TEX0, VF::V2_32}}), 3, 3, 2);
    // The requested usage 2 is reported as 4, and a write lock creates and fills no buffer
    // objects: the data stays in client memory.
    EXPECT_EQ(4, p->usage());
    { gr::ContextObject::Lock lock(p, gr::ContextObject::LOCK_WRITE); }
    EXPECT_EQ(Lines(), matching("glBufferData"));
    EXPECT_EQ(Lines(), matching("glGenBuffers"));
    unsigned char* positions;
    unsigned char* colours;
    int pitch;
    p->getVertexDataPtr(VF::DT_POSITION, &positions, &pitch);
    p->getVertexDataPtr(VF::DT_DIFFUSE, &colours, &pitch);
    glfake::clearCalls();
    p->render();
    // Buffers are unbound (0x8892 array, 0x8893 element array) so the pointers are client
    // addresses; diffuse goes to location 5, its type number, as 4 normalized unsigned bytes with
    // stride 4, and the index pointer lies past three vertices of position (12), diffuse (4) and
    // coordinates (8), so index data follows the vertex streams.
    EXPECT_EQ(Lines({"glBindBuffer(0x8892, 0)", "glEnableVertexAttribArray(0)",
                     line("glVertexAttribPointer(0, 3, 0x1406, 0, 12, %p)", static_cast<void*>(positions)),
                     "glEnableVertexAttribArray(5)",
                     line("glVertexAttribPointer(5, 4, 0x1401, 1, 4, %p)", static_cast<void*>(colours)),
                     "glBindBuffer(0x8893, 0)", "glDrawElements(0x4, 3, 0x1403, " +
                         line("%p)", static_cast<void*>(positions + 3 * 12 + 3 * 4 + 3 * 8)),
                     "glDisableVertexAttribArray(0)", "glDisableVertexAttribArray(5)"}),
              glfake::calls());
}

TEST(GL1PrimitiveCalls, BufferObjects) {
    const VF f = format({{VF::DT_POSITION, VF::V3_32}, {VF::DT_DIFFUSE, VF::V4_8}, {VF::DT_TEX0, VF::V2_32}});
    // Runs once with and once without buffer object support in the fake profile.
    for (bool vbo : {true, false}) {
        glfake::Profile profile;
        profile.vertexBufferObject = vbo;
        startDriver(profile);
        StubBackEndContext context;
        lang::Ptr<gr::GL1_Primitive> p = new gr::GL1_Primitive(&context, gr::Primitive::PRIM_TRIANGLES, f, 3, 3, 2);
        // With buffer objects usage 2 stays and four buffers are made, one for indices and one per
        // stream; without them usage falls to 4 and none are made.
        EXPECT_EQ(vbo ? 2 : 4, p->usage());
        EXPECT_EQ(vbo ? 4u : 0u, matching("glGenBuffers").size());
        glfake::clearCalls();
        { gr::ContextObject::Lock lock(p, gr::ContextObject::LOCK_READ); }
        EXPECT_EQ(Lines(), glfake::calls());
        { gr::ContextObject::Lock lock(p, gr::ContextObject::LOCK_WRITE); }
        if (!vbo) {
            EXPECT_EQ(Lines(), glfake::calls());
            continue;
        }
        unsigned short* index;
        int size;
        p->getIndexDataPtr(&index, &size);
        unsigned char* stream[3];
        int pitch;
        const VF::DataType types[3] = {VF::DT_POSITION, VF::DT_DIFFUSE, VF::DT_TEX0};
        for (int i = 0; i < 3; ++i)
            p->getVertexDataPtr(types[i], &stream[i], &pitch);
        // Each buffer is bound, filled and unbound in turn, indices first: 3 shorts are 6 bytes,
        // and 3 vertices take 36 bytes of positions, 12 of colours and 24 of coordinates, all with
        // usage 0x88e4 (static draw).
        EXPECT_EQ(Lines({"glBindBuffer(0x8893, 1)", line("glBufferData(0x8893, 6, %p, 0x88e4)", static_cast<void*>(index)),
                         "glBindBuffer(0x8893, 0)", "glBindBuffer(0x8892, 2)",
                         line("glBufferData(0x8892, 36, %p, 0x88e4)", static_cast<void*>(stream[0])),
                         "glBindBuffer(0x8892, 0)", "glBindBuffer(0x8892, 3)",
                         line("glBufferData(0x8892, 12, %p, 0x88e4)", static_cast<void*>(stream[1])),
                         "glBindBuffer(0x8892, 0)", "glBindBuffer(0x8892, 4)",
                         line("glBufferData(0x8892, 24, %p, 0x88e4)", static_cast<void*>(stream[2])),
                         "glBindBuffer(0x8892, 0)"}),
                  glfake::calls());
        glfake::clearCalls();
        p = nullptr;
        // Releasing the last reference deletes each of the four buffers with its own call.
        EXPECT_EQ(Lines(4, "glDeleteBuffers(1)"), glfake::calls());
        // The mirror forgot the deleted names, so a new buffer with the same name gets bound.
        EXPECT_EQ(0u, gr::GL1_State::sm_current.m_arrayBuffer);
    }
}

// Drivers before 1.5 that offer ARB_vertex_buffer_object have no core buffer entry points.
TEST(GL1PrimitiveCalls, DriversBeforeOpenGL15DrawFromClientMemory) {
    const VF f = format({{VF::DT_POSITION, VF::V3_32}, {VF::DT_DIFFUSE, VF::V4_8}});
    for (const char* version : {"1.3 Mesa", "1.4 Mesa"}) {
        glfake::Profile profile;
        profile.strings[GL_VERSION] = version;
        // Only the version string and the flags for 1.5 and later are off; the buffer object flag
        // stays on.
        profile.version15 = profile.version20 = profile.version30 = profile.version43 = false;
        profile.vertexBufferObject = true;
        startDriver(profile);
        StubBackEndContext context;
        lang::Ptr<gr::GL1_Primitive> p = new gr::GL1_Primitive(&context, gr::Primitive::PRIM_TRIANGLES, f, 3, 3, 2);
        // Even with buffer objects offered, usage is client memory, so the draw reads the client
        // index array and no call names a buffer.
        EXPECT_EQ(gr::Context::USAGE_CLIENTMEMORY, p->usage()) << version;
        { gr::ContextObject::Lock lock(p, gr::ContextObject::LOCK_WRITE); }
        p->render();
        unsigned short* index;
        int size;
        p->getIndexDataPtr(&index, &size);
        EXPECT_EQ(Lines({line("glDrawElements(0x4, 3, 0x1403, %p)", static_cast<void*>(index))}), matching("glDraw"))
            << version;
        EXPECT_EQ(Lines(), matching("Buffer")) << version;
        p = nullptr;
    }
}

TEST(GL1PrimitiveCalls, TextureScaleAndBiasLoadTheTextureMatrix) {
    startDriver();
    StubBackEndContext context;
    lang::Ptr<gr::GL1_Primitive> p = new gr::GL1_Primitive(
        &context, gr::Primitive::PRIM_TRIANGLES, format({{VF::DT_POSITION, VF::V3_32}, {VF::DT_TEX1, VF::V2_32}}), 3,
        0, 4);
    // The x component scales both coordinates and y and z are their biases, so the loaded
    // column-major matrix has 2 on the diagonal and 0.5, 0.25 as its translation.
    p->setVertexTextureCoordinateScaleBias(float4(2, 0.5f, 0.25f, 0));
    glfake::clearCalls();
    p->render();
    // DT_TEX1 selects texture unit 1 (0x84c1) and the texture matrix mode (0x1702) before the
    // load.
    EXPECT_EQ(Lines({"glActiveTexture(0x84c1)", "glMatrixMode(0x1702)",
                     "glLoadMatrixf(2 0 0 0, 0 2 0 0, 0 0 1 0, 0.5 0.25 0 1)"}),
              Lines({matching("glActiveTexture")[0], matching("glMatrixMode")[0], matching("glLoadMatrixf")[0]}));
}

TYPED_TEST(PrimitiveCalls, SortingShaderRewritesTheIndicesBeforeEachDraw) {
    auto p = this->make(format({{VF::DT_POSITION, VF::V3_32}}), 6, 6);
    const float4 corners[6] = {float4(-1, 0, 2, 0), float4(1, 0, 2, 0), float4(0, 1, 2, 0),
                               float4(-1, 0, 9, 0), float4(1, 0, 9, 0), float4(0, 1, 9, 0)};
    p->setVertexPositions(0, corners, 6);
    const int index[6] = {0, 1, 2, 3, 4, 5};
    p->setIndices(0, index, 6);
    lang::Ptr<StubShader> shader = new StubShader;
    p->setShader(shader);
    // With SORT_NONE the indices stay as they were set.
    shader->sortMode = gr::Shader::SORT_NONE;
    p->render();
    int stored[6];
    p->getIndices(0, stored, 6);
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 5}), std::vector<int>(stored, stored + 6));
    // From the context's default camera position the triangle at depth 9 is the farther one and is
    // moved ahead of the one at depth 2.
    shader->sortMode = gr::Shader::SORT_BACKTOFRONT;
    p->render();
    p->getIndices(0, stored, 6);
    EXPECT_EQ(std::vector<int>({3, 4, 5, 0, 1, 2}), std::vector<int>(stored, stored + 6));
    // The camera moves behind the far triangle: the next draw sorts again.
    this->context.sortCameraPosition = float4(0, 0, 20, 0);
    // From z 20 the triangle at depth 2 is 18 away and the one at depth 9 only 11, so the first
    // triangle leads again.
    p->render();
    p->getIndices(0, stored, 6);
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 5}), std::vector<int>(stored, stored + 6));

    auto strip = this->make(format({{VF::DT_POSITION, VF::V3_32}}), 6, 6, 4, gr::Primitive::PRIM_TRIANGLESTRIP);
    strip->setVertexPositions(0, corners, 6);
    strip->setIndices(0, index, 6);
    strip->setShader(shader);
    strip->render();
    strip->getIndices(0, stored, 6);
    // The triangle strip keeps its index order under the same sorting shader.
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 5}), std::vector<int>(stored, stored + 6));
}
