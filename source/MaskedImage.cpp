/*
 * Collects sprite quads that share one mask texture and draws them with a shader. add transforms a
 * quad's corners into clip space with the current 2D render state, culls quads that lie wholly off
 * screen, and appends six vertices to three parallel arrays: each vertex has a position, a mask
 * coordinate and a sheet coordinate. render binds the mask and sheet of the last add, uploads the
 * arrays into one dynamic triangle primitive, draws it in each pass of the effect and empties the
 * batch.
 */
#include "MaskedImage.h"

#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Context.h>
#include <gr/Image.h>
#include <gr/Primitive.h>
#include <gr/RenderState2D.h>
#include <gr/Texture.h>
#include <gr/VertexFormat.h>
#include <io/PathName.h>
#include <math/float4x4.h>

namespace {

// GL1 and EGL load the straight-alpha sprite effect; GL2 and GLES2 load the alpha-masked one.
const char* effectOf(gr::Context::PlatformType platform) {
    switch (platform) {
    case gr::Context::PLATFORM_EGL:
    case gr::Context::PLATFORM_GL1:
        return "sprite-straightalpha";
    case gr::Context::PLATFORM_GLES2:
    case gr::Context::PLATFORM_GL2:
        return "2d-sprite-alpha-masked";
    default:
        return nullptr;
    }
}

/** The texture's size, or the image's own when it has no texture. */
void textureSize(const gr::Image* image, float* width, float* height) {
    // Pixel positions are divided by these sizes to give texture coordinates.
    const gr::Texture* texture = image->getTexture();
    *width = float(texture ? texture->width() : image->width());
    *height = float(texture ? texture->height() : image->height());
}

} // namespace

MaskedImage::MaskedImage(gr::Context* context) : m_context(context), m_mask(nullptr), m_sheet(nullptr) {
    if (const char* effect = effectOf(context->platform()))
        m_shader = context->createShader(io::PathName(context->shaderPath(), effect).toString(), 0);
}

MaskedImage::~MaskedImage() = default;

void MaskedImage::add(float x, float y, gr::Image* mask, game::Sprite* sprite) {
    const gr::RenderState2D& rs = m_context->getRenderState2D();
    const float w = float(sprite->getWidth());
    const float h = float(sprite->getHeight());
    const float qx = x - float(sprite->getPivotX());
    const float qy = y - float(sprite->getPivotY());
    // Converts pixels to clip space. With width 800 and scale 1, a point at x 400 maps to 0; y is
    // flipped, so pixel 0 maps to +1.
    const float xScale = 2.0f * rs.scale.x / float(m_context->width());
    const float yScale = -2.0f * rs.scale.y / float(m_context->height());
    const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    math::float2 screen[4];
    math::float2 turned[4];
    bool left = true, above = true, right = true, below = true;
    for (int i = 0; i < 4; ++i) {
        // Each corner is taken relative to the origin and rotated by the 2×2 part of the
        // render-state matrix, then moved back by the origin and the translation.
        const float u = corners[i][0] - rs.origin.x;
        const float v = corners[i][1] - rs.origin.y;
        turned[i] = math::float2(rs.matrix[0] * u + rs.matrix[2] * v, rs.matrix[1] * u + rs.matrix[3] * v);
        screen[i] = math::float2((qx + rs.origin.x + rs.translation.x + turned[i].x) * xScale - 1.0f,
                                 (qy + rs.origin.y + rs.translation.y + turned[i].y) * yScale + 1.0f);
        // A quad is culled only when all four corners are past the same edge; partial overlap is
        // kept.
        left = left && screen[i].x < -1.0f;
        above = above && screen[i].y < -1.0f;
        right = right && screen[i].x >= 1.0f;
        below = below && screen[i].y >= 1.0f;
    }
    if (left || above || right || below)
        return;

    m_mask = mask;
    m_sheet = sprite->getSheet()->getImage();
    float maskWidth, maskHeight, sheetWidth, sheetHeight;
    textureSize(mask, &maskWidth, &maskHeight);
    textureSize(m_sheet, &sheetWidth, &sheetHeight);
    // Mask coordinates follow the world position: a corner's coordinate is (x + turned.x) ×
    // textureWidth / imageWidth². For a 256-pixel mask in a 256-wide texture, fu is 1/256, so a
    // corner 512 units right gives 2.
    const float fu = maskWidth / (float(mask->width()) * float(mask->width()));
    const float fv = maskHeight / (float(mask->height()) * float(mask->height()));
    const float sx0 = float(sprite->getPositionInSheetX());
    const float sy0 = float(sprite->getPositionInSheetY());
    // The sprite's rectangle in its sheet, in the sheet texture's units and in the same corner
    // order as corners.
    const math::float4 spriteUV[4] = {
        math::float4(sx0 / sheetWidth, sy0 / sheetHeight, 0, 0),
        math::float4((sx0 + w) / sheetWidth, sy0 / sheetHeight, 0, 0),
        math::float4(sx0 / sheetWidth, (sy0 + h) / sheetHeight, 0, 0),
        math::float4((sx0 + w) / sheetWidth, (sy0 + h) / sheetHeight, 0, 0),
    };
    // Two triangles: corners 0 1 2 and 2 1 3.
    for (int i : {0, 1, 2, 2, 1, 3}) {
        // Positions are already in clip space, so render sets identity world and view matrices.
        m_positions.add(math::float4(screen[i].x, screen[i].y, 0.001f, 1.0f));
        m_maskUV.add(math::float4((x + turned[i].x) * fu, (y + turned[i].y) * fv, 0, 0));
        m_spriteUV.add(spriteUV[i]);
    }
}

void MaskedImage::render() {
    if (m_positions.size() == 0)
        return;
    if (!m_shader) {
        clear();
        return;
    }
    m_shader->setTexture("BASEMAP", m_mask->getTexture());
    m_shader->setTexture("BASEMAP1", m_sheet->getTexture());
    m_shader->setFloat("ALPHA_FACTOR", m_context->getRenderState2D().alphaFactor);
    m_shader->setMatrix(gr::Shader::PROJTM, m_context->projectionTransform());
    const int passes = m_shader->begin();

    // Coordinate set 0 carries the mask and set 1 the sprite, matching BASEMAP and BASEMAP1.
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32)
        .addTextureCoordinate(gr::VertexFormat::V2_32)
        .addTextureCoordinate(gr::VertexFormat::V2_32);
    const int count = m_positions.size();
    gr::Primitive* primitive = m_context->getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, format, count, 0);
    {
        // The lock is scoped so that it is released before the primitive is rendered.
        gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
        primitive->setVertexPositions(0, m_positions.begin(), count);
        primitive->setVertexTextureCoordinates(0, 0, m_maskUV.begin(), count);
        primitive->setVertexTextureCoordinates(0, 1, m_spriteUV.begin(), count);
        primitive->setVertexRangeBegin(0);
        primitive->setVertexRangeEnd(count);
    }
    m_context->setOrthographicProjection();
    primitive->setShader(m_shader);
    const math::float4x4 identity(1.0f);
    m_shader->setMatrix(gr::Shader::WORLDTM, identity);
    m_shader->setMatrix(gr::Shader::VIEWTM, identity);
    for (int pass = 0; pass < passes; ++pass) {
        m_shader->beginPass(pass);
        primitive->render();
        m_shader->endPass();
    }
    m_shader->end();
    clear();
}

void MaskedImage::clear() {
    m_positions.clear();
    m_maskUV.clear();
    m_spriteUV.clear();
    m_mask = nullptr;
    m_sheet = nullptr;
}
