/*
 * Describes a sampling region by a type and a flat array of float parameters, and draws random
 * points from it through RandomUtil. Each setter writes its values into the array in a fixed
 * layout with store, and the samplers read them back at the matching offsets. 3D samples of 2D
 * types come from sample2D with z set to 0, and 2D or scalar samples of 3D types take the leading
 * components of the 3D sample.
 */
#include <math/Domain.h>
#include <math/RandomUtil.h>
#include <lang/String.h>
#include <cstring>

namespace math {

const char* const DOMAIN_NAMES[Domain::DOMAINTYPE_COUNT] = {
    "NONE", "CONSTANT", "RANGE", "POINT", "SPHERE", "LINE", "BOX", "CYLINDER", "DISK", "RECTANGLE", "TRIANGLE",
    "POINT_2D", "CIRCLE_2D", "LINE_2D", "BOX_2D", "RECTANGLE_2D", "TRIANGLE_2D",
};

// Matches the number of values each setter hands to store, e.g. 5 for SPHERE: centre, inner and
// outer radius.
static const int PARAMETER_COUNTS[Domain::DOMAINTYPE_COUNT] = {0, 1, 2, 3, 5, 6, 6, 8, 8, 9, 9, 2, 4, 4, 4, 6, 6};

static bool validType(int type) { return type >= 0 && type < Domain::DOMAINTYPE_COUNT; }

Domain::Domain() : m_p{}, m_type(NONE) {}

// Copies values into m_p from index 0 in order and leaves later parameters as they were.
void Domain::store(DomainType type, std::initializer_list<float> values)
{
    int i = 0;
    for (float v : values)
        m_p[i++] = v;
    m_type = type;
}

void Domain::setConstant(float value) { store(CONSTANT, {value}); }

void Domain::setRange(float begin, float end) { store(RANGE, {begin, end}); }

void Domain::setPoint(const float3& p) { store(POINT, {p.x, p.y, p.z}); }

void Domain::setSphere(const float3& c, float rIn, float rOut) { store(SPHERE, {c.x, c.y, c.z, rIn, rOut}); }

void Domain::setLine(const float3& a, const float3& b) { store(LINE, {a.x, a.y, a.z, b.x, b.y, b.z}); }

void Domain::setBox(const float3& min, const float3& max)
{
    store(BOX, {min.x, min.y, min.z, max.x, max.y, max.z});
}

void Domain::setCylinder(const float3& a, const float3& b, float rIn, float rOut)
{
    store(CYLINDER, {a.x, a.y, a.z, b.x, b.y, b.z, rIn, rOut});
}

void Domain::setDisk(const float3& c, const float3& n, float rIn, float rOut)
{
    store(DISK, {c.x, c.y, c.z, n.x, n.y, n.z, rIn, rOut});
}

void Domain::setRectangle(const float3& o, const float3& e1, const float3& e2)
{
    store(RECTANGLE, {o.x, o.y, o.z, e1.x, e1.y, e1.z, e2.x, e2.y, e2.z});
}

void Domain::setTriangle(const float3& a, const float3& b, const float3& c)
{
    // Stores the corner a and the two edges from it, so samplers get an origin and edge vectors as
    // for a rectangle.
    const float3 e1 = b - a, e2 = c - a;
    store(TRIANGLE, {a.x, a.y, a.z, e1.x, e1.y, e1.z, e2.x, e2.y, e2.z});
}

void Domain::setPoint2D(const float2& p) { store(POINT_2D, {p.x, p.y}); }

void Domain::setCircle2D(const float2& c, float rIn, float rOut) { store(CIRCLE_2D, {c.x, c.y, rIn, rOut}); }

void Domain::setLine2D(const float2& a, const float2& b) { store(LINE_2D, {a.x, a.y, b.x, b.y}); }

void Domain::setBox2D(const float2& min, const float2& max) { store(BOX_2D, {min.x, min.y, max.x, max.y}); }

void Domain::setRectangle2D(const float2& o, const float2& e1, const float2& e2)
{
    store(RECTANGLE_2D, {o.x, o.y, e1.x, e1.y, e2.x, e2.y});
}

void Domain::setTriangle2D(const float2& a, const float2& b, const float2& c)
{
    const float2 e1 = b - a, e2 = c - a;
    store(TRIANGLE_2D, {a.x, a.y, e1.x, e1.y, e2.x, e2.y});
}

void Domain::setParameter(int index, float value)
{
    // Indices outside the array are ignored, and the type is left unchanged.
    if (index >= 0 && index < PARAMETER_COUNT)
        m_p[index] = value;
}

// Out-of-range indices read as 0.
float Domain::getParameter(int index) const { return index >= 0 && index < PARAMETER_COUNT ? m_p[index] : 0.f; }

int Domain::getParameterCount(DomainType type) { return validType(type) ? PARAMETER_COUNTS[type] : 0; }

lang::String Domain::toString() const { return validType(m_type) ? DOMAIN_NAMES[m_type] : "INVALID"; }

Domain::DomainType Domain::toDomainType(const char* name)
{
    // A null or unknown name ends the loop and yields DOMAINTYPE_COUNT, which toString reports as
    // INVALID.
    for (int i = 0; name && i < DOMAINTYPE_COUNT; ++i) {
        if (std::strcmp(DOMAIN_NAMES[i], name) == 0)
            return static_cast<DomainType>(i);
    }
    return DOMAINTYPE_COUNT;
}

float3 Domain::getRandomFloat3() const
{
    // Each case passes the offsets at which store placed that type's vectors: for CYLINDER, the
    // ends at 0 and 3 and the radii at 6 and 7.
    switch (m_type) {
    case CONSTANT:
        // Scalar types put their value in x and zero y and z.
        return float3(m_p[0], 0, 0);
    case RANGE:
        return float3(RandomUtil::getRandom(m_p[0], m_p[1]), 0, 0);
    case POINT:
        return vec3(0);
    case SPHERE:
        // The sphere sampler gets only the radii; the centre is added afterwards.
        return vec3(0) + RandomUtil::getPointInSphere(m_p[3], m_p[4]);
    case LINE:
        return RandomUtil::getPointOnLine(vec3(0), vec3(3));
    case BOX:
        return RandomUtil::getPointInBox(vec3(0), vec3(3));
    case CYLINDER:
        return RandomUtil::getPointInCylinder(vec3(0), vec3(3), m_p[6], m_p[7]);
    case DISK:
        return RandomUtil::getPointOnDisk(vec3(0), vec3(3), m_p[6], m_p[7]);
    case RECTANGLE:
        return RandomUtil::getPointOnRectangle(vec3(0), vec3(3), vec3(6));
    case TRIANGLE:
        return RandomUtil::getPointOnTriangle(vec3(0), vec3(3), vec3(6));
    default:
        // 2D types, NONE and unknown types land here and get a zero z.
        return float3(sample2D(), 0);
    }
}

float2 Domain::getRandomFloat2() const
{
    switch (m_type) {
    case CONSTANT:
        return float2(m_p[0], 0);
    case RANGE:
        return float2(RandomUtil::getRandom(m_p[0], m_p[1]), 0);
    case POINT:
    case SPHERE:
    case LINE:
    case BOX:
    case CYLINDER:
    case DISK:
    case RECTANGLE:
    case TRIANGLE:
        // 3D types drop their z component.
        return getRandomFloat3().xy();
    default:
        return sample2D();
    }
}

// Only x of the 2D sample is kept, so a RANGE gives its random value and a 3D type its x
// coordinate.
float Domain::getRandomFloat() const { return getRandomFloat2().x; }

/** The sample of a 2D type; (0, 0) for NONE and unknown types. */
float2 Domain::sample2D() const
{
    // Same layout rule as for 3D; CIRCLE_2D keeps its centre at 0 and its radii at 2 and 3.
    switch (m_type) {
    case POINT_2D:
        return vec2(0);
    case CIRCLE_2D:
        return RandomUtil::getPointOnDisk(vec2(0), m_p[2], m_p[3]);
    case LINE_2D:
        return RandomUtil::getPointOnLine(vec2(0), vec2(2));
    case BOX_2D:
        return RandomUtil::getPointInBox(vec2(0), vec2(2));
    case RECTANGLE_2D:
        return RandomUtil::getPointOnRectangle(vec2(0), vec2(2), vec2(4));
    case TRIANGLE_2D:
        return RandomUtil::getPointOnTriangle(vec2(0), vec2(2), vec2(4));
    default:
        return float2(0, 0);
    }
}

} // namespace math
