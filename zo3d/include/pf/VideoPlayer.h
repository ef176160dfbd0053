#ifndef PF_VIDEOPLAYER_H
#define PF_VIDEOPLAYER_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace pf {

class VideoPlayerImpl;
class VideoPlayerObserver;

/** Plays a video full screen. */
class VideoPlayer : public lang::Object {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    /** Starts the video; the observer hears when it ends. Not available on the desktop: false. */
    bool playFullscreen(const lang::String& path, VideoPlayerObserver* observer);

private:
    lang::Ptr<VideoPlayerImpl> m_impl;
};

} // namespace pf

#endif
