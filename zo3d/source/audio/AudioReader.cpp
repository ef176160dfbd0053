/*
 * Turns WAV, MP3 or headerless PCM input into PCM bytes that can be read from any byte offset.
 * Construction picks the format and reads the header, which fills the channel, rate and
 * sample-size fields. After that, readData dispatches to a per-format reader. Raw input is
 * relabelled as WAV, with its data at position 0. MP3 uses libmpg123 in feed mode. The library's
 * global init and exit are counted across all readers under one static mutex, and each MP3 reader
 * owns one decoder handle until it is destroyed. Errors carry the stream's name through fail and
 * corrupted.
 */
#include <audio/AudioReader.h>

#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Mutex.h>
#include <lang/MutexLock.h>

#include <mpg123.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace audio {

namespace {

// libmpg123 reads its input in feed mode, this much at a time.
const int MP3_INPUT_BYTES = 2048;
// Bytes of a fmt chunk body that are looked at; the rest is skipped.
const int FMT_BYTES = 128;
// Bytes of a fmt chunk body that hold the fields read.
const int FMT_MIN_BYTES = 16;

// Readers die on whatever thread drops the last clip reference.
lang::Mutex& libraryLock() {
    // A function-local static is built on first use, so it exists before any reader locks it,
    // whatever the order of static initialisation.
    static lang::Mutex lock;
    return lock;
}

// Compares exactly four bytes, with no terminator involved.
bool isChunk(const unsigned char* header, const char* id) { return std::memcmp(header, id, 4) == 0; }

} // namespace

// Readers currently holding a libmpg123 init. It is read and changed only under libraryLock.
int AudioReader::sm_refCount = 0;

// m_mpg starts null, so deinit_mp3 has no decoder to delete unless readHeader_mp3 made one.
AudioReader::AudioReader()
    : m_stream(nullptr), m_format(io::FILEFORMAT_UNKNOWN), m_audioFormat(0), m_channels(0), m_sampleRate(0),
      m_byteRate(0), m_blockAlign(0), m_bitsPerSample(0), m_dataSize(0), m_dataOffset(0), m_mpg(nullptr) {}

// Raw PCM needs its layout: a stream of unknown type would play as noise of no
// channels and no bits, so only the layout constructor reads raw data.
AudioReader::AudioReader(io::InputStream* in, io::FileFormat fmt) : AudioReader() {
    if (fmt == io::FILEFORMAT_UNKNOWN) {
        // Set before fail so the message can name the stream.
        m_stream = in;
        fail("Unsupported audio file format while reading {0}");
    }
    // The default configuration only satisfies reset's signature; only raw input reads it.
    reset(in, fmt, AudioConfiguration());
}

AudioReader::AudioReader(io::InputStream* in, const AudioConfiguration& raw) : AudioReader() {
    reset(in, io::FILEFORMAT_UNKNOWN, raw);
}

AudioReader::~AudioReader() {
    // Raw readers were relabelled WAV, so only MP3 readers hold a library reference.
    if (m_format == io::FILEFORMAT_MP3)
        deinit_mp3();
}

void AudioReader::reset(io::InputStream* in, io::FileFormat fmt, const AudioConfiguration& raw) {
    m_stream = in;
    m_format = fmt;
    switch (fmt) {
    case io::FILEFORMAT_UNKNOWN:
        readHeader_raw(raw);
        break;
    case io::FILEFORMAT_MP3:
        // init_mp3 stays outside the try because it undoes its own count when it fails.
        init_mp3();
        try {
            readHeader_mp3();
        } catch (...) {
            // No destructor runs for a failed constructor.
            deinit_mp3();
            throw;
        }
        break;
    case io::FILEFORMAT_WAV:
        readHeader_wav();
        break;
    default:
        fail("Unsupported audio file format while reading {0}");
    }
}

int AudioReader::readData(void* dst, int offset, int bytes) {
    switch (m_format) {
    case io::FILEFORMAT_MP3:
        return readData_mp3(dst, offset, bytes);
    case io::FILEFORMAT_WAV:
        return readData_wav(dst, offset, bytes);
    default:
        fail("Unsupported audio file format while reading {0}");
    }
}

// A short read counts as failure, so on return exactly that many bytes are in dst.
void AudioReader::readFully(io::InputStream* in, void* dst, int bytes) {
    if (in->read(dst, bytes) != bytes)
        lang::throwError(io::IOException(lang::Format("Failed to read {0} bytes from {1}", bytes, in->toString())));
}

unsigned AudioReader::getUInt16LE(const void* p, int offset) {
    const unsigned char* b = static_cast<const unsigned char*>(p) + offset;
    // Little-endian: the bytes 0x44 0xAC give 0xAC44, which is 44100.
    return b[0] | b[1] << 8;
}

unsigned AudioReader::getUInt32LE(const void* p, int offset) {
    const unsigned char* b = static_cast<const unsigned char*>(p) + offset;
    // b[3] becomes unsigned before the 24-bit shift, since an int would take its top bit as a sign
    // bit.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned>(b[3]) << 24;
}

