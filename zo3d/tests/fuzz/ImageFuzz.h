#ifndef ZO3D_TESTS_FUZZ_IMAGEFUZZ_H
#define ZO3D_TESTS_FUZZ_IMAGEFUZZ_H

#include <io/FileFormat.h>

#include <cstddef>
#include <cstdint>

namespace imgfuzz {

/**
 * Reads an image of the given kind from memory and delivers every surface
 * into buffers sized from the header: as "A8B8G8R8", then again in the
 * stored format, and through the palette format when there is one.
 * Surfaces above 4 Mpx are not delivered. Exceptions pass to the caller.
 */
void readEverySurface(io::FileFormat fmt, const uint8_t* data, size_t size);

} // namespace imgfuzz

#endif
