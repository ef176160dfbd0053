// libFuzzer entry point of the audio readers; ZO_FUZZ_MP3 picks MP3 input
// over WAV or raw PCM.

#include "AudioFuzz.h"

#include <lang/Exception.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        audiofuzz::playThrough(ZO_FUZZ_MP3, data, size);
    } catch (const lang::Exception&) {
        // Refusing a damaged file is the expected outcome.
    }
    return 0;
}
