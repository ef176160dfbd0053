// Encrypts and decrypts game data files with the configured keys, the all-zero
// key of the per-user files, or a test key from a file. Key bytes never reach
// the command line or the output.
#include <Crypto.h>
#include <GameKeys.h>

#include <io/FileInputStream.h>
#include <io/FileOutputStream.h>
#include <lang/Exception.h>

#include <cstdio>
#include <cstring>

namespace {

const char USAGE[] =
    "usage: zo-crypt enc|dec --key script|save|empty IN OUT\n"
    "       zo-crypt enc|dec --key-file FILE IN OUT\n"
    "Encrypts or decrypts IN into OUT with AES-256-CBC (zero IV, PKCS#7).\n"
    "  script  the key of the shipped data files (build setting ZO_SCRIPT_KEY)\n"
    "  save    the key of the per-user saved tables (build setting ZO_SAVE_KEY)\n"
    "  empty   the all-zero key\n"
    "  FILE    a file holding 1 to 32 key bytes (shorter keys are zero-padded)\n";

// The size comes from available(); an empty file yields an empty array without a read, and a short
// read throws rather than leaving zero bytes at the end.
void readFile(const char* path, lang::Array<unsigned char>& bytes) {
    io::FileInputStream in(path);
    bytes.resize(in.available());
    if (bytes.size() > 0 && in.read(bytes.begin(), bytes.size()) != bytes.size())
        throw lang::Exception(lang::Format("Failed to read {0}", path));
}

/** The key the command line names; false with a message when there is none. */
bool readKey(const char* option, const char* value, lang::Array<unsigned char>& key) {
    if (!std::strcmp(option, "--key")) {
        if (!std::strcmp(value, "script"))
            GameKeys::scriptKey(key);
        else if (!std::strcmp(value, "save"))
            GameKeys::saveKey(key);
        else if (std::strcmp(value, "empty"))
            return false;
        return true;
    }
    // Any option other than --key and --key-file, and any unknown --key name above, makes the
    // caller print the usage.
    if (std::strcmp(option, "--key-file"))
        return false;
    readFile(value, key);
    // The key is wiped before the throw as well, so a rejected key file's bytes are handled like
    // an accepted one's.
    if (key.size() == 0 || key.size() > 32) {
        wipeKey(key);
        throw lang::Exception(lang::Format("{0} must hold 1 to 32 key bytes", value));
    }
    return true;
}

int run(int argc, char** argv) {
    // Exactly five arguments follow the program name: the mode, the key option and its value, IN
    // and OUT.
    const bool enc = argc == 6 && !std::strcmp(argv[1], "enc");
    const bool dec = argc == 6 && !std::strcmp(argv[1], "dec");
    lang::Array<unsigned char> key;
    // Because of the short-circuit, readKey runs only once the mode and the argument count are
    // right.
    if (!(enc || dec) || !readKey(argv[2], argv[3], key)) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    lang::Array<unsigned char> in, out;
    readFile(argv[4], in);
    const bool ok = enc ? encrypt(key, in, out) : decrypt(key, in, out);
    // Wiped straight after use, before either the error path or the write path.
    wipeKey(key);
    if (!ok) {
        std::fprintf(stderr, "zo-crypt: cannot %s %s%s\n", enc ? "encrypt" : "decrypt", argv[4],
                     enc ? "" : " (wrong key, or not an encrypted file)");
        return 1;
    }
    // OUT is opened only after the data is ready, so a failed run does not open it.
    io::FileOutputStream file(argv[5]);
    file.write(out.begin(), out.size());
    file.close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const lang::Throwable& e) {
        std::fprintf(stderr, "zo-crypt: %s\n", e.getMessage().format().c_str());
        return 1;
    }
}
