/*
 * A visual that queues text and images in screen coordinates and draws them as textured quads. put
 * and printf decode UTF-8 into per-character records that carry the cursor position; stretchImage
 * and drawImage queue images. At render time, text is grouped by font page (code >> 8), each page
 * is written into one dynamic primitive and drawn with the page as BASEMAP, and images are drawn
 * as one quad each. Both queues persist until clear().
 */
#include <hgr/Console.h>

#include "BegunShader.h"

#include <gr/Context.h>
#include <lang/Character.h>
#include <lang/Exception.h>
#include <lang/UTFConverter.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hgr {

namespace {

/** The console's vertex streams of a locked primitive. */
class QuadWriter {
public:
    // Holds byte pointers and pitches into the primitive's vertex streams, so it must be built and
    // used while the write lock is held.
    explicit QuadWriter(gr::Primitive* primitive) {
        primitive->getVertexDataPtr(gr::VertexFormat::DT_POSITIONT, &m_positions, &m_positionPitch);
        primitive->getVertexDataPtr(gr::VertexFormat::DT_DIFFUSE, &m_colors, &m_colorPitch);
        primitive->getVertexDataPtr(gr::VertexFormat::DT_TEX0, &m_uvs, &m_uvPitch);
    }

    /** Two white triangles from (x0, y0) to (x1, y1) at vertex 6 * quad, textured from (s0, t0) to (s1, t1). */
    void write(int quad, float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1) {
        // The two triangles share the diagonal from (x0, y0) to (x1, y1).
        const float corners[6][4] = {{x0, y0, s0, t0}, {x1, y0, s1, t0}, {x1, y1, s1, t1},
                                     {x0, y0, s0, t0}, {x1, y1, s1, t1}, {x0, y1, s0, t1}};
        for (int i = 0; i < 6; ++i) {
            const int vertex = quad * 6 + i;
            // Positions are pre-transformed: fixed z of 0.0001 and w of 1.
            const float position[4] = {corners[i][0], corners[i][1], 0.0001f, 1.0f};
            std::memcpy(m_positions + vertex * m_positionPitch, position, sizeof position);
            // All four colour bytes are set to 255 for every vertex.
            std::memset(m_colors + vertex * m_colorPitch, 255, 4);
            std::memcpy(m_uvs + vertex * m_uvPitch, &corners[i][2], 2 * sizeof(float));
        }
    }

private:
    unsigned char* m_positions = nullptr;
    unsigned char* m_colors = nullptr;
    unsigned char* m_uvs = nullptr;
    int m_positionPitch = 0;
    int m_colorPitch = 0;
    int m_uvPitch = 0;
};

gr::VertexFormat screenFormat() {
    gr::VertexFormat format;
    format.addTransformedPosition(gr::VertexFormat::V4_32)
        .addDiffuse(gr::VertexFormat::V4_8)
        .addTextureCoordinate(gr::VertexFormat::V2_32);
    return format;
}

} // namespace

// The given font becomes page 0, and the shader is created with flags 0.
Console::Console(gr::Context* context, gr::Texture* font, int charWidth, int charHeight, int charSpacing,
                 const lang::String& shaderName)
    : m_shader(context->createShader(shaderName, 0)), m_charWidth(charWidth), m_charHeight(charHeight),
      m_charSpacing(charSpacing), m_cursorX(0), m_cursorY(0) {
    setClassId(NODE_CONSOLE);
    m_pages.add(font);
}

Console::Console(const Console& other)
    : Visual(other), m_shader(other.m_shader), m_charWidth(other.m_charWidth), m_charHeight(other.m_charHeight),
      m_charSpacing(other.m_charSpacing), m_cursorX(other.m_cursorX), m_cursorY(other.m_cursorY),
      m_text(other.m_text), m_pages(other.m_pages), m_images(other.m_images) {}

Node* Console::clone() const {
    return new Console(*this);
}

// Growing the list fills any gap with empty entries. A negative index throws.
void Console::addPage(gr::Texture* texture, int index) {
    if (index < 0)
        throw lang::Exception(lang::Format("Invalid console page index {0}", index));
    if (index >= m_pages.size())
        m_pages.resize(index + 1);
    m_pages[index] = texture;
}

// Every decoded character adds a record, including newlines and whitespace with code 0; failed
// decoding adds a code-0 record and moves on at least one byte. For example, "A\nB" at (10, 20)
// with height 12 puts A at (10, 20) and B at (10, 32).
void Console::put(float x, float y, const char* text) {
    const lang::UTFConverter utf8(lang::UTFConverter::ENCODING_UTF8);
    const char* const end = text + std::strlen(text);
    m_cursorX = x;
    m_cursorY = y;
    for (const char* p = text; *p;) {
        TextChar record{m_cursorX, m_cursorY, 0};
        int used = 0;
        int code = 0;
        if (utf8.decode(p, end, &used, &code)) {
            if (code == '\n') {
                m_cursorX = x;
                m_cursorY += float(m_charHeight);
            } else {
                if (!lang::Character::isWhitespace(code))
                    record.code = code;
                m_cursorX += float(m_charWidth + m_charSpacing);
            }
        }
        m_text.add(record);
        p += std::max(1, used);
    }
}

// Formatted output continues from the current cursor, and put makes that x the return column for
// newlines.
void Console::putFormatted(const char* format, va_list args) {
    // Longer output is cut to the buffer, as vsnprintf does.
    char buffer[2000];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    put(m_cursorX, m_cursorY, buffer);
}

