/*
 * Gives callers one audio output by handing each call to a private AudioOutputImpl, which is built
 * from the configuration when the object is created. Device start and stop, master volume, device
 * presence and buffer size go to the impl itself. Every clip and track call goes to the impl's
 * mixer, unchanged, so playback, pausing and per-track limits follow the mixer's rules. No state
 * is kept here beyond m_impl.
 */
#include <audio/AudioOutput.h>

#include "openal/AudioOutputImpl.h"

namespace audio {

// AudioOutputImpl's constructor checks the configuration and opens a device. If no device can be
// used, it falls back to mixing silently at device pace.
AudioOutput::AudioOutput(const AudioConfiguration& config) : m_impl(new AudioOutputImpl(config)) {}

// The impl's own destructor stops output first and then releases the device and context.
AudioOutput::~AudioOutput() = default;

bool AudioOutput::startOutput() { return m_impl->startOutput(); }

void AudioOutput::stopOutput() { m_impl->stopOutput(); }

bool AudioOutput::isStarted() const { return m_impl->isStarted(); }

void AudioOutput::setMasterVolume(float volume) { m_impl->setMasterVolume(volume); }

float AudioOutput::getMasterVolume() const { return m_impl->getMasterVolume(); }

bool AudioOutput::hasDevice() const { return m_impl->hasDevice(); }

int AudioOutput::bufferBytes() const { return m_impl->bufferBytes(); }

int AudioOutput::playClip(AudioClip* clip, float volume, bool loop, int track) {
    return m_impl->mixer().playClip(clip, volume, loop, track);
}

void AudioOutput::stopClip(int id) { m_impl->mixer().stopClip(id); }

void AudioOutput::stopClip(AudioClip* clip) { m_impl->mixer().stopClip(clip); }

void AudioOutput::pauseClip(int id) { m_impl->mixer().pauseClip(id); }

void AudioOutput::pauseClip(AudioClip* clip) { m_impl->mixer().pauseClip(clip); }

void AudioOutput::resumeClip(int id) { m_impl->mixer().resumeClip(id); }

void AudioOutput::setClipVolume(int id, float volume) { m_impl->mixer().setClipVolume(id, volume); }

void AudioOutput::setClipVolume(AudioClip* clip, float volume) { m_impl->mixer().setClipVolume(clip, volume); }

bool AudioOutput::isClipPlaying(int id) { return m_impl->mixer().isClipPlaying(id); }

bool AudioOutput::isClipPlaying(AudioClip* clip) { return m_impl->mixer().isClipPlaying(clip); }

void AudioOutput::stopClips() { m_impl->mixer().stopClips(); }

void AudioOutput::pauseClips() { m_impl->mixer().pauseClips(); }

void AudioOutput::resumeClips() { m_impl->mixer().resumeClips(); }

int AudioOutput::getPlayingClipCount(int track) { return m_impl->mixer().getPlayingClipCount(track); }

float AudioOutput::getTrackVolume(int track) const { return m_impl->mixer().getTrackVolume(track); }

// The volume comes before the track here, the reverse of the other track calls.
void AudioOutput::setTrackVolume(float volume, int track) { m_impl->mixer().setTrackVolume(volume, track); }

void AudioOutput::setClipCountLimit(int track, int limit) { m_impl->mixer().setClipCountLimit(track, limit); }

} // namespace audio
