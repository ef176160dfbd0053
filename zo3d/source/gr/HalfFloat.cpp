#include "HalfFloat.h"

#include <cstring>

namespace gr {

namespace {

const uint32_t FLOAT_EXP_MASK = 0xFF;
const int FLOAT_BIAS = 127;
const int HALF_BIAS = 15;
const uint16_t HALF_INFINITY = 0x7C00;

uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float floatOf(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

} // namespace

float halfToFloat(uint16_t half) {
    uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exp = (half >> 10) & 0x1F;
    uint32_t mant = half & 0x3FF;
    if (exp == 0x1F)
        return floatOf(sign | 0x7F800000 | (mant << 13));
    if (exp != 0)
        return floatOf(sign | ((exp - HALF_BIAS + FLOAT_BIAS) << 23) | (mant << 13));
    // Subnormal (or zero): mant x 2^-24, exact in a float.
    float magnitude = float(mant) * floatOf(uint32_t(FLOAT_BIAS - 24) << 23);
    return sign ? -magnitude : magnitude;
}

uint16_t floatToHalf(float value) {
    uint32_t bits = bitsOf(value);
    uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    int exp = int((bits >> 23) & FLOAT_EXP_MASK);
    uint32_t mant = bits & 0x7FFFFF;

    if (exp == int(FLOAT_EXP_MASK)) {
        if (mant == 0)
            return sign | HALF_INFINITY;
        uint16_t top = uint16_t(mant >> 13);
        return sign | HALF_INFINITY | (top != 0 ? top : 1);
    }

    int e = exp - FLOAT_BIAS;
    if (e > HALF_BIAS)
        return sign | HALF_INFINITY;
    if (e >= 1 - HALF_BIAS) {
        // The first dropped bit rounds; a carry may raise the exponent, up to infinity.
        uint32_t h = (uint32_t(e + HALF_BIAS) << 10) + (mant >> 13) + ((mant >> 12) & 1);
        return uint16_t(sign | h);
    }
    if (e < -25)
        return 0;
    // Subnormal half: the full 24-bit mantissa in units of 2^-24, rounded the same way.
    uint32_t full = mant | 0x800000;
    int shift = -(e + 1);
    uint32_t h = (full >> shift) + ((full >> (shift - 1)) & 1);
    return uint16_t(sign | h);
}

} // namespace gr
