#ifndef HGR_LINES_H
#define HGR_LINES_H

#include <hgr/Visual.h>
#include <lang/String.h>
#include <math/float4.h>

namespace hgr {

/**
 * Coloured line segments in the node's local space, drawn through one
 * dynamic line primitive of the context, with generators for a basis, a
 * wire box, sphere and cylinder. Paths are integer pairs kept for scene
 * files; they are not drawn.
 */
class Lines : public Visual {
public:
    struct Line {
        math::float3 start;
        math::float3 end;
        math::float4 startColor;
        math::float4 endColor;
    };

    struct Path {
        int first;
        int second;
    };

    /** Without a context, or on the software renderer, the node is disabled and has no shader. */
    Lines(gr::Context* context, const lang::String& shaderName);
    Lines(const Lines& other);

    Node* clone() const override;

    void addLine(const math::float3& start, const math::float3& end, const math::float4& startColor,
                 const math::float4& endColor);
    void addLine(const math::float3& start, const math::float3& end, const math::float4& color);
    void addPath(int first, int second);

    // Generators: every point goes through tm.
    /** The three axes of tm, length long, red, green and blue with alpha 0. */
    void addBasis(const math::float3x4& tm, float length);
    void addBox(const math::float3x4& tm, const math::float3& min, const math::float3& max,
                const math::float4& color);
    /** Circles in the local XY and YZ planes, segments / 2 steps each. */
    void addSphere(const math::float3x4& tm, float radius, const math::float4& color, int segments);
    /** Bottom ring, top ring and side per step; stands on XZ, rises along +Y. */
    void addCylinder(const math::float3x4& tm, float radius, float height, const math::float4& color,
                     int segments);

    void removeLines();
    /** Sizes the dynamic primitive for lines segments and makes room in both lists. */
    void reserve(int lines, int paths);

    int lines() const { return m_lines.size(); }
    int paths() const { return m_paths.size(); }
    const Line& getLine(int index) const { return m_lines[index]; }
    const Path& getPath(int index) const { return m_paths[index]; }
    int maxLines() const { return m_maxLines; }
    gr::Shader* shader() const { return m_shader; }

    void render(gr::Context* context, Camera* camera, int priority) override;
    void getShaders(lang::Array<gr::Shader*>& shaders) override;
    /** The box over all points; the radius stays, so lines are not culled unless given one. */
    void computeBound() override;

private:
    lang::Ptr<gr::Shader> m_shader;
    lang::Array<Line> m_lines;
    lang::Array<Path> m_paths;
    int m_maxLines;
};

} // namespace hgr

#endif
