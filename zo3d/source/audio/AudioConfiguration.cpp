/*
 * Validates an audio configuration: one or two channels, 8 or 16 bits per sample, and a rate from
 * RATES; a failure throws a lang::Exception naming what was refused and the creator passed in.
 */
#include <audio/AudioConfiguration.h>

#include <lang/Exception.h>

#include <algorithm>
#include <iterator>

namespace audio {

namespace {

const int RATES[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};

void refuse(const char* what, const char* creator) {
    lang::throwError(lang::Exception(lang::Format("Unsupported {0} while creating {1}", what, creator)));
}

} // namespace

void AudioConfiguration::check(const char* creator) const {
    if (channels != 1 && channels != 2)
        refuse("count of channels", creator);
    if (bitsPerSample != 8 && bitsPerSample != 16)
        refuse("bits per sample", creator);
    if (std::find(std::begin(RATES), std::end(RATES), samplesPerSecond) == std::end(RATES))
        refuse("samples per second", creator);
}

} // namespace audio
