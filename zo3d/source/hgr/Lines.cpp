/*
 * A line-drawing node that collects lines with a colour at each end, in local space, and has
 * helpers for axes, boxes, circle-based spheres and cylinders. render writes the lines into one
 * dynamic line primitive each frame and sets the camera matrices on the shader. Without a context,
 * or on the software platform, the node gets no shader and is disabled.
 */
#include <hgr/Lines.h>

#include "BegunShader.h"
#include "VectorOps.h"

#include <gr/Context.h>
#include <hgr/Camera.h>

#include <algorithm>
#include <cmath>

namespace hgr {

namespace {

const float TWO_PI = 6.2831853f;

template <class T>
void growCapacity(lang::Array<T>& items, int n) {
    if (n > items.capacity())
        items.setNewCapacity(n);
}

/**
 * The four colour bytes as the back end reads them: blue, green, red, alpha;
 * red first on the fixed-function back end, whose colour arrays have no other order.
 */
math::float4 colorBytes(const math::float4& c, bool redFirst) {
    // Example: opaque red (1, 0, 0, 1) gives (0, 0, 255, 255) normally and (255, 0, 0, 255) on
    // GL1.
    return redFirst ? math::float4(c.x * 255, c.y * 255, c.z * 255, c.w * 255)
                    : math::float4(c.z * 255, c.y * 255, c.x * 255, c.w * 255);
}

} // namespace

Lines::Lines(gr::Context* context, const lang::String& shaderName) : m_maxLines(0) {
    setClassId(NODE_LINES);
    if (context && context->platform() != gr::Context::PLATFORM_SW)
        m_shader = context->createShader(shaderName, 0);
    else
        setEnabled(false);
}

Lines::Lines(const Lines& other)
    : Visual(other), m_shader(other.m_shader), m_lines(other.m_lines), m_paths(other.m_paths),
      m_maxLines(other.m_maxLines) {}

Node* Lines::clone() const {
    return new Lines(*this);
}

void Lines::addLine(const math::float3& start, const math::float3& end, const math::float4& startColor,
                    const math::float4& endColor) {
    m_lines.add(Line{start, end, startColor, endColor});
}

void Lines::addLine(const math::float3& start, const math::float3& end, const math::float4& color) {
    addLine(start, end, color, color);
}

void Lines::addPath(int first, int second) {
    m_paths.add(Path{first, second});
}

void Lines::addBasis(const math::float3x4& tm, float length) {
    const math::float3 origin = column(tm, 3);
    // The x, y and z axes are red, green and blue, each with zero alpha.
    const math::float4 colors[3] = {math::float4(1, 0, 0, 0), math::float4(0, 1, 0, 0), math::float4(0, 0, 1, 0)};
    for (int j = 0; j < 3; ++j)
        addLine(origin, origin + column(tm, j) * length, colors[j]);
}

void Lines::addBox(const math::float3x4& tm, const math::float3& min, const math::float3& max,
                   const math::float4& color) {
    // Corners 0 to 3 lie on the min.z face and 4 to 7 on the max.z face, in the same winding, so
    // the edges are four per face plus four joining the faces.
    const math::float3 corners[8] = {
        tm.transform(math::float3(min.x, max.y, min.z)), tm.transform(math::float3(max.x, max.y, min.z)),
        tm.transform(math::float3(max.x, min.y, min.z)), tm.transform(math::float3(min.x, min.y, min.z)),
        tm.transform(math::float3(min.x, max.y, max.z)), tm.transform(math::float3(max.x, max.y, max.z)),
        tm.transform(math::float3(max.x, min.y, max.z)), tm.transform(math::float3(min.x, min.y, max.z)),
    };
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : edges)
        addLine(corners[edge[0]], corners[edge[1]], color);
}

void Lines::addSphere(const math::float3x4& tm, float radius, const math::float4& color, int segments) {
    // Draws two circles, one in the local XY plane and one in the YZ plane, with segments / 2
    // lines each; fewer than 2 segments draws nothing.
    const int n = segments / 2;
    if (n < 1)
        return;
    const float step = TWO_PI / float(n);
    float a = 0;
    for (int k = 0; k < n; ++k) {
        const float b = a + step;
        addLine(tm.transform(math::float3(radius * std::cos(a), radius * std::sin(a), 0)),
                tm.transform(math::float3(radius * std::cos(b), radius * std::sin(b), 0)), color);
        addLine(tm.transform(math::float3(0, radius * std::sin(a), radius * std::cos(a))),
                tm.transform(math::float3(0, radius * std::sin(b), radius * std::cos(b))), color);
        a = b;
    }
}

