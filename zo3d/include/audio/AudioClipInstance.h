#ifndef AUDIO_AUDIOCLIPINSTANCE_H
#define AUDIO_AUDIOCLIPINSTANCE_H

#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <lang/Ptr.h>

#include <atomic>

namespace audio {

class AudioBuffer;

/**
 * One playing of a clip in the mixer. The game thread changes volume and
 * the flags under the mixer's lock while the mixing thread reads them
 * without it, hence the relaxed atomics.
 */
class AudioClipInstance {
public:
    AudioClipInstance();
    /** A new cursor at the clip's start; not paused, not ended. */
    AudioClipInstance(AudioClip* clip, float volume, int id, int track, bool loop);
    AudioClipInstance(const AudioClipInstance& other);
    AudioClipInstance& operator=(const AudioClipInstance& other);
    ~AudioClipInstance();

    /**
     * Reads the next bytes of the clip. A non-looping instance reads once
     * (0 marks it ended); a looping one fills the whole request, rewinding at
     * the clip's end, and ends only when the clip gives nothing from its
     * start. A clip that throws while being read ends the instance.
     */
    int fetchData(void* dst, int bytes);

    lang::Ptr<AudioClip> m_clip;
    lang::Ptr<AudioClipCursor> m_cursor;
    /** Read-ahead source used instead of the clip when set. */
    lang::Ptr<AudioBuffer> m_buffer;
    std::atomic<float> m_volume;
    int m_id;
    int m_track;
    bool m_loop;
    std::atomic<bool> m_paused;
    std::atomic<bool> m_ended;

private:
    int read(void* dst, int bytes);
};

} // namespace audio

#endif
