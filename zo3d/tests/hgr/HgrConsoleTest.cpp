/*
 * Tests for Console, which queues text and images and draws them through a fake context. put and
 * printf lay characters out on a grid: x advances by 9 per character and a newline moves down 12.
 * render draws each glyph page texture in use and each image through one pooled dynamic triangle
 * primitive. The fixture finds that primitive again and reads the recorded vertex streams back
 * into Vertex. Queued items survive any number of renders until clear, and a shader's begin()
 * calls serve as the count of draws.
 */
#include "FakeContext.h"
#include "SceneGraphTestUtil.h"

#include <hgr/Console.h>
#include <lang/Exception.h>
#include <lang/UTFConverter.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using hgr::Console;
using scenetest::named;

namespace {

// The layout follows the format primitive() asks for: a transformed position of four floats, four
// colour bytes, and two texture coordinates.
struct Vertex {
    float x, y, z, w;
    unsigned char color[4];
    float s, t;
};

class HgrConsole : public ::testing::Test {
protected:
    lang::Ptr<FakeContext> context = new FakeContext;
    lang::Ptr<FakeTexture> font = new FakeTexture(128, 192, gr::SurfaceFormat::A8R8G8B8);
    lang::Ptr<Console> console = new Console(context, font, 8, 12, 1, "console-test");

    FakeShader* shader() const { return context->shaders.back(); }

    /** The pooled triangle primitive the console draws with. */
    FakePrimitive* primitive() const {
        // Asking with the same type and format is expected to return the pooled primitive the
        // console already drew with, along with its recorded renders.
        gr::VertexFormat format;
        format.addTransformedPosition(gr::VertexFormat::V4_32)
            .addDiffuse(gr::VertexFormat::V4_8)
            .addTextureCoordinate(gr::VertexFormat::V2_32);
        return static_cast<FakePrimitive*>(
            context->getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, format, 0, 0));
    }

    /** Vertex i of a render of the primitive. */
    static Vertex vertex(const FakePrimitive::Render& render, int i) {
        Vertex v;
        const auto& positions = render.streams.at(gr::VertexFormat::DT_POSITIONT);
        const auto& colors = render.streams.at(gr::VertexFormat::DT_DIFFUSE);
        const auto& uvs = render.streams.at(gr::VertexFormat::DT_TEX0);
        // Each stream is stored separately, with 16, 4 and 8 bytes per vertex respectively.
        std::memcpy(&v.x, positions.data() + size_t(i) * 16, 16);
        std::memcpy(v.color, colors.data() + size_t(i) * 4, 4);
        std::memcpy(&v.s, uvs.data() + size_t(i) * 8, 8);
        return v;
    }

    int draws() const {
        int n = 0;
        for (const std::string& call : shader()->calls)
            n += call == "begin()";
        return n;
    }
};

std::string utf8(int code) {
    char bytes[8] = {};
    int written = 0;
    // At most 8 bytes are written, and written gives the length of the encoded code point.
    lang::UTFConverter(lang::UTFConverter::ENCODING_UTF8).encode(bytes, bytes + 8, &written, code);
    return std::string(bytes, size_t(written));
}

} // namespace

TEST_F(HgrConsole, LaysTextOutOnTheCellGrid) {
    console->put(10, 20, "ab\ncd");
    const struct {
        float x, y;
        int code;
    } expected[] = {{10, 20, 'a'}, {19, 20, 'b'}, {28, 20, 0}, {10, 32, 'c'}, {19, 32, 'd'}};
    ASSERT_EQ(5, console->text().size());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(expected[i].x, console->text()[i].x) << i;
        EXPECT_EQ(expected[i].y, console->text()[i].y) << i;
        EXPECT_EQ(expected[i].code, console->text()[i].code) << i;
    }
    EXPECT_EQ(28, console->cursorX());
    EXPECT_EQ(32, console->cursorY());

    // White space advances, a byte that does not decode leaves the cursor, printf goes on at the cursor.
    console->clear();
    // The literal is split so that the hex escape \xff cannot swallow the x that follows it.
    console->put(0, 0, "\t \xff" "x");
    console->printf("%d", 7);
    // Tab and space each record code 0 and advance 9. The undecodable byte records code 0 at 18
    // without advancing, so x lands at 18 as well, and printf's 7 lands at 27.
    const float xs[] = {0, 9, 18, 18, 27};
    const int codes[] = {0, 0, 0, 'x', '7'};
    ASSERT_EQ(5, console->text().size());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(xs[i], console->text()[i].x) << i;
        EXPECT_EQ(codes[i], console->text()[i].code) << i;
    }
    console->printf(3, 4, "%s", "z");
    EXPECT_EQ(3, console->text()[5].x);
    EXPECT_EQ(4, console->text()[5].y);
}

