/*
 * Forwards listeners and recordings to AudioInputImpl, whose constructor refuses an unsupported
 * configuration. Input never starts: startInput answers true, yet isStarted stays false and
 * stopInput does nothing.
 */
#include <audio/AudioInput.h>

#include "AudioInputImpl.h"

namespace audio {

AudioInput::AudioInput(const AudioConfiguration& config) : m_impl(new AudioInputImpl(config)) {}

AudioInput::~AudioInput() = default;

bool AudioInput::startInput() { return true; }

void AudioInput::stopInput() {}

bool AudioInput::isStarted() const { return false; }

void AudioInput::addListener(AudioInputListener* listener) { m_impl->addListener(listener); }

void AudioInput::removeListener(AudioInputListener* listener) { m_impl->removeListener(listener); }

int AudioInput::recordClip(float seconds) { return m_impl->recordClip(seconds); }

void AudioInput::stopRecord(int handle) { m_impl->stopRecord(handle); }

} // namespace audio
