// libFuzzer entry point; ZO_FUZZ_FORMAT names the io::FileFormat of the target.

#include "ImageFuzz.h"

#include <lang/Exception.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        imgfuzz::readEverySurface(ZO_FUZZ_FORMAT, data, size);
    } catch (const lang::Exception&) {
        // Refusing a damaged file is the expected outcome.
    }
    return 0;
}
