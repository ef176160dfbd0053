// The read-ahead ring and its pump thread.

#include "AudioTestUtil.h"

#include <audio/AudioBuffer.h>
#include <audio/AudioBufferPump.h>
#include <audio/AudioMixer.h>
#include <lang/Thread.h>

#include <gtest/gtest.h>

#include <numeric>

using namespace audiotest;

namespace {

// Byte i holds i+1, so every byte shows its place in the clip.
Bytes counting(int n) {
    Bytes bytes(n);
    std::iota(bytes.begin(), bytes.end(), 1);
    return bytes;
}

// Wraps a mono 8-bit memory clip in an AudioBuffer of size bytes. The cursor is kept outside the
// buffer so a test can read how far the buffer has read ahead into the clip and can rewind it.
struct Ring {
    lang::Ptr<audio::AudioClip> clip;
    lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
    lang::Ptr<audio::AudioBuffer> buffer;
    Ring(int clipBytes, int size, audio::AudioBufferPump* pump = nullptr)
        : clip(memoryClip(counting(clipBytes), 1, 8)), buffer(new audio::AudioBuffer(pump, clip, size, cursor)) {}
    Bytes read(int bytes) {
        Bytes out(bytes);
        // The vector is cut to the number of bytes getData actually returned, so a short or empty
        // read shows up as a shorter vector.
        out.resize(buffer->getData(out.data(), bytes));
        return out;
    }
};

TEST(AudioBuffer, PiecesAcrossTheWrap) {
    Ring ring(20, 8);
    EXPECT_EQ(Bytes({1, 2, 3, 4, 5, 6, 7, 8}), ring.read(8));
    EXPECT_EQ(Bytes({9, 10, 11, 12, 13, 14, 15, 16}), ring.read(8));
    // Only 4 of the 20 clip bytes remain, so an 8-byte request returns 4 and the next returns
    // nothing.
    EXPECT_EQ(Bytes({17, 18, 19, 20}), ring.read(8));
    EXPECT_EQ(Bytes(), ring.read(8));
    ring.cursor->position = 0;
    EXPECT_EQ(Bytes({1, 2, 3}), ring.read(3)) << "the end is forgotten after each read";

    Ring wrap(30, 8);
    wrap.read(5);
    // After 5 bytes, reading 6 more runs past the end of the 8-byte ring and must come back in one
    // piece.
    EXPECT_EQ(Bytes({6, 7, 8, 9, 10, 11}), wrap.read(6));
    // A 100-byte request returns the remaining 30-11 = 19 bytes, more than the ring's 8.
    EXPECT_EQ(counting(30).size() - 11, wrap.read(100).size()) << "requests larger than the ring";
}

TEST(AudioBuffer, SizeBelowOneThrows) {
    for (int size : {0, -8})
        EXPECT_EQ("Exception: Invalid audio buffer size: " + std::to_string(size), failure([&] { Ring(4, size); }));
}

TEST(AudioBufferPump, FillsRegisteredBuffersAndStopsFromAnyThread) {
    lang::Ptr<audio::AudioBufferPump> pump = new audio::AudioBufferPump;
    Ring ring(64, 16, pump);
    pump->start();
    // Waits up to 200 × 5 ms for the pump to fill the 16-byte ring. The cursor then sits at 16,
    // and the reader still sees the clip from its first byte.
    for (int i = 0; i < 200 && ring.cursor->position < 16; ++i)
        lang::Thread::sleep(5);
    EXPECT_EQ(16, ring.cursor->position) << "the pump filled the ring ahead";
    EXPECT_EQ(counting(10), ring.read(10));

    // stop is called from a second thread, and join waits until it returns.
    lang::Ptr<lang::Thread> stopper =
        new lang::Thread(lang::Functor(&audio::AudioBufferPump::stop, pump.ptr()), true);
    stopper->join();
    // Reading frees the whole ring. A running pump would refill it and move the cursor within the
    // 40 ms wait.
    ring.read(16);
    const int position = ring.cursor->position;
    lang::Thread::sleep(40);
    EXPECT_EQ(position, ring.cursor->position) << "a stopped pump reads nothing";
}

// The pump must never touch a destroyed buffer.
TEST(AudioBufferPump, BufferUnregistersWhenDestroyed) {
    lang::Ptr<audio::AudioBufferPump> pump = new audio::AudioBufferPump;
    pump->start();
    Ring kept(32, 8, pump);
    {
        Ring first(32, 8, pump);
        Ring second(32, 8, pump);
        // The count covers every buffer constructed with this pump and not yet destroyed.
        EXPECT_EQ(3, pump->bufferCount());
    }
    EXPECT_EQ(1, pump->bufferCount());
    // The temporary is destroyed at the end of this statement, so the count returns to 1.
    Ring(32, 8, pump);
    EXPECT_EQ(1, pump->bufferCount());
}

TEST(AudioBufferPump, StartsAndStopsWithTheMixer) {
    lang::Ptr<audio::AudioBufferPump> pump = new audio::AudioBufferPump;
    Ring ring(64, 16, pump);
    {
        audio::AudioMixer mixer;
        // The mixer starts and stops the pump it is given along with itself.
        mixer.setPump(pump);
        mixer.start();
        for (int i = 0; i < 200 && ring.cursor->position < 16; ++i)
            lang::Thread::sleep(5);
        EXPECT_EQ(16, ring.cursor->position);
        mixer.stop();
        ring.read(16);
        const int position = ring.cursor->position;
        lang::Thread::sleep(40);
        EXPECT_EQ(position, ring.cursor->position);
        // Restarted here so that the mixer's destructor, not an explicit stop, must halt the pump.
        mixer.start();
    }
    const int position = ring.cursor->position;
    lang::Thread::sleep(40);
    EXPECT_EQ(position, ring.cursor->position) << "the mixer's destructor stops the pump";
}

} // namespace