TEST_F(HgrConsole, GlyphsComeFromTheirPageCell) {
    lang::Ptr<FakeTexture> page = new FakeTexture(256, 256, gr::SurfaceFormat::A8R8G8B8);
    // Page 0x26 is meant to hold code points 0x2600 to 0x26FF.
    console->addPage(page, 0x26);
    console->put(4, 6, ("A" + utf8(0x263A)).c_str());
    console->render(context);
    ASSERT_EQ(2u, primitive()->renders.size());
    const struct {
        gr::Texture* texture;
        float x, y, s, t, pageWidth, pageHeight;
    } expected[] = {
        {font, 4.5f, 6.5f, 1 * 8.f / 128, 4 * 12.f / 192, 128, 192},
        {page, 13.5f, 6.5f, 10 * 8.f / 256, 3 * 12.f / 256, 256, 256},
    };
    for (int d = 0; d < 2; ++d) {
        const FakePrimitive::Render& render = primitive()->renders[size_t(d)];
        const auto& e = expected[d];
        EXPECT_EQ(6, render.vertexRangeEnd);
        EXPECT_EQ(e.texture, render.values.at("BASEMAP").texture);
        const float ds = 8 / e.pageWidth;
        const float dt = 12 / e.pageHeight;
        // Two triangles per glyph: (0,0), (8,0), (8,12) and (0,0), (8,12), (0,12), with texture
        // coordinates spanning one cell.
        const float corners[6][4] = {{0, 0, 0, 0}, {8, 0, ds, 0}, {8, 12, ds, dt},
                                     {0, 0, 0, 0}, {8, 12, ds, dt}, {0, 12, 0, dt}};
        for (int i = 0; i < 6; ++i) {
            const Vertex v = vertex(render, i);
            EXPECT_FLOAT_EQ(e.x + corners[i][0], v.x);
            EXPECT_FLOAT_EQ(e.y + corners[i][1], v.y);
            EXPECT_FLOAT_EQ(0.0001f, v.z);
            EXPECT_FLOAT_EQ(1, v.w);
            EXPECT_EQ(0, std::memcmp(v.color, "\xff\xff\xff\xff", 4));
            EXPECT_FLOAT_EQ(e.s + corners[i][2], v.s) << d << " " << i;
            EXPECT_FLOAT_EQ(e.t + corners[i][3], v.t) << d << " " << i;
        }
    }
}

TEST_F(HgrConsole, SkipsGlyphsWithoutAPageTexture) {
    console->addPage(nullptr, 1);
    // Only page 0 and an empty page 1 exist, so only B has a texture and just one glyph is drawn.
    console->put(0, 0, (utf8(0x141) + utf8(0x541) + "B").c_str()); // page 1 empty, page 5 beyond the list
    EXPECT_EQ(2, console->pages());
    console->render(context);
    EXPECT_EQ(1, draws());
    EXPECT_EQ(6, primitive()->renders.back().vertexRangeEnd);
}

