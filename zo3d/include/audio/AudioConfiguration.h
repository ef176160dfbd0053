#ifndef AUDIO_AUDIOCONFIGURATION_H
#define AUDIO_AUDIOCONFIGURATION_H

namespace audio {

/** Layout of raw PCM: interleaved channels of bitsPerSample each. */
struct AudioConfiguration {
    int channels = 0;
    int bitsPerSample = 0;
    int samplesPerSecond = 0;
};

} // namespace audio

#endif
