#ifndef AUDIO_AUDIOINPUT_H
#define AUDIO_AUDIOINPUT_H

#include <audio/AudioConfiguration.h>
#include <audio/AudioInputListener.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

namespace audio {

class AudioInputImpl;

/**
 * Sound input. This platform captures nothing: recordings are silence of
 * the asked length, handed to the listeners when they stop.
 */
class AudioInput : public lang::Object {
public:
    /** @exception lang::Exception for an unsupported configuration, as AudioOutput. */
    explicit AudioInput(const AudioConfiguration& config);
    ~AudioInput() override;

    /** Returns true; nothing is captured. */
    bool startInput();
    void stopInput();
    /** Always false here. */
    bool isStarted() const;

    /** Adds the listener unless it is in the list already. */
    void addListener(AudioInputListener* listener);
    /** Removes the listener; null removes them all. */
    void removeListener(AudioInputListener* listener);

    /**
     * Starts a recording of that many seconds of silence; NaN or no time gives
     * an empty one. Handles count up across the process, from 0.
     * @exception lang::Exception when the recording would exceed INT_MAX bytes.
     */
    int recordClip(float seconds);
    /** Hands the recording to every listener in order and drops it; an unknown handle does nothing. */
    void stopRecord(int handle);

private:
    lang::Ptr<AudioInputImpl> m_impl;

    AudioInput(const AudioInput&) = delete;
    AudioInput& operator=(const AudioInput&) = delete;
};

} // namespace audio

#endif
