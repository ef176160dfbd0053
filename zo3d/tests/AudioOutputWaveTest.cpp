// Bit-exact output through OpenAL Soft's wave back end, converted by sox.
// Each case writes its own configuration and points ALSOFT_CONF at it
// before the process's first OpenAL call.
#include "../../zo-core/tests/TempFolder.h"
#include "AudioOutputTestUtil.h"
#include "AudioTestUtil.h"

#include <audio/AudioOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

using std::chrono::milliseconds;

namespace {

struct WaveCase {
    int channels, bits, rate;
    // The master volume scales each expected sample.
    float masterVolume;
};

// Half a second of samples that start non-zero and, for 16 bits, never repeat.
std::vector<int> clipSamples(const WaveCase& c) {
    // Half a second of frames times the channels. At 22050 Hz mono that is 11025 samples.
    std::vector<int> samples(static_cast<size_t>(c.rate / 2 * c.channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = c.bits == 16 ? static_cast<int>((i * 7919 + 1) % 65535) - 32767 : static_cast<int>((i * 37 + 1) % 256);
    return samples;
}

std::string configuration(const WaveCase& c, const std::string& wave) {
    // The point resampler, no dither and no limiter keep the mix bit-exact, so the file holds the
    // clip times the master volume.
    return std::string("[general]\ndrivers = wave\nchannels = ") + (c.channels == 1 ? "mono" : "stereo") +
           "\nsample-type = " + (c.bits == 16 ? "int16" : "uint8") + "\nfrequency = " + std::to_string(c.rate) +
           "\nresampler = point\ndither = false\noutput-limiter = false\n[wave]\nfile = " + wave + "\n";
}

// Plays the clip once and closes the device, which completes the file.
void play(const WaveCase& c, const std::vector<int>& samples) {
    audiotest::Bytes pcm;
    for (int s : samples) {
        if (c.bits == 16) {
            // 16-bit samples go out in native byte order. 8-bit samples are single unsigned bytes.
            const int16_t v = static_cast<int16_t>(s);
            pcm.insert(pcm.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 2);
        } else {
            pcm.push_back(static_cast<uint8_t>(s));
        }
    }
    audio::AudioOutput output(audiotest::audioConfig(c.channels, c.bits, c.rate));
    ASSERT_TRUE(output.hasDevice());
    output.setMasterVolume(c.masterVolume);
    output.startOutput();
    const lang::Ptr<audio::AudioClip> clip = audiotest::memoryClip(pcm, c.channels, c.bits, c.rate);
    const int id = output.playClip(clip, 1.f, false, 0);
    ASSERT_TRUE(audiotest::waitFor([&] { return !output.isClipPlaying(id); }, milliseconds(5000)));
    const int bytesPerSecond = c.rate * c.channels * c.bits / 8;
    // Six buffers' worth of playback plus 100 ms lets the queued audio reach the file before the
    // destructor closes the device. At 22050 Hz mono 16-bit that is 6 * 1000 * 2048 / 44100 = 278
    // ms, plus 100.
    std::this_thread::sleep_for(milliseconds(6 * 1000 * output.bufferBytes() / bytesPerSecond + 100));
}

void expectClipUnchanged(const WaveCase& c) {
    static int casesInProcess = 0;
    // The static counter fails a second case run in the same process.
    ASSERT_EQ(0, casesInProcess++)
        << "OpenAL reads its configuration once per process: run each case on its own (ctest does)";
    const TempFolder dir;
    const std::string wave = dir.path("out.wav");
    // These variables must be set before play() makes the process's first OpenAL call.
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", dir.write("alsoft.conf", configuration(c, wave)).c_str(), 1);
    const std::vector<int> samples = clipSamples(c);
    play(c, samples);
    // An ASSERT inside play() returns only from play(), so its failure is checked here.
    if (testing::Test::HasFatalFailure())
        return;

    const std::string raw = dir.path("out.raw");
    // sox writes headerless samples: signed 16-bit or unsigned 8-bit, matching the case.
    const std::string sox = "sox '" + wave + "' -t raw -e " + (c.bits == 16 ? "signed -b 16 '" : "unsigned -b 8 '") +
                            raw + "'";
    ASSERT_EQ(std::system(sox.c_str()), 0) << sox;
    const std::string bytes = TempFolder::read(raw);
    std::vector<int> out;
    for (size_t i = 0; i + c.bits / 8 <= bytes.size(); i += c.bits / 8) {
        int16_t v = 0;
        if (c.bits == 16)
            std::memcpy(&v, &bytes[i], 2);
        // An 8-bit byte is taken as unsigned, so silence reads as 128.
        out.push_back(c.bits == 16 ? v : static_cast<uint8_t>(bytes[i]));
    }

    const int silence = c.bits == 16 ? 0 : 128;
    // The device may write silence before the clip starts. The clip's first sample is never
    // silent, so the first non-silent sample marks where the clip begins, and it must fall on a
    // frame boundary.
    const size_t start = static_cast<size_t>(
        std::find_if(out.begin(), out.end(), [&](int s) { return s != silence; }) - out.begin());
    ASSERT_EQ(start % c.channels, 0u);
    ASSERT_GE(out.size(), start + samples.size());
    size_t mismatches = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Rounded half to even, as python's round(s * 0.5).
        const int expected = static_cast<int>(std::nearbyint(samples[i] * c.masterVolume));
        // Every mismatch is counted, but only the first five are reported.
        if (out[start + i] != expected && mismatches++ < 5)
            ADD_FAILURE() << "sample " << i << ": " << out[start + i] << " instead of " << expected;
    }
    EXPECT_EQ(mismatches, 0u);
    // Everything after the clip must be silence.
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(start + samples.size()), out.end(),
                            [&](int s) { return s == silence; }));
}

TEST(AudioOutputWave, Mono16) { expectClipUnchanged({1, 16, 22050, 1.f}); }

TEST(AudioOutputWave, Stereo16) { expectClipUnchanged({2, 16, 44100, 1.f}); }

TEST(AudioOutputWave, Mono8) { expectClipUnchanged({1, 8, 22050, 1.f}); }

TEST(AudioOutputWave, Mono16AtHalfMasterVolumeSetBeforeStart) { expectClipUnchanged({1, 16, 22050, 0.5f}); }

} // namespace
