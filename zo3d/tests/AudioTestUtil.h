#ifndef ZO3D_TESTS_AUDIOTESTUTIL_H
#define ZO3D_TESTS_AUDIOTESTUTIL_H

#include "ImageTestUtil.h"

#include <audio/AudioClip.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

using imgtest::Bytes;

/** A RIFF chunk; size overrides the body's length when not negative. */
Bytes chunk(const char* id, const Bytes& body, long long size = -1);
/** A fmt chunk body of 16 bytes plus extra zero bytes. */
Bytes fmtBody(int tag, int channels, int rate, int bits, int extra = 0);
/** "RIFF", a size, "WAVE" and the chunks. */
Bytes wavFile(const std::vector<Bytes>& chunks);
/** A 16-bit PCM WAV of the samples. */
Bytes wav16(int channels, int rate, const std::vector<int16_t>& samples);

/** Native-order bytes of 16-bit samples. */
Bytes pcm16(const std::vector<int16_t>& samples);

/** A memory clip of raw PCM. */
lang::Ptr<audio::AudioClip> memoryClip(const Bytes& pcm, int channels, int bits, int rate = 22050);

/** "DataCorruptedException: msg", "IOException: msg", "Exception: msg" or "<nothing thrown>". */
template <class F>
std::string failure(F f) {
    try {
        f();
    } catch (const io::DataCorruptedException& e) {
        return "DataCorruptedException: " + imgtest::messageOf(e);
    } catch (const io::IOException& e) {
        return "IOException: " + imgtest::messageOf(e);
    } catch (const lang::Exception& e) {
        return "Exception: " + imgtest::messageOf(e);
    }
    return "<nothing thrown>";
}

/** Reads the clip to its end through one cursor in pieces of piece bytes. */
Bytes readAll(const lang::Ptr<audio::AudioClip>& clip, int piece);

} // namespace audiotest

#endif
