/*
 * Tests lang::UTFConverter's one-code-point decode and encode, and the String constructor,
 * getBytes, getUTF16 and fromUTF16 built on them, mostly as tables of cases run in a loop under
 * SCOPED_TRACE. The tables fix a lenient contract: decode accepts overlong forms and surrogates
 * and reports bytes used even on some failures, while a failing encode writes nothing. badType
 * turns out-of-range numbers into encoding types to reach the unknown-type paths. The last test
 * checks that String's UTF-8 handling gives the same result as the general path taken through
 * OpaqueConverter, over edge-case and random byte texts.
 */
#include <lang/String.h>
#include <lang/UTFConverter.h>

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

using namespace lang;

namespace {

typedef std::vector<unsigned char> Bytes;

const UTFConverter::EncodingType ASCII = UTFConverter::ENCODING_ASCII;
const UTFConverter::EncodingType UTF8 = UTFConverter::ENCODING_UTF8;
const UTFConverter::EncodingType UTF16 = UTFConverter::ENCODING_UTF16;
const UTFConverter::EncodingType UTF16BE = UTFConverter::ENCODING_UTF16BE;
const UTFConverter::EncodingType UTF16LE = UTFConverter::ENCODING_UTF16LE;
const UTFConverter::EncodingType UTF32 = UTFConverter::ENCODING_UTF32;
const UTFConverter::EncodingType UTF32BE = UTFConverter::ENCODING_UTF32BE;
const UTFConverter::EncodingType UTF32LE = UTFConverter::ENCODING_UTF32LE;

// Casts any int, including values outside the enum such as 0 and 9 in the tables.
UTFConverter::EncodingType badType(int type) {
    return static_cast<UTFConverter::EncodingType>(type);
}

// Copies exactly length() bytes of the String's UTF-8 storage, without the terminator.
Bytes bytesOf(const String& s) {
    return Bytes(s.c_str(), s.c_str() + s.length());
}

String fromBytes(const Bytes& b, UTFConverter::EncodingType type) {
    return String(b.data(), static_cast<int>(b.size()), UTFConverter(type));
}

} // namespace

TEST(UtfConverter, NativeTypesAreStoredLittleEndian) {
    // The unmarked UTF-16 and UTF-32 types report their little-endian forms; the explicit
    // big-endian type is kept.
    EXPECT_EQ(UTF16LE, UTFConverter(UTF16).type());
    EXPECT_EQ(UTF32LE, UTFConverter(UTF32).type());
    EXPECT_EQ(UTF16BE, UTFConverter(UTF16BE).type());
}

