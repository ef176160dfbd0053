/*
 * Answers overlap and hit queries between triangles, rays, segments, planes, spheres, capped
 * cylinders and oriented boxes. The plane, triangle, sphere and cylinder Line variants run their
 * Ray counterparts with the segment's delta as the direction, then accept only parameters below 1.
 * As a result, t is in units of the given direction or delta. Triangle tests reduce to the signs
 * of orientation determinants. Box tests either move points into the box frame or compare
 * projections on separating axes. No helper keeps state between calls.
 */
#include <math/IntersectionUtil.h>
#include "MathOps.h"
#include <algorithm>
#include <utility>

namespace math {

// Triangle-triangle overlap after Guigue and Devillers (2003): only the signs
// of orientation determinants are used, and the configurations are reduced by
// permuting vertices to a few canonical cases.
namespace {

/** Twice the signed area of (a, b, c): positive when counter-clockwise. */
float orient(const float2& a, const float2& b, const float2& c)
{
    // Example: a = (1, 0), b = (0, 1), c = (0, 0) gives 1 * 1 - 0 * 0 = 1, positive, because a, b,
    // c turn counter-clockwise.
    return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
}

/** Counter-clockwise p1 lies beyond edge r2-p2 of counter-clockwise (p2, q2, r2) only. */
bool edgeRegionOverlap(const float2& p1, const float2& q1, const float2& r1, const float2& p2, const float2& q2,
                       const float2& r2)
{
    // The first split is on which side of line r2-p2 vertex q1 lies. Each branch then needs its
    // listed determinants to be non-negative. Because zero passes >= 0, configurations that only
    // touch still report overlap.
    if (orient(r2, p2, q1) >= 0) {
        if (orient(p1, p2, q1) >= 0)
            return orient(p1, q1, r2) >= 0;
        return orient(q1, r1, p2) >= 0 && orient(r1, p1, p2) >= 0;
    }
    if (orient(r2, p2, r1) < 0 || orient(p1, p2, r1) < 0)
        return false;
    return orient(p1, r1, r2) >= 0 || orient(q1, r1, r2) >= 0;
}

/** Counter-clockwise p1 lies in the region of vertex r2, beyond edges q2-r2 and r2-p2. */
bool vertexRegionOverlap(const float2& p1, const float2& q1, const float2& r1, const float2& p2,
                         const float2& q2, const float2& r2)
{
    // Works like edgeRegionOverlap, but two edges of the second triangle meet at r2. The nesting
    // therefore also places q1 and r1 against line r2-q2.
    if (orient(r2, p2, q1) >= 0) {
        if (orient(r2, q2, q1) <= 0) {
            if (orient(p1, p2, q1) > 0)
                return orient(p1, q2, q1) <= 0;
            return orient(p1, p2, r1) >= 0 && orient(q1, r1, p2) >= 0;
        }
        return orient(p1, q2, q1) <= 0 && orient(r2, q2, r1) <= 0 && orient(q1, r1, q2) >= 0;
    }
    if (orient(r2, p2, r1) < 0)
        return false;
    if (orient(q1, r1, r2) >= 0)
        return orient(p1, p2, r1) >= 0;
    return orient(q1, r1, q2) >= 0 && orient(r2, r1, q2) >= 0;
}

/** Both triangles counter-clockwise: locate p1 against the edges of the second. */
bool ccwOverlap(const float2& p1, const float2& q1, const float2& r1, const float2& p2, const float2& q2,
                const float2& r2)
{
    // Three sign tests of p1 against lines p2-q2, q2-r2 and r2-p2 give seven outcomes: inside,
    // three edge regions and three vertex regions. Each call rotates the second triangle's
    // vertices so the helper sees the relevant edge as r2-p2 or the relevant vertex as r2.
    if (orient(p2, q2, p1) >= 0) {
        if (orient(q2, r2, p1) >= 0) {
            if (orient(r2, p2, p1) >= 0)
                return true;  // inside
            return edgeRegionOverlap(p1, q1, r1, p2, q2, r2);
        }
        if (orient(r2, p2, p1) >= 0)
            return edgeRegionOverlap(p1, q1, r1, r2, p2, q2);
        return vertexRegionOverlap(p1, q1, r1, p2, q2, r2);
    }
    if (orient(q2, r2, p1) >= 0) {
        if (orient(r2, p2, p1) >= 0)
            return edgeRegionOverlap(p1, q1, r1, q2, r2, p2);
        return vertexRegionOverlap(p1, q1, r1, q2, r2, p2);
    }
    return vertexRegionOverlap(p1, q1, r1, r2, p2, q2);
}

bool overlap2D(const float2* a, const float2* b)
{
    // Make both counter-clockwise by swapping their last two vertices.
    const bool flipA = orient(a[0], a[1], a[2]) < 0;
    const bool flipB = orient(b[0], b[1], b[2]) < 0;
    // Swapping positions 1 and 2 reverses the winding without moving the triangle. Vertex 0 stays
    // first. A triangle with zero orientation is left as given.
    return ccwOverlap(a[0], a[flipA ? 2 : 1], a[flipA ? 1 : 2], b[0], b[flipB ? 2 : 1], b[flipB ? 1 : 2]);
}

/**
 * Given the signs of a triangle's vertices against the other triangle's plane
 * (not all on one side), returns the index of the vertex to put first: the one
 * alone on its side. *reverse tells whether the other triangle must swap its
 * last two vertices so that this vertex lies on its positive side and the
 * others on or below it. -1 when all three lie on the plane.
 */
int isolateVertex(float a, float b, float c, bool* reverse)
{
    // Example: signs (+, -, -) leave vertex 0 alone with reverse false. Signs (+, +, -) return 2,
    // since c is the odd one out, with reverse true because that lone vertex lies below the plane.
    if (a > 0) {
        *reverse = b > 0 || c > 0;
        return b > 0 ? 2 : (c > 0 ? 1 : 0);
    }
    if (a < 0) {
        *reverse = !(b < 0 || c < 0);
        return b < 0 ? 2 : (c < 0 ? 1 : 0);
    }
    // From here a lies on the plane. Example: (0, -, +) returns 1, since b is alone on the
    // negative side, with reverse true.
    if (b < 0) {
        *reverse = c >= 0;
        return c >= 0 ? 1 : 0;
    }
    if (b > 0) {
        *reverse = c > 0;
        return c > 0 ? 0 : 1;
    }
    *reverse = c < 0;
    // Only a = b = 0 reaches here. A nonzero c is the lone vertex; all three zero returns -1,
    // which sends the caller to the coplanar test.
    return c != 0 ? 2 : -1;
}

// Zero counts as touching the plane, so a vertex lying exactly on it keeps the pair in play.
bool strictlyOneSide(float a, float b, float c) { return (a > 0 && b > 0 && c > 0) || (a < 0 && b < 0 && c < 0); }

/** Coplanar triangles: drop the largest component of the first normal and test in 2D. */
bool coplanarOverlap(const float3* a, const float3* b, const float3& normal)
{
    // Dropping the axis of the largest normal component keeps the projected triangles from
    // collapsing. A tie between x and y drops x, and a tie with z drops z. Projection may flip
    // winding; overlap2D repairs that.
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    float2 a2[3], b2[3];
    for (int i = 0; i < 3; ++i) {
        if (nx > nz && nx >= ny) {
            a2[i] = float2(a[i].y, a[i].z);
            b2[i] = float2(b[i].y, b[i].z);
        } else if (ny > nz && ny >= nx) {
            a2[i] = float2(a[i].x, a[i].z);
            b2[i] = float2(b[i].x, b[i].z);
        } else {
            a2[i] = a[i].xy();
            b2[i] = b[i].xy();
        }
    }
    return overlap2D(a2, b2);
}

/**
 * Canonical case: p1 above the plane of the second triangle, q1 and r1 on or
 * below it, and p2 above the plane of the first. The triangles meet when the
 * intervals their planes' line cuts from them overlap, which two orientation
 * tests decide.
 */
bool intervalsOverlap(const float3& p1, const float3& q1, const float3& r1, const float3& p2, const float3& q2,
                      const float3& r2)
{
    // Each test is the signed volume of four points: first q1, p1, p2, q2, then p1, r1, p2, r2. A
    // zero volume counts as contact, not separation.
    if (dot(q2 - q1, cross(p2 - q1, p1 - q1)) > 0)
        return false;
    return dot(r2 - p1, cross(p2 - p1, r1 - p1)) <= 0;
}

bool overlap3D(const float3* a, const float3* b)
{
    // nb is not normalised, so da holds scaled signed distances to b's plane; only their signs are
    // read. If b is degenerate, nb is zero and every da is zero. isolateVertex then returns -1 and
    // the 2D test decides.
    const float3 nb = cross(b[0] - b[2], b[1] - b[2]);
    const float da[3] = {dot(a[0] - b[2], nb), dot(a[1] - b[2], nb), dot(a[2] - b[2], nb)};
    if (strictlyOneSide(da[0], da[1], da[2]))
        return false;
    const float3 na = cross(a[1] - a[0], a[2] - a[0]);
    float db[3] = {dot(b[0] - a[2], na), dot(b[1] - a[2], na), dot(b[2] - a[2], na)};
    if (strictlyOneSide(db[0], db[1], db[2]))
        return false;

    bool reverseB;
    // i brings a's lone vertex first, and reverseB flips b so that this vertex is on b's positive
    // side. db is swapped together with t2 so its entries stay matched to t2's vertices before b's
    // own lone vertex is found.
    const int i = isolateVertex(da[0], da[1], da[2], &reverseB);
    if (i < 0)
        return coplanarOverlap(a, b, na);
    // Rotating the indices keeps a's winding, so the signs found above still hold.
    float3 t1[3] = {a[i], a[(i + 1) % 3], a[(i + 2) % 3]};
    float3 t2[3] = {b[0], b[1], b[2]};
    if (reverseB) {
        std::swap(t2[1], t2[2]);
        std::swap(db[1], db[2]);
    }
    bool reverseA;
    const int j = isolateVertex(db[0], db[1], db[2], &reverseA);
    // Every db being zero means b lies in a's plane, so the projected test decides here too.
    if (j < 0)
        return coplanarOverlap(a, b, na);
    // reverseA flips a's last two vertices so that b's lone vertex t2[j] lies on a's positive
    // side. This gives intervalsOverlap its canonical layout.
    if (reverseA)
        std::swap(t1[1], t1[2]);
    return intervalsOverlap(t1[0], t1[1], t1[2], t2[j], t2[(j + 1) % 3], t2[(j + 2) % 3]);
}

/** The result of a Line function from its ray function's hit and t. */
bool segmentHit(bool hit, float rayT, float* t)
{
    // t receives the ray parameter on any ray hit, including one at or past the segment end where
    // this returns false. On a miss t is left untouched.
    if (hit && t)
        *t = rayT;
    return hit && rayT < 1.f;
}

/** Box-local coordinates of p: dot products of p - centre with the axis columns. */
float3 boxLocal(const float3& p, const float4x4& m)
{
    // Projecting onto the columns applies the transpose of the rotation. For orthonormal axes this
    // maps the world offset into the box frame.
    const float3 d = p - m.translation();
    const float3x3 r = m.rotation();
    return float3(dot(d, r.getColumn(0)), dot(d, r.getColumn(1)), dot(d, r.getColumn(2)));
}

} // namespace

bool IntersectionUtil::testTriangleTriangleOverlap(const float2* a, const float2* b) { return overlap2D(a, b); }

bool IntersectionUtil::testTriangleTriangleOverlap(const float3* a, const float3* b) { return overlap3D(a, b); }

bool IntersectionUtil::findRayPlaneIntersection(const float3& origin, const float3& dir, const float4& plane,
                                                float* t)
{
    // distance and speed are both scaled by the length of plane.xyz, and their ratio cancels it.
    // An origin on or behind the plane misses, as does a direction parallel to it or pointing
    // away. Example: plane (0, 0, 1, 0), origin (0, 0, 5) and dir (0, 0, -1) give distance 5,
    // speed -1 and t = 5.
    const float distance = dot(plane.xyz(), origin) + plane.w;
    const float speed = dot(plane.xyz(), dir);
    if (distance <= 0.f || speed > -FLT_MIN)
        return false;
    if (t)
        *t = -distance / speed;
    return true;
}

bool IntersectionUtil::findLinePlaneIntersection(const float3& start, const float3& delta, const float4& plane,
                                                 float* t)
{
    float rayT = 0.f;
    const bool hit = findRayPlaneIntersection(start, delta, plane, &rayT);
    // delta serves as the ray direction, so t = 1 is the segment end, which segmentHit excludes.
    return segmentHit(hit, rayT, t);
}

bool IntersectionUtil::findRayTriangleIntersection(const float3& origin, const float3& dir, const float3& a,
                                                   const float3& b, const float3& c, float* t)
{
    const float3 e1 = b - a;
    const float3 e2 = c - a;
    const float3 p = cross(dir, e2);
    const float det = dot(e1, p);
    // u and v are the barycentric weights of b and c, found from scalar triple products divided by
    // det. det is checked by absolute value, so triangles are hit from either side. A det near
    // zero means dir is parallel to the triangle's plane.
    if (std::fabs(det) <= FLT_MIN)
        return false;
    const float inv = 1.f / det;
    const float3 s = origin - a;
    const float u = dot(s, p) * inv;
    if (u < 0.f || u > 1.f)
        return false;
    const float3 q = cross(s, e1);
    const float v = dot(dir, q) * inv;
    if (v < 0.f || u + v > 1.f)
        return false;
    // hit is in units of dir. A crossing behind the origin is rejected, and t stays untouched on
    // any miss.
    const float hit = dot(e2, q) * inv;
    if (hit < 0.f)
        return false;
    if (t)
        *t = hit;
    return true;
}

bool IntersectionUtil::findLineTriangleIntersection(const float3& start, const float3& delta, const float3& a,
                                                    const float3& b, const float3& c, float* t)
{
    float rayT = 0.f;
    const bool hit = findRayTriangleIntersection(start, delta, a, b, c, &rayT);
    return segmentHit(hit, rayT, t);
}

bool IntersectionUtil::findRaySphereIntersection(const float3& origin, const float3& dir, const float3& centre,
                                                 float radius, float* t)
{
    const float3 o = origin - centre;
    // c <= 0 means the origin is inside or on the sphere, which reports t = 0 without solving.
    // Otherwise the nearer root of a s^2 + b s + c is taken. Both roots share a sign because c / a
    // > 0, so a negative root means the sphere is behind. Example: origin (0, 0, -5), dir (0, 0,
    // 1), unit sphere at 0 give c = 24, a = 1, b = -10, disc = 4 and hit = 4.
    const float c = dot(o, o) - radius * radius;
    float hit = 0.f;
    if (c > 0.f) {
        const float a = dot(dir, dir);
        if (a < FLT_MIN)
            return false;
        const float b = 2.f * dot(o, dir);
        const float disc = b * b - 4.f * a * c;
        if (disc < 0.f)
            return false;
        hit = (-b - std::sqrt(disc)) * (.5f / a);
        if (hit < 0.f)
            return false;
    }
    if (t)
        *t = hit;
    return true;
}

bool IntersectionUtil::findLineSphereIntersection(const float3& start, const float3& delta, const float3& centre,
                                                  float radius, float* t)
{
    float rayT = 0.f;
    const bool hit = findRaySphereIntersection(start, delta, centre, radius, &rayT);
    return segmentHit(hit, rayT, t);
}

namespace {

// INSIDE marks an origin already in the solid. The normal code later turns it into SIDE or CAP by
// whichever surface is nearer.
enum class CylinderPart { INSIDE, CAP, SIDE };

struct CylinderHit {
    float t;
    CylinderPart part;
};

/** Up to two candidate hits in the order they are found. */
class CylinderCandidates {
public:
    void add(float t, CylinderPart part)
    {
        // Candidates past the second are dropped, so the order of add calls decides which ones
        // survive.
        if (m_count < 2)
            m_hits[m_count++] = CylinderHit{t, part};
    }

