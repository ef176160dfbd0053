#ifndef ZO3D_TESTS_FUZZ_CHUNKFUZZ_H
#define ZO3D_TESTS_FUZZ_CHUNKFUZZ_H

#include <cstddef>
#include <cstdint>

namespace chunkfuzz {

/**
 * Reads bytes with every reader in turn: as a sheet, a font (measuring and drawing a
 * text), a composite set whose provider knows three sprites (drawing each composite),
 * and a text set (its locales, then each locale and "ALL"). Each reader may refuse the
 * bytes with a lang::Exception; the next one still runs.
 */
void readEach(const uint8_t* data, size_t size);

} // namespace chunkfuzz

#endif
