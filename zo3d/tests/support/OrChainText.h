#ifndef ZO_TESTS_ORCHAINTEXT_H
#define ZO_TESTS_ORCHAINTEXT_H

#include <cstddef>
#include <string>

// Saved texts that take long to compile and little to run: each "or" of "a or a or ..."
// adds a jump to a chain the compiler walks whole, so a chain costs the square of its length.

/** "local a x = a or a or ...", about bytes long: a megabyte compiles for minutes. */
std::string orChainText(size_t bytes);

/**
 * "a = 1" after a function never called that holds chains of "or", about bytes long
 * in all, each short enough to compile (its jumps within reach of its end).
 */
std::string uncalledOrChainsText(size_t bytes);

#endif