    int count() const { return m_count; }

    /** The candidate with the smallest t >= 0; a later one wins only when strictly smaller. */
    const CylinderHit* nearest() const
    {
        // Null when nothing was added or every candidate is negative.
        const CylinderHit* best = nullptr;
        for (int i = 0; i < m_count; ++i) {
            if (m_hits[i].t >= 0.f && (!best || m_hits[i].t < best->t))
                best = &m_hits[i];
        }
        return best;
    }

private:
    CylinderHit m_hits[2];
    int m_count = 0;
};

/** Candidates of the ray o + s d (d of unit length, local frame with z along the axis). */
void cylinderCandidates(const float3& o, const float3& d, float len, float r, float h, CylinderCandidates* hits)
{
    const float r2 = r * r;
    const float radial = o.x * o.x + o.y * o.y;
    // d is unit length, so |d.z| >= 1 means it runs along the axis. The origin is outside the
    // solid here, so the ray can only cross both cap planes, and only when it lies within the
    // radius.
    if (std::fabs(d.z) >= 1.f) {
        // Parallel to the axis: through both caps or nothing.
        if (radial <= r2) {
            // Dividing by len turns distances along the unit d back into parameters of the
            // caller's unnormalised direction.
            hits->add((h - o.z) / d.z / len, CylinderPart::CAP);
            hits->add((-h - o.z) / d.z / len, CylinderPart::CAP);
        }
        return;
    }
    const float qa = d.x * d.x + d.y * d.y;
    const float qc = radial - r2;
    // With d.z near zero the caps are never crossed, so only the side quadratic qa s^2 + qb s + qc
    // is solved. Example: o = (-3, 0, 0), d = (1, 0, 0), r = 1 and h = 1 give qa 1, qb -6, qc 8,
    // disc 4 and roots 4 and 2. nearest later picks 2.
    if (std::fabs(d.z) <= 1e-10f) {
        // Perpendicular to the axis: the side only, between the cap planes.
        if (std::fabs(o.z) > h)
            return;
        const float qb = 2.f * (o.x * d.x + o.y * d.y);
        const float disc = qb * qb - 4.f * qa * qc;
        if (disc > FLT_MIN) {
            const float root = std::sqrt(disc);
            hits->add((root - qb) / (2.f * qa) / len, CylinderPart::SIDE);
            hits->add((-root - qb) / (2.f * qa) / len, CylinderPart::SIDE);
        }
        return;
    }
    // s1 and s2 are where the ray meets the planes z = h and z = -h. A cap counts where that point
    // lies within the radius.
    const float s1 = (h - o.z) / d.z;
    const float s2 = (-h - o.z) / d.z;
    for (float s : {s1, s2}) {
        const float x = o.x + d.x * s, y = o.y + d.y * s;
        if (x * x + y * y <= r2)
            hits->add(s / len, CylinderPart::CAP);
    }
    // Two cap crossings already give entry and exit, so the side is not needed.
    if (hits->count() >= 2)
        return;
    // This is the half-b form of the side quadratic: b is half the linear coefficient, so the
    // roots are (-b +- root) / qa.
    const float b = o.x * d.x + o.y * d.y;
    const float disc = b * b - qa * qc;
    if (disc <= FLT_MIN)
        return;
    const float root = std::sqrt(disc);
    // A side root counts only between the cap planes, that is where |z| <= h.
    const float sMin = std::min(s1, s2), sMax = std::max(s1, s2);
    for (float s : {(-b - root) / qa, (-b + root) / qa}) {
        if (s >= sMin && s <= sMax)
            hits->add(s / len, CylinderPart::SIDE);
    }
}

} // namespace

bool IntersectionUtil::findRayCylinderIntersection(const float3& origin, const float3& dir, const float3& centre,
                                                   const float3& axis, float radius, float halfHeight, float* t,
                                                   float3* normal)
{
    // The cylinder moves to a frame with its axis along z and its centre at the origin. dir is
    // only rotated, so t stays in units of the caller's dir.
    float3x3 basis;
    basis.generateOrthonormalBasisFromZ(axis);
    const float4x4 toLocal = float4x4(basis, centre).inverse();
    const float3 o = toLocal.transform(origin);
    const float3 d = toLocal.rotate(dir);

    CylinderCandidates hits;
    // An origin inside or on the solid reports t = 0 with part INSIDE.
    if (std::fabs(o.z) <= halfHeight && o.x * o.x + o.y * o.y <= radius * radius) {
        hits.add(0.f, CylinderPart::INSIDE);
    } else {
        const float len = length(d);
        // A direction shorter than 1e-10 adds no candidate and so misses.
        if (len >= 1e-10f)
            cylinderCandidates(o, d * (1.f / len), len, radius, halfHeight, &hits);
    }
    const CylinderHit* hit = hits.nearest();
    if (t)
        *t = hit ? hit->t : FLT_MAX;
    if (!hit)
        return false;
    if (normal) {
        // p is the hit in the local frame; for INSIDE it is the origin itself. For INSIDE, the
        // surface nearer to p picks the normal, and the side wins ties.
        const float3 p = o + d * hit->t;
        const float radial = std::sqrt(p.x * p.x + p.y * p.y);
        CylinderPart part = hit->part;
        if (part == CylinderPart::INSIDE)
            part = std::fabs(radial - radius) <= std::fabs(std::fabs(p.z) - halfHeight) ? CylinderPart::SIDE
                                                                                        : CylinderPart::CAP;
        // A cap normal is +axis or -axis by the sign of local z. A side normal is the radial
        // direction mapped back through basis. A point on the axis has no radial direction and
        // falls back to axis.
        if (part == CylinderPart::CAP)
            *normal = p.z >= 0.f ? axis : -axis;
        else
            *normal = radial < FLT_MIN ? axis : basis * float3(p.x / radial, p.y / radial, 0.f);
    }
    return true;
}

bool IntersectionUtil::findLineCylinderIntersection(const float3& start, const float3& delta,
                                                    const float3& centre, const float3& axis, float radius,
                                                    float halfHeight, float* t, float3* normal)
{
    float rayT = FLT_MAX;
    // normal is written whenever the ray hits, including hits at or beyond the segment end, where
    // this returns false.
    const bool hit = findRayCylinderIntersection(start, delta, centre, axis, radius, halfHeight, &rayT, normal);
    if (t)
        *t = rayT;  // FLT_MAX when the ray misses
    return hit && rayT < 1.f;
}

bool IntersectionUtil::testPointBox(const float3& p, const float4x4& m, const float3& min, const float3& max)
{
    const float3 l = boxLocal(p, m);
    // Bounds are inclusive, so a point on a face counts as inside.
    return l.x >= min.x && l.x <= max.x && l.y >= min.y && l.y <= max.y && l.z >= min.z && l.z <= max.z;
}

bool IntersectionUtil::testPointBox(const float3& p, const float4x4& m, const float3& halfExtents)
{
    const float3 l = boxLocal(p, m);
    // Comparing absolute coordinates with the half extents is the same as min = -halfExtents, max
    // = halfExtents.
    return std::fabs(l.x) <= halfExtents.x && std::fabs(l.y) <= halfExtents.y && std::fabs(l.z) <= halfExtents.z;
}

// m places box B in A's frame: column j of its 3x3 holds B's axis j in A's coordinates, and column
// 3 holds B's centre. The candidate separating axes are A's three axes, B's three and their nine
// cross products. Any axis where the centre distance exceeds the summed projected half extents
// proves the boxes apart.
bool IntersectionUtil::testBoxBox(const float3& halfA, const float4x4& m, const float3& halfB)
{
    const float a[3] = {halfA.x, halfA.y, halfA.z};
    const float b[3] = {halfB.x, halfB.y, halfB.z};
    // Example: identity rotation, t = (3, 0, 0) and all half extents 1. On A's x axis, 3 > 1 + 1,
    // so the boxes are apart.
    const float t[3] = {m.m[0][3], m.m[1][3], m.m[2][3]};
    float r[3][3], ar[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = m.m[i][j];
            ar[i][j] = std::fabs(r[i][j]);
        }
    }
    // A's axis i, then B's axis j.
    auto separatedOnA = [&](int i) {
        // The absolute entries make the sum B's half-width along A's axis i.
        return std::fabs(t[i]) > a[i] + b[0] * ar[i][0] + b[1] * ar[i][1] + b[2] * ar[i][2];
    };
    auto separatedOnB = [&](int j) {
        return std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) >
               a[0] * ar[0][j] + a[1] * ar[1][j] + a[2] * ar[2][j] + b[j];
    };
    // The order of these six tests affects only how soon a separation is found, not the result.
    if (separatedOnA(0) || separatedOnB(0) || separatedOnA(1) || separatedOnA(2) || separatedOnB(1) ||
        separatedOnB(2))
        return false;
    // The cross products of A's axis i with B's axis j.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // For axis Ai x Bj, Ai's own extent and Bj's own extent have no component, so they
            // drop out. Only the other two extents of each box and two terms of t remain.
            const float distance = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            const float extent = a[i1] * ar[i2][j] + a[i2] * ar[i1][j] + b[j1] * ar[i][j2] + b[j2] * ar[i][j1];
            if (distance > extent)
                return false;
        }
    }
    // Only a strict > rejects, so touching boxes count as overlapping.
    return true;
}

