#ifndef AUDIO_AUDIOMIXER_H
#define AUDIO_AUDIOMIXER_H

#include <audio/AudioClip.h>
#include <audio/AudioClipInstance.h>
#include <audio/AudioConfiguration.h>
#include <lang/Array.h>
#include <lang/Mutex.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

#include <atomic>
#include <cstdint>

namespace audio {

class AudioBufferPump;

/**
 * Mixes clip instances on 8 tracks into one block of PCM at a time. The
 * game thread plays, stops, pauses and changes volumes; another thread
 * mixes. Instances wait in a queue until the next mix takes them in, and
 * only the mix changes the list it plays from, so the mixing loop runs
 * without the lock.
 */
class AudioMixer : public lang::Object {
public:
    static const int TRACKS = 8;

    AudioMixer();
    ~AudioMixer() override;

    /**
     * Queues a new instance; returns its id, or -1 when the mixer is not
     * started, clip is null or the track is at its limit.
     * @exception lang::Exception for a track outside 0..7 (once started).
     */
    int playClip(AudioClip* clip, float volume, bool loop, int track);
    void stopClip(int id);
    void stopClip(AudioClip* clip);
    void pauseClip(int id);
    void pauseClip(AudioClip* clip);
    void resumeClip(int id);
    void setClipVolume(int id, float volume);
    void setClipVolume(AudioClip* clip, float volume);
    /** True while a matching instance has not ended; queued and paused ones count. */
    bool isClipPlaying(int id);
    bool isClipPlaying(AudioClip* clip);
    void stopClips();
    void pauseClips();
    void resumeClips();

    /** Instances on the track that have not ended. @exception lang::Exception for a bad track. */
    int getPlayingClipCount(int track);
    float getTrackVolume(int track) const;
    /** Clamped to 0..1; NaN gives 0. */
    void setTrackVolume(float volume, int track);
    /** Compared unsigned: any negative limit means none, 0 refuses every clip. */
    void setClipCountLimit(int track, int limit);

    /** Starts and stops accepting clips, and the pump when one is set. */
    void start();
    void stop();
    /** The read-ahead pump started and stopped with the mixer. */
    void setPump(AudioBufferPump* pump);

    /** Takes in the queued instances and drops the ended ones. */
    void flushQueueAndRemoveEndedClips();

    /** Signed 16-bit output from 16-bit clips; only config.channels is read. */
    void mixUnlimited16(const AudioConfiguration& config, void* dst, int bytes);
    /** Unsigned 8-bit output from 8-bit clips. */
    void mixUnlimited8(const AudioConfiguration& config, void* dst, int bytes);
    /** Signed 16-bit output from 8-bit clips. */
    void mixUnlimited8to16(const AudioConfiguration& config, void* dst, int bytes);

private:
    lang::Ptr<AudioBufferPump> m_pump;
    lang::Mutex m_lock;
    std::atomic<float> m_trackVolume[TRACKS];
    std::atomic<int> m_clipCountLimit[TRACKS];
    lang::Array<int16_t> m_source;
    lang::Array<int64_t> m_accumulator;
    lang::Array<AudioClipInstance> m_playing;
    lang::Array<AudioClipInstance> m_queued;
    int m_nextId;
    std::atomic<bool> m_started;

    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    static void checkTrack(int track);
    template <class Match, class Change>
    void changeInstances(Match match, Change change);
    template <class Match>
    bool anyPlaying(Match match);
    int gain(const AudioClipInstance& instance, float scale) const;
    void prepare(int sourceBytes, int samples);
    template <class Mix>
    void mixInstances(const AudioConfiguration& config, int bytes, float scale, Mix mix);
};

} // namespace audio

#endif
