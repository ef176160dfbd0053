// Huffman16 streams through both decompress forms, checked against the plain reference decoder.
#include <lang/Array.h>
#include <lang/Huffman16.h>

#include "../Huffman16Reference.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int OUT = 4096;
    const int n = static_cast<int>(size);
    lang::Huffman16 codec;
    // One slot past OUT keeps 0xbeef so any write beyond the limit is caught.
    std::vector<unsigned short> out(OUT + 1, 0xbeef);
    const int written = codec.decompress(data, n, out.data(), OUT);
    lang::Array<unsigned short> all;
    codec.decompress(data, n, &all);

    const std::vector<unsigned short> expected = referenceDecode(data, n, OUT);
    // The bounded form must match the reference limited to OUT units, and the array form must hold
    // at least as many.
    if (written != static_cast<int>(expected.size()) || out[OUT] != 0xbeef || all.size() < written)
        std::abort();
    for (int i = 0; i < written; ++i) {
        if (out[i] != expected[i] || all[i] != expected[i])
            std::abort();
    }
    // When the bounded form stopped before its limit, the array form must have decoded exactly the
    // same count.
    if (written < OUT && all.size() != written)
        std::abort();
    return 0;
}
