/*
 * Forwards fullscreen playback of a file, with an optional observer, to the platform object and
 * returns its result.
 */
#include <pf/VideoPlayer.h>

#include "VideoPlayerImpl.h"

namespace pf {

VideoPlayer::VideoPlayer() : m_impl(new VideoPlayerImpl) {}

VideoPlayer::~VideoPlayer() = default;

bool VideoPlayer::playFullscreen(const lang::String& path, VideoPlayerObserver* observer) {
    return m_impl->playFullscreen(path, observer);
}

} // namespace pf
