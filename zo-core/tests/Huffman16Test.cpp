/*
 * Checks Huffman16's decoder and encoder against hand-built streams and against referenceDecode, a
 * plain bit-by-bit decoder. A stream is a table of three-byte (length, count) entries, the symbols
 * by length, a little-endian 32-bit bit count and the bits packed from the low bit up; the stream
 * helper builds the last two parts from a '0'/'1' string. Decoding is checked through the pointer
 * form, bounded by outCount, and the Array form, and damaged streams must decode exactly as the
 * reference does.
 */
#include <lang/Array.h>
#include <lang/Huffman16.h>

#include "Huffman16Reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace lang;

namespace {

typedef std::vector<unsigned char> Bytes;
typedef std::vector<unsigned short> Symbols;

// Sentinel written into output slots beforehand so a test can see which ones the decoder touched.
const unsigned short UNTOUCHED = 0xbeef;

/** The pointer form into outCount slots; checks that the slots after the result were left alone. */
Symbols decompress(const Bytes& stream, int outCount) {
    Huffman16 codec;
    // Four spare slots past outCount catch any write beyond the bound.
    Symbols out(outCount + 4, UNTOUCHED);
    const int n = codec.decompress(stream.data(), static_cast<int>(stream.size()), out.data(), outCount);
    for (size_t i = n; i < out.size(); ++i)
        EXPECT_EQ(UNTOUCHED, out[i]) << "slot " << i << " written";
    out.resize(n);
    return out;
}

// The array starts with one sentinel entry and the returned count must equal its final size, so a
// decode replaces what was there and an empty result leaves it empty.
Symbols decompressToArray(const Bytes& stream) {
    Huffman16 codec;
    Array<unsigned short> out;
    out.add(UNTOUCHED);
    const int n = codec.decompress(stream.data(), static_cast<int>(stream.size()), &out);
    EXPECT_EQ(out.size(), n);
    return Symbols(out.begin(), out.end());
}

/** table bytes, then B and the bits of a '0'/'1' string packed from the low bit up. */
Bytes stream(Bytes table, const std::string& bits) {
    // B counts bits, not bytes, and is written low byte first.
    const unsigned b = static_cast<unsigned>(bits.size());
    Bytes s = table;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<unsigned char>(b >> (8 * i)));
    // Bit i lands in byte i / 8 at position i % 8, so "01" sets bit 1 of byte 0.
    Bytes packed((bits.size() + 7) / 8);
    for (size_t i = 0; i < bits.size(); ++i)
        packed[i / 8] |= (bits[i] == '1') << (i % 8);
    s.insert(s.end(), packed.begin(), packed.end());
    return s;
}

// compress must succeed here; tests of refused input call the codec directly.
Bytes compress(const Symbols& symbols) {
    Huffman16 codec;
    Array<unsigned char> out;
    EXPECT_TRUE(codec.compress(symbols.data(), static_cast<int>(symbols.size()), &out));
    return Bytes(out.begin(), out.end());
}

// One compressed stream must give the input back through all three decoders.
void expectRoundTrip(const Symbols& symbols) {
    const Bytes s = compress(symbols);
    EXPECT_EQ(symbols, decompress(s, static_cast<int>(symbols.size())));
    EXPECT_EQ(symbols, decompressToArray(s));
    EXPECT_EQ(symbols, referenceDecode(s.data(), static_cast<int>(s.size()), symbols.size()));
}

} // namespace

