#ifndef ZO_TESTS_IMAGECONTEXT_H
#define ZO_TESTS_IMAGECONTEXT_H

#include "StubContext.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

/**
 * A stub context whose createImage makes images that record their draws. An image
 * file is opened and its size read as a real context would; its texture is the
 * next power of two on each side. Every draw of every image appends one line to
 * the shared log:
 *
 *     NAME uv X Y W H U0 V0 U1 V1 U2 V2 U3 V3
 *     NAME src X Y W H SRCX SRCY SRCW SRCH
 */
class ImageContext : public StubContext {
public:
    /** How the images of one name are made. */
    struct Setup {
        bool texture = true;  // false: no texture, so draws use source rectangles
        int textureWidth = 0; // above 0: this texture size, not the next powers of two
        int textureHeight = 0;
        int fixedWidth = 0;   // above 0: this image size, with no file opened
        int fixedHeight = 0;
    };

    ImageContext();

    /** The setup of images of that name. */
    Setup& setup(const std::string& name) { return m_setups[name]; }
    /** The setup of names without one of their own. */
    Setup& defaults() { return m_defaults; }

    /** The draws so far, in call order. */
    const std::vector<std::string>& log() const { return m_log->lines; }
    void clearLog() { m_log->lines.clear(); }
    /** Every draw so far, logged or not. */
    int draws() const { return m_log->draws; }
    /** Where each draw so far put its top-left corner: "NAME X Y". */
    std::vector<std::string> corners() const;

    /** @exception io::IOException from io::FileInputStream and img::ImageReader. */
    gr::Image* createImage(const lang::String& name) override;

    /** The name an image of this context was made with; "?" for another image. */
    static std::string imageName(const gr::Image* image);

    /** Shared by the context and its images, which may outlive it. */
    struct DrawLog {
        std::vector<std::string> lines;
        int draws = 0;
        bool enabled = true;
        bool withClip = false; // append " clip L T R B" of the context's 2D state
        bool withState = false; // then " state M00 M01 M10 M11 TX TY SX SY OX OY ROTATION ALPHA"

        /** Counts a draw; true when it is to be logged. */
        bool count() { return ++draws, enabled; }
        /** Logs the line (with the clip rectangle and the render state when asked for). */
        void log(gr::Context* ctx, std::string line);
    };

protected:
    DrawLog& drawLog() { return *m_log; }

private:
    std::map<std::string, Setup> m_setups;
    Setup m_defaults;
    std::shared_ptr<DrawLog> m_log;
};

#endif
