#ifndef ZO3D_TESTS_TESTPRIMITIVE_H
#define ZO3D_TESTS_TESTPRIMITIVE_H

#include <gr/DIPrimitive.h>
#include <gr/GraphicsException.h>
#include "ImageTestUtil.h"
#include <lang/Ptr.h>

#include <string>
#include <vector>

namespace primtest {

/** The storage alone: a triangle list that draws nothing. */
class TestPrimitive : public gr::DIPrimitive {
public:
    TestPrimitive(const gr::VertexFormat& format, int vertices, int indices) { setFormat(format, vertices, indices); }
    void setShader(gr::Shader*) override {}
    void render() override {}
    PrimType type() const override { return PRIM_TRIANGLES; }
    gr::Shader* shader() const override { return nullptr; }
};

typedef lang::Ptr<TestPrimitive> PrimitivePtr;

inline PrimitivePtr makePrimitive(const gr::VertexFormat& format, int vertices, int indices) {
    return PrimitivePtr(new TestPrimitive(format, vertices, indices));
}

/** The message of the GraphicsException that f throws, or imgtest's "<nothing thrown>". */
template <class F>
std::string thrownMessage(F f) {
    return imgtest::thrownMessage<gr::GraphicsException>(f);
}

inline std::vector<int> indicesOf(const gr::DIPrimitive& p) {
    std::vector<int> out(size_t(p.indices()));
    p.getIndices(0, out.data(), p.indices());
    return out;
}

} // namespace primtest

#endif
