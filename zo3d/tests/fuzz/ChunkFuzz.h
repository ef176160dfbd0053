#ifndef ZO3D_TESTS_FUZZ_CHUNKFUZZ_H
#define ZO3D_TESTS_FUZZ_CHUNKFUZZ_H

#include <cstddef>
#include <cstdint>

namespace chunkfuzz {

/**
 * Reads bytes as a sheet file whose images are 64x32 and open no file, then draws
 * every sprite at every anchor. Exceptions pass to the caller.
 */
void readSheet(const uint8_t* data, size_t size);

} // namespace chunkfuzz

#endif
