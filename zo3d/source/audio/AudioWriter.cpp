/*
 * Saves PCM samples as a WAV file with the 44-byte header that AudioReader parses. write accepts
 * only file names that guess as WAV. writeWav then builds the RIFF, fmt and data headers from the
 * configuration and writes the header and samples through one file stream.
 */
#include <audio/AudioWriter.h>

#include <io/FileFormat.h>
#include <io/FileOutputStream.h>
#include <lang/Exception.h>

#include <cstdint>
#include <cstring>

namespace audio {

namespace {

const int WAV_HEADER_BYTES = 44;

// Little-endian: the low byte goes first.
void put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

} // namespace

void AudioWriter::write(const lang::String& fileName, const AudioConfiguration& config, const void* data, int bytes) {
    if (io::guessFileFormat(fileName) != io::FILEFORMAT_WAV)
        lang::throwError(lang::Exception(lang::Format("Trying to write unsupported audio fileformat")));
    writeWav(fileName, config, data, bytes);
}

void AudioWriter::writeWav(const lang::String& fileName, const AudioConfiguration& config, const void* data,
                           int bytes) {
    if (bytes < 0 || (!data && bytes > 0))
        lang::throwError(lang::Exception(lang::Format("Invalid audio data of {0} bytes for {1}", bytes, fileName)));
    // 64-bit, so 2 × 44100 × 16 does not overflow before the division, giving a byte rate of
    // 176400.
    const int64_t channels = config.channels, rate = config.samplesPerSecond, bits = config.bitsPerSample;
    unsigned char header[WAV_HEADER_BYTES];
    std::memcpy(header, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
    put32(header + 4, static_cast<uint32_t>(bytes) + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    // A 16-byte fmt body with format tag 1, the only tag AudioReader accepts.
    put32(header + 16, 16);
    put16(header + 20, 1);
    put16(header + 22, static_cast<uint32_t>(channels));
    put32(header + 24, static_cast<uint32_t>(rate));
    put32(header + 28, static_cast<uint32_t>(channels * rate * bits / 8));
    put16(header + 32, static_cast<uint32_t>(bits * channels / 8));
    put16(header + 34, static_cast<uint32_t>(bits));
    std::memcpy(header + 36, "data", 4);
    put32(header + 40, static_cast<uint32_t>(bytes));

    io::FileOutputStream out(fileName);
    out.write(header, WAV_HEADER_BYTES);
    if (bytes > 0)
        out.write(data, bytes);
    out.close();
}

} // namespace audio
