#ifndef AUDIO_AUDIOREADER_H
#define AUDIO_AUDIOREADER_H

#include <audio/AudioConfiguration.h>
#include <io/FileFormat.h>
#include <io/InputStream.h>
#include <lang/Object.h>

struct mpg123_handle_struct;

namespace audio {

/**
 * Reads the header of a raw PCM, WAV or MP3 source once and then serves
 * decoded PCM bytes by offset. The stream is borrowed and shared by every
 * instance playing the clip, so each read positions it first.
 */
class AudioReader : public lang::Object {
public:
    /** A reader without a stream; every field 0. */
    AudioReader();
    /**
     * Reads the header of a WAV or MP3 stream; raw PCM needs the layout
     * constructor, so FILEFORMAT_UNKNOWN fails like any other format.
     * @exception lang::Exception for WAV files that are not RIFF/WAVE PCM.
     * @exception io::IOException for short headers, MP3 decoder failures and other formats.
     */
    AudioReader(io::InputStream* in, io::FileFormat fmt);
    /** Raw PCM of the given layout: the whole rest of the stream is data. */
    AudioReader(io::InputStream* in, const AudioConfiguration& raw);
    ~AudioReader() override;

    /**
     * Copies PCM bytes from offset on; returns how many, 0 at the end (and
     * for a failed read or a count below 1).
     * @exception io::IOException "Unsupported audio file format while reading {0}".
     */
    int readData(void* dst, int offset, int bytes);

    int audioFormat() const { return m_audioFormat; }
    int channels() const { return m_channels; }
    int sampleRate() const { return m_sampleRate; }
    int byteRate() const { return m_byteRate; }
    int blockAlign() const { return m_blockAlign; }
    int bitsPerSample() const { return m_bitsPerSample; }
    /** Bytes of PCM data; -1 for MP3, whose length is not known in advance. */
    int dataSize() const { return m_dataSize; }

    /** One read of exactly bytes. @exception io::IOException "Failed to read {0} bytes from {1}". */
    static void readFully(io::InputStream* in, void* dst, int bytes);
    static unsigned getUInt16LE(const void* p, int offset);
    static unsigned getUInt32LE(const void* p, int offset);

private:
    io::InputStream* m_stream;
    io::FileFormat m_format;
    int m_audioFormat;
    int m_channels;
    int m_sampleRate;
    int m_byteRate;
    int m_blockAlign;
    int m_bitsPerSample;
    int m_dataSize;
    int m_dataOffset;
    mpg123_handle_struct* m_mpg;

    static int sm_refCount;

    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    void reset(io::InputStream* in, io::FileFormat fmt, const AudioConfiguration& raw);
    void readHeader_raw(const AudioConfiguration& raw);
    void readHeader_wav();
    void readFmtChunk(unsigned size);
    int readData_wav(void* dst, int offset, int bytes);
    void init_mp3();
    void deinit_mp3();
    void readHeader_mp3();
    int readData_mp3(void* dst, int offset, int bytes);
    [[noreturn]] void fail(const char* pattern) const;
    /** Throws io::DataCorruptedException with the pattern, {0} the stream. */
    [[noreturn]] void corrupted(const char* pattern) const;
};

} // namespace audio

#endif
