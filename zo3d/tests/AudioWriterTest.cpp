// The WAV writer: the exact header, names by suffix, and failures that
// leave no file behind.

#include "AudioOutputTestUtil.h"
#include "AudioTestUtil.h"

#include <audio/AudioWriter.h>

#include "../../zo-core/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace audiotest;

namespace {

// The expected header for 4 data bytes: RIFF size 36 + 4 = 40, byte rate 8000 × 1 channel × 2
// bytes = 16000, block align 2; the upper-case suffix ".WAV" is still written as WAV.
TEST(AudioWriter, CanonicalHeader) {
    const TempFolder folder;
    const std::string file = folder.path("x.WAV");
    const Bytes data = {1, 2, 3, 4};
    audio::AudioWriter::write(file.c_str(), audioConfig(1, 16, 8000), data.data(), 4);
    imgtest::ByteWriter expected;
    expected.bytes({'R', 'I', 'F', 'F'}).u32(40).bytes({'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}).u32(16);
    expected.u16(1).u16(1).u32(8000).u32(16000).u16(2).u16(16).bytes({'d', 'a', 't', 'a'}).u32(4).bytes(data);
    EXPECT_EQ(expected.data(), imgtest::loadFile(file));
    EXPECT_EQ(data, readAll(new audio::AudioClip(nullptr, lang::String(file.c_str())), 3));
}

// Two unsupported suffixes, a negative size and a null buffer with bytes: each must throw and
// leave no file behind.
TEST(AudioWriter, RefusedWritesCreateNothing) {
    const TempFolder folder;
    const Bytes data(8);
    const struct {
        const char* name;
        const void* data;
        int bytes;
        const char* error;
    } cases[] = {
        {"x.mp3", data.data(), 8, "Exception: Trying to write unsupported audio fileformat"},
        {"x.wave", data.data(), 8, "Exception: Trying to write unsupported audio fileformat"},
        {"neg.wav", data.data(), -1, "Exception: Invalid audio data of -1 bytes for "},
        {"null.wav", nullptr, 4, "Exception: Invalid audio data of 4 bytes for "},
    };
    for (const auto& c : cases) {
        const std::string file = folder.path(c.name);
        const std::string error = failure([&] { audio::AudioWriter::write(file.c_str(), audioConfig(2, 16, 44100), c.data, c.bytes); });
        // Only the start of the message is compared; the size messages go on past the given text.
        EXPECT_EQ(0u, error.find(c.error)) << error;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
    }
    // A null buffer with zero bytes is allowed and gives the 44-byte header alone.
    const std::string empty = folder.path("empty.wav");
    audio::AudioWriter::writeWav(empty.c_str(), audioConfig(2, 16, 44100), nullptr, 0);
    EXPECT_EQ(44u, imgtest::loadFile(empty).size());
}

// Writes to /dev/full fail for lack of space, so the writer must report an IOException rather than
// finish quietly.
TEST(AudioWriter, FullDeviceThrows) {
    const Bytes data(4096);
    const std::string error =
        failure([&] { audio::AudioWriter::writeWav("/dev/full", audioConfig(1, 8, 8000), data.data(), 4096); });
    EXPECT_EQ(0u, error.find("IOException: ")) << error;
}

} // namespace
