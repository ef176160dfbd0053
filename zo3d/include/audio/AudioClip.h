#ifndef AUDIO_AUDIOCLIP_H
#define AUDIO_AUDIOCLIP_H

#include <audio/AudioClipCursor.h>
#include <audio/AudioConfiguration.h>
#include <audio/AudioReader.h>
#include <io/FileFormat.h>
#include <io/InputStream.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace audio {

class AudioOutput;

/**
 * A playable sound: PCM bytes pulled by offset through a cursor, one cursor
 * per playing instance. The output argument of the constructors is not kept.
 */
class AudioClip : public lang::Object {
public:
    /** Raw PCM copied from data; the caller's block may be freed afterwards. */
    AudioClip(AudioOutput* output, const void* data, int bytes, const AudioConfiguration& config);
    /** A WAV or MP3 stream, read while the clip plays; the clip keeps a reference. */
    AudioClip(AudioOutput* output, io::InputStream* in, io::FileFormat fmt);
    /** Opens the file now and reads its header; the data is read while playing. */
    AudioClip(AudioOutput* output, const lang::String& fileName);

    /** Copies up to bytes from the cursor's position on and advances it; 0 at the end. */
    virtual int getData(void* dst, int bytes, AudioClipCursor* cursor);

    virtual int audioFormat() const;
    virtual int channels() const;
    virtual int sampleRate() const;
    virtual int byteRate() const;
    virtual int blockAlign() const;
    virtual int bitsPerSample() const;
    /** Bytes of PCM data, -1 when unknown (MP3). */
    virtual int dataSize() const;

protected:
    /** Without a stream or reader. */
    AudioClip() = default;

private:
    lang::Ptr<io::InputStream> m_stream;
    lang::Ptr<AudioReader> m_reader;
};

} // namespace audio

#endif
