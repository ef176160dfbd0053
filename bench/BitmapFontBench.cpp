// Bitmap fonts and text sets: measuring and drawing a 40-character mixed UTF-8
// text beside iconv(3) into UTF-16 plus a std::unordered_map width sum, and
// loading a 2000-id text group beside a bare parse of the same bytes.

#include "ChunkBuilder.h"
#include "ChunkBenchSupport.h"
#include "StubContext.h"

#include <game/BitmapFont.h>
#include <game/TextGroupSet.h>
#include <io/ByteArrayInputStream.h>

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// 40 characters, 50 bytes: ASCII, Latin-1 and the euro sign.
const char TEXT[] = "Gr\xc3\xb6\xc3\x9f" "e 3 \xe2\x82\xac \xc2\xb7 \xc3\x84rger \xc3\xbc" "ber \xc3\x96l \xe2\x80\x93 "
                    "Score 1250!!";

/** The glyphs: printable ASCII, Latin-1, the euro sign and the en dash, widths 5 to 12. */
std::vector<int> glyphCodes() {
    std::vector<int> codes;
    for (int c = 0x20; c <= 0x7E; ++c)
        codes.push_back(c);
    for (int c = 0xA0; c <= 0xFF; ++c)
        codes.push_back(c);
    codes.push_back(0x20AC);
    codes.push_back(0x2013);
    return codes;
}

int glyphWidth(int code) {
    return 5 + code % 8;
}

std::string fontBytes() {
    const std::vector<int> codes = glyphCodes();
    zotest::ChunkBuilder b;
    b.header().chunk("FONT").i16(1).utf("font.png").i16(28).i16(1).i16(static_cast<int>(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i)
        b.i16(codes[i]).i16(static_cast<int>(i % 64) * 16).i16(static_cast<int>(i / 64) * 24).i16(glyphWidth(codes[i]))
            .i16(24).i16(18);
    return b.end().bytes();
}

/** A context whose images all count their draws. */
class CountingContext : public StubContext {
public:
    lang::Ptr<CountingImage> image = new CountingImage;
    gr::Image* createImage(const lang::String&) override { return image; }
};

lang::Ptr<game::BitmapFont> makeFont(CountingContext* ctx) {
    const std::string bytes = fontBytes();
    io::ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
    return new game::BitmapFont(ctx, &in, "data/fonts/font.zo3d");
}

void BM_FontStringWidth(benchmark::State& state) {
    CountingContext ctx;
    const lang::Ptr<game::BitmapFont> font = makeFont(&ctx);
    const lang::String text(TEXT);
    for (auto _ : state)
        benchmark::DoNotOptimize(font->getStringWidth(text, 0, 2147483647));
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_FontStringWidth);

void BM_FontDrawString(benchmark::State& state) {
    CountingContext ctx;
    const lang::Ptr<game::BitmapFont> font = makeFont(&ctx);
    const lang::String text(TEXT);
    const game::Anchor anchor(game::Anchor::TOP, game::Anchor::HCENTER);
    for (auto _ : state)
        font->drawString(&ctx, text, 320, 20, anchor);
    state.SetItemsProcessed(ctx.image->draws);
}
BENCHMARK(BM_FontDrawString);

// The peer: iconv into UTF-16 and a hash table of widths, as a hand-written font would.
void BM_IconvUnorderedMapWidth(benchmark::State& state) {
    std::unordered_map<char16_t, int> widths;
    for (int code : glyphCodes())
        widths[static_cast<char16_t>(code)] = glyphWidth(code);
    const iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    const std::string text(TEXT);
    char16_t units[64];
    for (auto _ : state) {
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char* out = reinterpret_cast<char*>(units);
        size_t outLeft = sizeof units;
        iconv(cd, &in, &inLeft, &out, &outLeft);
        const size_t n = (sizeof units - outLeft) / 2;
        int width = -1;
        for (size_t i = 0; i < n; ++i) {
            const auto it = widths.find(units[i]);
            width += (it == widths.end() ? 0 : it->second) + 1;
        }
        benchmark::DoNotOptimize(width);
    }
    iconv_close(cd);
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_IconvUnorderedMapWidth);

const int IDS = 2000;

std::string textBytes() {
    zotest::ChunkBuilder b;
    b.header().chunk("TEXT").i16(1);
    b.chunk("LDAT").i16(1).utf("en_EN").end();
    b.chunk("LIDS").i16(IDS);
    for (int i = 0; i < IDS; ++i)
        b.utf("TEXT_ID_" + std::to_string(i * 7919 % 100000));
    b.end().chunk("TXGP");
    for (int i = 0; i < IDS; ++i)
        b.utf("The text of entry " + std::to_string(i) + ", long enough to be a sentence.");
    return b.end().end().bytes();
}

void BM_TextGroupLoad(benchmark::State& state) {
    game::TextGroupSet set("data/localization/bench.zo3d", textBytes());
    set.loadLocaleCodes();
    for (auto _ : state)
        benchmark::DoNotOptimize(set.loadTextGroup("en_EN"));
    state.SetItemsProcessed(state.iterations() * IDS);
}
BENCHMARK(BM_TextGroupLoad);

std::vector<std::string> readStrings(const char*& p, int count) {
    std::vector<std::string> strings(count);
    for (std::string& s : strings) {
        const int n = read16(p);
        s.assign(p, n);
        p += n;
    }
    return strings;
}

// The floor: ids and texts into vectors, no checks, no table.
void BM_TextFloorParse(benchmark::State& state) {
    const std::string bytes = textBytes();
    for (auto _ : state) {
        const char* p = bytes.data() + 8 + 8 + 2; // header, TEXT chunk, version
        p += 8;                                     // LDAT tag and length
        readStrings(p, static_cast<int16_t>(read16(p)));
        p += 8; // LIDS
        const std::vector<std::string> ids = readStrings(p, static_cast<int16_t>(read16(p)));
        p += 8; // TXGP
        const std::vector<std::string> texts = readStrings(p, static_cast<int>(ids.size()));
        benchmark::DoNotOptimize(texts.data());
    }
    state.SetItemsProcessed(state.iterations() * IDS);
}
BENCHMARK(BM_TextFloorParse);

} // namespace

BENCHMARK_MAIN();
