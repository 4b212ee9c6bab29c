/*
 * Size setters, meshes, bounding boxes and ray tests of the drawable shapes. A setter stores its
 * value and ends in shapeChanged(), which makes the cached world bounds stale, counts a change
 * worth saving and notifies the scene. Cube and plane draw a common mesh stretched by MeshScale(),
 * while sphere, cylinder, cone and annulus build their own on demand in Mesh() and keep it until a
 * setter that affects it drops it. LocalExtent() and RayCastLocal() work from the stored sizes and
 * never touch the mesh.
 */
#include "engine/shapes.h"

#include "engine/raycast.h"

#include <QtMath>
#include <algorithm>

namespace engine {

// --- TGLCube ----------------------------------------------------------------------------------

void TGLCube::SetWidth(float w)
{
    // No mesh to drop here: the size reaches the drawing through MeshScale(), which returns
    // m_size.
    m_size.setX(w);
    shapeChanged();
}

void TGLCube::SetHeight(float h)
{
    m_size.setY(h);
    shapeChanged();
}

void TGLCube::SetDepth(float d)
{
    m_size.setZ(d);
    shapeChanged();
}

TGLMeshPtr TGLCube::Mesh() const
{
    return meshes::cube();
}

bool TGLCube::RayCastLocal(const TGLRay& ray, float& t) const
{
    // The same corners as LocalExtent(): a width of 2 spans x from -1 to 1.
    return raycast::box(ray, -m_size * 0.5f, m_size * 0.5f, t);
}

// --- TGLSphere --------------------------------------------------------------------------------

void TGLSphere::SetRadius(float r)
{
    // Keeps the cached mesh, since it is built without the radius and MeshScale() applies it.
    m_radius = r;
    shapeChanged();
}

void TGLSphere::SetSlices(int n)
{
    m_slices = n;
    // Dropped before shapeChanged() notifies, so that whoever then asks for the mesh gets one with
    // the new count.
    m_mesh.reset();
    shapeChanged();
}

void TGLSphere::SetStacks(int n)
{
    m_stacks = n;
    m_mesh.reset();
    shapeChanged();
}

void TGLSphere::SetBottomAngle(int degrees)
{
    // Clamped to the poles, so 120 is stored as 90. The bottom may still end up above the top;
    // LocalExtent() sorts the two.
    m_bottom = std::clamp(degrees, -90, 90);
    m_mesh.reset();
    shapeChanged();
}

void TGLSphere::SetTopAngle(int degrees)
{
    m_top = std::clamp(degrees, -90, 90);
    m_mesh.reset();
    shapeChanged();
}

TGLMeshPtr TGLSphere::Mesh() const
{
    // Built at the first request after a change, so several setters in a row cost one build.
    if (!m_mesh)
        m_mesh = meshes::sphere(m_slices, m_stacks, float(m_bottom), float(m_top));
    return m_mesh;
}

TGLAabb TGLSphere::LocalExtent() const
{
    const float r = std::abs(m_radius);
    // The height of latitude a is r * sin(a): radius 2 with a band from 30 to 90 degrees gives y
    // from 1 to 2. X and z keep the full radius even when the band misses the equator, so the box
    // can be wider than the band.
    const float lo = r * std::sin(qDegreesToRadians(float(std::min(m_bottom, m_top))));
    const float hi = r * std::sin(qDegreesToRadians(float(std::max(m_bottom, m_top))));
    return { { -r, lo, -r }, { r, hi, r } };
}

bool TGLSphere::RayCastLocal(const TGLRay& ray, float& t) const
{
    return raycast::sphere(ray, std::abs(m_radius), float(m_bottom), float(m_top), t);
}

// --- TGLCylinderBase, TGLCylinder, TGLCone ----------------------------------------------------

void TGLCylinderBase::meshChanged()
{
    // Radii, height and counts are all built into the mesh and MeshScale() stays 1, so every
    // setter of this family must come through here; shapeChanged() alone would leave the old shape
    // drawn.
    m_mesh.reset();
    shapeChanged();
}

void TGLCylinderBase::SetBottomRadius(float r)
{
    m_bottomRadius = r;
    meshChanged();
}

void TGLCylinderBase::SetHeight(float h)
{
    m_height = h;
    meshChanged();
}

void TGLCylinderBase::SetSlices(int n)
{
    m_slices = n;
    meshChanged();
}

void TGLCylinderBase::SetStacks(int n)
{
    m_stacks = n;
    meshChanged();
}

void TGLCylinderBase::SetLoops(int n)
{
    m_loops = n;
    meshChanged();
}

void TGLCylinder::SetTopRadius(float r)
{
    m_topRadius = r;
    meshChanged();
}

TGLMeshPtr TGLCylinderBase::Mesh() const
{
    // topRadius() is virtual: the cylinder gives its own value and the cone 0, so one builder
    // serves both.
    if (!m_mesh)
        m_mesh = meshes::frustum(m_bottomRadius, topRadius(), m_height, m_slices, m_stacks, m_loops, true, true);
    return m_mesh;
}

TGLAabb TGLCylinderBase::LocalExtent() const
{
    // The wider end decides: radii 0.5 and 2 with height 3 give x and z within 2 and y within 1.5.
    const float r = std::max(std::abs(m_bottomRadius), std::abs(topRadius()));
    const float h = std::abs(m_height) * 0.5f;
    return { { -r, -h, -r }, { r, h, r } };
}

bool TGLCylinderBase::RayCastLocal(const TGLRay& ray, float& t) const
{
    const float h = std::abs(m_height) * 0.5f;
    bool hit = false;
    float tt = 0.f;
    // The side wall and the two end discs (rings with inner radius 0) are tested in turn; hit and
    // t carry the result from one test to the next.
    raycast::nearest(raycast::frustumSide(ray, -h, m_bottomRadius, h, topRadius(), tt), tt, hit, t);
    raycast::nearest(raycast::ring(ray, -h, 0, m_bottomRadius, tt), tt, hit, t);
    raycast::nearest(raycast::ring(ray, h, 0, topRadius(), tt), tt, hit, t);
    return hit;
}

// --- TGLAnnulus --------------------------------------------------------------------------------

void TGLAnnulus::meshChanged()
{
    // As with the cylinder, all sizes are part of the mesh, so each setter has to drop it.
    m_mesh.reset();
    shapeChanged();
}

void TGLAnnulus::SetBottomRadius(float r)
{
    m_bottomRadius = r;
    meshChanged();
}

void TGLAnnulus::SetBottomInnerRadius(float r)
{
    m_bottomInner = r;
    meshChanged();
}

void TGLAnnulus::SetTopRadius(float r)
{
    m_topRadius = r;
    meshChanged();
}

void TGLAnnulus::SetTopInnerRadius(float r)
{
    m_topInner = r;
    meshChanged();
}

void TGLAnnulus::SetHeight(float h)
{
    m_height = h;
    meshChanged();
}

void TGLAnnulus::SetSlices(int n)
{
    m_slices = n;
    meshChanged();
}

TGLMeshPtr TGLAnnulus::Mesh() const
{
    if (!m_mesh)
        m_mesh = meshes::annulus(m_bottomRadius, m_bottomInner, m_topRadius, m_topInner, m_height, m_slices);
    return m_mesh;
}

TGLAabb TGLAnnulus::LocalExtent() const
{
    // Inner radii are left out, which relies on their not exceeding the outer ones.
    const float r = std::max(std::abs(m_bottomRadius), std::abs(m_topRadius));
    const float h = std::abs(m_height) * 0.5f;
    return { { -r, -h, -r }, { r, h, r } };
}

bool TGLAnnulus::RayCastLocal(const TGLRay& ray, float& t) const
{
    const float h = std::abs(m_height) * 0.5f;
    bool hit = false;
    float tt = 0.f;
    // Four surfaces make up the tube: outer wall, inner wall, then the bottom and top rings
    // between the inner and outer radius.
    raycast::nearest(raycast::frustumSide(ray, -h, m_bottomRadius, h, m_topRadius, tt), tt, hit, t);
    raycast::nearest(raycast::frustumSide(ray, -h, m_bottomInner, h, m_topInner, tt), tt, hit, t);
    raycast::nearest(raycast::ring(ray, -h, m_bottomInner, m_bottomRadius, tt), tt, hit, t);
    raycast::nearest(raycast::ring(ray, h, m_topInner, m_topRadius, tt), tt, hit, t);
    return hit;
}

// --- TGLPlane ----------------------------------------------------------------------------------

void TGLPlane::SetWidth(float w)
{
    // The mesh is common to all planes; MeshScale() carries width and height, so only the bounds
    // go stale.
    m_width = w;
    shapeChanged();
}

void TGLPlane::SetHeight(float h)
{
    m_height = h;
    shapeChanged();
}

TGLMeshPtr TGLPlane::Mesh() const
{
    return meshes::plane();
}

TGLAabb TGLPlane::LocalExtent() const
{
    const float hx = std::abs(m_width) * 0.5f, hy = std::abs(m_height) * 0.5f;
    // A box without thickness: the plane lies at z = 0, so code using the extent must cope with
    // zero depth.
    return { { -hx, -hy, 0 }, { hx, hy, 0 } };
}

bool TGLPlane::RayCastLocal(const TGLRay& ray, float& t) const
{
    return raycast::rectangle(ray, std::abs(m_width) * 0.5f, std::abs(m_height) * 0.5f, t);
}

} // namespace engine
