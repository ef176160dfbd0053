/*
 * Declares the input behind AudioInput, which checks its configuration, keeps listeners without
 * duplicates and holds recordings started but not yet stopped.
 */
#ifndef AUDIO_AUDIOINPUTIMPL_H
#define AUDIO_AUDIOINPUTIMPL_H

#include <audio/AudioConfiguration.h>
#include <audio/AudioInputListener.h>
#include <audio/RecordInfo.h>
#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

#include <atomic>

namespace audio {

/** The capture-less input of this platform: recordings are zero bytes. */
class AudioInputImpl : public lang::Object {
public:
    explicit AudioInputImpl(const AudioConfiguration& config);

    void addListener(AudioInputListener* listener);
    void removeListener(AudioInputListener* listener);
    int recordClip(float seconds);
    void stopRecord(int handle);

private:
    AudioConfiguration m_config;
    lang::Array<AudioInputListener*> m_listeners;
    // Pending recordings in start order, each found by its handle in stopRecord.
    lang::Array<lang::Ptr<RecordInfo> > m_recordings;

    // Next handle to hand out, shared by every instance.
    static std::atomic<int> sm_nextAvailableHandle;
};

} // namespace audio

#endif
