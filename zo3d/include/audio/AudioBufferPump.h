#ifndef AUDIO_AUDIOBUFFERPUMP_H
#define AUDIO_AUDIOBUFFERPUMP_H

#include <lang/Array.h>
#include <lang/Mutex.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/Thread.h>

#include <atomic>

namespace audio {

class AudioBuffer;

/** A thread that tops up its registered buffers every 10 ms. */
class AudioBufferPump : public lang::Object {
public:
    AudioBufferPump();
    /** Stops the thread. */
    ~AudioBufferPump() override;

    /** Starts the thread unless it runs. */
    void start();
    /** Ends the thread within one 10 ms sleep; any thread may call it. */
    void stop();
    void addBuffer(AudioBuffer* buffer);
    /** Removes the first occurrence; an absent buffer changes nothing. */
    void removeBuffer(AudioBuffer* buffer);
    /** How many buffers it tops up. */
    int bufferCount() const;

private:
    lang::Mutex m_runLock;
    mutable lang::Mutex m_listLock;
    lang::Ptr<lang::Thread> m_thread;
    lang::Array<AudioBuffer*> m_buffers;
    std::atomic<bool> m_stop;

    AudioBufferPump(const AudioBufferPump&) = delete;
    AudioBufferPump& operator=(const AudioBufferPump&) = delete;

    void pumpThreadFunc();
};

} // namespace audio

#endif
