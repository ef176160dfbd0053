/*
 * Wraps one source of sound, bytes in memory, a stream or a file, in an AudioReader and answers
 * format questions from it. Reads take a cursor owned by the caller, so one clip can feed several
 * playbacks at different positions.
 */
#include <audio/AudioClip.h>

#include <io/ByteArrayInputStream.h>
#include <io/FileInputStream.h>

namespace audio {

AudioClip::AudioClip(AudioOutput*, const void* data, int bytes, const AudioConfiguration& config)
    : m_stream(new io::ByteArrayInputStream(data, bytes)), m_reader(new AudioReader(m_stream, config)) {}

AudioClip::AudioClip(AudioOutput*, io::InputStream* in, io::FileFormat fmt)
    : m_stream(in), m_reader(new AudioReader(in, fmt)) {}

AudioClip::AudioClip(AudioOutput*, const lang::String& fileName)
    : m_stream(new io::FileInputStream(fileName)), m_reader(new AudioReader(m_stream, io::guessFileFormat(fileName))) {}

int AudioClip::getData(void* dst, int bytes, AudioClipCursor* cursor) {
    const int n = m_reader->readData(dst, cursor->position, bytes);
    // Advances by the bytes actually read, so a short or zero count leaves the cursor at the
    // clip's end.
    cursor->position += n;
    return n;
}

int AudioClip::audioFormat() const { return m_reader->audioFormat(); }
int AudioClip::channels() const { return m_reader->channels(); }
int AudioClip::sampleRate() const { return m_reader->sampleRate(); }
int AudioClip::byteRate() const { return m_reader->byteRate(); }
int AudioClip::blockAlign() const { return m_reader->blockAlign(); }
int AudioClip::bitsPerSample() const { return m_reader->bitsPerSample(); }
int AudioClip::dataSize() const { return m_reader->dataSize(); }

} // namespace audio
