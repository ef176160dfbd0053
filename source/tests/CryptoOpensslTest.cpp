// encrypt/decrypt and zo-crypt against `openssl enc -aes-256-cbc` with a zero IV, with test keys only.
#include "../../zo-core/tests/TempFolder.h"
#include "TreePath.h"

#include <Crypto.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>

namespace {

using Bytes = lang::Array<unsigned char>;

// openssl's -iv takes hex: 32 zero digits are 16 zero bytes, one AES block.
const std::string ZERO_IV(32, '0');

// A byte-for-byte copy, so NUL bytes survive.
Bytes toArray(const std::string& s) {
    Bytes b;
    b.resize(static_cast<int>(s.size()));
    for (size_t i = 0; i < s.size(); ++i)
        b[static_cast<int>(i)] = static_cast<unsigned char>(s[i]);
    return b;
}

std::string toString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

/** Runs a shell command in the folder; its exit code. */
int run(const TempFolder& folder, const std::string& command) {
    // The braces make the redirects cover the whole compound command. Standard output is dropped
    // and standard error goes to .err in the folder.
    const std::string line = "cd '" + folder.path() + "' && { " + command + "; } >/dev/null 2>'" +
                             folder.path(".err") + "'";
    const int status = std::system(line.c_str());
    // -1 when the shell did not exit normally, for example when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string opensslEnc(const std::string& keyHex, bool decrypt, const std::string& in, const std::string& out) {
    return std::string("openssl enc ") + (decrypt ? "-d " : "") + "-aes-256-cbc -K " + keyHex + " -iv " + ZERO_IV +
           " -in " + in + " -out " + out;
}

/** The key as openssl's -K takes it: zero-padded to 32 bytes, in hex. */
std::string opensslKey(const std::string& key) {
    std::string hex;
    // The key must be at most 32 bytes. A 10-byte key gives 20 hex digits followed by 44 zero
    // digits.
    for (unsigned char c : key + std::string(32 - key.size(), '\0')) {
        char two[3];
        std::snprintf(two, sizeof(two), "%02x", c);
        hex += two;
    }
    return hex;
}

std::string randomBytes(size_t n) {
    // A fixed seed, so the same n always gives the same bytes and runs repeat exactly.
    std::mt19937 random(20240611);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random() & 255);
    return s;
}

TEST(CryptoOpenssl, SameBytesAsOpensslEachWay) {
    const struct {
        const char* name;
        std::string key;
    } keys[] = {{"32-byte key", randomBytes(32)}, {"10-byte key", randomBytes(10)}};
    TempFolder folder;
    for (const auto& k : keys) {
        const std::string keyHex = opensslKey(k.key);
        // Covers empty input, less than one block, exactly one block, just over one block, an odd
        // size and a megabyte.
        for (size_t length : {0, 1, 15, 16, 17, 4099, 1 << 20}) {
            SCOPED_TRACE(std::string(k.name) + ", length " + std::to_string(length));
            const std::string plain = randomBytes(length + 7).substr(7);
            folder.write("plain", plain);
            Bytes ours;
            ASSERT_TRUE(encrypt(toArray(k.key), toArray(plain), ours));
            folder.write("ours", toString(ours));
            ASSERT_EQ(0, run(folder, opensslEnc(keyHex, false, "plain", "theirs")));
            const std::string theirs = TempFolder::read(folder.path("theirs"));
            EXPECT_TRUE(theirs == toString(ours));
            // Padding always adds 1 to 16 bytes: 0 becomes 16, 16 becomes 32, 17 becomes 32.
            EXPECT_EQ((length / 16 + 1) * 16, ours.size());

            // Each side decrypts the other's output, not just its own.
            ASSERT_EQ(0, run(folder, opensslEnc(keyHex, true, "ours", "back")));
            EXPECT_TRUE(TempFolder::read(folder.path("back")) == plain);
            Bytes back;
            ASSERT_TRUE(decrypt(toArray(k.key), toArray(theirs), back));
            EXPECT_TRUE(toString(back) == plain);
        }
    }
}

TEST(CryptoOpenssl, DamagedFilesFailInBoth) {
    const std::string key = randomBytes(32);
    const std::string keyHex = opensslKey(key);
    Bytes cipher;
    // 40 bytes encrypt to 48.
    ASSERT_TRUE(encrypt(toArray(key), toArray(randomBytes(40)), cipher));
    std::string flipped = toString(cipher);
    flipped.back() ^= 1;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"cut to 17 bytes", toString(cipher).substr(0, 17)}, {"last byte flipped", flipped}};
    TempFolder folder;
    for (const auto& c : cases) {
        folder.write("damaged", c.bytes);
        EXPECT_NE(0, run(folder, opensslEnc(keyHex, true, "damaged", "out"))) << c.name;
        Bytes out;
        EXPECT_FALSE(decrypt(toArray(key), toArray(c.bytes), out)) << c.name;
    }
}