bool IntersectionUtil::findLineBoxIntersection(const float3& start, const float3& delta, const float4x4& m,
                                               const float3& min, const float3& max, float* t, float3* normal)
{
    // A start inside the box is a hit at t = 0 with a zero normal, since no face is crossed.
    if (testPointBox(start, m, min, max)) {
        if (t)
            *t = 0.f;
        if (normal)
            *normal = float3(0, 0, 0);
        return true;
    }
    // Corner i has the x of max when bit 0 is set, y bit 1, z bit 2.
    float3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = m.transform(float3(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z));
    const float3x3 axes = m.rotation();
    struct Face {
        int corners[4];
        float3 normal;
    };
    // Each face lists four corners around its rim and its outward normal. For example, corners 0,
    // 1, 3, 2 all have bit 2 clear, forming the z-min face with -z.
    const Face faces[6] = {
        {{0, 1, 3, 2}, -axes.getColumn(2)}, {{4, 5, 7, 6}, axes.getColumn(2)},
        {{1, 3, 7, 5}, axes.getColumn(0)},  {{0, 2, 6, 4}, -axes.getColumn(0)},
        {{2, 3, 7, 6}, axes.getColumn(1)},  {{0, 1, 5, 4}, -axes.getColumn(1)},
    };
    // best starts at 1, so only crossings before the segment end count, and a face replaces the
    // current one only when strictly nearer. Each face is split into triangles (c0, c1, c2) and
    // (c0, c2, c3). The second triangle is tried only when the first misses or is not nearer.
    float best = 1.f;
    for (const Face& f : faces) {
        const float3& c0 = corners[f.corners[0]];
        float hit;
        if ((findRayTriangleIntersection(start, delta, c0, corners[f.corners[1]], corners[f.corners[2]], &hit) &&
             hit < best) ||
            (findRayTriangleIntersection(start, delta, c0, corners[f.corners[2]], corners[f.corners[3]], &hit) &&
             hit < best)) {
            best = hit;
            if (normal)
                *normal = f.normal;
        }
    }
    // On a miss t is 1 and normal is left unchanged.
    if (t)
        *t = best;
    return best < 1.f;
}