TEST(UtfConverter, DecodesLeniently) {
    // Decode reads the bits without checking continuation bytes, e.g. E0 41 41 gives (0x41 & 0x3f)
    // << 6 | (0x41 & 0x3f) = 0x41, and a high surrogate pairs with any second unit: D800 0041
    // gives 0x10000 + 0x41 - 0xdc00 = 0x2441.
    const struct {
        int type;
        Bytes in;
        bool ok;
        int used;
        int codePoint; // checked when ok
    } cases[] = {
        {UTF8, {0xc3, 0xa9}, true, 2, 0xe9},
        {UTF8, {0x41, 0x42}, true, 1, 0x41},
        {UTF8, {0xf0, 0x9f, 0x98, 0x80}, true, 4, 0x1f600},
        {UTF8, {0xc0, 0x80}, true, 2, 0},         // overlong accepted
        {UTF8, {0xed, 0xa0, 0x80}, true, 3, 0xd800}, // surrogate accepted
        {UTF8, {0xe0, 0x41, 0x41}, true, 3, 0x41}, // continuation bits not checked
        {UTF8, {0xff}, false, 1, 0},
        {UTF8, {0x80, 0x41}, false, 1, 0},
        {UTF8, {0xf8, 0x88, 0x80, 0x80, 0x80}, false, 1, 0},
        {UTF8, {0xc3}, false, 1, 0},
        {UTF8, {}, false, 0, 0},
        {ASCII, {0xe9}, true, 1, 0xe9},
        {ASCII, {}, false, 0, 0},
        {UTF16BE, {0xd8, 0x3d, 0xde, 0x00}, true, 4, 0x1f600},
        {UTF16LE, {0x3d, 0xd8, 0x00, 0xde}, true, 4, 0x1f600},
        {UTF16BE, {0xd8, 0x00, 0x00, 0x41}, true, 4, 0x2441}, // second unit unchecked
        {UTF16BE, {0x00, 0x41}, true, 2, 0x41},
        {UTF16LE, {0x00, 0xdc}, true, 2, 0xdc00},
        {UTF16BE, {0xd8, 0x3d, 0xde}, false, 2, 0},
        {UTF16LE, {0x41}, false, 0, 0},
        {UTF32BE, {0x00, 0x01, 0xf6, 0x00}, true, 4, 0x1f600},
        {UTF32LE, {0xff, 0xff, 0xff, 0xff}, true, 4, -1},
        {UTF32LE, {0x41, 0x00, 0x00}, false, 0, 0},
        {0, {0x41}, false, 0, 0},
        {9, {0x41}, false, 0, 0},
    };
    for (const auto& c : cases) {
        const UTFConverter conv(badType(c.type));
        // The -7 sentinels show whether decode wrote its outputs: used is checked in every case,
        // while cp must stay -7 whenever decode fails.
        int used = -7;
        int cp = -7;
        const bool ok = conv.decode(c.in.data(), c.in.data() + c.in.size(), &used, &cp);
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.in.size() << " bytes");
        EXPECT_EQ(c.ok, ok);
        EXPECT_EQ(c.used, used);
        EXPECT_EQ(c.ok ? c.codePoint : -7, cp);
    }
}

TEST(UtfConverter, EncodesOrWritesNothing) {
    const struct {
        // room sets the end pointer, and the buffer starts as 0xaa, so a write past the expected
        // bytes or any write by a failing encode shows up in the comparison.
        int type;
        int codePoint;
        int room;
        Bytes out; // empty: fails
    } cases[] = {
        {UTF16LE, 0xe9, 8, {0xe9, 0x00}},
        {UTF16, 0x41, 8, {0x41, 0x00}},
        {UTF32, 0x41, 8, {0x41, 0x00, 0x00, 0x00}},
        {ASCII, 0x41, 8, {0x41}},
        {ASCII, 0x80, 8, {}},
        {ASCII, 0x41, 0, {}},
        {UTF8, 0x7f, 8, {0x7f}},
        {UTF8, 0x7ff, 8, {0xdf, 0xbf}},
        {UTF8, 0x800, 8, {0xe0, 0xa0, 0x80}},
        {UTF8, 0xd800, 8, {0xed, 0xa0, 0x80}},
        {UTF8, 0xffff, 8, {0xef, 0xbf, 0xbf}},
        {UTF8, 0x1f600, 8, {0xf0, 0x9f, 0x98, 0x80}},
        {UTF8, 0x1fffff, 8, {0xf7, 0xbf, 0xbf, 0xbf}},
        {UTF8, 0x200000, 8, {}},
        {UTF8, 0xe9, 1, {}},
        {UTF16BE, 0x1f600, 8, {0xd8, 0x3d, 0xde, 0x00}},
        {UTF16LE, 0x1f600, 8, {0x3d, 0xd8, 0x00, 0xde}},
        {UTF16BE, 0x1f600, 3, {}},
        {UTF16BE, 0x41, 1, {}},
        {UTF32BE, 0x1f600, 8, {0x00, 0x01, 0xf6, 0x00}},
        {UTF32LE, 0x1f600, 3, {}},
        {0, 0x41, 8, {}},
        {9, 0x41, 8, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", code point " << c.codePoint);
        unsigned char buf[8] = {0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa};
        int written = -7;
        const bool ok = UTFConverter(badType(c.type)).encode(buf, buf + c.room, &written, c.codePoint);
        EXPECT_EQ(!c.out.empty(), ok);
        EXPECT_EQ(static_cast<int>(c.out.size()), written);
        Bytes expected = c.out;
        expected.resize(8, 0xaa);
        EXPECT_EQ(expected, Bytes(buf, buf + 8));
    }
}

