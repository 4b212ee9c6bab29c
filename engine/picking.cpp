/*
 * Turns rays and screen rectangles into scene objects. The three queries each hand a visitor to
 * one depth-first walk, which passes over hidden subtrees; the visitor keeps its best hit or its
 * list in the caller's locals, so nothing is stored between calls. The two ray queries first
 * reject by world bounding sphere, then cast the ray in the object's own coordinates. The
 * rectangle query projects the corners of the extent box instead and does not test the surface.
 */
#include "engine/picking.h"

#include "engine/camera.h"
#include "engine/scene.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// World bounding sphere of an object's extent.
struct Bounds {
    QVector3D center;
    float radius;
};

Bounds worldBounds(const TGLBaseSceneObject& object)
{
    const QVector4D& s = object.WorldBoundingSphere();
    return { s.toVector3D(), s.w() };
}

// Calls visit(object) for every visible, pickable object with an extent, depth first in drawing
// order.
template<class Visit>
void forEachPickable(const TGLBaseSceneObject& node, Visit& visit)
{
    for (const TGLBaseSceneObject* child : node.children()) {
        if (!child->Visible())
            continue;
        // The walk still goes below an object that is not pickable or has a negative radius, since
        // its children may be picked.
        if (child->IsPickable() && child->WorldBoundingSphere().w() >= 0)
            visit(*child);
        forEachPickable(*child, visit);
    }
}

// A world ray in the object's own coordinates, with the same parameter t.
TGLRay toLocal(const TGLBaseSceneObject& object, const TGLRay& ray)
{
    // The direction keeps the length the inverse gives it: for an object scaled by 2 a unit
    // direction becomes 0.5 long, so a surface 3 local units away is met at t = 6, its world
    // distance.
    const QMatrix4x4& inv = object.InvAbsoluteMatrix();
    return { inv.map(ray.origin), inv.mapVector(ray.direction) };
}

} // namespace

std::optional<TGLPickHit> RayCastScene(const TGLScene& scene, const TGLRay& ray, float maxDistance)
{
    std::optional<TGLPickHit> best;
    auto visit = [&](const TGLBaseSceneObject& object) {
        const Bounds b = worldBounds(object);
        const QVector3D v = b.center - ray.origin;
        const float along = QVector3D::dotProduct(v, ray.direction);
        // The squared distance from centre to line comes by Pythagoras, which needs a unit
        // direction: v = (3, 0, 4) with a ray along z gives 25 - 16 = 9, a miss for radius 2.
        if (along < -b.radius || v.lengthSquared() - along * along > b.radius * b.radius)
            return;
        if (best && along - b.radius > best->distance)
            return;
        float t;
        if (object.HasInverse() && object.RayCastLocal(toLocal(object, ray), t) && t <= maxDistance
            && (!best || t < best->distance))
            best = TGLPickHit { const_cast<TGLBaseSceneObject*>(&object), t };
    };
    forEachPickable(*scene.root(), visit);
    return best;
}

TGLBaseSceneObject* PickObjectAt(const TGLScene& scene, const TGLCamera& camera, QSize viewport, QPoint pixel)
{
    // Nine sight lines through the centres of the 3 x 3 box.
    TGLRay rays[9];
    // i % 3 gives the column and i / 3 the row, so i = 4 is the middle; the 0.5 moves to the
    // pixel's centre. For pixel (10, 20), i = 0 aims at (9.5, 19.5).
    for (int i = 0; i < 9; ++i)
        rays[i] = camera.RayThroughPixel(viewport,
                                         QPointF(pixel.x() + (i % 3) - 1 + 0.5, pixel.y() + (i / 3) - 1 + 0.5));
    const TGLRay& centre = rays[4];
    // Angle of the box seen from the eye: its corner rays spread this far from the centre ray,
    // per unit of distance. One bounding-sphere test against this cone rejects most objects.
    float spread = 0.f;
    for (const TGLRay& r : rays) {
        const float c = std::clamp(QVector3D::dotProduct(r.direction, centre.direction), -1.f, 1.f);
        spread = std::max(spread, std::tan(std::acos(c)));
    }
    spread += 1e-4f;
    const bool ortho = camera.CameraStyle() == csOrthogonal;
    const float maxDistance = camera.DepthOfView() * 2;

    TGLBaseSceneObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    auto visit = [&](const TGLBaseSceneObject& object) {
        const Bounds b = worldBounds(object);
        const QVector3D v = b.center - centre.origin;
        const float along = QVector3D::dotProduct(v, centre.direction);
        if (along < -b.radius || along - b.radius > bestDistance)
            return;
        // Parallel rays have no spread, so an orthogonal view takes a fixed margin; otherwise the
        // margin grows with distance: 100 units away, a spread of 0.01 adds about 1.
        const float reach = b.radius + (ortho ? 2.f : std::max(along, 0.f) * spread + 1e-3f);
        if (v.lengthSquared() - along * along > reach * reach || !object.HasInverse())
            return;
        for (const TGLRay& ray : rays) {
            float t;
            if (object.RayCastLocal(toLocal(object, ray), t) && t < bestDistance && t <= maxDistance) {
                bestDistance = t;
                best = const_cast<TGLBaseSceneObject*>(&object);
            }
        }
    };
    forEachPickable(*scene.root(), visit);
    return best;
}

std::vector<TGLPickHit> PickObjectsInRect(const TGLScene& scene, const TGLCamera& camera, QSize viewport, QRect rect,
                                          int maxCount)
{
    const QRectF area = QRectF(rect).normalized();
    const QMatrix4x4 view = camera.ViewMatrix();
    const QMatrix4x4 viewProjection = camera.ProjectionMatrix(viewport) * view;
    const QVector3D eye = camera.EyePosition();
    const float w = viewport.width(), h = viewport.height();

    std::vector<TGLPickHit> hits;
    auto visit = [&](const TGLBaseSceneObject& object) {
        const TGLAabb extent = object.LocalExtent();
        const QMatrix4x4& m = object.AbsoluteMatrix();
        float left = std::numeric_limits<float>::max(), right = -left, top = left, bottom = -left;
        int inFront = 0;
        for (int corner = 0; corner < 8; ++corner) {
            const QVector4D clip = viewProjection * QVector4D(m.map(extent.corner(corner)), 1.f);
            // Dividing by a w of zero or less would fail or mirror the corner, so only corners
            // before the eye count.
            if (clip.w() <= 1e-6f)
                continue;
            ++inFront;
            // From -1..1 to pixels, with y turned over: in an 800 x 600 view, (0.5, 0.5) becomes
            // (600, 150).
            const float x = (clip.x() / clip.w() + 1.f) * 0.5f * w;
            const float y = (1.f - clip.y() / clip.w()) * 0.5f * h;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        if (inFront == 0)
            return;
        if (right < area.left() || left > area.right() || bottom < area.top() || top > area.bottom())
            return;
        hits.push_back({ const_cast<TGLBaseSceneObject*>(&object), (m.map(extent.center()) - eye).length() });
    };
    forEachPickable(*scene.root(), visit);
    std::stable_sort(hits.begin(), hits.end(),
                     [](const TGLPickHit& a, const TGLPickHit& b) { return a.distance < b.distance; });
    // A negative maxCount also ends up here and gives an empty list.
    if (int(hits.size()) > maxCount)
        hits.resize(size_t(std::max(0, maxCount)));
    return hits;
}

} // namespace engine
