// libFuzzer entry point for the readers of 2D data files.

#include "ChunkFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    chunkfuzz::readEach(data, size);
    return 0;
}
