/*
 * Declares the platform half behind VideoPlayer; the observer is only passed through as a pointer,
 * so a forward declaration suffices.
 */
#ifndef PF_VIDEOPLAYERIMPL_H
#define PF_VIDEOPLAYERIMPL_H

#include <lang/Object.h>
#include <lang/String.h>

namespace pf {

class VideoPlayerObserver;

class VideoPlayerImpl : public lang::Object {
public:
    bool playFullscreen(const lang::String& path, VideoPlayerObserver* observer);
};

} // namespace pf

#endif
