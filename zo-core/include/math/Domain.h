#ifndef MATH_DOMAIN_H
#define MATH_DOMAIN_H

#include <math/float3.h>
#include <initializer_list>

namespace math {

/**
 * A shape with parameters from which particle code draws random values.
 * Nine float parameters p0..p8 and a type; what the parameters mean depends
 * on the type (see the setters). Values come from RandomUtil, so a seed of
 * rand() gives the same samples.
 */
class Domain {
public:
    enum DomainType : int {
        NONE,
        CONSTANT,
        RANGE,
        POINT,
        SPHERE,
        LINE,
        BOX,
        CYLINDER,
        DISK,
        RECTANGLE,
        TRIANGLE,
        POINT_2D,
        CIRCLE_2D,
        LINE_2D,
        BOX_2D,
        RECTANGLE_2D,
        TRIANGLE_2D,
        DOMAINTYPE_COUNT
    };

    static const int PARAMETER_COUNT = 9;

    /** All parameters 0, type NONE. */
    Domain();

    // Each setter stores its arguments from p0 on and sets the type; the
    // parameters past them keep their values.
    void setConstant(float value);
    void setRange(float begin, float end);
    void setPoint(const float3& p);
    void setSphere(const float3& centre, float rIn, float rOut);
    void setLine(const float3& start, const float3& end);
    void setBox(const float3& min, const float3& max);
    void setCylinder(const float3& start, const float3& end, float rIn, float rOut);
    void setDisk(const float3& centre, const float3& normal, float rIn, float rOut);
    void setRectangle(const float3& origin, const float3& edge1, const float3& edge2);
    /** Stores a, b - a and c - a. */
    void setTriangle(const float3& a, const float3& b, const float3& c);
    void setPoint2D(const float2& p);
    void setCircle2D(const float2& centre, float rIn, float rOut);
    void setLine2D(const float2& start, const float2& end);
    void setBox2D(const float2& min, const float2& max);
    void setRectangle2D(const float2& origin, const float2& edge1, const float2& edge2);
    /** Stores a, b - a and c - a. */
    void setTriangle2D(const float2& a, const float2& b, const float2& c);

    /** The type only; the parameters are kept. */
    void setType(DomainType type) { m_type = type; }
    /** Writes outside 0..8 are ignored. */
    void setParameter(int index, float value);
    /** 0 outside 0..8. */
    float getParameter(int index) const;

    /** The number of parameters a type uses; 0 for NONE and unknown types. */
    static int getParameterCount(DomainType type);
    /** The type's name, "INVALID" for an unknown type. */
    lang::String toString() const;
    /** The type named exactly (case-sensitive) by name, DOMAINTYPE_COUNT when none is. */
    static DomainType toDomainType(const char* name);

    float3 getRandomFloat3() const;
    /** 2D types give their 2D sample; 3D types the x, y of their 3D sample. */
    float2 getRandomFloat2() const;
    /** The x of getRandomFloat2(). */
    float getRandomFloat() const;

private:
    float m_p[PARAMETER_COUNT];
    DomainType m_type;

    float3 vec3(int i) const { return float3(m_p[i], m_p[i + 1], m_p[i + 2]); }
    float2 vec2(int i) const { return float2(m_p[i], m_p[i + 1]); }
    /** values into p0, p1, ... and the type. */
    void store(DomainType type, std::initializer_list<float> values);
    float2 sample2D() const;
};

/** The names of the domain types, in DomainType order. */
extern const char* const DOMAIN_NAMES[Domain::DOMAINTYPE_COUNT];

static_assert(sizeof(Domain) == 40, "Domain holds nine floats and an int");

} // namespace math

#endif
