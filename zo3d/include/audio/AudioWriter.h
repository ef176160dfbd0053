#ifndef AUDIO_AUDIOWRITER_H
#define AUDIO_AUDIOWRITER_H

#include <audio/AudioConfiguration.h>
#include <lang/String.h>

namespace audio {

/** Writes PCM data as a sound file. */
class AudioWriter {
public:
    /**
     * Writes by the name's suffix; only WAV (any case) is known.
     * @exception lang::Exception "Trying to write unsupported audio fileformat".
     */
    static void write(const lang::String& fileName, const AudioConfiguration& config, const void* data, int bytes);
    /**
     * A canonical 44-byte header and the data, unchanged. The old file is
     * replaced only when every write succeeded.
     * @exception lang::Exception for a negative count or null data, before the file is created.
     * @exception io::IOException when the file cannot be written.
     */
    static void writeWav(const lang::String& fileName, const AudioConfiguration& config, const void* data, int bytes);
};

} // namespace audio

#endif
