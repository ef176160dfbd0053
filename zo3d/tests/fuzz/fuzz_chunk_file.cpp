// libFuzzer entry point for the readers of 2D data files.

#include "ChunkFuzz.h"

#include <lang/Exception.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        chunkfuzz::readSheet(data, size);
    } catch (const lang::Exception&) {
        // Refusing a damaged file is the expected outcome.
    }
    return 0;
}
