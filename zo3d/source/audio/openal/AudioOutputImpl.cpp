#include "AudioOutputImpl.h"

#include <lang/Debug.h>
#include <lang/MutexLock.h>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace audio {

namespace {

// 25 ms of sound, whole frames, raised to a power of two.
int bufferSize(const AudioConfiguration& config) {
    const int frame = config.bitsPerSample / 8 * config.channels;
    const int bytes = (config.samplesPerSecond * frame / 40 + frame - 1) / frame * frame;
    int size = 1;
    while (size < bytes)
        size *= 2;
    return size;
}

ALenum formatOf(const AudioConfiguration& config) {
    if (config.channels == 1)
        return config.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return config.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// A source that will not stop is given up on after about this many 1 ms polls.
const int STOP_POLLS = 1000;

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card OpenAL Soft and the ALSA library it tries explain their
// failure in a dozen lines before ours, which says all a player needs. Whoever
// sets OpenAL Soft's log level (read once, at the first call) keeps them all.
void quietSoundLibraries() {
    if (std::getenv("ALSOFT_LOGLEVEL"))
        return;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    snd_lib_error_set_handler(ignoreAlsaError);
}

} // namespace

AudioOutputImpl::AudioOutputImpl(const AudioConfiguration& config)
    : m_config(config), m_device(nullptr), m_context(nullptr), m_buffers(), m_source(0), m_format(0), m_gain(-1.f),
      m_minGain(0.f), m_maxGain(1.f), m_bufferBytes(0), m_started(false), m_paceMixed(0) {
    m_config.check("AudioOutput");
    openDevice();
    m_format = formatOf(m_config);
    m_bufferBytes = bufferSize(m_config);
    m_samples.resize(m_bufferBytes, 0);
}

AudioOutputImpl::~AudioOutputImpl() {
    stopOutput();
    closeDevice();
}

// Every AL call would leave its results unwritten without a device, so the
// silent form is chosen here, once, and makes none.
void AudioOutputImpl::openDevice() {
    quietSoundLibraries();
    m_device = alcOpenDevice(nullptr);
    if (m_device)
        m_context = alcCreateContext(m_device, nullptr);
    if (m_context) {
        ALCcontext* previous = alcGetCurrentContext();
        const bool current = alcMakeContextCurrent(m_context);
        alcMakeContextCurrent(previous);
        if (current) {
            lang::Debug::printf("Audio output on %s\n", alcGetString(m_device, ALC_DEVICE_SPECIFIER));
            return;
        }
    }
    closeDevice();
    lang::Debug::warning("Audio output without a sound device: playing silently\n");
}

void AudioOutputImpl::closeDevice() {
    if (m_context)
        alcDestroyContext(m_context);
    if (m_device)
        alcCloseDevice(m_device);
    m_context = nullptr;
    m_device = nullptr;
}

bool AudioOutputImpl::startOutput() {
    lang::MutexLock lock(m_lock);
    if (m_started)
        return true;
    m_started = true;
    m_mixer.start();
    if (m_device) {
        startSource();
    } else {
        if (m_gain == -1.f)
            m_gain = m_maxGain;
        m_paceStart = Clock::now();
        m_paceMixed = BUFFERS;
        for (int i = 0; i < BUFFERS; ++i)
            mix();
    }
    try {
        m_thread = new lang::Thread(lang::Functor(&AudioOutputImpl::threadFunc, this), true);
    } catch (...) {
        // Nothing would feed the source: leave the output stopped.
        m_started = false;
        undoStart();
        throw;
    }
    m_thread->setPriority(m_thread->priority() + 5);
    return true;
}

void AudioOutputImpl::startSource() {
    // The context is process-wide: a second started output would take it over.
    assert(alcGetCurrentContext() == nullptr);
    alcMakeContextCurrent(m_context);
    alcProcessContext(m_context);
    alGenBuffers(BUFFERS, m_buffers);
    alGenSources(1, &m_source);
    m_minGain = 0.f;
    m_maxGain = 1.f;
    alGetSourcef(m_source, AL_MIN_GAIN, &m_minGain);
    alGetSourcef(m_source, AL_MAX_GAIN, &m_maxGain);
    if (m_gain == -1.f)
        m_gain = m_maxGain;
    alSource3f(m_source, AL_POSITION, 0.f, 0.f, 0.f);
    alSource3f(m_source, AL_VELOCITY, 0.f, 0.f, 0.f);
    alSource3f(m_source, AL_DIRECTION, 0.f, 0.f, 0.f);
    alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.f);
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(m_source, AL_GAIN, m_gain);
    for (ALuint buffer : m_buffers)
        fill(buffer);
    alSourceQueueBuffers(m_source, BUFFERS, m_buffers);
    alSourcePlay(m_source);
}

