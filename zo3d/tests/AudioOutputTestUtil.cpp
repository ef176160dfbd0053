/*
 * Shared helpers for the output tests: a configuration builder, a thread counter that reads /proc,
 * a polling wait, and CountingClip's read. getData runs on the mixer's thread while the test reads
 * its atomics.
 */
#include "AudioOutputTestUtil.h"

#include <cstring>
#include <filesystem>
#include <iterator>
#include <thread>

namespace audiotest {

audio::AudioConfiguration audioConfig(int channels, int bits, int rate) {
    audio::AudioConfiguration config;
    config.channels = channels;
    config.bitsPerSample = bits;
    config.samplesPerSecond = rate;
    return config;
}

int threadCount() {
    // Each entry in /proc/self/task is one thread of the process, which ties this helper to Linux.
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        // done() was checked just before, so a false result means the condition was still unmet
        // after the deadline.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int CountingClip::getData(void* dst, int bytes, audio::AudioClipCursor*) {
    // Reads count from 1, so the default of -1 never stalls. m_stalled is set after the sleep,
    // which means stalled() marks the stall's end.
    if (++m_reads == m_stallAtRead) {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_stallMillis));
        m_stalled = true;
    }
    // Every read is filled with zeros and reports its full size, so the clip never ends.
    std::memset(dst, 0, static_cast<size_t>(bytes));
    return bytes;
}

} // namespace audiotest
