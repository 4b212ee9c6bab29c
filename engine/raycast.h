// Exact ray tests against the shapes' surfaces, in the shape's own coordinates. Each returns the
// nearest t >= 0 along the ray where it meets the surface, or false. Pure maths, no GL.
#pragma once

#include "engine/types.h"

namespace engine::raycast {

// Box between lo and hi (slab test). A ray starting inside hits the far side.
bool box(const TGLRay& ray, const QVector3D& lo, const QVector3D& hi, float& t);
// Sphere of the given radius about the origin, only the band between two latitudes in degrees.
bool sphere(const TGLRay& ray, float radius, float bottomAngle, float topAngle, float& t);
// Side of a frustum along Y between heights y0 and y1 (y0 < y1) with radii r0 and r1.
bool frustumSide(const TGLRay& ray, float y0, float r0, float y1, float r1, float& t);
// Ring in the plane y = h between radii rIn and rOut (rIn = 0: a full disc).
bool ring(const TGLRay& ray, float h, float rIn, float rOut, float& t);
// Rectangle in the plane z = 0 of half sizes hx, hy.
bool rectangle(const TGLRay& ray, float hx, float hy, float& t);
// Triangle a, b, c, both sides.
bool triangle(const TGLRay& ray, const QVector3D& a, const QVector3D& b, const QVector3D& c, float& t);

// Keeps the smaller of two hits.
inline void nearest(bool hit, float candidate, bool& anyHit, float& best)
{
    if (hit && (!anyHit || candidate < best)) {
        best = candidate;
        anyHit = true;
    }
}

} // namespace engine::raycast
