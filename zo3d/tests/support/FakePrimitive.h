#ifndef ZO_TESTS_FAKEPRIMITIVE_H
#define ZO_TESTS_FAKEPRIMITIVE_H

#include "FakeShader.h"

#include <gr/DIPrimitive.h>
#include <lang/Ptr.h>

#include <map>
#include <string>
#include <vector>

/**
 * A primitive whose render() draws nothing and keeps what a draw would have
 * used: the ranges, the bytes of every present stream and of the indices,
 * and the current shader's parameter values.
 */
class FakePrimitive : public gr::DIPrimitive {
public:
    struct Render {
        int vertexRangeBegin;
        int vertexRangeEnd;
        int indexRangeBegin;
        int indexRangeEnd;
        /** All elements of each present stream, by data type. */
        std::map<gr::VertexFormat::DataType, std::vector<unsigned char>> streams;
        std::vector<unsigned short> indices;
        gr::Shader* shader;
        /** Empty when the shader is not a FakeShader. */
        std::map<std::string, FakeShaderValue> values;
    };

    std::vector<Render> renders;
    int perspectiveCorrection = -1;

    FakePrimitive(PrimType type, const gr::VertexFormat& format, int vertices, int indices);

    void setShader(gr::Shader* shader) override { m_shader = shader; }
    void setPerspectiveCorrection(int level) override { perspectiveCorrection = level; }
    gr::Shader* shader() const override { return m_shader; }
    PrimType type() const override { return m_type; }
    void render() override;

private:
    PrimType m_type;
    lang::Ptr<gr::Shader> m_shader;
};

#endif
