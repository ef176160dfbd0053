/*
 * Provides a context whose images log their draws for tests to compare. createImage picks the
 * per-name Setup or the defaults, takes the size from the setup or from the image file, gives the
 * image a texture sized as asked or rounded up to powers of two, and hands it the context's shared
 * DrawLog. Each draw overload counts the draw, formats its arguments and passes the line to
 * DrawLog::log, which appends the clip rectangle and render state when asked to. corners reduces
 * the logged lines to name and position.
 */
#include "ImageContext.h"

#include "StubDeviceObjects.h"

#include <img/ImageReader.h>
#include <io/FileInputStream.h>
#include <lang/Ptr.h>

#include <gr/RenderState2D.h>

#include <cstdio>
#include <sstream>

namespace {

class SizedTexture : public StubTexture {
public:
    SizedTexture(int width, int height) : m_width(width), m_height(height) {}
    int width() const override { return m_width; }
    int height() const override { return m_height; }

private:
    int m_width;
    int m_height;
};

class RecordingImage : public StubImage {
public:
    RecordingImage(const std::string& name, int width, int height, SizedTexture* texture,
                   std::shared_ptr<ImageContext::DrawLog> log)
        : m_name(name), m_width(width), m_height(height), m_texture(texture), m_log(log) {}

    void draw(gr::Context* ctx, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight, float width,
              float height) override {
        // count() increments draws even when logging is disabled, so draws() counts every call.
        if (!m_log->count())
            return;
        char line[200];
        // %g prints the shortest form: x 10.0 prints as "10", and 0.5 as "0.5".
        std::snprintf(line, sizeof line, " src %g %g %g %g %d %d %d %d", x, y, width, height, srcX, srcY, srcWidth,
                      srcHeight);
        m_log->log(ctx, m_name + line);
    }

    void draw(gr::Context* ctx, float x, float y, float width, float height, const math::float2* uv) override {
        if (!m_log->count())
            return;
        char line[200];
        std::snprintf(line, sizeof line, " uv %g %g %g %g %g %g %g %g %g %g %g %g", x, y, width, height, uv[0].x,
                      uv[0].y, uv[1].x, uv[1].y, uv[2].x, uv[2].y, uv[3].x, uv[3].y);
        m_log->log(ctx, m_name + line);
    }

    const std::string& name() const { return m_name; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    gr::Texture* getTexture() const override { return m_texture; }

private:
    std::string m_name;
    int m_width;
    int m_height;
    // The texture is held through lang::Ptr, and getTexture hands out the raw pointer.
    lang::Ptr<SizedTexture> m_texture;
    std::shared_ptr<ImageContext::DrawLog> m_log;
};

// Rounds up to a power of two: 100 gives 128, 64 stays 64, and 0 or 1 gives 1.
int nextPowerOfTwo(int n) {
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

} // namespace

ImageContext::ImageContext() : m_log(std::make_shared<DrawLog>()) {}

void ImageContext::DrawLog::log(gr::Context* ctx, std::string line) {
    if (withClip) {
        // The clip is read at log time from the context passed to the draw, so it reflects that
        // draw's state.
        const gr::Rect& clip = ctx->getRenderState2D().clipRect;
        line += " clip " + std::to_string(clip.left) + " " + std::to_string(clip.top) + " " +
                std::to_string(clip.right) + " " + std::to_string(clip.bottom);
    }
    if (withState) {
        const gr::RenderState2D& rs = ctx->getRenderState2D();
        char state[300];
        std::snprintf(state, sizeof state, " state %g %g %g %g %g %g %g %g %g %g %g %g", rs.matrix[0], rs.matrix[1],
                      rs.matrix[2], rs.matrix[3], rs.translation.x, rs.translation.y, rs.scale.x, rs.scale.y,
                      rs.origin.x, rs.origin.y, rs.rotation, rs.alphaFactor);
        line += state;
    }
    lines.push_back(std::move(line));
}

std::string ImageContext::imageName(const gr::Image* image) {
    // dynamic_cast tells this context's images apart from any other gr::Image.
    const RecordingImage* own = dynamic_cast<const RecordingImage*>(image);
    return own ? own->name() : "?";
}

std::vector<std::string> ImageContext::corners() const {
    std::vector<std::string> out;
    for (const std::string& line : m_log->lines) {
        std::istringstream fields(line);
        std::string name, kind, x, y;
        // The first four whitespace-separated fields are name, kind ("src" or "uv"), x and y; the
        // kind is dropped.
        fields >> name >> kind >> x >> y;
        out.push_back(name + " " + x + " " + y);
    }
    return out;
}

gr::Image* ImageContext::createImage(const lang::String& name) {
    // find, not operator[], so asking about an unknown name adds no entry, and such names use
    // m_defaults.
    const auto own = m_setups.find(name.c_str());
    const Setup& s = own != m_setups.end() ? own->second : m_defaults;
    int width = s.fixedWidth, height = s.fixedHeight;
    // If either fixed side is 0 or less, the file is opened and both sides come from it.
    if (width <= 0 || height <= 0) {
        io::FileInputStream in(name);
        const img::ImageReader reader(&in, io::guessFileFormat(name));
        width = reader.surfaceWidth();
        height = reader.surfaceHeight();
    }
    SizedTexture* texture = nullptr;
    if (s.texture) {
        // A positive textureWidth selects the given size and takes textureHeight as it stands;
        // otherwise the image size is rounded up on each side.
        texture = s.textureWidth > 0 ? new SizedTexture(s.textureWidth, s.textureHeight)
                                     : new SizedTexture(nextPowerOfTwo(width), nextPowerOfTwo(height));
    }
    // The image shares the log with the context, so its draws are still recorded after the context
    // is gone.
    return new RecordingImage(name.c_str(), width, height, texture, m_log);
}