TEST(UtfConverter, NegativeCodePointsAreUnencodable) {
    // Walks every type from ASCII to UTF32LE by number, so it relies on those enumerators being
    // consecutive.
    for (int type = ASCII; type <= UTF32LE; ++type) {
        unsigned char buf[8] = {};
        int written = -7;
        EXPECT_FALSE(UTFConverter(badType(type)).encode(buf, buf + 8, &written, -1)) << type;
        EXPECT_EQ(0, written);
        // written is checked only after the -1 call; this one must just fail.
        EXPECT_FALSE(UTFConverter(badType(type)).encode(buf, buf + 8, &written, INT_MIN)) << type;
    }
}

TEST(UtfString, ConstructorSkipsBadBytesOneAtATime) {
    const struct {
        int type;
        Bytes in;
        Bytes utf8;
    } cases[] = {
        {UTF8, {0x41, 0xff, 0x42}, {0x41, 0x42}},
        {UTF8, {0xc3}, {}},
        {UTF8, {0xc3, 0xa9}, {0xc3, 0xa9}},
        {UTF16BE, {0xd8, 0x3d, 0xde, 0x00}, {0xf0, 0x9f, 0x98, 0x80}},
        // The cut surrogate says 2 bytes used, yet only one is skipped: 3D 00 is U+3D00.
        {UTF16BE, {0xd8, 0x3d, 0x00}, {0xe3, 0xb4, 0x80}},
        {UTF32LE, {0x00, 0x00, 0x20, 0x00, 0x41, 0x00, 0x00, 0x00}, {0x41}}, // >= 0x200000 dropped
        {UTF32LE, {0xff, 0xff, 0xff, 0xff}, {}},
        {ASCII, {0xe9}, {0xc3, 0xa9}},
        {0, {0x41, 0x42}, {}},
    };
    // Output is compared as UTF-8, the form String keeps; for example, the ASCII byte E9 becomes
    // U+00E9 and is stored as C3 A9.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.in.size() << " bytes");
        EXPECT_EQ(c.utf8, bytesOf(fromBytes(c.in, badType(c.type))));
    }
}

TEST(UtfString, ConstructorWithoutDataIsEmpty) {
    const UTFConverter utf8(UTF8);
    // A null pointer, zero length and negative length all give an empty String.
    EXPECT_EQ(0, String(nullptr, 5, utf8).length());
    EXPECT_EQ(0, String("abc", 0, utf8).length());
    EXPECT_EQ(0, String("abc", -1, utf8).length());
}

TEST(UtfString, LongTextIsSizedOnce) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "\xc3\xa9-\xf0\x9f\x98\x80";
    const String s(text.data(), static_cast<int>(text.size()), UTFConverter(UTF8));
    EXPECT_EQ(std::string(s.c_str()), text);
    // 100 repetitions of 7 bytes give 700, and the capacity must be exactly that, with no spare
    // room from growing in steps.
    EXPECT_EQ(static_cast<int>(text.size()), s.capacity());
}

TEST(UtfString, GetBytesCountsEverythingAndCutsAtTheLimit) {
    const String s("A\xc3\xa9Z");
    const UTFConverter utf16(UTF16LE);
    const struct {
        int n;
        Bytes written;
    } cases[] = {
        {0, {}},
        {-3, {}},
        {1, {0x41}},
        {3, {0x41, 0x00, 0xe9}}, // the straddling code point is copied in part
        {6, {0x41, 0x00, 0xe9, 0x00, 0x5a, 0x00}},
        {8, {0x41, 0x00, 0xe9, 0x00, 0x5a, 0x00}},
    };
    for (const auto& c : cases) {
        unsigned char buf[8] = {0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa};
        // getBytes always returns the full encoded size, 6 bytes for three UTF-16 units, whatever
        // n is, and writes at most n bytes; n = 3 writes A's two bytes and the first byte of é.
        EXPECT_EQ(6, s.getBytes(buf, c.n, utf16)) << c.n;
        Bytes expected = c.written;
        expected.resize(8, 0xaa);
        EXPECT_EQ(expected, Bytes(buf, buf + 8)) << c.n;
    }
    unsigned char buf[4] = {};
    // The literal is split because B is a hex digit and would otherwise extend the \xa9 escape;
    // ASCII cannot encode U+00E9, so only A and B count.
    EXPECT_EQ(2, String("A\xc3\xa9" "B").getBytes(buf, 4, UTFConverter(ASCII))) << "unencodable code points are dropped";
    EXPECT_EQ((Bytes{0x41, 0x42}), Bytes(buf, buf + 2));
    // Split for the same reason: \xffB would read as one escape.
    EXPECT_EQ(2, String("A\xff" "B").getBytes(buf, 4, UTFConverter(UTF8))) << "bad UTF-8 is skipped";
    EXPECT_EQ(0, String().getBytes(buf, 4, utf16));
}

