#ifndef AUDIO_AUDIOOUTPUTIMPL_H
#define AUDIO_AUDIOOUTPUTIMPL_H

#include <audio/AudioConfiguration.h>
#include <audio/AudioMixer.h>
#include <lang/Array.h>
#include <lang/Mutex.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/Thread.h>

#include "al.h"
#include "alc.h"

#include <atomic>
#include <chrono>

namespace audio {

/**
 * The output over OpenAL: one source plays a queue of six buffers that a
 * feeder thread refills from the mixer every 10 ms. The context is made
 * current process-wide while started, because the feeder thread and
 * setMasterVolume call into it without making it current themselves.
 *
 * Without a device (none, or a context that cannot be made current) no AL
 * call is made at all: the feeder mixes and drops buffers at the pace a
 * device would use them, so clips still play out and end on time.
 */
class AudioOutputImpl : public lang::Object {
public:
    static constexpr int BUFFERS = 6;

    explicit AudioOutputImpl(const AudioConfiguration& config);
    ~AudioOutputImpl() override;

    bool startOutput();
    void stopOutput();
    bool isStarted() const { return m_started; }
    void setMasterVolume(float volume);
    float getMasterVolume() const { return m_gain; }
    bool hasDevice() const { return m_device != nullptr; }
    int bufferBytes() const { return m_bufferBytes; }
    AudioMixer& mixer() { return m_mixer; }

private:
    typedef std::chrono::steady_clock Clock;

    AudioConfiguration m_config;
    AudioMixer m_mixer;
    lang::Ptr<lang::Thread> m_thread;
    lang::Mutex m_lock;
    ALCdevice* m_device;
    ALCcontext* m_context;
    ALuint m_buffers[BUFFERS];
    ALuint m_source;
    ALenum m_format;
    float m_gain;
    float m_minGain;
    float m_maxGain;
    int m_bufferBytes;
    lang::Array<char> m_samples;
    std::atomic<bool> m_started;
    // Silent pacing: buffers mixed since the device would have (re)started.
    Clock::time_point m_paceStart;
    long long m_paceMixed;

    AudioOutputImpl(const AudioOutputImpl&) = delete;
    AudioOutputImpl& operator=(const AudioOutputImpl&) = delete;

    void openDevice();
    void closeDevice();
    void startSource();
    void undoStart();
    void mix();
    void fill(ALuint buffer);
    void threadFunc();
    void fillBuffer();
    void paceSilently();
};

} // namespace audio

#endif
