/*
 * Draws random points on lines and in boxes, rectangles, triangles, disks, cylinders and spheres.
 * Each sampler feeds values from lang::Math::random into a linear or polar map of the shape. The
 * number and order of random() calls in a sampler fix which value drives which coordinate. The
 * disk and cylinder samplers share the local getPointOnDisk, laying it into 3D with a basis built
 * from a direction.
 */
#include <math/RandomUtil.h>
#include <math/float3x3.h>
#include <lang/Math.h>
#include <cmath>

namespace math {

// 2 pi rounded to float (doubling is exact), as the samplers' angle scale.
static const float TWO_PI = 2.f * lang::Math::PI;

float RandomUtil::toUnitFloat(int raw) { return lang::Math::unitFloat(raw); }

float RandomUtil::random() { return lang::Math::random(); }

float RandomUtil::getRandom(float min, float max) { return min + random() * (max - min); }

float3 RandomUtil::getPointOnLine(const float3& a, const float3& b) { return a + (b - a) * random(); }

float2 RandomUtil::getPointOnLine(const float2& a, const float2& b) { return a + (b - a) * random(); }

float3 RandomUtil::getPointInBox(const float3& min, const float3& max)
{
    // Coordinates are drawn z, then y, then x. Reordering these lines changes which value each
    // axis gets for the same sequence.
    float3 p;
    p.z = min.z + random() * (max.z - min.z);
    p.y = min.y + random() * (max.y - min.y);
    p.x = min.x + random() * (max.x - min.x);
    return p;
}

float2 RandomUtil::getPointInBox(const float2& min, const float2& max)
{
    float2 p;
    p.y = min.y + random() * (max.y - min.y);
    p.x = min.x + random() * (max.x - min.x);
    return p;
}

float3 RandomUtil::getPointOnRectangle(const float3& o, const float3& e1, const float3& e2)
{
    const float u1 = random();
    const float u2 = random();
    // The second draw scales e1 and the first scales e2.
    return o + e1 * u2 + e2 * u1;
}

float2 RandomUtil::getPointOnRectangle(const float2& o, const float2& e1, const float2& e2)
{
    const float u1 = random();
    const float u2 = random();
    return o + e1 * u2 + e2 * u1;
}

/** Two draws (s, t) reflected into the lower-left half of the unit square. */
static void triangleWeights(float* s, float* t)
{
    *s = RandomUtil::random();
    *t = RandomUtil::random();
    // Reflecting through the square's centre maps the upper half onto the triangle s + t <= 1, so
    // no draw is discarded. Example: s = 0.7, t = 0.6 become 0.3 and 0.4.
    if (*s + *t >= 1.f) {
        *s = 1.f - *s;
        *t = 1.f - *t;
    }
}

float3 RandomUtil::getPointOnTriangle(const float3& o, const float3& e1, const float3& e2)
{
    float s, t;
    triangleWeights(&s, &t);
    return o + e1 * s + e2 * t;
}

float2 RandomUtil::getPointOnTriangle(const float2& o, const float2& e1, const float2& e2)
{
    float s, t;
    triangleWeights(&s, &t);
    return o + e1 * s + e2 * t;
}

void RandomUtil::getPointOnDisk(float rIn, float rOut, float* x, float* y)
{
    const float u1 = random();
    const float angle = random() * TWO_PI;
    // Squaring u1 makes small values likely, so points gather toward rOut rather than spreading by
    // area. Example: u1 = 0.5 gives rOut + 0.25 (rIn - rOut).
    const float r = rOut + u1 * u1 * (rIn - rOut);
    *x = std::cos(angle) * r;
    *y = std::sin(angle) * r;
}

float3 RandomUtil::getPointOnDisk(float rIn, float rOut)
{
    float x, y;
    getPointOnDisk(rIn, rOut, &x, &y);
    return float3(x, y, 0);
}

float2 RandomUtil::getPointOnDisk(const float2& centre, float rIn, float rOut)
{
    float x, y;
    getPointOnDisk(rIn, rOut, &x, &y);
    return centre + float2(x, y);
}

float3 RandomUtil::getPointOnDisk(const float3& centre, const float3& normal, float rIn, float rOut)
{
    float3x3 basis;
    // The disk is laid along columns 0 and 1 of the basis built from the normalised normal.
    basis.generateOrthonormalBasisFromZ(normalize0(normal));
    float x, y;
    getPointOnDisk(rIn, rOut, &x, &y);
    return centre + basis.getColumn(0) * x + basis.getColumn(1) * y;
}

float3 RandomUtil::getPointInCylinder(const float3& a, const float3& b, float rIn, float rOut)
{
    const float3 axis = b - a;
    float3x3 basis;
    basis.generateOrthonormalBasisFromZ(normalize0(axis));
    float x, y;
    getPointOnDisk(rIn, rOut, &x, &y);
    // t places the point along segment a-b, and the disk offset lies across the axis.
    const float t = random();
    return a + axis * t + basis.getColumn(0) * x + basis.getColumn(1) * y;
}

float3 RandomUtil::getPointInCylinder(float height, float rIn, float rOut)
{
    float x, y;
    getPointOnDisk(rIn, rOut, &x, &y);
    // This cylinder runs from z = 0 up to height rather than being centred.
    return float3(x, y, random() * height);
}

float3 RandomUtil::getPointInSphere(float rIn, float rOut)
{
    // For an evenly spread random(), z even over [-1, 1] and an even angle give evenly spread
    // directions. s is the radius of the circle at height z. Cubing the radius draw pulls r toward
    // rOut more strongly than the disk's square does.
    const float z = 2.f * (random() - .5f);
    const float angle = random() * TWO_PI;
    const float u3 = random();
    const float r = rOut + u3 * u3 * u3 * (rIn - rOut);
    const float s = std::sqrt(1.f - z * z);
    return float3(std::cos(angle) * s * r, std::sin(angle) * s * r, z * r);
}

} // namespace math
