/*
 * Builds in-memory RIFF/WAVE files and raw PCM clips for the reader and output tests, and reads
 * clips back. wavFile places chunk-built pieces after "WAVE" inside one RIFF chunk, whose size
 * field covers them all.
 */
#include "AudioTestUtil.h"

#include <audio/AudioClipCursor.h>
#include <audio/AudioConfiguration.h>

#include <cstring>

namespace audiotest {

Bytes chunk(const char* id, const Bytes& body, long long size) {
    imgtest::ByteWriter w;
    // A size of -1 uses the body's length. An explicit size lets a header claim more than the body
    // holds, such as 0x7FFFFFF0, and it is cut to 32 bits.
    w.bytes(Bytes(id, id + 4)).u32(uint32_t(size < 0 ? body.size() : size)).bytes(body);
    return w.data();
}

Bytes fmtBody(int tag, int channels, int rate, int bits, int extra) {
    imgtest::ByteWriter w;
    // align is the frame size. For stereo 16-bit, align is 4 and the byte rate at 44100 Hz is
    // 176400.
    const int align = channels * bits / 8;
    w.u16(tag).u16(channels).u32(rate).u32(rate * align).u16(align).u16(bits).fill(extra, 0);
    return w.data();
}

Bytes wavFile(const std::vector<Bytes>& chunks) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return chunk("RIFF", body);
}

Bytes pcm16(const std::vector<int16_t>& samples) {
    Bytes bytes(samples.size() * 2);
    // The copy keeps the machine's native byte order.
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

Bytes wav16(int channels, int rate, const std::vector<int16_t>& samples) {
    return wavFile({chunk("fmt ", fmtBody(1, channels, rate, 16)), chunk("data", pcm16(samples))});
}

lang::Ptr<audio::AudioClip> memoryClip(const Bytes& pcm, int channels, int bits, int rate) {
    audio::AudioConfiguration config;
    config.channels = channels;
    config.bitsPerSample = bits;
    config.samplesPerSecond = rate;
    return new audio::AudioClip(nullptr, pcm.data(), int(pcm.size()), config);
}

Bytes readAll(const lang::Ptr<audio::AudioClip>& clip, int piece) {
    lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
    Bytes out;
    Bytes buf(piece);
    // The loop ends at the first read that returns 0 or less, and only the n bytes actually read
    // are kept.
    for (int n; (n = clip->getData(buf.data(), piece, cursor)) > 0;)
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    return out;
}

} // namespace audiotest
