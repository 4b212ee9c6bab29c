/*
 * Keeps the lists of what a frame draws and brings them up to date at the lowest cost it can.
 * update first tries refresh, which rewrites the entries of noted objects in place; if that cannot
 * keep the drawing order, walk rebuilds everything from the scene tree. m_candidates and m_drawn
 * run in parallel, and m_places maps a serial to the place in both, so the three have to change
 * together. The lists hold plain pointers to scene objects and therefore rely on the scene's
 * structure count to tell when to rebuild.
 */
#include "engine/frame_objects.h"

#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/skydome.h"

#include <algorithm>

namespace engine {

void TGLFrameObjects::reset()
{
    m_valid = false;
    clearObjects();
    m_lights.clear();
}

// The parallel lists are emptied together, as a place left in m_places would point into a list
// that no longer has it.
void TGLFrameObjects::clearObjects()
{
    m_candidates.clear();
    m_drawn.clear();
    m_changed.clear();
    m_places.clear();
    m_withEffects.clear();
    m_skies.clear();
}

bool TGLFrameObjects::update(const TGLScene& scene, const QMatrix4x4& view, const QMatrix4x4& projection, QSize size)
{
    const QMatrix4x4 viewProjection = projection * view;
    m_changed.clear();
    m_noted.clear();
    const bool same = m_valid && m_scene == scene.root()->Serial() && m_structure == scene.StructureChanges()
                      && m_view == view && m_projection == projection && m_size == size;
    // The order of the conditions matters: ChangedSince fills m_noted before refresh reads it. A
    // refresh that gives up halfway leaves mixed entries and places in m_changed, which the walk
    // below clears.
    if (same && scene.ChangedSince(m_mark, m_noted) && refresh(scene, m_noted, viewProjection, size)) {
        m_mark = scene.ChangeMark();
        return true;
    }
    walk(scene, viewProjection, size);
    m_valid = true;
    m_scene = scene.root()->Serial();
    m_structure = scene.StructureChanges();
    m_mark = scene.ChangeMark();
    m_view = view;
    m_projection = projection;
    m_size = size;
    return false;
}

void TGLFrameObjects::walk(const TGLScene& scene, const QMatrix4x4& viewProjection, QSize size)
{
    clearObjects();
    // gather tests objects against these planes, so they come first. refresh can go on using them,
    // because it runs only while view and projection are unchanged.
    setFrustum(viewProjection);
    gather(*scene.root(), viewProjection, size);
    collectLights(scene);
}

// Goes depth first, parents before children. A hidden object cuts off its whole subtree, while one
// that is out of sight or has no mesh does not. The starting node itself is not listed.
void TGLFrameObjects::gather(const TGLBaseSceneObject& node, const QMatrix4x4& viewProjection, QSize size)
{
    for (const TGLBaseSceneObject* child : node.children()) {
        if (!child->Visible())
            continue;
        // Effects show wherever their particles are, also when their object is out of sight.
        if (!child->Effects().empty())
            m_withEffects.push_back(child);
        TGLMeshPtr mesh = child->Mesh();
        if (!mesh) {
            if (const auto* sky = dynamic_cast<const TGLSkyDome*>(child))
                m_skies.push_back(sky);
        } else if (!mesh->indices.empty() && !outOfSight(*child)) {
            // The size before push_back is the place the candidate is about to get.
            m_places.emplace(child->Serial(), m_candidates.size());
            m_candidates.push_back(place(*child, std::move(mesh), viewProjection, size));
            const Candidate& c = m_candidates.back();
            // Records the mesh place chose, so a switch between fine and coarse counts as a
            // difference for the damage tracker.
            m_drawn.push_back({ child->Serial(), child->ChangeCount(), c.mesh.get(), child->AbsoluteMatrix(), c.rect });
        }
        if (!child->children().empty())
            gather(*child, viewProjection, size);
    }
}

void TGLFrameObjects::collectLights(const TGLScene& scene)
{
    // Lights anywhere below a visible path light the scene, in the order of this walk.
    m_lights.clear();
    // Nodes are taken from the back, so everything below cameras() is listed before anything below
    // the root.
    std::vector<const TGLBaseSceneObject*> stack { scene.root(), scene.cameras() };
    while (!stack.empty()) {
        const TGLBaseSceneObject* node = stack.back();
        stack.pop_back();
        for (const TGLBaseSceneObject* child : node->children()) {
            if (!child->Visible())
                continue;
            if (!child->children().empty())
                stack.push_back(child);
            if (const auto* light = dynamic_cast<const TGLLightSource*>(child))
                m_lights.push_back(light);
        }
    }
}

// Rewrites the entries of the noted objects and their subtrees. False means an object would enter
// or leave the list, which only a walk can put right. The lists of lights, skies and effects are
// not touched.
bool TGLFrameObjects::refresh(const TGLScene& scene, const std::vector<TGLBaseSceneObject*>& objects,
                              const QMatrix4x4& viewProjection, QSize size)
{
    // update passes m_noted itself as objects, so this also sorts and thins out what the loop
    // below runs over.
    std::vector<TGLBaseSceneObject*>& noted = m_noted;
    std::sort(noted.begin(), noted.end());
    noted.erase(std::unique(noted.begin(), noted.end()), noted.end());
    for (const TGLBaseSceneObject* object : objects) {
        // Only objects on a visible path below the root are drawn (the root's own flag aside).
        const TGLBaseSceneObject* top = object;
        bool shown = true;
        // Stops at the node without a parent, so the flag of that topmost node is not looked at.
        // An object whose topmost node is not this scene's root is skipped.
        for (; top->Parent(); top = top->Parent())
            shown = shown && top->Visible();
        if (!shown || top != scene.root())
            continue;
        if (object != scene.root() && !refreshOne(*object, viewProjection, size))
            return false;
        // Descendants are placed by matrices that include this object's moves, so they may have
        // moved with it.
        if (!refreshSubtree(*object, viewProjection, size))
            return false;
    }
    // An object noted along with its ancestor is refreshed twice and its place listed twice.
    std::sort(m_changed.begin(), m_changed.end());
    m_changed.erase(std::unique(m_changed.begin(), m_changed.end()), m_changed.end());
    return true;
}

bool TGLFrameObjects::refreshSubtree(const TGLBaseSceneObject& object, const QMatrix4x4& viewProjection, QSize size)
{
    for (const TGLBaseSceneObject* child : object.children())
        if (child->Visible()
            && (!refreshOne(*child, viewProjection, size) || !refreshSubtree(*child, viewProjection, size)))
            return false;
    return true;
}

// Two outcomes keep the order: the object was not listed and still does not belong there, or it
// was and is rewritten at its old place. The other two return false.
bool TGLFrameObjects::refreshOne(const TGLBaseSceneObject& object, const QMatrix4x4& viewProjection, QSize size)
{
    TGLMeshPtr mesh = object.Mesh();
    const bool drawable = mesh && !mesh->indices.empty() && !outOfSight(object);
    const auto at = m_places.find(object.Serial());
    if (at == m_places.end())
        return !drawable;
    if (!drawable)
        return false;
    const size_t i = at->second;
    m_candidates[i] = place(object, std::move(mesh), viewProjection, size);
    const Candidate& c = m_candidates[i];
    m_drawn[i] = { object.Serial(), object.ChangeCount(), c.mesh.get(), object.AbsoluteMatrix(), c.rect };
    m_changed.push_back(i);
    return true;
}

// Without a known extent the object may cover anything, so it gets the whole view.
TGLFrameObjects::Candidate TGLFrameObjects::place(const TGLBaseSceneObject& object, TGLMeshPtr mesh,
                                                  const QMatrix4x4& viewProjection, QSize size) const
{
    const TGLAabb extent = object.LocalExtent();
    const QRect rect = extent.empty() ? QRect(QPoint(), size)
                                      : TGLFrameDamage::ScreenRect(viewProjection * object.AbsoluteMatrix(), extent.min,
                                                                   extent.max, size);
    // Small on screen, a shape with a coarse mesh looks the same with it.
    if (mesh->coarse && std::max(rect.width(), rect.height()) <= CoarseMeshPixels)
        mesh = mesh->coarse;
    return { &object, std::move(mesh), rect };
}

// A point is in view when -w <= x <= w, and likewise for y and z. That makes w + x >= 0 and w - x
// >= 0, so each pair of planes is the last row plus and minus one of the others.
void TGLFrameObjects::setFrustum(const QMatrix4x4& m)
{
    const QVector4D rows[4] = { m.row(0), m.row(1), m.row(2), m.row(3) };
    for (int i = 0; i < 3; ++i) {
        m_frustum[2 * i] = rows[3] + rows[i];
        m_frustum[2 * i + 1] = rows[3] - rows[i];
    }
    // With normals of length one, the plane equation gives a distance that can be compared with a
    // sphere's radius.
    for (QVector4D& plane : m_frustum)
        plane /= plane.toVector3D().length();
}

// A negative radius marks a sphere that cannot be tested, and the object counts as in sight. At
// distance -3 from a plane, a radius of 2 is out and a radius of 4 is not. A sphere near a corner
// of the view may pass although it is outside, which only costs drawing.
bool TGLFrameObjects::outOfSight(const TGLBaseSceneObject& object) const
{
    const QVector4D& sphere = object.WorldBoundingSphere();
    if (sphere.w() < 0)
        return false;
    for (const QVector4D& plane : m_frustum)
        if (QVector3D::dotProduct(plane.toVector3D(), sphere.toVector3D()) + plane.w() < -sphere.w())
            return true;
    return false;
}

} // namespace engine
