/*
 * Implements a recording graphics context for tests: calls append their arguments to public logs,
 * and loads are served from in-memory tables that the test fills. Texture and shader loads log the
 * request, then throw io::IOException for names missing from textureFiles or a non-empty
 * shaderFiles. Each projection setter logs itself and passes its matrix to project. project turns
 * the matrix by the orientation when drawing to the window or an oriented FakeTexture, and keeps
 * the result for tests to read.
 */
#include "FakeContext.h"

#include <gr/GraphicsException.h>
#include <io/IOException.h>
#include <math/float3x3.h>

#include <cstdio>

namespace {

// Values are joined with ", " in %g form, so pi / 2 reads 1.5708 and 100 reads 100.
std::string numbers(const float* values, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%g", i == 0 ? "" : ", ", values[i]);
        out += number;
    }
    return out;
}

/** The turn about z that a projection gets for an orientation, as the OpenGL 2.0 context builds it. */
math::float4x4 orientationTurn(gr::Context::OrientationType orientation) {
    // Indexed by orientation & 3: orientations 0 to 3 give 0, -90, 180 and 90 degrees.
    const float halfPi = 1.57079632679489661923f;
    const float angles[] = {0, -halfPi, 2 * halfPi, halfPi};
    return math::float4x4(math::float3x3(math::float3(0, 0, 1), angles[orientation & 3]), math::float3(0, 0, 0));
}

// Rounds up to a multiple of 32: 6 gives 32, 40 gives 64, 32 and 0 stay as they are.
int roundUp32(int n) {
    return (n + 31) / 32 * 32;
}

} // namespace

// The viewport starts as the whole width by height surface.
FakeContext::FakeContext(int width, int height, OrientationType orientation)
    : StubContext(width, height, orientation), viewportRect(0, 0, width, height) {}

// An empty shaderFiles accepts any name; once filled, only listed names load. Each request is
// logged before the check, and created shaders are kept in shaders.
gr::Shader* FakeContext::createShader(const lang::String& name, int) {
    shaderRequests.push_back(name.c_str());
    if (!shaderFiles.empty() && !shaderFiles.count(name.c_str()))
        throw io::IOException(lang::Format("Failed to open {0}", name));
    shaders.push_back(new FakeShader(name));
    return shaders.back();
}

// The registered format name is turned into a SurfaceFormat, and the texture is named after the
// request.
gr::Texture* FakeContext::createTexture(const lang::String& name) {
    textureRequests.push_back(name.c_str());
    auto file = textureFiles.find(name.c_str());
    if (file == textureFiles.end())
        throw io::IOException(lang::Format("Failed to open {0}", name));
    auto* texture = new FakeTexture(file->second.width, file->second.height, gr::SurfaceFormat(file->second.format));
    texture->setName(name);
    return texture;
}

// Offscreen textures keep the usage flags, which loaded textures don't get.
gr::Texture* FakeContext::createTexture(int width, int height, int, const gr::SurfaceFormat& format, gr::Palette*,
                                        int usage) {
    return new FakeTexture(width, height, format, usage);
}

// Logged first; without fakeCubeTextures this throws GraphicsException, otherwise it returns a
// stub.
gr::CubeTexture* FakeContext::createCubeTexture(const lang::String& name) {
    cubeTextureRequests.push_back(name.c_str());
    if (!fakeCubeTextures)
        throw gr::GraphicsException(lang::Format("Cube textures not supported"));
    return new StubCubeTexture();
}

// Each primitive and its usage flags are appended to parallel vectors at the same index.
gr::Primitive* FakeContext::createPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format,
                                            int vertices, int indices, UsageFlags usage) {
    primitives.push_back(new FakePrimitive(type, format, vertices, indices));
    primitiveUsages.push_back(usage);
    return primitives.back();
}

// The first pooled primitive with the same type and vertex format and at least the requested
// vertices and indices is reused. Otherwise a new one is made with both counts rounded up to 32,
// so slightly larger later requests can share it.
gr::Primitive* FakeContext::getDynamicPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format,
                                                int vertices, int indices) {
    for (FakePrimitive* p : m_dynamicPrimitives) {
        if (p->type() == type && p->vertexFormat() == format && p->vertices() >= vertices && p->indices() >= indices)
            return p;
    }
    m_dynamicPrimitives.push_back(new FakePrimitive(type, format, roundUp32(vertices), roundUp32(indices)));
    return m_dynamicPrimitives.back();
}

// Every target is logged, null included, and kept for project; the current projection is not
// recomputed.
void FakeContext::setRenderTarget(gr::Texture* target) {
    renderTargets.push_back(target);
    m_renderTarget = target;
}

// The matrix is built by float4x4's own perspective setup, then turned as the target needs.
void FakeContext::setPerspectiveProjection(float fov, float front, float back, float aspect) {
    const float args[] = {fov, front, back, aspect};
    projectionCalls.push_back("setPerspectiveProjection(" + numbers(args, 4) + ")");
    math::float4x4 projection;
    projection.setPerspectiveProjection(fov, front, back, aspect);
    project(projection);
}

void FakeContext::setOrthographicProjection() {
    projectionCalls.push_back("setOrthographicProjection()");
    project(math::float4x4(1));
}

void FakeContext::setProjection(const math::float4x4& projection) {
    projectionCalls.push_back("setProjection(" + numbers(&projection.m[0][0], 16) + ")");
    project(projection);
}

// The turn applies only when the orientation is not 0 and the target is the window or a
// FakeTexture reporting oriented(). Any other texture makes dynamic_cast give null, so the
// projection stays unturned. The turn multiplies from the left.
void FakeContext::project(const math::float4x4& projection) {
    auto* target = dynamic_cast<FakeTexture*>(m_renderTarget.ptr());
    bool turn = orientation() != ORIENTATION_0 && (!m_renderTarget || (target && target->oriented()));
    m_projection = turn ? orientationTurn(orientation()) * projection : projection;
}

// Only records the call; nothing is cleared.
void FakeContext::clear(unsigned int color, bool clearColor, bool clearDepth, bool clearStencil) {
    clears.push_back({color, clearColor, clearDepth, clearStencil});
}