// Every vector is also checked against the reference. The Array form has no outCount, so it is
// skipped for the case bounded to 2, whose unbounded result would hold all three symbols.
TEST(Huffman16, DecodesTheTableVectors) {
    const Bytes oneSymbol = {0x01, 0x01, 0x01, 0x00, 0x2a, 0x00};
    const Bytes twoLengths = {0x02, 0x01, 0x01, 0x00, 0x02, 0x02, 0x00, 0x05, 0x00, 0x03, 0x00, 0x09, 0x00};
    const Bytes reversed = {0x02, 0x02, 0x02, 0x00, 0x01, 0x01, 0x00, 0x05, 0x00, 0x03, 0x00, 0x09, 0x00};
    const Bytes repeated = {0x02, 0x01, 0x05, 0x00, 0x01, 0x01, 0x00, 0x2a, 0x00};
    const Bytes zeroLength = {0x01, 0x00, 0x02, 0x00, 0x08, 0x00, 0x07, 0x00};
    const Bytes lengthTwo = {0x01, 0x02, 0x01, 0x00, 0x2a, 0x00};
    const struct {
        const char* name;
        Bytes stream;
        int outCount;
        Symbols expected;
    } cases[] = {
        {"one symbol", stream(oneSymbol, "000"), 8, {0x2a, 0x2a, 0x2a}},
        {"two lengths", stream(twoLengths, "01011"), 8, {5, 3, 9}},
        {"entries out of order", stream(reversed, "01011"), 8, {5, 3, 9}},
        {"repeated length replaces", stream(repeated, "000"), 8, {0x2a, 0x2a, 0x2a}},
        {"length 0 is the one code 0", stream(zeroLength, "000"), 8, {7, 7, 7}},
        {"length 0 has no code 1", stream(zeroLength, "010"), 8, {7}},
        {"cut-off code", stream(twoLengths, "01"), 8, {5}},
        {"outCount bounds", stream(oneSymbol, "000"), 2, {0x2a, 0x2a}},
        {"path without a symbol", stream(lengthTwo, "100"), 8, {}},
        {"no codes at all", stream({0x00}, "0101"), 8, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, decompress(c.stream, c.outCount)) << c.name;
        EXPECT_EQ(c.expected, referenceDecode(c.stream.data(), static_cast<int>(c.stream.size()), c.outCount)) << c.name;
        if (c.outCount > 2) {
            EXPECT_EQ(c.expected, decompressToArray(c.stream)) << c.name;
        }
    }
}

// Damaged tables, and streams cut before the bit count, give no symbols at all from either form.
TEST(Huffman16, RefusesDamagedStreamsWithoutOutput) {
    const Bytes valid = stream({0x01, 0x01, 0x01, 0x00, 0x2a, 0x00}, "000");
    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"empty", {}},
        {"length above 32", stream({0x01, 0x21, 0x01, 0x00, 0x2a, 0x00}, "0")},
        {"oversubscribed", stream({0x01, 0x01, 0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}, "000")},
        {"oversubscribed across lengths",
         stream({0x02, 0x01, 0x02, 0x00, 0x02, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}, "000")},
        {"entries cut", Bytes(valid.begin(), valid.begin() + 3)},
        {"symbols cut", Bytes(valid.begin(), valid.begin() + 5)},
        {"bit count cut", Bytes(valid.begin(), valid.begin() + 9)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Symbols(), decompress(c.stream, 8)) << c.name;
        EXPECT_EQ(Symbols(), decompressToArray(c.stream)) << c.name;
    }
}

// The bit count field is set to all ones while only one byte of bits follows, so decoding is
// clamped to those 8 bits, one symbol per bit, even with room for 100.
TEST(Huffman16, ClampsTheBitCountToTheBitsPresent) {
    Bytes s = stream({0x01, 0x01, 0x01, 0x00, 0x2a, 0x00}, "000");
    s[6] = 0xff; // B = 0xffffffff, but one byte of bits follows
    s[7] = s[8] = s[9] = 0xff;
    EXPECT_EQ(Symbols(8, 0x2a), decompress(s, 100));
    EXPECT_EQ(Symbols(8, 0x2a), decompressToArray(s));
}