void AudioOutputImpl::stopOutput() {
    lang::MutexLock lock(m_lock);
    if (!m_started)
        return;
    m_started = false;
    m_thread = nullptr;
    undoStart();
}

// Undoes a start once no feeder runs.
void AudioOutputImpl::undoStart() {
    if (m_device) {
        alSourceStop(m_source);
        for (int i = 0; i < STOP_POLLS; ++i) {
            ALint state = AL_STOPPED;
            alGetSourcei(m_source, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING)
                break;
            lang::Thread::sleep(1);
        }
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
        alDeleteBuffers(BUFFERS, m_buffers);
    }
    m_mixer.stop();
    if (m_device) {
        alcMakeContextCurrent(nullptr);
        alcSuspendContext(m_context);
    }
}

void AudioOutputImpl::setMasterVolume(float volume) {
    m_gain = volume;
    if (m_started && m_device)
        alSourcef(m_source, AL_GAIN, volume);
}

void AudioOutputImpl::mix() {
    if (m_config.bitsPerSample == 16)
        m_mixer.mixUnlimited16(m_config, m_samples.begin(), m_bufferBytes);
    else
        m_mixer.mixUnlimited8(m_config, m_samples.begin(), m_bufferBytes);
}

void AudioOutputImpl::fill(ALuint buffer) {
    mix();
    alBufferData(buffer, m_format, m_samples.begin(), m_bufferBytes, m_config.samplesPerSecond);
}

void AudioOutputImpl::threadFunc() {
    while (m_started) {
        lang::Thread::sleep(10);
        if (m_device)
            fillBuffer();
        else
            paceSilently();
    }
}

// Refills in pairs or more, and replays a source that ran dry meanwhile.
void AudioOutputImpl::fillBuffer() {
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    processed = std::min<ALint>(std::max<ALint>(processed, 0), BUFFERS);
    if (processed < 2)
        return;
    ALuint ids[BUFFERS] = {};
    alSourceUnqueueBuffers(m_source, processed, ids);
    for (int i = 0; i < processed; ++i)
        fill(ids[i]);
    alSourceQueueBuffers(m_source, processed, ids);
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED)
        alSourcePlay(m_source);
}

// Mixes and drops the buffers a device would have played by now. A backlog
// of six or more is a source that ran dry: it restarts with six new buffers.
void AudioOutputImpl::paceSilently() {
    const Clock::time_point now = Clock::now();
    const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(now - m_paceStart).count();
    const long long bytesPerSecond =
        static_cast<long long>(m_config.samplesPerSecond) * (m_config.bitsPerSample / 8) * m_config.channels;
    const long long played = micros * bytesPerSecond / (m_bufferBytes * 1000000LL);
    long long processed = played + BUFFERS - m_paceMixed;
    if (processed < 2)
        return;
    if (processed >= BUFFERS) {
        m_paceStart = now;
        m_paceMixed = 0;
        processed = BUFFERS;
    }
    for (long long i = 0; i < processed; ++i)
        mix();
    m_paceMixed += processed;
}

} // namespace audio
