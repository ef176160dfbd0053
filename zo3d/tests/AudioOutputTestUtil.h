#ifndef ZO3D_TESTS_AUDIOOUTPUTTESTUTIL_H
#define ZO3D_TESTS_AUDIOOUTPUTTESTUTIL_H

#include <audio/AudioClip.h>
#include <audio/AudioConfiguration.h>

#include <atomic>
#include <chrono>
#include <functional>

// OpenAL Soft reads its configuration and ALSOFT_DRIVERS once per process,
// at its first call: cases that need another back end run in a process of
// their own (ctest runs every case on its own; a test binary run by hand
// with several back ends does not work).

namespace audiotest {

audio::AudioConfiguration audioConfig(int channels, int bits, int rate);

/** Threads of this process, from /proc/self/task. */
int threadCount();

/** Polls every millisecond until done() or the timeout; returns done(). */
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

/**
 * An endless mono clip of silence that counts the reads the mixer makes of
 * it (one per mix) and can stall the mixing thread once, at a given read.
 */
class CountingClip : public audio::AudioClip {
public:
    explicit CountingClip(int stallAtRead = -1, int stallMillis = 0)
        : m_stallAtRead(stallAtRead), m_stallMillis(stallMillis) {}

    int getData(void* dst, int bytes, audio::AudioClipCursor* cursor) override;
    int channels() const override { return 1; }

    int reads() const { return m_reads; }
    bool stalled() const { return m_stalled; }

private:
    const int m_stallAtRead;
    const int m_stallMillis;
    std::atomic<int> m_reads{0};
    std::atomic<bool> m_stalled{false};
};

} // namespace audiotest

#endif
