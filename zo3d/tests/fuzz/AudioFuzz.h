#ifndef ZO3D_TESTS_FUZZ_AUDIOFUZZ_H
#define ZO3D_TESTS_FUZZ_AUDIOFUZZ_H

#include <cstddef>
#include <cstdint>

namespace audiofuzz {

/**
 * Makes a clip of the input and plays it through: a whole read, a loop
 * back to the start, then reads at offsets and sizes taken from the last
 * eight bytes. For MP3 the whole input is the file. Otherwise the first
 * byte picks WAV (even) or raw PCM (odd, the next three bytes its layout)
 * and the rest is the file. A read that writes past its size aborts.
 * Exceptions pass to the caller.
 */
void playThrough(bool mp3, const uint8_t* data, size_t size);

} // namespace audiofuzz

#endif
