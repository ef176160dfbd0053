// encrypt/decrypt beside the same EVP calls into a preallocated buffer: what the
// array handling and the per-call context cost.
#include <Crypto.h>

#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Byte i holds i × 7 modulo 256.
lang::Array<unsigned char> filled(int size) {
    lang::Array<unsigned char> a;
    a.resize(size);
    for (int i = 0; i < size; ++i)
        a[i] = static_cast<unsigned char>(i * 7);
    return a;
}

// 32 bytes is the key size of the AES-256 cipher that the peer uses.
const lang::Array<unsigned char> KEY = filled(32);

void BM_Encrypt(benchmark::State& state) {
    const lang::Array<unsigned char> in = filled(static_cast<int>(state.range(0)));
    lang::Array<unsigned char> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(encrypt(KEY, in, out));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Decrypt(benchmark::State& state) {
    lang::Array<unsigned char> in, out;
    // The ciphertext is made once, before timing, so only decryption is measured.
    encrypt(KEY, filled(static_cast<int>(state.range(0))), in);
    for (auto _ : state)
        benchmark::DoNotOptimize(decrypt(KEY, in, out));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

/** The peer: one context, output buffer allocated once. */
void evpCipher(benchmark::State& state, int enc) {
    const int size = static_cast<int>(state.range(0));
    // out has 32 spare bytes, more than the one 16-byte block that CBC padding can add at the end.
    std::vector<unsigned char> in(size + 16), out(size + 32);
    const unsigned char iv[16] = {};
    int length = size;
    // When decrypting, the peer's input is what encrypt produced, and its length is that
    // ciphertext's size.
    if (!enc) {
        const lang::Array<unsigned char> plain = filled(size);
        lang::Array<unsigned char> cipher;
        encrypt(KEY, plain, cipher);
        in.assign(cipher.begin(), cipher.end());
        length = cipher.size();
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int written = 0, last = 0;
        // Reinitialising reuses the single context each pass instead of creating a new one, which
        // is what this peer leaves out of the cost.
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, KEY.begin(), iv, enc);
        EVP_CipherUpdate(ctx, out.data(), &written, in.data(), length);
        benchmark::DoNotOptimize(EVP_CipherFinal_ex(ctx, out.data() + written, &last));
    }
    EVP_CIPHER_CTX_free(ctx);
    // Both directions count the plaintext size as the bytes processed.
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_EvpEncrypt(benchmark::State& state) {
    evpCipher(state, 1);
}

void BM_EvpDecrypt(benchmark::State& state) {
    evpCipher(state, 0);
}

} // namespace

// Each benchmark runs on 64 KiB and 1 MiB of data.
BENCHMARK(BM_Encrypt)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_EvpEncrypt)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_Decrypt)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_EvpDecrypt)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK_MAIN();
