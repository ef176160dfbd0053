#ifndef GR_HALFFLOAT_H
#define GR_HALFFLOAT_H

#include <cstdint>

namespace gr {

/** The IEEE 754 half as a float, exactly: subnormals, infinities and NaNs included. */
float halfToFloat(uint16_t half);

/**
 * The float as a half, rounded to nearest with ties away from zero (not the
 * hardware's ties to even). Overflow gives infinity; magnitudes below 2^-25
 * give +0 whatever the sign; a NaN keeps its top mantissa bits, forced non-zero.
 */
uint16_t floatToHalf(float value);

} // namespace gr

#endif
