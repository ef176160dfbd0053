/*
 * Feeds arbitrary bytes to an AudioClip and reads them back through a cursor, aborting the process
 * if a read writes past the bytes it was asked for. makeClip picks MP3, WAV or raw samples from a
 * flag and the first byte. playThrough reads to the end, rewinds, then uses the input's last bytes
 * as seek positions and request sizes, some of them negative.
 */
#include "AudioFuzz.h"

#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <io/ByteArrayInputStream.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace audiofuzz {

namespace {

const int PIECE = 4096;
const int GUARD = 64;
// A whole read stops here: random input may decode to long sounds.
const int MAX_PIECES = 256;

lang::Ptr<audio::AudioClip> makeClip(bool mp3, const uint8_t* data, size_t size) {
    if (mp3)
        return new audio::AudioClip(nullptr, new io::ByteArrayInputStream(data, int(size)), io::FILEFORMAT_MP3);
    // No input or an even first byte selects WAV and drops that byte.
    if (size == 0 || data[0] % 2 == 0) {
        const size_t skip = size > 0 ? 1 : 0;
        return new audio::AudioClip(nullptr, new io::ByteArrayInputStream(data + skip, int(size - skip)),
                                    io::FILEFORMAT_WAV);
    }
    const size_t header = size < 4 ? size : 4;
    audio::AudioConfiguration config;
    config.channels = header > 1 ? 1 + data[1] % 2 : 1;
    config.bitsPerSample = header > 2 && data[2] % 2 ? 16 : 8;
    // Rates run 8000..33500 in steps of 100.
    config.samplesPerSecond = header > 3 ? 8000 + 100 * data[3] : 22050;
    return new audio::AudioClip(nullptr, data + header, int(size - header), config);
}

// Reads into a buffer whose bytes past the request must stay untouched.
int read(audio::AudioClip* clip, audio::AudioClipCursor* cursor, std::vector<char>& buf, int bytes) {
    // A negative request puts the guard at the buffer's start.
    const size_t end = bytes > 0 ? size_t(bytes) : 0;
    std::memset(buf.data() + end, 0xCD, GUARD);
    const int n = clip->getData(buf.data(), bytes, cursor);
    for (size_t i = end; i < end + GUARD; ++i) {
        if (buf[i] != char(0xCD))
            std::abort();
    }
    return n;
}

} // namespace

void playThrough(bool mp3, const uint8_t* data, size_t size) {
    lang::Ptr<audio::AudioClip> clip = makeClip(mp3, data, size);
    lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
    std::vector<char> buf(PIECE + GUARD);
    for (int i = 0; i < MAX_PIECES && read(clip, cursor, buf, PIECE) > 0; ++i) {
    }
    cursor->position = 0;
    read(clip, cursor, buf, PIECE);
    for (size_t i = size >= 8 ? size - 8 : size; i + 1 < size; i += 2) {
        cursor->position = data[i] * 97;
        // Sizes are byte × 17 - 100, capped at PIECE, so a zero byte asks for -100.
        read(clip, cursor, buf, data[i + 1] * 17 - 100 > PIECE ? PIECE : data[i + 1] * 17 - 100);
    }
}

} // namespace audiofuzz
