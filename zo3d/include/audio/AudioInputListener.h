#ifndef AUDIO_AUDIOINPUTLISTENER_H
#define AUDIO_AUDIOINPUTLISTENER_H

#include <audio/AudioConfiguration.h>

namespace audio {

/** Told of each recording when it ends. */
class AudioInputListener {
public:
    virtual ~AudioInputListener() = default;
    virtual void recordingFinished(const void* data, int bytes, const AudioConfiguration* config, int handle) = 0;
};

} // namespace audio

#endif
