/*
 * Keeps a clip's bytes in a ring of m_size bytes that a pump thread tops up through fillBuffer and
 * a reader drains through getData. m_write and m_read are ring indices, m_filled counts the bytes
 * between them, and m_eof stops refills once the clip ran short; every access holds m_lock.
 */
#include <audio/AudioBuffer.h>

#include <audio/AudioBufferPump.h>
#include <lang/Exception.h>
#include <lang/MutexLock.h>

#include <algorithm>
#include <cstring>

namespace audio {

AudioBuffer::AudioBuffer(AudioBufferPump* pump, AudioClip* clip, int size, AudioClipCursor* cursor)
    : m_pump(pump), m_size(size), m_filled(0), m_read(0), m_write(0), m_eof(false), m_cursor(cursor), m_clip(clip) {
    if (size < 1)
        lang::throwError(lang::Exception(lang::Format("Invalid audio buffer size: {0}", size)));
    m_block.resize(size);
    if (m_pump)
        m_pump->addBuffer(this);
}

AudioBuffer::~AudioBuffer() {
    if (m_pump)
        m_pump->removeBuffer(this);
}

void AudioBuffer::fillBuffer() {
    lang::MutexLock lock(m_lock);
    const int free = m_size - m_filled;
    if (free < 1 || m_eof)
        return;
    // Reads up to the ring's end first and wraps to its start only when that read came back
    // complete.
    const int first = std::min(m_size - m_write, free);
    int n = m_clip->getData(m_block.begin() + m_write, first, m_cursor);
    if (n == first && free > first)
        n += m_clip->getData(m_block.begin(), free - first, m_cursor);
    m_write = (m_write + n) % m_size;
    m_filled += n;
    if (n < free)
        m_eof = true;
}

int AudioBuffer::get(void* dst, int bytes) {
    lang::MutexLock lock(m_lock);
    // fillBuffer takes m_lock again here, so the lock must allow re-entry; one call fills all free
    // space or marks the end, so this runs at most once.
    while (m_filled < bytes && m_filled < m_size && !m_eof)
        fillBuffer();
    const int k = std::max(std::min(m_filled, bytes), 0);
    // Copies in two pieces around the wrap: with size 8, m_read 6 and k 5, it copies 2 bytes from
    // 6..7, then 3 from 0..2, leaving m_read at 3.
    const int first = std::min(k, m_size - m_read);
    char* out = static_cast<char*>(dst);
    std::memcpy(out, m_block.begin() + m_read, static_cast<size_t>(first));
    std::memcpy(out + first, m_block.begin(), static_cast<size_t>(k - first));
    m_read = (m_read + k) % m_size;
    m_filled -= k;
    return k;
}

int AudioBuffer::getData(void* dst, int bytes) {
    char* out = static_cast<char*>(dst);
    int got = 0;
    while (got < bytes) {
        // get returns at most m_size bytes, so 20 bytes with size 8 are asked as 8, 8, 4.
        const int want = std::min(bytes - got, m_size);
        const int k = get(out + got, want);
        got += k;
        if (k < want)
            break;
    }
    lang::MutexLock lock(m_lock);
    // Clearing the end mark lets refills continue from the cursor, for instance after a looping
    // instance rewound it.
    m_eof = false;
    return got;
}

} // namespace audio