TEST(UtfString, GetUtf16AlwaysTerminates) {
    const struct {
        const char* text;
        int n;
        int result;
        std::vector<short> units; // then untouched
    } cases[] = {
        {"ABCDE", 3, 2, {0x41, 0x42, 0}},
        {"ABCDE", 10, 5, {0x41, 0x42, 0x43, 0x44, 0x45, 0}},
        {"ABCDE", 1, 0, {0}},
        {"ABCDE", 0, 0, {}},
        {"ABCDE", -1, 0, {}},
        {"", 4, 0, {0}},
        {"\xf0\x9f\x98\x80", 4, 2, {static_cast<short>(0xd83d), static_cast<short>(0xde00), 0}},
    };
    for (const auto& c : cases) {
        short buf[12];
        std::fill(buf, buf + 12, 0x5555);
        // Writing from buf + 1 leaves a 0x5555 guard on both sides; at most n units are written
        // including the terminating zero, and the return counts units before it, so n = 3 gives A,
        // B, 0 and 2.
        EXPECT_EQ(c.result, String(c.text).getUTF16(buf + 1, c.n)) << c.text << " " << c.n;
        std::vector<short> expected = {0x5555};
        expected.insert(expected.end(), c.units.begin(), c.units.end());
        expected.resize(12, 0x5555);
        EXPECT_EQ(expected, std::vector<short>(buf, buf + 12)) << c.text << " " << c.n;
    }
}

TEST(UtfString, FromUtf16StopsAtTheFirstZero) {
    const short text[] = {0x41, static_cast<short>(0xd83d), static_cast<short>(0xde00), 0, 0x42};
    // Stops at the zero at index 3, so the 0x42 after it is not read.
    EXPECT_EQ(String("A\xf0\x9f\x98\x80"), String::fromUTF16(text));
    EXPECT_EQ(String(), String::fromUTF16(text + 3));
    EXPECT_EQ(String(), String::fromUTF16(nullptr));
}

TEST(UtfString, RoundTripsThroughEveryEncoding) {
    // A fixed seed makes the 2000 code points the same on every run; the range boundaries come
    // first.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> codePoints(1, 0x10ffff);
    std::vector<int> cps = {0x7f, 0x80, 0x7ff, 0x800, 0xffff, 0x10000, 0x10ffff};
    while (cps.size() < 2000)
        cps.push_back(codePoints(random));
    Bytes utf8(4);
    String text;
    const UTFConverter toUtf8(UTF8);
    for (int cp : cps) {
        if (cp >= 0xd800 && cp < 0xe000)
            continue; // a lone surrogate does not survive UTF-16
        int n = 0;
        // UTF-8 needs at most 4 bytes per code point; n receives how many were written.
        toUtf8.encode(utf8.data(), utf8.data() + 4, &n, cp);
        text.append(reinterpret_cast<const char*>(utf8.data()), n);
    }
    // ASCII is left out because encode refuses 0x80 and above, and the native UTF16 and UTF32
    // types report their LE forms.
    for (int type : {UTF8, UTF16BE, UTF16LE, UTF32BE, UTF32LE}) {
        const UTFConverter conv(badType(type));
        // A null buffer with size 0 returns only the size needed.
        const int size = text.getBytes(nullptr, 0, conv);
        Bytes encoded(size);
        EXPECT_EQ(size, text.getBytes(encoded.data(), size, conv));
        EXPECT_EQ(text, fromBytes(encoded, badType(type))) << type;
    }
}