void Console::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    putFormatted(format, args);
    va_end(args);
}

void Console::printf(int x, int y, const char* format, ...) {
    m_cursorX = float(x);
    m_cursorY = float(y);
    va_list args;
    va_start(args, format);
    putFormatted(format, args);
    va_end(args);
}

void Console::stretchImage(int x, int y, int width, int height, const gr::Rect& source, gr::Texture* texture) {
    m_images.add(Image{float(x), float(y), texture, float(source.left), float(source.top), float(source.right),
                       float(source.bottom), float(width), float(height)});
}

void Console::stretchImage(int x, int y, int width, int height, gr::Texture* texture) {
    // A null texture gives an empty source rectangle; renderImages skips such images.
    const gr::Rect whole = texture ? gr::Rect(texture->width(), texture->height()) : gr::Rect();
    stretchImage(x, y, width, height, whole, texture);
}

// The destination size equals the source extent, so the image is drawn unscaled.
void Console::drawImage(int x, int y, const gr::Rect& source, gr::Texture* texture) {
    stretchImage(x, y, source.right - source.left, source.bottom - source.top, source, texture);
}

void Console::drawImage(int x, int y, gr::Texture* texture) {
    drawImage(x, y, texture ? gr::Rect(texture->width(), texture->height()) : gr::Rect(), texture);
}

void Console::clear() {
    m_text.clear();
    m_images.clear();
    m_cursorX = 0;
    m_cursorY = 0;
}

// BegunShader ends the shader even if a pass throws.
void Console::draw(gr::Primitive* primitive, gr::Texture* texture) {
    if (!texture)
        return;
    m_shader->setTexture("BASEMAP", texture);
    primitive->setShader(m_shader);
    BegunShader(m_shader).drawPasses(primitive);
}

void Console::render(gr::Context* context) {
    renderText(context);
    renderImages(context);
}

// Code-0 records map to page 0, so page 0 can appear in the list even when only whitespace was
// queued.
void Console::renderText(gr::Context* context) {
    if (m_text.size() == 0)
        return;
    // Pages in order of first appearance; the list grows as far as the text needs.
    lang::Array<int> used;
    for (const TextChar& record : m_text) {
        const int page = record.code >> 8;
        if (page != -1 && used.indexOf(page) < 0)
            used.add(page);
    }
    lang::Ptr<gr::Primitive> primitive =
        context->getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, screenFormat(), 6 * m_text.size(), 0);
    const float w = float(m_charWidth);
    const float h = float(m_charHeight);
    for (int page : used) {
        // A page outside the list or without a texture writes no quads and draws nothing.
        gr::Texture* texture = page >= 0 && page < m_pages.size() ? m_pages[page].ptr() : nullptr;
        int quads = 0;
        if (texture) {
            gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
            QuadWriter writer(primitive);
            const float pageWidth = float(texture->width());
            const float pageHeight = float(texture->height());
            for (const TextChar& record : m_text) {
                if (record.code <= 0 || record.code >> 8 != page)
                    continue;
                // The low 4 bits pick the cell column and the next 4 the row. For example, code
                // 0x123 is page 1, column 3, row 2; with w = 8 and a 128-wide page, s = 3 * 8 /
                // 128 = 0.1875.
                const float s = float(record.code & 15) * w / pageWidth;
                const float t = float((record.code >> 4) & 15) * h / pageHeight;
                // Every glyph quad is shifted by half a pixel on both axes.
                const float x = record.x + 0.5f;
                const float y = record.y + 0.5f;
                writer.write(quads++, x, y, x + w, y + h, s, t, s + w / pageWidth, t + h / pageHeight);
            }
        }
        // The lock was released at the end of the block above, so the range is set on an unlocked
        // primitive.
        primitive->setVertexRangeBegin(0);
        primitive->setVertexRangeEnd(6 * quads);
        if (quads > 0)
            draw(primitive, texture);
    }
}

// Each image relocks and overwrites the first six vertices, then draws before the next image
// reuses them.
void Console::renderImages(gr::Context* context) {
    if (m_images.size() == 0)
        return;
    lang::Ptr<gr::Primitive> primitive =
        context->getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, screenFormat(), 6 * m_images.size(), 0);
    for (const Image& image : m_images) {
        if (!image.texture)
            continue; // nothing to draw, and no size to scale the source by
        {
            gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
            const float tw = float(image.texture->width());
            const float th = float(image.texture->height());
            // Source texels divided by the texture size give UVs; for example, left 32 on a
            // 128-wide texture gives 0.25.
            QuadWriter(primitive).write(0, image.x, image.y, image.x + image.width, image.y + image.height,
                                        image.left / tw, image.top / th, image.right / tw, image.bottom / th);
        }
        primitive->setVertexRangeBegin(0);
        primitive->setVertexRangeEnd(6);
        draw(primitive, image.texture);
    }
}

// Drawing happens only in the pass whose priority matches the shader's, which means once per
// camera render.
void Console::render(gr::Context* context, Camera*, int priority) {
    if (m_shader->priority() == priority)
        render(context);
}

void Console::getShaders(lang::Array<gr::Shader*>& shaders) {
    shaders.add(m_shader);
}

// The console draws in screen space, so it takes an infinite bound instead of a world-space one.
void Console::computeBound() {
    setBoundInfinity();
}

} // namespace hgr
