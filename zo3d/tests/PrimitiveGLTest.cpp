// Primitives of both back ends on the real driver, against pictures made by ImageMagick.

#include "BackEndDriverTestUtil.h"
#include "LinkedProgram.h"
#include "StubBackEndContext.h"

using gr::VertexFormat;
using imgtest::Bytes;
using math::float4;
using namespace betest;

namespace {

typedef VertexFormat VF;

// Typed fixture, so each TYPED_TEST below runs once for every back end in BackEnds.
template <class B> class PrimitiveDriver : public BackEndDriver<B> {};
TYPED_TEST_SUITE(PrimitiveDriver, BackEnds, BackEndNames);

class GL1PrimitiveDriver : public BackEndDriver<GL1> {};

// Passes each vertex's diffuse colour through unchanged, so every covered pixel takes exactly the
// colour given to its vertices.
const char* const VERTEX_SHADER = "#version 120\n"
                                  "attribute vec4 DT_POSITION;\n"
                                  "attribute vec4 DT_DIFFUSE;\n"
                                  "varying vec4 colour;\n"
                                  "void main() { gl_Position = DT_POSITION; colour = DT_DIFFUSE; }\n";
const char* const PIXEL_SHADER = "#version 120\n"
                                 "varying vec4 colour;\n"
                                 "void main() { gl_FragColor = colour; }\n";

/** Makes a position-and-colour program current for GL2 draws; nothing for GL1. */
class DrawProgram {
public:
    // The fixed-function back end draws without a program, so m_program stays null and the
    // destructor skips the unbinding.
    explicit DrawProgram(bool fixedFunction) {
        if (fixedFunction)
            return;
        m_program = linkProgram(VERTEX_SHADER, PIXEL_SHADER);
        gr::GL_State::useProgram(m_program->getProgramObject());
        m_program->begin();
    }
    // Undoes the constructor in reverse order: end() first, then program 0 is made current.
    ~DrawProgram() {
        if (!m_program)
            return;
        m_program->end();
        gr::GL_State::useProgram(0);
    }

private:
    lang::Ptr<gr::GL_Shader_Platform> m_program;
};

/** The corners of a clip-space rectangle: top-left, top-right, bottom-left, bottom-right. */
std::vector<float4> quad(float left, float top, float right, float bottom) {
    // With this order, the index triples {0, 2, 1} and {1, 2, 3} used below cover the rectangle as
    // two triangles.
    return {float4(left, top, 0, 1), float4(right, top, 0, 1), float4(left, bottom, 0, 1), float4(right, bottom, 0, 1)};
}

// Reports any vertex array still enabled after a draw: every generic attribute array, plus the
// fixed-function vertex, normal, colour and per-unit texture-coordinate arrays.
bool anyArrayEnabled() {
    GLint attributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    for (int i = 0; i < attributes; ++i) {
        GLint enabled = 0;
        glGetVertexAttribiv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        if (enabled)
            return true;
    }
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &units);
    GLint active = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &active);
    bool any = glIsEnabled(GL_VERTEX_ARRAY) || glIsEnabled(GL_NORMAL_ARRAY) || glIsEnabled(GL_COLOR_ARRAY);
    for (int u = 0; u < units; ++u) {
        glClientActiveTexture(GLenum(GL_TEXTURE0 + u));
        any = any || glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    }
    // The loop switched the client active texture unit, so the unit read on entry is restored
    // before returning.
    glClientActiveTexture(GLenum(active));
    return any;
}

} // namespace

