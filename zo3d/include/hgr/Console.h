#ifndef HGR_CONSOLE_H
#define HGR_CONSOLE_H

#include <gr/Rect.h>
#include <gr/Texture.h>
#include <hgr/Visual.h>
#include <lang/String.h>

#include <cstdarg>

namespace gr {
class Primitive;
}

namespace hgr {

/**
 * A screen-space overlay of text on a fixed cell grid and of images, drawn
 * as pre-transformed triangles through one shader. Font page p holds the
 * code points 256p to 256p + 255 in a 16 x 16 grid. Queued text and images
 * stay, and are drawn by every render, until clear().
 */
class Console : public Visual {
public:
    struct TextChar {
        float x;
        float y;
        /** 0 for white space and bytes that did not decode: not drawn. */
        int code;
    };

    struct Image {
        float x;
        float y;
        lang::Ptr<gr::Texture> texture;
        float left;
        float top;
        float right;
        float bottom;
        float width;
        float height;
    };

    /** font becomes page 0. */
    Console(gr::Context* context, gr::Texture* font, int charWidth, int charHeight, int charSpacing,
            const lang::String& shaderName);
    Console(const Console& other);

    Node* clone() const override;

    /** Stores texture as page index, growing the list with empty pages; a negative index throws lang::Exception. */
    void addPage(gr::Texture* texture, int index);

    /** Queues UTF-8 text from (x, y) on. */
    void put(float x, float y, const char* text);
    /** Formats into 2000 bytes (longer output is cut) and puts it at the cursor. */
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void printf(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));

    void stretchImage(int x, int y, int width, int height, const gr::Rect& source, gr::Texture* texture);
    void stretchImage(int x, int y, int width, int height, gr::Texture* texture);
    void drawImage(int x, int y, const gr::Rect& source, gr::Texture* texture);
    void drawImage(int x, int y, gr::Texture* texture);

    /** Empties the queues and puts the cursor at (0, 0); the pages stay. */
    void clear();
    /** Draws the text, page by page, then each image. */
    void render(gr::Context* context);
    /** The primitive's passes with texture as "BASEMAP"; nothing for a null texture. */
    void draw(gr::Primitive* primitive, gr::Texture* texture);

    float cursorX() const { return m_cursorX; }
    float cursorY() const { return m_cursorY; }
    const lang::Array<TextChar>& text() const { return m_text; }
    const lang::Array<Image>& images() const { return m_images; }
    int pages() const { return m_pages.size(); }
    gr::Texture* getPage(int index) const { return m_pages[index]; }

    /** Draws only when the shader has this priority; cameras never call it. */
    void render(gr::Context* context, Camera* camera, int priority) override;
    void getShaders(lang::Array<gr::Shader*>& shaders) override;
    /** Infinite. */
    void computeBound() override;

private:
    lang::Ptr<gr::Shader> m_shader;
    int m_charWidth;
    int m_charHeight;
    int m_charSpacing;
    float m_cursorX;
    float m_cursorY;
    lang::Array<TextChar> m_text;
    lang::Array<lang::Ptr<gr::Texture>> m_pages;
    lang::Array<Image> m_images;

    void putFormatted(const char* format, va_list args);
    void renderText(gr::Context* context);
    void renderImages(gr::Context* context);
};

} // namespace hgr

#endif
