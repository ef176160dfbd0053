// Without a sound device (the environment sends OpenAL Soft to ALSA and a
// device that does not exist), standard error holds the one line that says
// the game plays silently, unless OpenAL Soft's log was asked for.
#include "AudioOutputTestUtil.h"

#include <audio/AudioOutput.h>
#include <lang/Debug.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char* const SILENT_LINE = "Audio output without a sound device: playing silently\n";

/** Standard error while an output opens, with warnings shown as the game shows them. */
std::string openingStderr() {
    lang::Debug::showWarnings(true);
    testing::internal::CaptureStderr();
    {
        audio::AudioOutput output(audiotest::audioConfig(2, 16, 44100));
        EXPECT_FALSE(output.hasDevice());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    lang::Debug::showWarnings(false);
    return err;
}

TEST(AudioOutputQuiet, OnlyOurLineWithoutADevice) {
    unsetenv("ALSOFT_LOGLEVEL");
    EXPECT_EQ(SILENT_LINE, openingStderr());
}

TEST(AudioOutputQuiet, AnAskedForLogStays) {
    setenv("ALSOFT_LOGLEVEL", "1", 1);
    const std::string err = openingStderr();
    EXPECT_NE(std::string::npos, err.find("ALSA lib ")) << err;
    EXPECT_NE(std::string::npos, err.find("AL lib: (EE) ")) << err;
    EXPECT_NE(std::string::npos, err.find(SILENT_LINE)) << err;
}

} // namespace