TEST(Huffman16, DecodesThirtyTwoBitCodes) {
    // Lengths 1..31 once and 32 twice: a complete code whose last codes are 32 bits long.
    Bytes table = {32};
    // Count 2 at length 32 completes the code: canonical assignment gives symbol k the code of k
    // ones then a 0 for k up to 31, and symbol 32 the code of 32 ones.
    for (int length = 1; length <= 32; ++length)
        table.insert(table.end(), {static_cast<unsigned char>(length), static_cast<unsigned char>(length == 32 ? 2 : 1), 0});
    for (int symbol = 0; symbol <= 32; ++symbol)
        table.insert(table.end(), {static_cast<unsigned char>(symbol), 0});
    const std::string longest(32, '1');
    std::string bits;
    Symbols expected;
    // Each round is 65 bits, decoding to 32, 0 and 31.
    for (int i = 0; i < 5; ++i) { // enough to go through both the word-wise and the bitwise path
        bits += longest + "0" + std::string(31, '1') + "0";
        expected.insert(expected.end(), {32, 0, 31});
    }
    const Bytes s = stream(table, bits);
    EXPECT_EQ(expected, decompress(s, 100));
    EXPECT_EQ(expected, referenceDecode(s.data(), static_cast<int>(s.size()), 100));
}

TEST(Huffman16, AssignsCodesAsRfc1951) {
    // RFC 1951 3.2.2: A..H with lengths (3, 3, 3, 3, 3, 2, 4, 4).
    const Bytes table = {0x03, 0x02, 0x01, 0x00, 0x03, 0x05, 0x00, 0x04, 0x02, 0x00, 'F', 0, 'A', 0, 'B',
                         0,    'C',  0,    'D',  0,    'E',  0,    'G',  0,    'H',  0};
    const struct {
        char symbol;
        const char* code;
    } codes[] = {{'F', "00"},  {'A', "010"}, {'B', "011"},  {'C', "100"},
                 {'D', "101"}, {'E', "110"}, {'G', "1110"}, {'H', "1111"}};
    for (const auto& c : codes)
        EXPECT_EQ(Symbols{static_cast<unsigned short>(c.symbol)}, decompress(stream(table, c.code), 4)) << c.symbol;
    // The concatenated codes 00, 010, 100 and 110 decode in sequence.
    EXPECT_EQ((Symbols{'F', 'A', 'C', 'E'}), decompress(stream(table, "00010100110"), 8));
}

TEST(Huffman16, CompressWritesTheCanonicalStream) {
    const struct {
        const char* name;
        Symbols symbols;
        Bytes stream;
    } cases[] = {
        {"one repeated symbol", {0x1234, 0x1234, 0x1234, 0x1234, 0x1234},
         {0x01, 0x01, 0x01, 0x00, 0x34, 0x12, 0x05, 0x00, 0x00, 0x00, 0x00}},
        // Counts 1, 1, 2: 1 and 2 merge first; that node (slot 1) then beats 3 on the tie.
        {"counts 1, 1, 2", {1, 2, 3, 3},
         {0x02, 0x01, 0x01, 0x00, 0x02, 0x02, 0x00, 0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x06, 0x00, 0x00, 0x00, 0x0d}},
        // Equal counts: the earliest slots merge first, so 30 gets the short code.
        {"ties go to the earliest slot", {10, 20, 30},
         {0x02, 0x01, 0x01, 0x00, 0x02, 0x02, 0x00, 0x1e, 0x00, 0x0a, 0x00, 0x14, 0x00, 0x05, 0x00, 0x00, 0x00, 0x0d}},
    };
    // The encoder's bytes must match exactly, which pins down its tie-breaking, and each expected
    // stream must also decode back to its input.
    for (const auto& c : cases) {
        EXPECT_EQ(c.stream, compress(c.symbols)) << c.name;
        EXPECT_EQ(c.symbols, decompress(c.stream, static_cast<int>(c.symbols.size()))) << c.name;
    }
}

