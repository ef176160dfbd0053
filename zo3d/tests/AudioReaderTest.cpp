// Header walks and offset reads of the raw, WAV and MP3 readers, on
// in-memory files.

#include "AudioTestUtil.h"
#include "TreePath.h"
#include "fuzz/AudioFuzz.h"

#include <audio/AudioClip.h>
#include <audio/AudioReader.h>
#include <audio/CompositeAudioClip.h>
#include <io/ByteArrayInputStream.h>

#include <gtest/gtest.h>

using namespace audiotest;

namespace {

// Six samples make 12 bytes of data.
const Bytes SAMPLES = pcm16({100, -200, 300, -400, 500, -600});

lang::Ptr<audio::AudioClip> wavClip(const Bytes& file) {
    // The header is read while the clip is constructed, so header errors surface as exceptions
    // from this call.
    return new audio::AudioClip(nullptr, new io::ByteArrayInputStream(file.data(), int(file.size())),
                                io::FILEFORMAT_WAV);
}

struct WavCase {
    const char* name;
    Bytes file;
    std::string error;      // empty when the header reads
    int channels = 0, rate = 0, bits = 0;
    // data holds the bytes the whole clip delivers.
    Bytes data = {};        // what the whole clip delivers
};

TEST(AudioReaderWav, HeaderWalkTable) {
    const Bytes fmtMono = chunk("fmt ", fmtBody(1, 1, 22050, 16));
    const Bytes fmtStereo = chunk("fmt ", fmtBody(1, 2, 44100, 16));
    const Bytes data = chunk("data", SAMPLES);
    const Bytes list = chunk("LIST", Bytes(26, 'i'));
    Bytes fmt14 = fmtBody(1, 1, 8000, 8);
    // Cutting the fmt body to 14 bytes makes the reader's 16-byte read fail.
    fmt14.resize(14);
    const WavCase cases[] = {
        {"plain", wavFile({fmtMono, data}), "", 1, 22050, 16, SAMPLES},
        {"LIST before data", wavFile({fmtMono, list, data}), "", 1, 22050, 16, SAMPLES},
        {"later fmt overrides", wavFile({fmtMono, list, fmtStereo, data}), "", 2, 44100, 16, SAMPLES},
        {"200-byte fmt", wavFile({chunk("fmt ", fmtBody(1, 2, 8000, 8, 184)), data}), "", 2, 8000, 8, SAMPLES},
        {"data size 0xFFFFFFFF", wavFile({fmtMono, chunk("data", SAMPLES, 0xFFFFFFFFll)}), "", 1, 22050, 16, SAMPLES},
        // A damaged file is an error naming the stream, never a silent clip of nothing.
        {"no data chunk", wavFile({fmtMono, list}), "DataCorruptedException: No data chunk in ByteArrayInputStream"},
        {"no chunk at all", wavFile({}), "DataCorruptedException: No data chunk in ByteArrayInputStream"},
        {"chunk larger than the file", wavFile({fmtMono, chunk("junk", Bytes(4), 0x7FFFFFF0), data}),
         "DataCorruptedException: A chunk runs past the end of ByteArrayInputStream"},
        // No pad byte is skipped: the walk reads the next header one byte early and finds it too long.
        {"odd chunk with pad byte", wavFile({fmtMono, chunk("junk", {1, 2, 3}), {0}, data}),
         "DataCorruptedException: A chunk runs past the end of ByteArrayInputStream"},
        {"no channels", wavFile({chunk("fmt ", fmtBody(1, 0, 22050, 16)), data}),
         "DataCorruptedException: No channels, sample rate or sample size in ByteArrayInputStream"},
        {"rate 0", wavFile({chunk("fmt ", fmtBody(1, 1, 0, 16)), data}),
         "DataCorruptedException: No channels, sample rate or sample size in ByteArrayInputStream"},
        {"14-byte fmt", wavFile({chunk("fmt ", fmt14), data}),
         "IOException: Failed to read 16 bytes from ByteArrayInputStream"},
        {"data before fmt", wavFile({data, fmtMono}),
         "Exception: Missing fmt chunk before data chunk in wav file"},
        {"extensible", wavFile({chunk("fmt ", fmtBody(0xFFFE, 2, 44100, 24, 24)), data}),
         "Exception: WAV was not PCM! RIFF AudioEncoding TwoCC value: 0xfffe"},
        {"float", wavFile({chunk("fmt ", fmtBody(3, 1, 44100, 32, 2)), data}),
         "Exception: WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x3"},
        {"not RIFF", chunk("RIFX", {'W', 'A', 'V', 'E'}), "Exception: Only RIFF/WAVE sounds are currently supported"},
        {"not WAVE", chunk("RIFF", {'A', 'V', 'I', ' '}), "Exception: Only RIFF/WAVE sounds are currently supported"},
        {"short RIFF header", Bytes{'R', 'I', 'F', 'F', 0, 0}, "IOException: Failed to read 12 bytes from ByteArrayInputStream"},
        {"short chunk header", wavFile({fmtMono, Bytes{'d', 'a'}}),
         "IOException: Failed to read 8 bytes from ByteArrayInputStream"},
    };
    for (const WavCase& c : cases) {
        SCOPED_TRACE(c.name);
        lang::Ptr<audio::AudioClip> clip;
        // An empty error means the case expects no exception at all.
        EXPECT_EQ(c.error.empty() ? "<nothing thrown>" : c.error, failure([&] { clip = wavClip(c.file); }));
        // When construction threw, clip stays null and the layout checks are skipped.
        if (!clip)
            continue;
        EXPECT_EQ(1, clip->audioFormat());
        EXPECT_EQ(c.channels, clip->channels());
        EXPECT_EQ(c.rate, clip->sampleRate());
        EXPECT_EQ(c.bits, clip->bitsPerSample());
        EXPECT_EQ(int(c.data.size()), clip->dataSize());
        // Pieces of 5 bytes split the 12 data bytes as 5, 5, 2, which crosses sample boundaries.
        EXPECT_EQ(c.data, readAll(clip, 5));
    }
}

TEST(AudioReaderRaw, LayoutFromConfiguration) {
    const struct {
        int channels, bits, rate, blockAlign, byteRate;
    } cases[] = {{1, 16, 22050, 2, 44100}, {2, 16, 44100, 4, 176400}, {1, 8, 8000, 1, 8000}, {2, 8, 11025, 2, 22050}};
    for (const auto& c : cases) {
        lang::Ptr<audio::AudioClip> clip = memoryClip(SAMPLES, c.channels, c.bits, c.rate);
        EXPECT_EQ(1, clip->audioFormat());
        EXPECT_EQ(c.channels, clip->channels());
        EXPECT_EQ(c.rate, clip->sampleRate());
        EXPECT_EQ(c.bits, clip->bitsPerSample());
        EXPECT_EQ(c.blockAlign, clip->blockAlign());
        EXPECT_EQ(c.byteRate, clip->byteRate());
        EXPECT_EQ(int(SAMPLES.size()), clip->dataSize());
        EXPECT_EQ(SAMPLES, readAll(clip, 7));
    }
    // An empty buffer gives a clip of size 0 that delivers nothing.
    EXPECT_EQ(0, memoryClip({}, 1, 16)->dataSize());
    EXPECT_EQ(Bytes(), readAll(memoryClip({}, 1, 16), 4));
}

// A stream that refuses to move, as a bundle entry does for targets outside itself.
class UnseekableStream : public io::ByteArrayInputStream {
public:
    using io::ByteArrayInputStream::ByteArrayInputStream;
    bool refuse = false;
    // While refuse is set, every seek fails without moving the stream.
    bool seek(int offset, SeekMode mode) override {
        return !refuse && io::ByteArrayInputStream::seek(offset, mode);
    }
};

TEST(AudioReaderWav, OffsetReads) {
    // Five samples make 10 bytes of data.
    const Bytes file = wav16(1, 8000, {1, 2, 3, 4, 5});
    UnseekableStream* stream = new UnseekableStream(file.data(), int(file.size()));
    lang::Ptr<io::InputStream> keep = stream;
    audio::AudioReader reader(stream, io::FILEFORMAT_WAV);
    char buf[16] = {};
    const struct {
        int offset, bytes, expected;
    } cases[] = {{0, 10, 10}, {4, 100, 6}, {10, 4, 0}, {12, 4, 0}, {0, 0, 0}, {0, -5, 0}, {-2, 4, 0}, {9, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, reader.readData(buf, c.offset, c.bytes)) << c.offset << " " << c.bytes;
    // With seeking refused, a read returns 0 rather than throwing.
    stream->refuse = true;
    EXPECT_EQ(0, reader.readData(buf, 0, 4));
}

// A stream of unknown type is refused too: raw PCM comes only with its layout.
TEST(AudioReader, UnsupportedFormat) {
    const Bytes file = wav16(1, 8000, {1, 2});
    for (io::FileFormat format : {io::FILEFORMAT_PNG, io::FILEFORMAT_UNKNOWN}) {
        EXPECT_EQ("IOException: Unsupported audio file format while reading ByteArrayInputStream", failure([&] {
                      new audio::AudioClip(nullptr, new io::ByteArrayInputStream(file.data(), int(file.size())),
                                           format);
                  })) << format;
    }
}

TEST(AudioReaderMp3, InputWithoutFrameFailsWithoutHanging) {
    // The inputs are an empty file, 10 KiB of zeros, and a bare ID3 tag header. None of them holds
    // a frame, so each read of the header must fail instead of searching forever.
    const Bytes cases[] = {Bytes(), Bytes(10240, 0), Bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 1, 0}};
    for (const Bytes& file : cases) {
        EXPECT_EQ("IOException: Failed to read MP3 header while reading ByteArrayInputStream", failure([&] {
                      new audio::AudioClip(nullptr, new io::ByteArrayInputStream(file.data(), int(file.size())),
                                           io::FILEFORMAT_MP3);
                  }));
    }
}

TEST(AudioClipComposite, MembersPlayBackToBack) {
    typedef lang::Array<lang::Ptr<audio::AudioClip> > Clips;
    // Each member is 8-bit mono filled with bytes equal to its size, so the output shows which
    // member each byte came from.
    const auto composite = [](std::initializer_list<int> sizes) {
        Clips clips;
        for (int size : sizes)
            clips.add(memoryClip(Bytes(size, uint8_t(size)), 1, 8));
        return lang::Ptr<audio::AudioClip>(new audio::CompositeAudioClip(nullptr, clips));
    };
    // Six calls of piece bytes go through one cursor, and each call's count is recorded.
    const auto pieces = [](audio::AudioClip* clip, int piece) {
        lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
        std::vector<int> counts;
        char buf[64];
        for (int i = 0; i < 6; ++i)
            counts.push_back(clip->getData(buf, piece, cursor));
        return counts;
    };
    // A call stops at a member's end. For members of 3 and 5 bytes with pieces of 4, the counts
    // are 3, then 4, then the last 1, then 0 for good.
    EXPECT_EQ((std::vector<int>{3, 4, 1, 0, 0, 0}), pieces(composite({3, 5}), 4));
    // A member ending with a call, or empty, does not end the whole clip.
    EXPECT_EQ((std::vector<int>{4, 4, 0, 0, 0, 0}), pieces(composite({4, 4}), 4));
    // Empty members are skipped, so 0, 2, 0, 3, 0 yields 2 and then 3.
    EXPECT_EQ((std::vector<int>{2, 3, 0, 0, 0, 0}), pieces(composite({0, 2, 0, 3, 0}), 4));
    EXPECT_EQ((Bytes{3, 3, 3, 5, 5, 5, 5, 5}), readAll(composite({3, 5}), 4));

    lang::Ptr<audio::AudioClip> clip = composite({3, 5});
    // The size is the members' 8 bytes together, and the layout comes from the members.
    EXPECT_EQ(8, clip->dataSize());
    EXPECT_EQ(1, clip->channels());
    EXPECT_EQ(8, clip->bitsPerSample());
    EXPECT_EQ("Exception: A composite audio clip needs at least one clip",
              failure([] { audio::CompositeAudioClip(nullptr, Clips()); }));
}

} // namespace

namespace {

TEST(AudioClipCorpus, FuzzerSeedsAndFindingsPlayThrough) {
    const std::string root = zotest::treePath(ZO_TEST_DATA_DIR) + "/../fuzz/corpus/audio_";
    int files = 0;
    for (bool mp3 : {false, true}) {
        for (const std::string& path : imgtest::filesIn(root + (mp3 ? "mp3" : "wav"))) {
            const Bytes data = imgtest::loadFile(path);
            // failure() catches the reader's exceptions, so a file fails the test only by crashing
            // or through a sanitizer report.
            failure([&] { audiofuzz::playThrough(mp3, data.data(), data.size()); });
            ++files;
        }
    }
    // Requiring at least four files keeps a wrong or empty corpus path from passing silently.
    EXPECT_GE(files, 4);
}

} // namespace
