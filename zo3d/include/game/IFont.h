#ifndef GAME_IFONT_H
#define GAME_IFONT_H

#include <game/Anchor.h>
#include <lang/Object.h>
#include <lang/String.h>

namespace gr {
class Context;
}

namespace game {

/** A font that measures and draws UTF-8 text. */
class IFont : public lang::Object {
public:
    /** The whole text. */
    virtual void drawString(gr::Context* ctx, const lang::String& text, float x, float y, Anchor anchor) const = 0;
    /** count characters from begin, cut to the text. */
    virtual void drawString(gr::Context* ctx, const lang::String& text, int begin, int count, float x, float y,
                            Anchor anchor) const = 0;
    /** The text without the characters the font cannot draw. */
    virtual lang::String filter(const lang::String& text) const = 0;
    virtual int getStringWidth(const lang::String& text, int begin, int count) const = 0;
    virtual int getMaxAscending() const = 0;
    virtual int getMaxDescending() const = 0;
    virtual int getLeading() const = 0;
    virtual int getTracking() const = 0;
};

} // namespace game

#endif
