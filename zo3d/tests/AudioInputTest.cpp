/*
 * Tests AudioInput in a build that captures no sound. startInput succeeds, yet isStarted stays
 * false. recordClip still hands out consecutive handles, and stopRecord sends each registered
 * listener one zero-filled block sized from the requested seconds and the configuration. Recorder
 * appends every call to a log shared by all listeners, so the log shows delivery order as well as
 * contents. The tests cover duplicate and removed listeners, repeated and unknown handles, and
 * byte counts for odd durations.
 */
#include "AudioOutputTestUtil.h"
#include "AudioTestUtil.h"

#include <audio/AudioInput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using audiotest::audioConfig;

namespace {

struct Notification {
    std::string listener;
    int bytes;
    bool allZero;
    int channels;
    int handle;
};

class Recorder : public audio::AudioInputListener {
public:
    Recorder(const char* name, std::vector<Notification>& log) : m_name(name), m_log(log) {}

    void recordingFinished(const void* data, int bytes, const audio::AudioConfiguration* config, int handle) override {
        const char* p = static_cast<const char*>(data);
        // allZero records whether every delivered byte is 0, since nothing is captured.
        m_log.push_back({m_name, bytes, std::all_of(p, p + bytes, [](char c) { return c == 0; }), config->channels,
                         handle});
    }

private:
    std::string m_name;
    std::vector<Notification>& m_log;
};

TEST(AudioInput, CapturesNothing) {
    audio::AudioInput input(audioConfig(2, 16, 44100));
    EXPECT_TRUE(input.startInput());
    EXPECT_FALSE(input.isStarted());
    input.stopInput();
    EXPECT_FALSE(input.isStarted());
}

TEST(AudioInput, RecordingsGoToEachListenerOnceInOrder) {
    audio::AudioInput input(audioConfig(1, 16, 8000));
    std::vector<Notification> log;
    Recorder a("a", log), b("b", log), c("c", log);
    input.addListener(&a);
    input.addListener(&b);
    // Adding a second time must not make a deliver twice.
    input.addListener(&a);
    input.addListener(&c);

    const int first = input.recordClip(1.f);
    const int second = input.recordClip(0.5f);
    EXPECT_EQ(second, first + 1);
    input.stopRecord(first);
    ASSERT_EQ(log.size(), 3u);
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].listener, std::string(1, "abc"[i]));
        // 1 s × 8000 samples × 1 channel × 2 bytes = 16000.
        EXPECT_EQ(log[i].bytes, 16000);
        EXPECT_TRUE(log[i].allZero);
        EXPECT_EQ(log[i].channels, 1);
        EXPECT_EQ(log[i].handle, first);
    }

    log.clear();
    // A handle already stopped, and one never issued, deliver nothing.
    input.stopRecord(first);
    input.stopRecord(second + 1);
    EXPECT_TRUE(log.empty());

    input.removeListener(&b);
    input.stopRecord(second);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].listener + log[1].listener, "ac");
    // The second clip was 0.5 s, so 8000 bytes.
    EXPECT_EQ(log[0].bytes, 8000);

    log.clear();
    // A null argument is expected to remove every remaining listener, so the next recording
    // reaches no one.
    input.removeListener(nullptr);
    input.stopRecord(input.recordClip(1.f));
    EXPECT_TRUE(log.empty());
}

TEST(AudioInput, RecordingSizeIsTruncatedAndBounded) {
    const struct {
        int channels, bits, rate;
        float seconds;
        int bytes;
    } cases[] = {
        {1, 16, 8000, 1.f, 16000},   {2, 8, 44100, 0.5f, 44100},     {1, 8, 8000, 0.0001f, 0},
        {1, 16, 8000, 0.0001f, 1},   {2, 16, 96000, 0.f, 0},         {2, 16, 96000, -3.f, 0},
        {2, 16, 96000, NAN, 0},      {2, 16, 96000, -INFINITY, 0},   {1, 8, 8000, 1000.f, 8000000},
    };
    for (const auto& c : cases) {
        audio::AudioInput input(audioConfig(c.channels, c.bits, c.rate));
        std::vector<Notification> log;
        Recorder r("r", log);
        input.addListener(&r);
        input.stopRecord(input.recordClip(c.seconds));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].bytes, c.bytes) << c.seconds;
    }
    audio::AudioInput input(audioConfig(2, 16, 96000));
    // 6000 s of 16-bit stereo at 96000 Hz is 2,304,000,000 bytes, beyond what an int holds. That
    // request, and infinity, must throw.
    for (float seconds : {6000.f, INFINITY})
        EXPECT_EQ(audiotest::failure([&] { input.recordClip(seconds); }).rfind("Exception: Recording of ", 0), 0u)
            << seconds;
}

} // namespace
