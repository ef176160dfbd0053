// Bundle index text through the parser, path joins included.
#include <io/FileBundle.h>
#include <lang/Exception.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first input byte picks one of these five base paths; the rest is the index text.
    static const char* const BASES[] = {"", "/game/data/", "data", "C:\\x\\..\\y", "./a/../"};
    if (size == 0)
        return 0;
    // An empty input has no selector byte, so it was returned above.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    io::FileBundle bundle;
    try {
        // A thrown lang::Exception is allowed; the bundle is walked either way.
        bundle.parseIndexText(text.c_str(), BASES[data[0] % 5]);
    } catch (const lang::Exception&) {
    }
    for (io::FileBundle::Iterator it = bundle.begin(); it != bundle.end(); ++it) {
        // Every kept entry needs a nonnegative offset and size and must be found again by its key.
        if (it.value().offset < 0 || it.value().size < 0 || !bundle.containsFile(it.key()))
            std::abort();
    }
    return 0;
}
