/*
 * Tests the line-segment visual in two parts: the shape generators' segment counts and endpoints,
 * and how a draw turns the segments into one pooled line primitive with packed position and byte
 * colour streams. The fixture links the lines under a root that also holds a camera. Each draw
 * gathers the root's nodes, lets the camera cache their transforms and only then renders, since an
 * ungathered visual draws nothing. The fake context records shader requests and primitive renders,
 * so each test reads back what was drawn and which shader calls bracketed it.
 */
#include "FakeContext.h"
#include "SceneGraphTestUtil.h"

#include <gr/GraphicsException.h>
#include <hgr/Camera.h>
#include <hgr/Lines.h>
#include <hgr/PipeSetup.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using hgr::Camera;
using hgr::Lines;
using hgr::Node;
using scenetest::expectNear;
using scenetest::named;

namespace {

// As a single colour it gives both ends of a segment the same bytes, 255 in every channel.
const math::float4 WHITE(1, 1, 1, 1);

class HgrLines : public ::testing::Test {
protected:
    lang::Ptr<FakeContext> context = new FakeContext;
    lang::Ptr<Node> root = named("root");
    Camera* camera = named<Camera>("camera", root);
    // Built with the fixture's context and the shader name the tests expect in the context's
    // request list; root keeps it alive once the constructor links it.
    Lines* lines = new Lines(context, "lines-alpha");

    HgrLines() {
        lines->linkTo(root);
        // A moved visual and a camera off the origin make the TOTALTM check compare a real product
        // rather than an identity.
        lines->setPosition(math::float3(0, 0, 5));
        camera->setPosition(math::float3(1, 0, 0));
    }

    FakeShader* shader() const { return static_cast<FakeShader*>(lines->shader()); }

    // Gathering and transform caching must come before render: a visual the camera did not gather
    // draws nothing, as DrawsNothingWithoutShaderSegmentsPriorityOrGathering shows.
    void draw(int priority = 0) {
        lang::Array<Node*> nodes;
        hgr::PipeSetup::getNodes(root, nodes);
        camera->cacheTransforms(context, nodes);
        lines->render(context, camera, priority);
    }

    /** The pooled line primitive the context hands out. */
    FakePrimitive* primitive() const {
        gr::VertexFormat format;
        format.addPosition(gr::VertexFormat::V3_32).addDiffuse(gr::VertexFormat::V4_8);
        // Asking with the same primitive type and position-plus-8-bit-diffuse format the lines use
        // returns the pooled primitive they rendered into.
        return static_cast<FakePrimitive*>(context->getDynamicPrimitive(gr::Primitive::PRIM_LINES, format, 0, 0));
    }
};

} // namespace

TEST_F(HgrLines, GeneratorsAddTheirSegments) {
    // A half-radian turn about z plus a move to (3,4,5), so endpoint checks catch generators that
    // ignore rotation or translation.
    const math::float3x4 tm(math::float3x3(math::float3(0, 0, 1), 0.5f), math::float3(3, 4, 5));
    // Expected counts: a sphere with 1 step adds nothing while 16 steps give 16 segments; a
    // cylinder with 0 steps adds nothing and 6 steps give 18, three per step; a box gives 12 and a
    // basis 3.
    const struct {
        std::function<void(Lines&)> add;
        int segments;
    } cases[] = {
        {[&](Lines& l) { l.addSphere(tm, 2, WHITE, 1); }, 0},
        {[&](Lines& l) { l.addSphere(tm, 2, WHITE, 16); }, 16},
        {[&](Lines& l) { l.addCylinder(tm, 2, 3, WHITE, 0); }, 0},
        {[&](Lines& l) { l.addCylinder(tm, 2, 3, WHITE, 6); }, 18},
        {[&](Lines& l) { l.addBox(tm, math::float3(-1, -2, -3), math::float3(1, 2, 3), WHITE); }, 12},
        {[&](Lines& l) { l.addBasis(tm, 2); }, 3},
    };
    for (const auto& c : cases) {
        // Lines built with a null context still collect segments, so the generators are tested
        // without any renderer.
        Lines generated(nullptr, "");
        c.add(generated);
        EXPECT_EQ(c.segments, generated.lines());
    }

    Lines l(nullptr, "");
    l.addSphere(tm, 2, WHITE, 16);
    for (int i = 0; i < l.lines(); ++i) {
        // Every point on the sphere around tm's origin; the second of each pair in the local YZ plane.
        const math::float3 local = tm.inverse().transform(l.getLine(i).start);
        // The radius is checked in tm's local frame, so the inverse first undoes the half turn and
        // the (3,4,5) offset.
        EXPECT_NEAR(2, std::sqrt(local.x * local.x + local.y * local.y + local.z * local.z), 1e-5f);
        EXPECT_NEAR(0, i % 2 ? local.x : local.z, 1e-5f);
    }
    l.removeLines();
    l.addBox(tm, math::float3(-1, -2, -3), math::float3(1, 2, 3), WHITE);
    // Box segment 0 runs along x at y=+2, z=-3 from min x to max x, and segment 10 ends at
    // (1,-2,3); together they pin the edge order.
    expectNear(tm.transform(math::float3(-1, 2, -3)), l.getLine(0).start);
    expectNear(tm.transform(math::float3(1, 2, -3)), l.getLine(0).end);
    expectNear(tm.transform(math::float3(1, -2, 3)), l.getLine(10).end);
    l.removeLines();
    l.addCylinder(tm, 2, 3, WHITE, 6);
    expectNear(tm.transform(math::float3(2, 3, 0)), l.getLine(1).start); // top ring
    expectNear(tm.transform(math::float3(2, 3, 0)), l.getLine(2).end);   // side
    l.removeLines();
    l.addBasis(tm, 2);
    // Each basis axis starts at tm's translation; axis 1 ends 2 units along the turned local y and
    // its end colour is pure green.
    expectNear(math::float3(3, 4, 5), l.getLine(1).start);
    expectNear(tm.transform(math::float3(0, 2, 0)), l.getLine(1).end);
    EXPECT_TRUE(mathtest::near4(math::float4(0, 1, 0, 0), l.getLine(1).endColor));
}

