/*
 * Runs encrypt and decrypt through one OpenSSL EVP helper that differs only in the encrypt flag.
 * The key is copied into a fixed 32-byte stack buffer, which is wiped whether or not the cipher
 * succeeds. The output array is grown to the input plus one block before the cipher runs, and cut
 * to the bytes actually written only on success.
 */
#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>

namespace {

const int KEY_SIZE = 32;
const int BLOCK_SIZE = 16;

bool cipher(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& in,
            lang::Array<unsigned char>& out, int enc) {
    // Keeps in.size() + BLOCK_SIZE, and the int length handed to OpenSSL, from overflowing.
    if (in.size() > INT_MAX - BLOCK_SIZE)
        return false;
    // Padding adds at most one block, so this size holds any result.
    out.resize(in.size() + BLOCK_SIZE);
    unsigned char keyBuffer[KEY_SIZE] = {};
    if (key.size() > 0)
        std::memcpy(keyBuffer, key.begin(), key.size() < KEY_SIZE ? key.size() : KEY_SIZE);
    const unsigned char iv[BLOCK_SIZE] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0;
    int last = 0;
    // Each step runs only if the previous one succeeded, so a failed init skips the update and the
    // final step.
    bool ok = ctx && EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, keyBuffer, iv, enc) == 1 &&
              EVP_CipherUpdate(ctx, out.begin(), &written, in.begin(), in.size()) == 1 &&
              EVP_CipherFinal_ex(ctx, out.begin() + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(keyBuffer, sizeof(keyBuffer));
    // On failure out keeps its oversized length and its contents mean nothing.
    if (ok)
        out.resize(written + last);
    return ok;
}

} // namespace

bool encrypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& in,
             lang::Array<unsigned char>& out) {
    return cipher(key, in, out, 1);
}

bool decrypt(const lang::Array<unsigned char>& key, const lang::Array<unsigned char>& in,
             lang::Array<unsigned char>& out) {
    return cipher(key, in, out, 0);
}

void wipeKey(lang::Array<unsigned char>& key) {
    if (key.size() > 0)
        OPENSSL_cleanse(key.begin(), key.size());
    // The array is emptied even when it held no bytes.
    key.clear();
}
