// Bytes decoded under every encoding type into a String, then encoded back.
#include <lang/String.h>
#include <lang/UTFConverter.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const lang::UTFConverter utf8(lang::UTFConverter::ENCODING_UTF8);
    for (int type = lang::UTFConverter::ENCODING_ASCII; type <= lang::UTFConverter::ENCODING_UTF32LE; ++type) {
        const lang::UTFConverter conv(static_cast<lang::UTFConverter::EncodingType>(type));
        const lang::String text(data, static_cast<int>(size), conv);
        const int needed = text.getBytes(nullptr, 0, conv);
        std::vector<char> bytes(needed + 1, 0x55);
        if (text.getBytes(bytes.data(), needed, conv) != needed || bytes[needed] != 0x55)
            std::abort();
        // The string holds only what the UTF-8 encoder wrote, so it comes back unchanged.
        std::vector<char> same(text.length() + 1);
        if (text.getBytes(same.data(), text.length(), utf8) != text.length() ||
            std::memcmp(same.data(), text.c_str(), text.length()) != 0)
            std::abort();
        short units[64];
        const int n = text.getUTF16(units, 64);
        if (n < 0 || n > 63 || units[n] != 0)
            std::abort();
    }
    return 0;
}
