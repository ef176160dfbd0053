/*
 * Keeps listeners and pending recordings; each recording is a zero-filled block sized from the
 * configuration and handed to every listener when it is stopped.
 */
#include "AudioInputImpl.h"

#include <lang/Exception.h>

#include <cmath>

namespace audio {

// One counter serves every input, so handles differ across inputs.
std::atomic<int> AudioInputImpl::sm_nextAvailableHandle(0);

AudioInputImpl::AudioInputImpl(const AudioConfiguration& config) : m_config(config) {
    m_config.check("AudioInput");
}

void AudioInputImpl::addListener(AudioInputListener* listener) {
    if (m_listeners.indexOf(listener) < 0)
        m_listeners.add(listener);
}

void AudioInputImpl::removeListener(AudioInputListener* listener) {
    // A null listener removes all of them.
    if (!listener) {
        m_listeners.clear();
        return;
    }
    const int i = m_listeners.indexOf(listener);
    if (i >= 0)
        m_listeners.remove(i);
}

int AudioInputImpl::recordClip(float seconds) {
    // Example: 16 bits, 2 channels, 44100 Hz and 1.5 s give 2 × 1.5 × 2 × 44100 = 264600 bytes.
    const float bytes =
        static_cast<float>(m_config.bitsPerSample / 8) * seconds * m_config.channels * m_config.samplesPerSecond;
    // The float-to-int conversion is only defined below 2^31.
    if (bytes >= 2147483648.f)
        lang::throwError(lang::Exception(lang::Format("Recording of {0} seconds is too long", seconds)));
    lang::Ptr<RecordInfo> record = new RecordInfo;
    record->handle = sm_nextAvailableHandle++;
    // Zero and negative sizes, and NaN (which fails both tests), give an empty block.
    record->data.resize(bytes > 0 ? static_cast<int>(bytes) : 0, 0);
    m_recordings.add(record);
    return record->handle;
}

void AudioInputImpl::stopRecord(int handle) {
    for (int i = 0; i < m_recordings.size(); ++i) {
        RecordInfo* record = m_recordings[i];
        if (record->handle != handle)
            continue;
        for (AudioInputListener* listener : m_listeners)
            listener->recordingFinished(record->data.begin(), record->data.size(), &m_config, handle);
        m_recordings.remove(i);
        return;
    }
}

} // namespace audio