void AudioReader::fail(const char* pattern) const {
    lang::throwError(io::IOException(lang::Format(pattern, m_stream->toString())));
}

void AudioReader::corrupted(const char* pattern) const {
    lang::throwError(io::DataCorruptedException(lang::Format(pattern, m_stream->toString())));
}

void AudioReader::readHeader_raw(const AudioConfiguration& raw) {
    // Tag 1 is the only tag readFmtChunk accepts.
    m_audioFormat = 1;
    m_channels = raw.channels;
    m_sampleRate = raw.samplesPerSecond;
    m_bitsPerSample = raw.bitsPerSample;
    // 2 channels at 16 bits give 4 bytes per frame, and at 44100 Hz a byte rate of 176400. The
    // long long keeps the products from overflowing int.
    m_blockAlign = static_cast<int>(static_cast<long long>(m_channels) * m_bitsPerSample / 8);
    m_byteRate = static_cast<int>(static_cast<long long>(m_blockAlign) * m_sampleRate);
    m_dataSize = m_stream->available();
    m_dataOffset = 0;
    // From here on, readData and the destructor treat raw input as headerless WAV.
    m_format = io::FILEFORMAT_WAV;
}

// Sizes are unsigned 32-bit and never trusted beyond the bytes left: pipe
// writers announce 0x7FFFF000 or 0xFFFFFFFF data bytes.
void AudioReader::readHeader_wav() {
    // Offsets are counted from where reading began: start minus the bytes still left.
    const int start = m_stream->available();
    unsigned char header[12];
    readFully(m_stream, header, 12);
    if (!isChunk(header, "RIFF") || !isChunk(header + 8, "WAVE"))
        lang::throwError(lang::Exception(lang::Format("Only RIFF/WAVE sounds are currently supported")));

    bool fmtSeen = false;
    // Each chunk has an 8-byte header: a four-byte id, then its size as 32-bit little-endian.
    while (m_stream->available() > 0) {
        readFully(m_stream, header, 8);
        const unsigned size = getUInt32LE(header, 4);
        const int left = m_stream->available();
        if (isChunk(header, "data")) {
            if (!fmtSeen)
                lang::throwError(lang::Exception(lang::Format("Missing fmt chunk before data chunk in wav file")));
            if (m_channels <= 0 || m_sampleRate <= 0 || m_bitsPerSample <= 0)
                corrupted("No channels, sample rate or sample size in {0}");
            // A size of 0xFFFFFFFF with 1000 bytes left gives 1000. A negative available() counts
            // as 0.
            m_dataSize = static_cast<int>(std::min<long long>(size, std::max(left, 0)));
            // With 1044 bytes at the start and 1000 left after a 44-byte header, the data begins
            // at 44.
            m_dataOffset = start - left;
            return;
        }
        // Only chunks before the data are checked; the data chunk's size is clamped instead.
        if (size > static_cast<unsigned>(std::max(left, 0)))
            corrupted("A chunk runs past the end of {0}");
        if (isChunk(header, "fmt ")) {
            readFmtChunk(size);
            fmtSeen = true;
        } else {
            m_stream->skip(static_cast<int>(size));
        }
    }
    corrupted("No data chunk in {0}");
}

void AudioReader::readFmtChunk(unsigned size) {
    unsigned char body[FMT_BYTES] = {};
    // A size of 18 reads 18 bytes. A size of 200 reads 128 and skips 72, so the next chunk header
    // lines up.
    const int want = static_cast<int>(std::min<unsigned>(size, FMT_BYTES));
    const int got = m_stream->read(body, want);
    // Fewer than 16 bytes would leave the fields at offsets 0 to 15 unread.
    if (got < FMT_MIN_BYTES) {
        lang::throwError(
            io::IOException(lang::Format("Failed to read {0} bytes from {1}", FMT_MIN_BYTES, m_stream->toString())));
    }
    m_stream->skip(static_cast<int>(size) - want);
    m_audioFormat = static_cast<int>(getUInt16LE(body, 0));
    if (m_audioFormat != 1) {
        lang::throwError(
            lang::Exception(lang::Format("WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x{0,x}", m_audioFormat)));
    }
    m_channels = static_cast<int>(getUInt16LE(body, 2));
    m_sampleRate = static_cast<int>(getUInt32LE(body, 4));
    m_byteRate = static_cast<int>(getUInt32LE(body, 8));
    m_blockAlign = static_cast<int>(getUInt16LE(body, 12));
    m_bitsPerSample = static_cast<int>(getUInt16LE(body, 14));
}

int AudioReader::readData_wav(void* dst, int offset, int bytes) {
    // Worked in long long so a negative or far offset cannot overflow.
    const long long left = static_cast<long long>(m_dataSize) - offset;
    if (bytes <= 0 || offset < 0 || left <= 0)
        return 0;
    const long long target = static_cast<long long>(m_dataOffset) + offset;
    // Every call seeks, so ranges may be read in any order.
    if (target > INT_MAX || !m_stream->seek(static_cast<int>(target), io::InputStream::SEEKMODE_SET))
        return 0;
    const int got = m_stream->read(dst, static_cast<int>(std::min<long long>(bytes, left)));
    return std::max(got, 0);
}