TEST(CryptoOpenssl, ZoCryptWithAKeyFileAgreesWithOpenssl) {
    TempFolder folder;
    folder.write("k.bin", randomBytes(32));
    const std::string plain = randomBytes(5000);
    folder.write("in", plain);
    // Shell substitution that turns k.bin into bare hex inside the command: od prints the bytes
    // and tr strips the spaces and newlines.
    const std::string keyHex = "\"$(od -An -tx1 k.bin | tr -d ' \\n')\"";
    // Each direction is checked: zo-crypt output decrypted by openssl, then openssl output
    // decrypted by zo-crypt.
    ASSERT_EQ(0, run(folder, "'" + zotest::treePath(ZO_CRYPT) + "' enc --key-file k.bin in out"));
    ASSERT_EQ(0, run(folder, opensslEnc(keyHex, true, "out", "back") + " && cmp in back"));
    ASSERT_EQ(0, run(folder, opensslEnc(keyHex, false, "in", "theirs")));
    ASSERT_EQ(0, run(folder, "'" + zotest::treePath(ZO_CRYPT) + "' dec --key-file k.bin theirs back2 && cmp in back2"));
}

TEST(CryptoOpenssl, ZoCryptRefusesBadCommandLinesAndFiles) {
    TempFolder folder;
    folder.write("in", "data");
    folder.write("long.bin", std::string(33, 'k'));
    folder.write("empty.bin", "");
    folder.write("plain.lua", "print('x')\n");
    const struct {
        const char* args;
        int code;
    } cases[] = {
        {"enc --key nokey in out", 2},
        {"enc --key script in", 2},
        {"crypt --key script in out", 2},
        {"enc --key-file long.bin in out", 1},
        {"enc --key-file empty.bin in out", 1},
        {"enc --key-file missing.bin in out", 1},
        {"enc --key script missing out", 1},
        {"dec --key script plain.lua out", 1},
    };
    // A bad command line exits 2 and a bad key file or input exits 1. In every case "out" must not
    // be left behind.
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, run(folder, "'" + zotest::treePath(ZO_CRYPT) + "' " + std::string(c.args))) << c.args;
        EXPECT_FALSE(std::filesystem::exists(folder.path("out"))) << c.args;
    }
}

TEST(CryptoOpenssl, ConfiguredKeysRoundTripAndDiffer) {
    TempFolder folder;
    folder.write("in", "return { level = 1 }\n");
    for (const char* key : {"script", "save", "empty"}) {
        const std::string k = key;
        // Each named key encrypts to a file named after it, which then decrypts back to the input.
        ASSERT_EQ(0, run(folder, "'" + zotest::treePath(ZO_CRYPT) + "' enc --key " + k + " in " + k + " && '" +
                                     zotest::treePath(ZO_CRYPT) + "' dec --key " + k + " " + k + " " + k +
                                     ".back && cmp in " + k + ".back"))
            << key;
    }
    // The same input under different keys must give different files.
    EXPECT_NE(0, run(folder, "cmp script save"));
    EXPECT_NE(0, run(folder, "cmp script empty"));
    EXPECT_EQ(0, run(folder, opensslEnc(std::string(64, '0'), true, "empty", "empty.openssl") + " && cmp in empty.openssl"));
}

TEST(CryptoOpenssl, TheBuildEncryptsScriptsWithTheScriptKey) {
    TempFolder folder;
    int files = 0;
    // Every plain script has an encrypted twin at the same relative path. The twin differs from
    // the plain file and decrypts back to it with the script key.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(zotest::treePath(ZO_PLAIN_SCRIPTS))) {
        if (!entry.is_regular_file())
            continue;
        const std::string relative =
            std::filesystem::relative(entry.path(), zotest::treePath(ZO_PLAIN_SCRIPTS)).string();
        const std::string encrypted = zotest::treePath(ZO_ENCRYPTED_SCRIPTS "/") + relative;
        EXPECT_FALSE(TempFolder::read(encrypted) == TempFolder::read(entry.path().string())) << relative;
        EXPECT_EQ(0, run(folder, "'" + zotest::treePath(ZO_CRYPT) + "' dec --key script '" + encrypted +
                                     "' out && cmp out '" + entry.path().string() + "'"))
            << relative;
        ++files;
    }
    // Exactly two script files are expected in the tree.
    EXPECT_EQ(2, files);
}

} // namespace
