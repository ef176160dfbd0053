// Property text parsed, walked, and every key read through every typed getter.
#include <io/IOException.h>
#include <io/PropertyParser.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Runs one getter and swallows io::IOException, so a failed conversion for a key does not skip the
// remaining getters.
template <class F>
void tryGet(F get) {
    try {
        get();
    } catch (const io::IOException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    io::PropertyParser p;
    try {
        p.reset(text.c_str(), "fuzz");
    } catch (const io::IOException&) {
    }
    std::vector<std::string> keys;
    try {
        // Keys gathered before a throw during the walk are still read below.
        for (io::PropertyParser::ConstIterator it = p.begin(); it != p.end(); ++it)
            keys.push_back(it.key());
    } catch (const io::IOException&) {
    }
    // Adds a key for the lookup of an absent key, unless the input defines it.
    keys.push_back("missing");
    for (const std::string& key : keys) {
        const char* k = key.c_str();
        // Not wrapped: an IOException from hasKey or getString would escape and end the run as a
        // finding.
        p.hasKey(k);
        p.getString(k);
        tryGet([&] { p.getFloat(k); });
        tryGet([&] { p.getInt(k); });
        tryGet([&] { p.getBoolean(k); });
        tryGet([&] { p.getFloat2(k); });
        tryGet([&] { p.getFloat3(k); });
        tryGet([&] { p.getFloat4(k); });
    }
    return 0;
}
