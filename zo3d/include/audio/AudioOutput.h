#ifndef AUDIO_AUDIOOUTPUT_H
#define AUDIO_AUDIOOUTPUT_H

#include <audio/AudioClip.h>
#include <audio/AudioConfiguration.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

namespace audio {

class AudioOutputImpl;

/**
 * The sound output: streams the mix of the playing clips to the sound
 * device while started. Without a device it keeps the same pace silently,
 * so clips still advance and end. Only one output may be started at a time.
 */
class AudioOutput : public lang::Object {
public:
    /**
     * Opens the default sound device, or chooses the silent form when there is none.
     * @exception lang::Exception for channels other than 1 or 2, bits other than 8 or 16, or an unsupported rate.
     */
    explicit AudioOutput(const AudioConfiguration& config);
    ~AudioOutput() override;

    /** Starts streaming; does nothing when started. Returns true. */
    bool startOutput();
    /** Stops streaming; playing clips wait for the next start. */
    void stopOutput();
    bool isStarted() const;
    /** Not clamped; applied at once when started, else at the next start. */
    void setMasterVolume(float volume);
    /** -1 until set or until the first start, which gives the device's maximum. */
    float getMasterVolume() const;
    /** False when the output plays silently for want of a sound device. */
    bool hasDevice() const;
    /** Bytes of each of the buffers streamed to the device. */
    int bufferBytes() const;

    /** -1 when the output is not started or the track is at its limit. */
    int playClip(AudioClip* clip, float volume, bool loop, int track);
    void stopClip(int id);
    void stopClip(AudioClip* clip);
    void pauseClip(int id);
    void pauseClip(AudioClip* clip);
    void resumeClip(int id);
    void setClipVolume(int id, float volume);
    void setClipVolume(AudioClip* clip, float volume);
    bool isClipPlaying(int id);
    bool isClipPlaying(AudioClip* clip);
    void stopClips();
    void pauseClips();
    void resumeClips();
    int getPlayingClipCount(int track);
    float getTrackVolume(int track) const;
    void setTrackVolume(float volume, int track);
    void setClipCountLimit(int track, int limit);

private:
    lang::Ptr<AudioOutputImpl> m_impl;

    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
};

} // namespace audio

#endif