bool IntersectionUtil::findLineBoxIntersection(const float3& start, const float3& delta, const float4x4& m,
                                               const float3& halfExtents, float* t, float3* normal)
{
    return findLineBoxIntersection(start, delta, m, -halfExtents, halfExtents, t, normal);
}

bool IntersectionUtil::testLineBox(const float3& start, const float3& delta, const float4x4& m,
                                   const float3& e)
{
    // e holds half extents. The segment is treated as centre mid with half vector h. The
    // separating axes are the box's three axes, then each box axis crossed with the segment
    // direction.
    if (testPointBox(start, m, e))
        return true;
    const float3 h = delta * .5f;
    const float3 mid = start + h - m.translation();
    const float3x3 axes = m.rotation();
    const float ext[3] = {e.x, e.y, e.z};
    float q[3];
    for (int i = 0; i < 3; ++i) {
        const float3 a = axes.getColumn(i);
        q[i] = std::fabs(dot(a, h));
        // Along axis i the segment spans |a . mid| +- q[i] and the box +-ext[i].
        if (std::fabs(dot(a, mid)) > q[i] + ext[i])
            return false;
    }
    const float3 c = cross(h, mid);
    for (int i = 0; i < 3; ++i) {
        // j and k are the two axes other than i; for example, i = 1 gives j = 0, k = 2. dot(axis
        // i, h x mid) is mid's offset along axis i x h, on which the segment itself projects to a
        // point. The box's half-width there is ext[j] q[k] + ext[k] q[j].
        const int j = i == 0 ? 1 : 0, k = i == 2 ? 1 : 2;
        if (std::fabs(dot(axes.getColumn(i), c)) > ext[j] * q[k] + ext[k] * q[j])
            return false;
    }
    return true;
}

} // namespace math