namespace {

// Hides the converter's type, so String takes its general path through decode and encode.
class OpaqueConverter : public Converter {
public:
    explicit OpaqueConverter(UTFConverter::EncodingType type) : m_conv(type) {}
    bool decode(const void* src, const void* end, int* bytesUsed, int* codePoint) const override {
        return m_conv.decode(src, end, bytesUsed, codePoint);
    }
    bool encode(void* dst, void* end, int* bytesWritten, int codePoint) const override {
        return m_conv.encode(dst, end, bytesWritten, codePoint);
    }

private:
    UTFConverter m_conv;
};

// ASCII runs of every length around the eight-byte steps, then bad and cut sequences.
std::vector<Bytes> edgyTexts() {
    // Starts with the empty text.
    std::vector<Bytes> texts = {{}};
    for (int run = 1; run <= 19; ++run) {
        Bytes ascii(run, 'a');
        texts.push_back(ascii);
        // Tails: a two-byte and a four-byte sequence, a lone 0xff, a lone continuation byte and a
        // cut three-byte sequence, each also followed by the ASCII run again.
        for (Bytes tail : {Bytes{0xc3, 0xa9}, Bytes{0xf0, 0x9f, 0x98, 0x80}, Bytes{0xff}, Bytes{0x80}, Bytes{0xe0, 0xa0}}) {
            Bytes text = ascii;
            text.insert(text.end(), tail.begin(), tail.end());
            texts.push_back(text);
            text.insert(text.end(), ascii.begin(), ascii.end());
            texts.push_back(text);
        }
    }
    std::mt19937 random(77);
    std::uniform_int_distribution<int> bytes(0, 255);
    std::uniform_int_distribution<int> lengths(0, 64);
    for (int i = 0; i < 3000; ++i) {
        Bytes text(lengths(random));
        for (unsigned char& b : text)
            b = static_cast<unsigned char>(i % 3 == 0 ? (bytes(random) & 0x7f) | (bytes(random) < 20 ? 0x80 : 0) : bytes(random));
        texts.push_back(text);
    }
    return texts;
}

} // namespace

TEST(UtfString, Utf8FastPathsMatchTheGeneralPath) {
    for (const Bytes& text : edgyTexts()) {
        SCOPED_TRACE(testing::Message() << text.size() << " bytes");
        const String fast = fromBytes(text, UTF8);
        const String general(text.data(), static_cast<int>(text.size()), OpaqueConverter(UTF8));
        ASSERT_EQ(bytesOf(general), bytesOf(fast));
        // Equal capacity too, so the fast path sizes its storage the same way.
        ASSERT_EQ(general.capacity(), fast.capacity());
        // The raw bytes too: getUTF16 decodes them itself, skipping what the constructor would have.
        String raw;
        raw.assign(reinterpret_cast<const char*>(text.data()), static_cast<unsigned>(text.size()));
        // Byte size of the UTF-16LE form; size / 2 is its unit count.
        const int size = raw.getBytes(nullptr, 0, OpaqueConverter(UTF16LE));
        // n = size / 2 leaves no room for the last unit, size / 2 + 1 just fits everything plus
        // the zero, and size / 2 + 2 leaves one slot untouched.
        for (int n : {0, 1, 2, size / 2, size / 2 + 1, size / 2 + 2}) {
            std::vector<short> expected(n + 2, 0x5555);
            if (n >= 1) {
                raw.getBytes(expected.data(), 2 * n, OpaqueConverter(UTF16LE));
                // The expected terminator goes at min(size / 2, n - 1): for 3 units and n = 2,
                // getBytes writes 2 units and index 1 becomes 0, with result 1.
                expected[std::min(size / 2, n - 1)] = 0;
            }
            std::vector<short> units(n + 2, 0x5555);
            EXPECT_EQ(n < 1 ? 0 : std::min(size / 2, n - 1), raw.getUTF16(units.data(), n)) << n;
            ASSERT_EQ(expected, units) << n;
        }
    }
}
