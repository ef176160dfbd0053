#ifndef AUDIO_AUDIOBUFFER_H
#define AUDIO_AUDIOBUFFER_H

#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <lang/Array.h>
#include <lang/Mutex.h>
#include <lang/Object.h>

namespace audio {

class AudioBufferPump;

/**
 * Read-ahead ring in front of one clip instance, topped up by a pump thread
 * and drained by the mix. Clip and cursor are borrowed from the instance.
 */
class AudioBuffer : public lang::Object {
public:
    /**
     * Registers with pump when one is given.
     * @exception lang::Exception for a size below 1.
     */
    AudioBuffer(AudioBufferPump* pump, AudioClip* clip, int size, AudioClipCursor* cursor);
    /** Unregisters from the pump. */
    ~AudioBuffer() override;

    /** Tops the ring up from the clip; a short clip read marks the end. */
    void fillBuffer();
    /** Copies at most bytes, filling the ring first as far as it holds. */
    int get(void* dst, int bytes);
    /** Reads bytes in ring-sized pieces, then forgets the end so a rewound cursor can refill it. */
    int getData(void* dst, int bytes);

private:
    AudioBufferPump* m_pump;
    int m_size;
    int m_filled;
    lang::Array<char> m_block;
    int m_read;
    int m_write;
    bool m_eof;
    AudioClipCursor* m_cursor;
    AudioClip* m_clip;
    lang::Mutex m_lock;

    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;
};

} // namespace audio

#endif
