#include "../VideoPlayerImpl.h"

namespace pf {

// The desktop plays no video: the caller carries on as if it had ended unseen.
bool VideoPlayerImpl::playFullscreen(const lang::String&, VideoPlayerObserver*) {
    return false;
}

} // namespace pf