void Lines::addCylinder(const math::float3x4& tm, float radius, float height, const math::float4& color,
                        int segments) {
    // Each step adds one bottom-rim line, one top-rim line at height along local Y, and one
    // vertical line, so 3 * segments lines in all.
    if (segments < 1)
        return;
    const float step = TWO_PI / float(segments);
    float a = 0;
    for (int k = 0; k < segments; ++k) {
        const float b = a + step;
        const math::float3 p0 = tm.transform(math::float3(radius * std::cos(a), 0, radius * std::sin(a)));
        const math::float3 p1 = tm.transform(math::float3(radius * std::cos(b), 0, radius * std::sin(b)));
        const math::float3 p2 = tm.transform(math::float3(radius * std::cos(a), height, radius * std::sin(a)));
        const math::float3 p3 = tm.transform(math::float3(radius * std::cos(b), height, radius * std::sin(b)));
        addLine(p0, p1, color);
        addLine(p2, p3, color);
        addLine(p0, p2, color);
        a = b;
    }
}

void Lines::removeLines() {
    m_lines.clear();
    m_paths.clear();
}

void Lines::reserve(int lines, int paths) {
    // m_maxLines, rather than the current line count, sets the vertex count that render asks of
    // getDynamicPrimitive.
    m_maxLines = lines;
    growCapacity(m_lines, lines);
    growCapacity(m_paths, paths);
}

void Lines::getShaders(lang::Array<gr::Shader*>& shaders) {
    if (m_shader)
        shaders.add(m_shader);
}

void Lines::computeBound() {
    math::float3 min(MAX_BOUND, MAX_BOUND, MAX_BOUND);
    math::float3 max(-MAX_BOUND, -MAX_BOUND, -MAX_BOUND);
    // With no lines, the box is left at the inverted MAX_BOUND extremes.
    for (const Line& line : m_lines) {
        min = minimum(min, minimum(line.start, line.end));
        max = maximum(max, maximum(line.start, line.end));
    }
    setBoundBox(min, max);
}

void Lines::render(gr::Context* context, Camera* camera, int priority) {
    const int count = m_lines.size();
    // Draws only in the pass whose priority equals the shader's priority.
    if (!m_shader || count == 0 || m_shader->priority() != priority)
        return;
    const math::float3x4* world = camera->cachedTransform(this);
    if (!world)
        return; // not in the tree the camera gathered
    const bool n3d = context->platform() == gr::Context::PLATFORM_N3D;
    const bool redFirst = context->platform() == gr::Context::PLATFORM_GL1;
    // Raises m_maxLines to the current count when it is lower, so the primitive always has room
    // for every line.
    m_maxLines = std::max(m_maxLines, count);

    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32).addDiffuse(gr::VertexFormat::V4_8);
    lang::Ptr<gr::Primitive> primitive =
        context->getDynamicPrimitive(gr::Primitive::PRIM_LINES, format, m_maxLines * 2, 0);
    primitive->setVertexRangeBegin(0);
    // Two vertices per line; only the first count * 2 vertices are drawn.
    primitive->setVertexRangeEnd(count * 2);
    primitive->setShader(m_shader);
    {
        // The lock is scoped so the primitive is released before drawing.
        gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
        for (int i = 0; i < count; ++i) {
            const Line& line = m_lines[i];
            const math::float4 positions[2] = {math::float4(line.start, 1), math::float4(line.end, 1)};
            const math::float4 colors[2] = {colorBytes(line.startColor, redFirst),
                                            colorBytes(line.endColor, redFirst)};
            primitive->setVertexPositions(i * 2, positions, 2);
            primitive->setVertexDiffuseColors(i * 2, colors, 2);
        }
    }

    BegunShader shader(m_shader);
    if (shader.passes() < 1)
        return;
    // On N3D, TOTALTM is left unset and only the world and view matrices are supplied.
    if (!n3d)
        m_shader->setMatrix(gr::Shader::TOTALTM, camera->viewProjectionTransform() * *world);
    m_shader->setMatrix(gr::Shader::WORLDTM, math::float4x4(*world));
    m_shader->setMatrix(gr::Shader::VIEWTM, math::float4x4(camera->cachedViewTransform()));
    shader.drawPasses(primitive);
}

} // namespace hgr
