// String from 1 KiB of UTF-8 (mixed, then pure ASCII) and back to UTF-16, beside iconv(3) UTF-8 -> UTF-16LE.
#include <lang/String.h>
#include <lang/UTFConverter.h>

#include <benchmark/benchmark.h>

#include <iconv.h>
#include <string>
#include <vector>

namespace {

std::string mixedText() {
    const char* pieces[] = {"Level complete! ", "caf\xc3\xa9 \xc3\xbc\xc3\x9f ", "\xe4\xb8\xad\xe6\x96\x87 ",
                            "\xf0\x9f\x98\x80 "};
    std::string text;
    // Pieces are appended in turn until the text holds at least 1024 bytes.
    for (int i = 0; text.size() < 1024; ++i)
        text += pieces[i % 4];
    // Every piece ends in a space, so cutting at the last space at or before offset 1024 splits no
    // multi-byte sequence. The kept text stops just before that space.
    return text.substr(0, text.find_last_of(' ', 1024));
}

std::string asciiText() {
    std::string text;
    while (text.size() < 1024)
        text += "Level complete! Score 12345, time 01:23. ";
    // The cut lands mid-sentence, but every byte is a whole character, so exactly 1024 bytes are
    // kept.
    return text.substr(0, 1024);
}

void BM_StringFromUtf8ToUtf16(benchmark::State& state, std::string (*source)()) {
    const std::string text = source();
    const lang::UTFConverter utf8(lang::UTFConverter::ENCODING_UTF8);
    // UTF-8 never needs more UTF-16 units than it has bytes; a 4-byte sequence becomes 2 units.
    // The extra unit leaves room for a terminator.
    std::vector<short> units(text.size() + 1);
    for (auto _ : state) {
        const lang::String s(text.data(), static_cast<int>(text.size()), utf8);
        benchmark::DoNotOptimize(s.getUTF16(units.data(), static_cast<int>(units.size())));
    }
    // Throughput is counted in UTF-8 input bytes, the same measure as the iconv run.
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_IconvUtf8ToUtf16(benchmark::State& state, std::string (*source)()) {
    std::string text = source();
    // Two output bytes per input byte, plus two, covers any UTF-16LE result.
    std::vector<char> out(2 * text.size() + 2);
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    for (auto _ : state) {
        char* in = &text[0];
        size_t inLeft = text.size();
        char* o = out.data();
        size_t outLeft = out.size();
        // Calling iconv with null buffers resets its conversion state, so every pass starts the
        // same way.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(iconv(cd, &in, &inLeft, &o, &outLeft));
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

// Each conversion is registered under the text it reads, with each iconv run next to its String
// run.
BENCHMARK_CAPTURE(BM_StringFromUtf8ToUtf16, mixed, mixedText);
BENCHMARK_CAPTURE(BM_IconvUtf8ToUtf16, mixed, mixedText);
BENCHMARK_CAPTURE(BM_StringFromUtf8ToUtf16, ascii, asciiText);
BENCHMARK_CAPTURE(BM_IconvUtf8ToUtf16, ascii, asciiText);
