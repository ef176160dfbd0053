// The first byte gives the key length (0 to 40 bytes); the key follows, then the data.
#include <Crypto.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 20))
        return 0;
    // The key length is the first byte mod 41, capped at the bytes left: first byte 100 with 10
    // bytes in all gives min(18, 9) = 9 and empty data.
    const size_t keyLength = data[0] % 41 < size - 1 ? data[0] % 41 : size - 1;
    lang::Array<unsigned char> key, in, out, back;
    for (size_t i = 0; i < keyLength; ++i)
        key.add(data[1 + i]);
    for (size_t i = 1 + keyLength; i < size; ++i)
        in.add(data[i]);

    // A decrypt that succeeds on arbitrary data must have read whole 16-byte blocks and give at
    // most in.size() - 1 bytes.
    if (decrypt(key, in, out) && (in.size() % 16 != 0 || out.size() > in.size() - 1))
        std::abort();
    // Encryption always pads to the next whole block: 5 bytes give 16, 16 give 32.
    if (!encrypt(key, in, out) || out.size() != (in.size() / 16 + 1) * 16)
        std::abort();
    if (!decrypt(key, out, back) || back.size() != in.size() ||
        (in.size() > 0 && std::memcmp(back.begin(), in.begin(), in.size()) != 0))
        std::abort();
    return 0;
}
