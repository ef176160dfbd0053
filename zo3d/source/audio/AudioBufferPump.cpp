/*
 * Runs one background thread that, every 10 ms, tops up each registered AudioBuffer; buffers add
 * themselves when built and remove themselves when destroyed. m_listLock guards the list for a
 * whole refill round, so removeBuffer waits out a round in progress and no later round reaches
 * that buffer.
 */
#include <audio/AudioBufferPump.h>

#include <audio/AudioBuffer.h>
#include <lang/Exception.h>
#include <lang/Functor.h>
#include <lang/MutexLock.h>

namespace audio {

AudioBufferPump::AudioBufferPump() : m_stop(false) {}

AudioBufferPump::~AudioBufferPump() { stop(); }

void AudioBufferPump::start() {
    lang::MutexLock lock(m_runLock);
    if (m_thread)
        return;
    m_stop = false;
    // Clearing m_stop before the new thread starts lets a stopped pump start again.
    m_thread = new lang::Thread(lang::Functor(&AudioBufferPump::pumpThreadFunc, this), true);
}

void AudioBufferPump::stop() {
    lang::MutexLock lock(m_runLock);
    m_stop = true;
    // Only raises the flag and drops the thread reference; the loop sees the flag at its next
    // check.
    m_thread = nullptr;
}

void AudioBufferPump::addBuffer(AudioBuffer* buffer) {
    lang::MutexLock lock(m_listLock);
    m_buffers.add(buffer);
}

void AudioBufferPump::removeBuffer(AudioBuffer* buffer) {
    lang::MutexLock lock(m_listLock);
    const int i = m_buffers.indexOf(buffer);
    if (i >= 0)
        m_buffers.remove(i);
}

int AudioBufferPump::bufferCount() const {
    lang::MutexLock lock(m_listLock);
    return m_buffers.size();
}

// A clip that fails to read stays silent; it must not end the pump.
void AudioBufferPump::pumpThreadFunc() {
    while (!m_stop) {
        lang::Thread::sleep(10);
        lang::MutexLock lock(m_listLock);
        for (AudioBuffer* buffer : m_buffers) {
            try {
                // A buffer's failure skips just that buffer for this round.
                buffer->fillBuffer();
            } catch (const lang::Exception&) {
            }
        }
    }
}

} // namespace audio