void AudioReader::init_mp3() {
    lang::MutexLock lock(libraryLock());
    // Only the first reader initialises the library. A failed init restores the count, so a later
    // reader tries again.
    if (sm_refCount++ == 0 && mpg123_init() != MPG123_OK) {
        --sm_refCount;
        fail("Failed to initialize MPG123 while reading {0}");
    }
}

void AudioReader::deinit_mp3() {
    lang::MutexLock lock(libraryLock());
    // The handle is null if mpg123_new failed or never ran.
    if (m_mpg) {
        mpg123_delete(m_mpg);
        m_mpg = nullptr;
    }
    // The last reader to leave shuts the library down.
    if (--sm_refCount == 0)
        mpg123_exit();
}

void AudioReader::readHeader_mp3() {
    int error = MPG123_OK;
    m_mpg = mpg123_new(nullptr, &error);
    if (!m_mpg || error != MPG123_OK)
        fail("Failed to allocate MPG123 while reading {0}");
    // A stream whose format changes midway ends there: the clip has one format, and
    // libmpg123 1.31 overruns its own buffers when it seeks in such a stream.
    mpg123_param(m_mpg, MPG123_ADD_FLAGS, MPG123_NO_FRANKENSTEIN, 0.);
    if (mpg123_open_feed(m_mpg) != MPG123_OK)
        fail("Failed to open MPG123 feed while reading {0}");

    unsigned char input[MP3_INPUT_BYTES];
    // Feeds input, with no output buffer, until the decoder reports its first format. Input that
    // ends first, or any other result, fails.
    for (;;) {
        const int n = m_stream->read(input, MP3_INPUT_BYTES);
        if (n <= 0)
            fail("Failed to read MP3 header while reading {0}");
        const int r = mpg123_decode(m_mpg, input, static_cast<size_t>(n), nullptr, 0, nullptr);
        if (r == MPG123_NEW_FORMAT)
            break;
        if (r != MPG123_NEED_MORE)
            fail("Failed to read MP3 header while reading {0}");
    }

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    mpg123_getformat(m_mpg, &rate, &channels, &encoding);
    m_sampleRate = static_cast<int>(rate);
    m_channels = channels;
    // Maps the encoding libmpg123 reports to 8, 16 or 32 bits; any other encoding fails.
    if ((encoding & 0x0f) == 0x0f)
        m_bitsPerSample = 8;
    else if (encoding & 0x40)
        m_bitsPerSample = 16;
    else if (encoding & 0x100)
        m_bitsPerSample = 32;
    else
        fail("Invalid bits per sample while reading {0}");
    // -1 marks an unknown length, and CompositeAudioClip::dataSize passes it on.
    m_dataSize = -1;
}

int AudioReader::readData_mp3(void* dst, int offset, int bytes) {
    // For 16-bit stereo, a frame is 4 bytes, so offset 4000 is sample 1000. An offset inside a
    // frame rounds down to that frame.
    const int frame = m_bitsPerSample / 8 * m_channels;
    if (bytes <= 0 || offset < 0 || frame <= 0)
        return 0;
    const int64_t sample = offset / frame;
    // Sequential reads leave the decoder at the right sample, so they skip the seek.
    if (static_cast<int64_t>(mpg123_tell(m_mpg)) != sample) {
        // The decoder drops the samples between its seek frame and the target itself.
        off_t inputOffset = 0;
        // feedseek names the input position where feeding must resume, and the stream is moved
        // there.
        if (mpg123_feedseek(m_mpg, static_cast<off_t>(sample), SEEK_SET, &inputOffset) < 0 || inputOffset < 0 ||
            inputOffset > INT_MAX || !m_stream->seek(static_cast<int>(inputOffset), io::InputStream::SEEKMODE_SET))
            return 0;
    }

    unsigned char* out = static_cast<unsigned char*>(dst);
    size_t remaining = static_cast<size_t>(bytes);
    size_t done = 0;
    // A first call with no input drains samples the decoder already holds.
    int r = mpg123_decode(m_mpg, nullptr, 0, out, remaining, &done);
    out += done;
    remaining -= done;
    unsigned char input[MP3_INPUT_BYTES];
    // Input is fed until the decoder stops asking for more, either because dst is full or on
    // error, or until the stream runs out.
    while (r == MPG123_NEED_MORE) {
        const int n = m_stream->read(input, MP3_INPUT_BYTES);
        if (n <= 0)
            break;
        r = mpg123_decode(m_mpg, input, static_cast<size_t>(n), out, remaining, &done);
        out += done;
        remaining -= done;
    }
    // The bytes actually written. This may fall short of the request, and is 0 at the end.
    return static_cast<int>(out - static_cast<unsigned char*>(dst));
}

} // namespace audio
