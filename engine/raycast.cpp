/*
 * Intersects a ray with the basic surfaces, in the coordinates of the shape. Each test returns
 * true with the smallest t >= 0 at which the ray meets the surface, and leaves t untouched on a
 * miss. The direction need not have unit length, because t counts in multiples of it. The sphere
 * and the frustum side share solveQuadratic and then pick the first root that lies on the part of
 * the surface that exists.
 */
#include "engine/raycast.h"

#include <QtMath>
#include <cmath>

namespace engine::raycast {

// Intersects the t ranges in which the ray is between each pair of faces. For a box from -0.5 to
// 0.5 and a ray from (0, 0, 5) along -Z, the z pair gives 4.5 to 5.5, so t = 4.5.
bool box(const TGLRay& ray, const QVector3D& lo, const QVector3D& hi, float& t)
{
    float tNear = -std::numeric_limits<float>::max(), tFar = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = ray.origin[axis], d = ray.direction[axis];
        // Parallel to this pair of faces: the division would give infinity or NaN, and the ray is
        // either between them all the way or misses.
        if (std::abs(d) < 1e-12f) {
            if (o < lo[axis] || o > hi[axis])
                return false;
            continue;
        }
        float t0 = (lo[axis] - o) / d, t1 = (hi[axis] - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar)
            return false;
    }
    if (tFar < 0)
        return false;
    // A negative tNear means the ray starts inside, so the face it leaves through is the hit.
    t = tNear >= 0 ? tNear : tFar;
    return true;
}

namespace {
// Roots of a t^2 + b t + c = 0 in ascending order; a may be 0.
int solveQuadratic(float a, float b, float c, float roots[2])
{
    // With no square term one crossing is left, as for a ray parallel to a cone's slant.
    if (std::abs(a) < 1e-12f) {
        if (std::abs(b) < 1e-12f)
            return 0;
        roots[0] = -c / b;
        return 1;
    }
    // Double precision, since the two products can be nearly equal and their difference decides
    // between hit and miss.
    const double disc = double(b) * b - 4.0 * double(a) * c;
    if (disc < 0)
        return 0;
    const double s = std::sqrt(disc);
    double r0 = (-b - s) / (2.0 * a), r1 = (-b + s) / (2.0 * a);
    // A negative a, which steep rays give in frustumSide, reverses the order of the roots.
    if (r0 > r1)
        std::swap(r0, r1);
    roots[0] = float(r0);
    roots[1] = float(r1);
    return 2;
}
} // namespace

// The cut ends of a partial sphere are open, so a ray may enter there and hit the far side from
// within. With radius 1, bottomAngle 0 and a ray from (0, -5, 0) along +Y, the roots are 4 and 6;
// the first lies at y = -1 and is rejected, so t = 6.
bool sphere(const TGLRay& ray, float radius, float bottomAngle, float topAngle, float& t)
{
    if (radius <= 0)
        return false;
    const QVector3D& o = ray.origin;
    const QVector3D& d = ray.direction;
    float roots[2];
    const int n = solveQuadratic(QVector3D::dotProduct(d, d), 2 * QVector3D::dotProduct(o, d),
                                 QVector3D::dotProduct(o, o) - radius * radius, roots);
    const bool fullBand = bottomAngle <= -90.f && topAngle >= 90.f;
    // Turns latitudes into heights, 30 degrees being half the radius. The clamp matters because
    // the sine falls again beyond 90 degrees.
    const float yMin = radius * std::sin(qDegreesToRadians(std::max(bottomAngle, -90.f)));
    const float yMax = radius * std::sin(qDegreesToRadians(std::min(topAngle, 90.f)));
    for (int i = 0; i < n; ++i) {
        if (roots[i] < 0)
            continue;
        const float y = o.y() + d.y() * roots[i];
        if (fullBand || (y >= yMin - 1e-6f && y <= yMax + 1e-6f)) {
            t = roots[i];
            return true;
        }
    }
    return false;
}

// Solves x^2 + z^2 = r(y)^2 along the ray. With radius 1 at y = -1 and 0 at y = 1, k = -0.5 and m
// = 0.5; a ray from (5, 0, 0) along -X gives roots 4.5 and 5.5, so t = 4.5.
bool frustumSide(const TGLRay& ray, float y0, float r0, float y1, float r1, float& t)
{
    if (y1 <= y0)
        return false;
    const QVector3D& o = ray.origin;
    const QVector3D& d = ray.direction;
    // Radius as a function of height: r(y) = k y + m.
    const float k = (r1 - r0) / (y1 - y0);
    const float m = r0 - k * y0;
    const float ro = k * o.y() + m;
    float roots[2];
    const int n = solveQuadratic(d.x() * d.x() + d.z() * d.z() - k * k * d.y() * d.y(),
                                 2 * (o.x() * d.x() + o.z() * d.z() - k * d.y() * ro),
                                 o.x() * o.x() + o.z() * o.z() - ro * ro, roots);
    for (int i = 0; i < n; ++i) {
        if (roots[i] < 0)
            continue;
        const float y = o.y() + d.y() * roots[i];
        // Within the height, and on the nappe with a non-negative radius.
        if (y >= y0 - 1e-6f && y <= y1 + 1e-6f && k * y + m >= -1e-6f) {
            t = roots[i];
            return true;
        }
    }
    return false;
}

// Flat ring at height h, hit from either side; rIn = 0 makes it a full disc.
bool ring(const TGLRay& ray, float h, float rIn, float rOut, float& t)
{
    if (std::abs(ray.direction.y()) < 1e-12f || rOut <= 0)
        return false;
    const float tt = (h - ray.origin.y()) / ray.direction.y();
    if (tt < 0)
        return false;
    const QVector3D p = ray.at(tt);
    const float r2 = p.x() * p.x() + p.z() * p.z();
    if (r2 > rOut * rOut || r2 < rIn * rIn)
        return false;
    t = tt;
    return true;
}

// hx and hy are half the sides of a rectangle in the plane z = 0, centred on the origin.
bool rectangle(const TGLRay& ray, float hx, float hy, float& t)
{
    if (std::abs(ray.direction.z()) < 1e-12f)
        return false;
    const float tt = -ray.origin.z() / ray.direction.z();
    if (tt < 0)
        return false;
    const QVector3D p = ray.at(tt);
    if (std::abs(p.x()) > hx || std::abs(p.y()) > hy)
        return false;
    t = tt;
    return true;
}

bool triangle(const TGLRay& ray, const QVector3D& a, const QVector3D& b, const QVector3D& c, float& t)
{
    // Moller-Trumbore.
    const QVector3D e1 = b - a, e2 = c - a;
    const QVector3D p = QVector3D::crossProduct(ray.direction, e2);
    const float det = QVector3D::dotProduct(e1, p);
    // Near zero when the ray runs parallel to the triangle or the triangle has no area. Taking the
    // absolute value lets both windings count as hits.
    if (std::abs(det) < 1e-12f)
        return false;
    const float inv = 1.f / det;
    const QVector3D s = ray.origin - a;
    const float u = QVector3D::dotProduct(s, p) * inv;
    if (u < 0 || u > 1)
        return false;
    const QVector3D q = QVector3D::crossProduct(s, e1);
    const float v = QVector3D::dotProduct(ray.direction, q) * inv;
    // u and v are the weights of b and c at the hit, and a has the rest, so a sum above 1 lies
    // beyond the edge from b to c.
    if (v < 0 || u + v > 1)
        return false;
    const float tt = QVector3D::dotProduct(e2, q) * inv;
    if (tt < 0)
        return false;
    t = tt;
    return true;
}

} // namespace engine::raycast
