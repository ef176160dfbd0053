/*
 * Parsing narrows Double::parse; toIntSaturated maps NaN, the only value unequal to itself, to 0
 * and clamps at ±2^31 to INT_MAX or INT_MIN.
 */
#include <lang/Float.h>
#include <lang/Double.h>

#include <climits>

namespace lang {

float Float::parse(const char* text, const char** end, int* err) {
    return static_cast<float>(Double::parse(text, end, err));
}

int Float::toIntSaturated(float value) {
    if (value != value)
        return 0;
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace lang
