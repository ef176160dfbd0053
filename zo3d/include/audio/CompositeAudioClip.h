#ifndef AUDIO_COMPOSITEAUDIOCLIP_H
#define AUDIO_COMPOSITEAUDIOCLIP_H

#include <audio/AudioClip.h>
#include <lang/Array.h>

namespace audio {

/** Clips played back to back; the format is that of the first. */
class CompositeAudioClip : public AudioClip {
public:
    /** @exception lang::Exception when clips is empty. */
    CompositeAudioClip(AudioOutput* output, const lang::Array<lang::Ptr<AudioClip> >& clips);

    /**
     * Reads on across the end of a member when nothing was produced yet in
     * this call; only the end of the last member gives 0.
     */
    int getData(void* dst, int bytes, AudioClipCursor* cursor) override;

    int audioFormat() const override;
    int channels() const override;
    int sampleRate() const override;
    int byteRate() const override;
    int blockAlign() const override;
    int bitsPerSample() const override;
    /** The members' sum (at most INT_MAX), or -1 when one of them is -1. */
    int dataSize() const override;

private:
    lang::Array<lang::Ptr<AudioClip> > m_clips;
};

} // namespace audio

#endif
