#ifndef AUDIO_AUDIOCONFIGURATION_H
#define AUDIO_AUDIOCONFIGURATION_H

namespace audio {

/** Layout of raw PCM: interleaved channels of bitsPerSample each. */
struct AudioConfiguration {
    int channels = 0;
    int bitsPerSample = 0;
    int samplesPerSecond = 0;

    /**
     * Refuses what an output or input cannot play, testing channels, then
     * bits, then the rate.
     * @param creator the class named in the message ("AudioOutput").
     * @exception lang::Exception "Unsupported count of channels while creating AudioOutput" and the like.
     */
    void check(const char* creator) const;
};

} // namespace audio

#endif