TYPED_TEST(PrimitiveDriver, QuadMatchesImageMagick) {
    const TempFolder dir;
    // ImageMagick's rectangle 10,20 29,29 is inclusive, so its pixel edges are x 10..30 and y
    // 20..30 on the 64 x 48 frame. In clip space x = 10/64*2-1 = -0.6875 and 30/64*2-1 = -0.0625,
    // and y = 1-40/48 and 1-60/48 = -0.25, which is exactly what target holds.
    const Bytes expected =
        convertOutput(dir, "-size 64x48 xc:black -fill '#FF8040' -draw 'rectangle 10,20 29,29'", "rgb");
    // The rectangle's pixels 10..29 x 20..29 in clip space.
    const std::vector<float4> target = quad(-0.6875f, 1 - 40.f / 48, -0.0625f, -0.25f);
    // A second rectangle in the upper right that must not appear; only the indexed case stores it,
    // and its index range has to skip it.
    const std::vector<float4> elsewhere = quad(0.5f, 0.9f, 0.9f, 0.5f);
    // Channels run 0..255 and equal #FF8040, the fill colour in the expected picture.
    const float4 orange(255, 128, 64, 255);
    const struct {
        const char* name;
        VF::DataFormat positions;
        bool indexed;
    } cases[] = {{"arrays", VF::V3_32, false}, {"index range", VF::V3_32, true}, {"half positions", VF::V3_16F, false}};
    StubBackEndContext context;
    // Made once and kept current for all three cases; for the fixed-function back end it does
    // nothing.
    DrawProgram program(TypeParam::FIXED_FUNCTION);
    for (const auto& c : cases) {
        VF format;
        format.addPosition(c.positions).addDiffuse(VF::V4_8);
        lang::Ptr<typename TypeParam::Primitive> p;
        if (c.indexed) {
            // Two quads; the index range [6, 12) picks the second.
            p = new typename TypeParam::Primitive(&context, gr::Primitive::PRIM_TRIANGLES, format, 8, 12, 4);
            p->setVertexPositions(0, elsewhere.data(), 4);
            p->setVertexPositions(4, target.data(), 4);
            // Counter-clockwise, the front faces of the OpenGL 2.0 back end's culling.
            const int index[12] = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
            p->setIndices(0, index, 12);
            // Drawing starts at index 6, so the first six indices (the quad at elsewhere) are
            // skipped and only target is drawn.
            p->setIndexRangeBegin(6);
        } else {
            p = new typename TypeParam::Primitive(&context, gr::Primitive::PRIM_TRIANGLES, format, 6, 0, 4);
            // The same winding as the index list: top-left, bottom-left, top-right, then
            // top-right, bottom-left, bottom-right.
            const float4 corners[6] = {target[0], target[2], target[1], target[1], target[2], target[3]};
            p->setVertexPositions(0, corners, 6);
        }
        for (int v = 0; v < p->vertices(); ++v)
            p->setVertexDiffuseColors(v, &orange, 1);
        TypeParam::State::setClearColor(0, 0, 0, 1);
        // Cleared before each case, so pixels left by an earlier case cannot make a later one
        // pass.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        p->render();
        EXPECT_EQ(expected, windowRgb(this->surface().readBack())) << c.name;
        // The draw must leave no client or attribute array enabled behind it.
        EXPECT_FALSE(anyArrayEnabled()) << c.name;
    }
}

// Also run under apitrace by tests/ext/primitive_apitrace.sh, which counts its uploads and draw.
TEST_F(GL1PrimitiveDriver, BufferObjects) {
    StubBackEndContext context;
    VF format;
    format.addPosition(VF::V3_32).addDiffuse(VF::V4_8).addTextureCoordinate(VF::V2_32);
    lang::Ptr<gr::GL1_Primitive> p = new gr::GL1_Primitive(&context, gr::Primitive::PRIM_TRIANGLES, format, 8, 12, 2);
    ASSERT_EQ(2, p->usage());
    {
        // Every write is made under a write lock, and the lock ends with the block before the
        // buffer objects are read back.
        gr::ContextObject::Lock lock(p, gr::ContextObject::LOCK_WRITE);
        std::vector<float4> corners = quad(0.5f, 0.9f, 0.9f, 0.5f);
        const std::vector<float4> target = quad(-0.6875f, 1 - 40.f / 48, -0.0625f, -0.25f);
        corners.insert(corners.end(), target.begin(), target.end());
        p->setVertexPositions(0, corners.data(), 8);
        // Texture coordinates reuse the position array, so the texture stream gets data of its own
        // to compare.
        p->setVertexTextureCoordinates(0, 0, corners.data(), 8);
        const float4 orange(255, 128, 64, 255);
        for (int v = 0; v < 8; ++v)
            p->setVertexDiffuseColors(v, &orange, 1);
        const int index[12] = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
        p->setIndices(0, index, 12);
    }
    // For each stream, the first pitch*8 bytes of its buffer object (8 vertices) must equal the
    // CPU copy returned by getVertexDataPtr.
    for (VF::DataType type : {VF::DT_POSITION, VF::DT_DIFFUSE, VF::DT_TEX0}) {
        unsigned char* data;
        int pitch;
        p->getVertexDataPtr(type, &data, &pitch);
        Bytes stored(size_t(pitch * 8));
        glBindBuffer(GL_ARRAY_BUFFER, p->vertexBuffer(type));
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(stored.size()), stored.data());
        EXPECT_EQ(Bytes(data, data + stored.size()), stored) << VF::toString(type);
    }
    unsigned short* index;
    int size;
    p->getIndexDataPtr(&index, &size);
    // 12 indices of unsigned short take 24 bytes.
    Bytes stored(24);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p->indexBuffer());
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 24, stored.data());
    EXPECT_EQ(Bytes(reinterpret_cast<uint8_t*>(index), reinterpret_cast<uint8_t*>(index) + 24), stored);
    // Unbinds both targets, so the render below does not run with the test's bindings still in
    // place.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    // A read lock uploads nothing (the trace shows it); the draw reads the buffers.
    { gr::ContextObject::Lock lock(p, gr::ContextObject::LOCK_READ); }
    // Skips the six indices of the first quad, as in the indexed typed case.
    p->setIndexRangeBegin(6);
    gr::GL1_State::setClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    p->render();
    const TempFolder dir;
    EXPECT_EQ(convertOutput(dir, "-size 64x48 xc:black -fill '#FF8040' -draw 'rectangle 10,20 29,29'", "rgb"),
              windowRgb(surface().readBack()));
    EXPECT_FALSE(anyArrayEnabled());
}
