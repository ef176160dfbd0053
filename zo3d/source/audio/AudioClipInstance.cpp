/*
 * One playback of a clip: its cursor, an optional AudioBuffer to read through, and volume, paused
 * and ended flags that control calls set from other threads while the mixing thread reads them.
 * fetchData is what the mixer calls; it builds on read and loops by rewinding the cursor.
 */
#include <audio/AudioClipInstance.h>

#include <audio/AudioBuffer.h>
#include <lang/Exception.h>

namespace audio {

namespace {
const std::memory_order RELAXED = std::memory_order_relaxed;
}

AudioClipInstance::AudioClipInstance()
    : m_volume(0.f), m_id(0), m_track(0), m_loop(false), m_paused(false), m_ended(false) {}

AudioClipInstance::AudioClipInstance(AudioClip* clip, float volume, int id, int track, bool loop)
    : m_clip(clip), m_cursor(new AudioClipCursor), m_volume(volume), m_id(id), m_track(track), m_loop(loop),
      m_paused(false), m_ended(false) {}

// Starts from the default state, then copies through operator=, which moves the atomics by load
// and store.
AudioClipInstance::AudioClipInstance(const AudioClipInstance& other) : AudioClipInstance() { *this = other; }

AudioClipInstance& AudioClipInstance::operator=(const AudioClipInstance& other) {
    m_clip = other.m_clip;
    m_cursor = other.m_cursor;
    m_buffer = other.m_buffer;
    m_volume.store(other.m_volume.load(RELAXED), RELAXED);
    m_id = other.m_id;
    m_track = other.m_track;
    m_loop = other.m_loop;
    m_paused.store(other.m_paused.load(RELAXED), RELAXED);
    m_ended.store(other.m_ended.load(RELAXED), RELAXED);
    return *this;
}

AudioClipInstance::~AudioClipInstance() = default;

int AudioClipInstance::read(void* dst, int bytes) {
    try {
        // A failing read counts as no data, which fetchData takes as the clip's end.
        return m_buffer ? m_buffer->getData(dst, bytes) : m_clip->getData(dst, bytes, m_cursor);
    } catch (const lang::Exception&) {
        return 0;
    }
}

int AudioClipInstance::fetchData(void* dst, int bytes) {
    char* out = static_cast<char*>(dst);
    int written = 0;
    bool rewound = false;
    while (written < bytes) {
        const int n = read(out + written, bytes - written);
        if (n <= 0) {
            // Ends when not looping, or when a read right after a rewind also gave nothing, so an
            // empty looping clip cannot spin forever.
            if (!m_loop || rewound) {
                m_ended.store(true, RELAXED);
                break;
            }
            m_cursor->position = 0;
            m_cursor->clipIndex = 0;
            rewound = true;
            continue;
        }
        // Example: a looping clip with 30 bytes left, asked for 64, reads 30, gets 0, rewinds,
        // then reads 34 from the start.
        rewound = false;
        written += n;
        // A non-looping instance returns after one read, possibly short.
        if (!m_loop)
            break;
    }
    return written;
}

} // namespace audio