// A refusal returns false and empties the output array, which each step pre-fills to show that.
TEST(Huffman16, CompressRefusesWhatTheStreamCannotHold) {
    Huffman16 codec;
    Array<unsigned char> out;
    out.add(1);
    const unsigned short one = 1;
    // Zero symbols cannot be encoded.
    EXPECT_FALSE(codec.compress(&one, 0, &out));
    EXPECT_EQ(0, out.size());

    // Fibonacci counts build a 34-leaf caterpillar tree: the deepest code needs 33 bits.
    Symbols skewed;
    long long a = 1, b = 1;
    // Symbol i appears as often as the i-th Fibonacci number, about 15 million symbols in all.
    for (int symbol = 0; symbol < 34; ++symbol) {
        skewed.insert(skewed.end(), static_cast<size_t>(a), static_cast<unsigned short>(symbol));
        const long long next = a + b;
        a = b;
        b = next;
    }
    out.add(1);
    EXPECT_FALSE(codec.compress(skewed.data(), static_cast<int>(skewed.size()), &out));
    EXPECT_EQ(0, out.size());

    // Every value once: all 65,536 codes are 16 bits long, one more than a count field holds.
    Symbols all(65536);
    for (int v = 0; v < 65536; ++v)
        all[v] = static_cast<unsigned short>(v);
    EXPECT_FALSE(codec.compress(all.data(), 65536, &out));
    EXPECT_EQ(0, out.size());
}

// A fixed seed keeps the random inputs the same on every run.
TEST(Huffman16, RoundTrips) {
    std::mt19937 random(20240611);
    Symbols uniform(100000);
    std::uniform_int_distribution<int> any(0, 65535);
    for (auto& s : uniform)
        s = static_cast<unsigned short>(any(random));
    expectRoundTrip(uniform);

    Symbols skewed(100000);
    std::geometric_distribution<int> geometric(0.3);
    for (auto& s : skewed)
        s = static_cast<unsigned short>(std::min(geometric(random), 65535) * 257);
    expectRoundTrip(skewed);

    // A single distinct value, repeated or alone, must round-trip too.
    expectRoundTrip(Symbols(1000, 0xffff));
    expectRoundTrip(Symbols(1, 0));

    // Every value appears, plus 5000 random extras; unlike the all-once input refused above, these
    // uneven counts must be accepted by compress.
    Symbols all(65536 + 5000);
    for (int v = 0; v < 65536; ++v)
        all[v] = static_cast<unsigned short>(v);
    for (size_t i = 65536; i < all.size(); ++i)
        all[i] = static_cast<unsigned short>(any(random));
    std::shuffle(all.begin(), all.end(), random);
    expectRoundTrip(all);
}

// Two hundred random inputs are each damaged ten times, by a bit flip, a truncation or a random
// byte among the first 16. Both forms must agree with the reference, the Array form against the
// reference given an unbounded outCount.
TEST(Huffman16, DamagedStreamsDecodeAsTheReference) {
    std::mt19937 random(7);
    std::geometric_distribution<int> geometric(0.2);
    for (int round = 0; round < 200; ++round) {
        Symbols symbols(1 + random() % 3000);
        for (auto& s : symbols)
            s = static_cast<unsigned short>(geometric(random));
        const Bytes valid = compress(symbols);
        for (int damage = 0; damage < 10; ++damage) {
            Bytes s = valid;
            switch (random() % 3) {
            case 0:
                s[random() % s.size()] ^= static_cast<unsigned char>(1 << (random() % 8));
                break;
            case 1:
                s.resize(random() % s.size());
                break;
            default:
                s[random() % std::min<size_t>(s.size(), 16)] = static_cast<unsigned char>(random());
            }
            SCOPED_TRACE(testing::Message() << "round " << round << " damage " << damage);
            const int outCount = static_cast<int>(random() % 4096);
            EXPECT_EQ(referenceDecode(s.data(), static_cast<int>(s.size()), outCount), decompress(s, outCount));
            EXPECT_EQ(referenceDecode(s.data(), static_cast<int>(s.size()), SIZE_MAX), decompressToArray(s));
        }
    }
}
