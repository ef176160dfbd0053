#ifndef MATH_MATHOPS_H
#define MATH_MATHOPS_H

// Helpers shared by the math sources; not part of the public interface.

#include <math/float3x3.h>
#include <lang/String.h>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace math {

inline float dot(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline float3 cross(const float3& a, const float3& b)
{
    return float3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float length(const float3& v) { return std::sqrt(dot(v, v)); }

/** True when v lies within +-FLT_MAX; NaN fails every comparison. */
inline bool isFinite(float v) { return v >= -FLT_MAX && v <= FLT_MAX; }

template <int R, int C>
bool allFinite(const float (&m)[R][C])
{
    for (const auto& row : m) {
        for (float v : row) {
            if (!isFinite(v))
                return false;
        }
    }
    return true;
}

// Row-major matrices of three or four columns share their upper-left 3x3
// and, with four columns, the translation in column 3.

/** The upper-left 3x3 of m applied to v. */
template <int R, int C>
float3 rotateRows(const float (&m)[R][C], const float3& v)
{
    return float3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                  m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                  m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

template <int R>
float3 translationColumn(const float (&m)[R][4])
{
    return float3(m[0][3], m[1][3], m[2][3]);
}

template <int R>
void setTranslationColumn(float (&m)[R][4], const float3& t)
{
    m[0][3] = t.x;
    m[1][3] = t.y;
    m[2][3] = t.z;
}

template <int R, int C>
float3x3 upperLeft(const float (&m)[R][C])
{
    return float3x3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
}

template <int R, int C>
void setUpperLeft(float (&m)[R][C], const float3x3& r)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = r.m[i][j];
    }
}

/** printf into a String; the text forms of the math types are short. */
inline lang::String formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline lang::String formatText(const char* format, ...)
{
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof(buf), format, args);
    va_end(args);
    return lang::String(buf);
}

} // namespace math

#endif