TEST_F(HgrConsole, ImagesFollowTheTextWithoutHalfPixels) {
    lang::Ptr<FakeTexture> picture = new FakeTexture(64, 32, gr::SurfaceFormat::A8R8G8B8);
    console->drawImage(5, 7, picture);
    console->stretchImage(0, 0, 100, 50, gr::Rect(16, 8, 48, 24), picture);
    console->drawImage(1, 1, nullptr);
    console->put(0, 0, "A");
    console->render(context);
    ASSERT_EQ(3u, primitive()->renders.size());
    // Text is drawn first even though it was put after the images, and the null image draws
    // nothing.
    EXPECT_EQ(font.ptr(), primitive()->renders[0].values.at("BASEMAP").texture);
    const struct {
        float x0, y0, x1, y1, s0, t0, s1, t1;
    } expected[] = {{5, 7, 69, 39, 0, 0, 1, 1}, {0, 0, 100, 50, 0.25f, 0.25f, 0.75f, 0.75f}};
    for (int d = 0; d < 2; ++d) {
        const FakePrimitive::Render& render = primitive()->renders[size_t(d + 1)];
        EXPECT_EQ(picture.ptr(), render.values.at("BASEMAP").texture);
        EXPECT_EQ(6, render.vertexRangeEnd);
        const Vertex first = vertex(render, 0);
        const Vertex third = vertex(render, 2);
        EXPECT_EQ(expected[d].x0, first.x);
        EXPECT_EQ(expected[d].y0, first.y);
        EXPECT_EQ(expected[d].x1, third.x);
        EXPECT_EQ(expected[d].y1, third.y);
        EXPECT_EQ(expected[d].s0, first.s);
        EXPECT_EQ(expected[d].t0, first.t);
        EXPECT_EQ(expected[d].s1, third.s);
        EXPECT_EQ(expected[d].t1, third.t);
    }
}

TEST_F(HgrConsole, PrintfCutsItsOutputAt1999Bytes) {
    const std::string text(5000, 'x');
    console->printf("%s", text.c_str());
    EXPECT_EQ(1999, console->text().size());
    // The cursor has advanced 9 for each of the 1999 characters kept.
    EXPECT_EQ(1999 * 9, console->cursorX());
}

TEST_F(HgrConsole, DrawsEveryPageInUse) {
    std::string text;
    int pages = 0;
    // Each page gets one glyph from its own range, so all 1500 pages are in use.
    for (int page = 1; pages < 1500; ++page) {
        console->addPage(font, page);
        text += utf8(page * 256 + 'A');
        ++pages;
    }
    console->put(0, 0, text.c_str());
    console->render(context);
    EXPECT_EQ(1500, draws());
}

TEST_F(HgrConsole, QueuesStayUntilClearWhichKeepsThePages) {
    lang::Ptr<FakeTexture> picture = new FakeTexture(16, 16, gr::SurfaceFormat::A8R8G8B8);
    console->addPage(font, 2);
    console->put(0, 0, "Hi");
    console->drawImage(0, 0, picture);
    console->render(context);
    console->render(context);
    // Each render draws the text page and the image once, which gives 4 over two renders; after
    // clear a render adds nothing.
    EXPECT_EQ(4, draws());
    console->clear();
    console->render(context);
    EXPECT_EQ(4, draws());
    EXPECT_EQ(0, console->cursorX());
    // Pages 0 to 2 stay registered after clear.
    EXPECT_EQ(3, console->pages());
    EXPECT_EQ(font.ptr(), console->getPage(2));
}

TEST_F(HgrConsole, RefusesANegativePageIndex) {
    try {
        console->addPage(font, -1);
        FAIL();
    } catch (const lang::Exception& e) {
        EXPECT_STREQ("Invalid console page index -1", e.getMessage().format().c_str());
    }
    // The refused call must not grow the page list.
    EXPECT_EQ(1, console->pages());
}

TEST_F(HgrConsole, TheVisualFormDrawsOnlyItsPriority) {
    console->put(0, 0, "A");
    shader()->priorityValue = 2;
    // Given a priority, the visual form draws only when it matches its shader's priority, here 2.
    console->render(context, nullptr, 1);
    EXPECT_EQ(0, draws());
    console->render(context, nullptr, 2);
    EXPECT_EQ(1, draws());
    console->setBoundRadius(3);
    console->computeBound();
    // The computed bound reaches 1e10 whatever bound radius was set.
    EXPECT_EQ(1e10f, console->boundBoxMax().x);
    EXPECT_EQ(hgr::Node::NODE_CONSOLE, console->classId());
    lang::Ptr<Console> copy = static_cast<Console*>(console->clone());
    EXPECT_EQ(1, copy->text().size());
    lang::Array<gr::Shader*> shaders;
    copy->getShaders(shaders);
    EXPECT_EQ(shader(), shaders[0]);
}
