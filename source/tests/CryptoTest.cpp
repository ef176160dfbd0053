// encrypt/decrypt: known answers taken from `openssl enc -aes-256-cbc` with a zero IV,
// key handling and the refused inputs. CryptoOpensslTest runs the tool itself.
#include <Crypto.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = lang::Array<unsigned char>;

// Copies each char of the text as one raw byte, with no terminator and no change of encoding; the
// empty string gives an empty array.
Bytes bytes(const std::string& text) {
    Bytes b;
    for (char c : text)
        b.add(static_cast<unsigned char>(c));
    return b;
}

// Reads the text two digits at a time, so 64 digits give 32 bytes and an odd last digit is dropped
// by the i + 1 bound; std::stoi throws on a pair that is not hex.
Bytes fromHex(const std::string& hex) {
    Bytes b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        b.add(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return b;
}

// Writes two lowercase digits per byte, high half first, so a byte 0xAB becomes "ab"; comparing
// these strings puts the differing bytes in the failure message.
std::string hex(const Bytes& b) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : b)
        s += {digits[c >> 4], digits[c & 15]};
    return s;
}

// 64 hex digits, so fromHex makes a key of exactly 32 bytes.
const std::string KEY_0_TO_31 = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

// Each case is checked in both directions: encrypting must give the expected hex, and decrypting
// that hex must give the plain text back. The lengths show the padding: the empty text still gives
// one 16-byte block, and 16 bytes of text give 32.
TEST(Crypto, MatchesOpensslVectorsBothWays) {
    const struct {
        std::string keyHex;
        std::string plain;
        std::string cipherHex;
    } cases[] = {
        {KEY_0_TO_31, "", "9f3b7504926f8bd36e3118e903a4cd4a"},
        {"", "zo", "a6c7956af26e3738f8821e5afca11cee"},
        {KEY_0_TO_31, "0123456789abcdef", "d8c95758e3353e530fa52bd10e73b9864f6ba30222074c4d477c3f294f12a82f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cipherHex);
        Bytes out;
        // ASSERT rather than EXPECT: a refused encryption leaves nothing worth comparing, so the
        // whole test stops.
        ASSERT_TRUE(encrypt(fromHex(c.keyHex), bytes(c.plain), out));
        EXPECT_EQ(c.cipherHex, hex(out));
        Bytes back;
        ASSERT_TRUE(decrypt(fromHex(c.keyHex), fromHex(c.cipherHex), back));
        EXPECT_EQ(hex(bytes(c.plain)), hex(back));
    }
}

TEST(Crypto, KeysArePaddedWithZerosOrCutTo32Bytes) {
    const Bytes plain = bytes("level one");
    Bytes out, expected;
    // The first 20 digits are 10 bytes; 44 zero digits bring the key up to 32 bytes for the
    // reference result.
    ASSERT_TRUE(encrypt(fromHex(KEY_0_TO_31.substr(0, 20) + std::string(44, '0')), plain, expected));
    ASSERT_TRUE(encrypt(fromHex(KEY_0_TO_31.substr(0, 20)), plain, out));
    EXPECT_EQ(hex(expected), hex(out)) << "a 10-byte key is zero-padded";

    ASSERT_TRUE(encrypt(fromHex(KEY_0_TO_31), plain, expected));
    // Eight more digits make a 36-byte key, which must encrypt exactly as its first 32 bytes do.
    ASSERT_TRUE(encrypt(fromHex(KEY_0_TO_31 + "ffffffff"), plain, out));
    EXPECT_EQ(hex(expected), hex(out)) << "a 36-byte key is cut";

    ASSERT_TRUE(encrypt(Bytes(), plain, out));
    Bytes back;
    ASSERT_TRUE(decrypt(fromHex(std::string(64, '0')), out, back));
    EXPECT_EQ(hex(plain), hex(back)) << "the empty key is 32 zero bytes";
}

TEST(Crypto, OutputHoldsExactlyTheResult) {
    Bytes out;
    // Filled with 100 bytes beforehand so that a result appended to old contents, or left longer
    // than the ciphertext, would show.
    out.resize(100, 0xAA);
    ASSERT_TRUE(encrypt(Bytes(), bytes("zo"), out));
    // Two bytes of plain text pad out to one 16-byte block.
    EXPECT_EQ(16, out.size());
    Bytes back;
    back.resize(100, 0xAA);
    ASSERT_TRUE(decrypt(Bytes(), out, back));
    EXPECT_EQ("zo", std::string(back.begin(), back.end()));
}

TEST(Crypto, RefusesWhatIsNoCiphertextOfTheKey) {
    const Bytes key = fromHex(KEY_0_TO_31);
    const Bytes good = fromHex("d8c95758e3353e530fa52bd10e73b9864f6ba30222074c4d477c3f294f12a82f");
    Bytes tampered = good;
    // Changes the low bit of the ciphertext's last byte, inside its final block.
    tampered[31] ^= 1;
    Bytes cut = good;
    // 17 bytes is no whole number of 16-byte blocks.
    cut.resize(17);
    Bytes wrongKey = key;
    // Changes only the low bit of the key's first byte.
    wrongKey[0] ^= 1;
    const struct {
        const char* what;
        Bytes key;
        Bytes in;
    } cases[] = {
        {"nothing", key, Bytes()},
        {"17 bytes", key, cut},
        {"15 bytes", key, fromHex(std::string(30, '1'))},
        {"last byte flipped", key, tampered},
        {"wrong key", wrongKey, good},
    };
    for (const auto& c : cases) {
        Bytes out;
        EXPECT_FALSE(decrypt(c.key, c.in, out)) << c.what;
    }
}

// The format has no check of its own: a wrong key that happens to leave valid padding is not noticed.
TEST(Crypto, AWrongKeyWithValidPaddingGivesWrongBytes) {
    const Bytes plain = bytes("return {}");
    Bytes cipher;
    ASSERT_TRUE(encrypt(Bytes(), plain, cipher));
    int found = 0;
    // Tries two-byte keys, low byte first, and stops at the first one whose decryption is
    // accepted; keys shorter than 32 bytes are zero-padded, as the earlier test shows.
    for (int k = 1; k < 4096 && !found; ++k) {
        Bytes key;
        key.add(static_cast<unsigned char>(k & 255));
        key.add(static_cast<unsigned char>(k >> 8));
        Bytes out;
        if (decrypt(key, cipher, out)) {
            // An accepted decryption under the wrong key must still differ from the real text.
            EXPECT_NE(hex(plain), hex(out));
            found = k;
        }
    }
    // A nonzero k proves that at least one wrong key in 1 to 4095 passed the padding check.
    EXPECT_NE(0, found);
}

} // namespace