TEST_F(HgrLines, DrawsColoursInBlueGreenRedAlphaOrder) {
    // A red-to-cyan segment whose alpha goes from 1 to 0, then a white one: two segments give the
    // vertex range 0 to 4.
    lines->addLine(math::float3(1, 2, 3), math::float3(4, 5, 6), math::float4(1, 0, 0, 1),
                   math::float4(0, 1, 1, 0));
    lines->addLine(math::float3(0, 0, 0), math::float3(0, 1, 0), WHITE);
    draw();
    EXPECT_EQ((std::vector<std::string>{"lines-alpha"}), context->shaderRequests);
    ASSERT_EQ(1u, primitive()->renders.size());
    const FakePrimitive::Render& render = primitive()->renders[0];
    EXPECT_EQ(0, render.vertexRangeBegin);
    EXPECT_EQ(4, render.vertexRangeEnd);
    EXPECT_EQ(lines->shader(), render.shader);
    const std::vector<unsigned char>& colors = render.streams.at(gr::VertexFormat::DT_DIFFUSE);
    // Bytes per vertex run blue, green, red, alpha: red (1,0,0,1) packs as 0,0,255,255 and cyan
    // with zero alpha as 255,255,0,0, then the white vertices follow.
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255}),
              std::vector<unsigned char>(colors.begin(), colors.begin() + 12));
    float positions[6];
    // The first six floats are the first segment's two ends, in the order they were added.
    std::memcpy(positions, render.streams.at(gr::VertexFormat::DT_POSITION).data(), sizeof positions);
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4, 5, 6}), std::vector<float>(positions, positions + 6));

    std::vector<std::string> calls;
    // Each call is cut at its first comma or closing bracket, so only the call and parameter name
    // are compared.
    for (const std::string& call : shader()->calls)
        calls.push_back(call.substr(0, call.find_first_of(",)")));
    EXPECT_EQ((std::vector<std::string>{"begin(", "setMatrix(TOTALTM", "setMatrix(WORLDTM", "setMatrix(VIEWTM",
                                        "beginPass(0", "endPass(", "end("}),
              calls);
    const math::float3x4 world = lines->worldTransform();
    // TOTALTM is the camera's view-projection multiplied by the lines' world transform, in that
    // order.
    const math::float4x4 total = camera->viewProjectionTransform() * world;
    EXPECT_EQ(std::vector<float>(&total.m[0][0], &total.m[0][0] + 16), shader()->values().at("TOTALTM").floats);
}

TEST_F(HgrLines, TheFixedFunctionBackEndGetsItsColoursRedFirst) {
    // On GL1 the same colours pack red first: red stays 255,0,0,255 and cyan with zero alpha
    // becomes 0,255,255,0.
    context->platformType = gr::Context::PLATFORM_GL1;
    lines->addLine(math::float3(1, 2, 3), math::float3(4, 5, 6), math::float4(1, 0, 0, 1),
                   math::float4(0, 1, 1, 0));
    draw();
    ASSERT_EQ(1u, primitive()->renders.size());
    const std::vector<unsigned char>& colors = primitive()->renders[0].streams.at(gr::VertexFormat::DT_DIFFUSE);
    EXPECT_EQ((std::vector<unsigned char>{255, 0, 0, 255, 0, 255, 255, 0}),
              std::vector<unsigned char>(colors.begin(), colors.begin() + 8));
}

