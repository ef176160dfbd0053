/*
 * random maps std::rand into [0, 1) by scaling by 2^-31, clamping a product that rounds up to 1.0
 * to the largest float below one.
 */
#include <lang/Math.h>

#include <cstdlib>

namespace lang {

namespace {

const double TWO_POW_MINUS_31 = 4.656612873077393e-10;
const float BELOW_ONE = 0.99999994f;

} // namespace

float Math::random() {
    return unitFloat(std::rand());
}

float Math::unitFloat(int r) {
    const float f = static_cast<float>(r * TWO_POW_MINUS_31);
    return f < 1.0f ? f : BELOW_ONE;
}

} // namespace lang
