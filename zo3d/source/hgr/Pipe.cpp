/*
 * Draws a full-screen quad. createOverlayPrimitive builds a four-vertex triangle strip that spans
 * clip space from -1 to 1 with matching texture coordinates. renderOverlay binds an optional
 * texture as BASEMAP, attaches the shader and draws every pass of it.
 */
#include <hgr/Pipe.h>

#include "BegunShader.h"

#include <gr/Context.h>
#include <gr/ContextObject.h>
#include <gr/Texture.h>

#include <algorithm>

namespace hgr {

void Pipe::renderOverlay(gr::Primitive* primitive, gr::Shader* shader, gr::Texture* texture) {
    if (texture)
        shader->setTexture("BASEMAP", texture);
    primitive->setShader(shader);
    BegunShader begun(shader);
    begun.drawPasses(primitive);
}

lang::Ptr<gr::Primitive> Pipe::createOverlayPrimitive(gr::Context* context, int width, int height) {
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32).addTextureCoordinate(gr::VertexFormat::V2_32);
    lang::Ptr<gr::Primitive> overlay =
        context->createPrimitive(gr::Primitive::PRIM_TRIANGLESTRIP, format, 4, 0, gr::Context::UsageFlags(2));

    const float z = 0.001f;
    // The corners are in strip order: top-left, top-right, bottom-left, bottom-right, all at the
    // same depth.
    const math::float4 positions[4] = {{-1, 1, z, 1}, {1, 1, z, 1}, {-1, -1, z, 1}, {1, -1, z, 1}};
    math::float4 uv[4] = {{0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    if (context->platform() == gr::Context::PLATFORM_DX) {
        // Texel centres sit half a texel in, and rows run downwards.
        const float hx = 0.5f / float(width);
        const float hy = 0.5f / float(height);
        const math::float4 halfTexel[4] = {{hx, hy, 0, 0}, {1 + hx, hy, 0, 0}, {hx, 1 + hy, 0, 0}, {1 + hx, 1 + hy, 0, 0}};
        std::copy(halfTexel, halfTexel + 4, uv);
    }
    // Held until return, so both vertex writes below happen under the write lock.
    gr::ContextObject::Lock lock(overlay, gr::ContextObject::LOCK_WRITE);
    overlay->setVertexPositions(0, positions, 4);
    overlay->setVertexTextureCoordinates(0, 0, uv, 4);
    return overlay;
}

} // namespace hgr
