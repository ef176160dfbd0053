#ifndef MATH_FLOAT2_H
#define MATH_FLOAT2_H

#include <type_traits>

namespace lang {
class String;
}

namespace math {

/** Two consecutive floats: a 2D point, direction or size. */
class float2 {
public:
    float x, y;

    float2() = default;
    constexpr float2(float x0, float y0) : x(x0), y(y0) {}

    float2 operator+(const float2& o) const { return float2(x + o.x, y + o.y); }
    float2 operator-(const float2& o) const { return float2(x - o.x, y - o.y); }
    float2 operator*(float s) const { return float2(x * s, y * s); }

    /** True when no component is NaN or infinite. */
    bool finite() const;
};

/** The vector divided by its length, or zero when the length is below FLT_MIN. */
float2 normalize0(const float2& v);

/** "(x, y)" with %g. */
lang::String toString(const float2& v);

static_assert(sizeof(float2) == 8, "float2 must be two packed floats");
static_assert(std::is_standard_layout<float2>::value && std::is_trivially_copyable<float2>::value,
              "float2 is uploaded as raw floats");

} // namespace math

#endif