TEST_F(HgrLines, DrawsNothingWithoutShaderSegmentsPriorityOrGathering) {
    // Each of the three draws must leave the shader untouched: no segments, priority 1 instead of
    // 0, and a visual the camera never gathered.
    draw(); // no segments
    lines->addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
    draw(1); // another priority
    lang::Ptr<Lines> loose = new Lines(context, "lines-alpha");
    loose->addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
    loose->render(context, camera, 0); // not gathered
    EXPECT_TRUE(shader()->calls.empty());
    EXPECT_TRUE(static_cast<FakeShader*>(loose->shader())->calls.empty());

    // On the SW platform, and with no context at all, no shader is made and the visual is
    // disabled; rendering the context-less one with a segment must not throw, and it lists no
    // shaders.
    context->platformType = gr::Context::PLATFORM_SW;
    Lines sw(context, "lines-alpha");
    EXPECT_FALSE(sw.enabled());
    EXPECT_EQ(nullptr, sw.shader());
    Lines none(nullptr, "lines-alpha");
    EXPECT_FALSE(none.enabled());
    EXPECT_EQ(nullptr, none.shader());
    none.addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
    none.render(context, camera, 0);
    lang::Array<gr::Shader*> shaders;
    none.getShaders(shaders);
    EXPECT_EQ(0, shaders.size());
}

TEST_F(HgrLines, TheDynamicPrimitiveGrowsWithTheLargestCount) {
    // Reserving sets the capacity that maxLines reports without adding any segments or paths.
    lines->reserve(5, 2);
    EXPECT_EQ(5, lines->maxLines());
    EXPECT_EQ(0, lines->lines());
    EXPECT_EQ(0, lines->paths());
    for (int i = 0; i < 7; ++i)
        lines->addLine(math::float3(0, 0, 0), math::float3(1, float(i), 0), WHITE);
    // Drawing 7 segments past a capacity of 5 grows it to 7, and the primitive then holds at least
    // 14 vertices, two per segment.
    draw();
    EXPECT_EQ(7, lines->maxLines());
    EXPECT_GE(primitive()->vertices(), 14);
    lines->removeLines();
    lines->addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
    // Capacity never shrinks: after clearing and adding one segment it stays 7, while the render
    // covers just 2 vertices.
    draw();
    EXPECT_EQ(7, lines->maxLines());
    EXPECT_EQ(2, primitive()->renders.back().vertexRangeEnd);
}

TEST_F(HgrLines, BoundCoversThePointsAndKeepsTheRadius) {
    // With no segments the box stays inverted at plus and minus 1e10, so any point shrinks it; the
    // radius stays at the maximum here and after adding a segment, and only the box follows the
    // points.
    lines->computeBound();
    expectNear(math::float3(1e10f, 1e10f, 1e10f), lines->boundBoxMin());
    expectNear(math::float3(-1e10f, -1e10f, -1e10f), lines->boundBoxMax());
    EXPECT_EQ(hgr::Visual::MAX_BOUND, lines->boundRadius());
    lines->addLine(math::float3(1, -2, 3), math::float3(-4, 5, 0), WHITE);
    lines->computeBound();
    // The box is the per-axis min and max over both ends: (1,-2,3) and (-4,5,0) give (-4,-2,0) to
    // (1,5,3).
    expectNear(math::float3(-4, -2, 0), lines->boundBoxMin());
    expectNear(math::float3(1, 5, 3), lines->boundBoxMax());
    EXPECT_EQ(hgr::Visual::MAX_BOUND, lines->boundRadius());
}

TEST_F(HgrLines, NoTotalOnN3dAndTheShaderEndsOnFailure) {
    lines->addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
    // On N3D the total transform is left unset, while WORLDTM is still passed.
    context->platformType = gr::Context::PLATFORM_N3D;
    draw();
    EXPECT_EQ(0u, shader()->values().count("TOTALTM"));
    EXPECT_EQ(1u, shader()->values().count("WORLDTM"));

    shader()->failBeginPass = true;
    shader()->calls.clear();
    // A failing beginPass must surface as GraphicsException yet still end the shader.
    EXPECT_THROW(draw(), gr::GraphicsException);
    EXPECT_EQ("end()", shader()->calls.back());
    shader()->failBeginPass = false;
    draw(); // the primitive was unlocked: it locks again
    // Two renders: the N3D draw and this one, with none from the failed draw.
    EXPECT_EQ(2u, primitive()->renders.size());
}

TEST_F(HgrLines, CopiesShareTheShader) {
    lines->addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
    lines->addPath(3, 4);
    lines->reserve(9, 0);
    // The clone keeps the class id, the segments, the paths and the reserved capacity, and points
    // at the very same shader object.
    lang::Ptr<Lines> copy = static_cast<Lines*>(lines->clone());
    EXPECT_EQ(Node::NODE_LINES, copy->classId());
    EXPECT_EQ(lines->shader(), copy->shader());
    EXPECT_EQ(1, copy->lines());
    EXPECT_EQ(4, copy->getPath(0).second);
    EXPECT_EQ(9, copy->maxLines());
}
