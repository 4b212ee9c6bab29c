// The objects a renderer's frames draw, kept from frame to frame. A frame after a change of a
// few objects looks only at those (and their subtrees), as the scene noted them: the cost of a
// small change does not grow with the objects that did not change. The whole scene is walked
// again when its shape changed (objects added, freed, reordered, shown, hidden, effects added or
// removed), when the view changed, when the scene's notes no longer reach back, or when a changed
// object came into sight, left it or lost its mesh (its place in the drawing order would move).
// Plain data: no GL.
#pragma once

#include "engine/frame_damage.h"
#include "engine/mesh.h"

#include <QMatrix4x4>
#include <QRect>
#include <QSize>
#include <QVector4D>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class TGLBaseSceneObject;
class TGLLightSource;
class TGLScene;
class TGLSkyDome;

// Objects at most this many pixels wide and high on screen are drawn with their mesh's coarse
// version, where it has one.
inline constexpr int CoarseMeshPixels = 64;

class TGLFrameObjects {
public:
    // An object in sight with a mesh, in drawing order: the mesh it is drawn with (coarse when
    // small on screen) and the pixels it may cover.
    struct Candidate {
        const TGLBaseSceneObject* object;
        TGLMeshPtr mesh;
        QRect rect;
    };

    // Brings the lists up to this frame of scene seen through view and projection into a view
    // of size. True when only the objects the scene noted as changed were looked at (their
    // places in candidates() are changed()); false when the whole scene was walked again.
    bool update(const TGLScene& scene, const QMatrix4x4& view, const QMatrix4x4& projection, QSize size);
    // Forgets the lists: the next update walks the whole scene.
    void reset();

    const std::vector<Candidate>& candidates() const { return m_candidates; }
    // What the damage tracker compares of each candidate, at the same places.
    const std::vector<TGLDrawnObject>& drawn() const { return m_drawn; }
    // The places of the candidates the last update looked at again (after a walk of everything:
    // none).
    const std::vector<size_t>& changed() const { return m_changed; }
    // Visible objects with effects (in sight or not), visible sky domes and visible lights, in
    // tree order; the lights in the order the shaders take them from (see the renderer).
    const std::vector<const TGLBaseSceneObject*>& withEffects() const { return m_withEffects; }
    const std::vector<const TGLSkyDome*>& skies() const { return m_skies; }
    const std::vector<const TGLLightSource*>& lights() const { return m_lights; }

private:
    // Empties the lists of one frame's objects (the lights are kept apart).
    void clearObjects();
    void walk(const TGLScene& scene, const QMatrix4x4& viewProjection, QSize size);
    void gather(const TGLBaseSceneObject& node, const QMatrix4x4& viewProjection, QSize size);
    void collectLights(const TGLScene& scene);
    bool refresh(const TGLScene& scene, const std::vector<TGLBaseSceneObject*>& objects,
                 const QMatrix4x4& viewProjection, QSize size);
    // Looks at one object again; false when it came into sight, left it or lost its mesh.
    bool refreshOne(const TGLBaseSceneObject& object, const QMatrix4x4& viewProjection, QSize size);
    bool refreshSubtree(const TGLBaseSceneObject& object, const QMatrix4x4& viewProjection, QSize size);
    void setFrustum(const QMatrix4x4& viewProjection);
    bool outOfSight(const TGLBaseSceneObject& object) const;
    // The candidate's mesh and pixels as drawn with viewProjection.
    Candidate place(const TGLBaseSceneObject& object, TGLMeshPtr mesh, const QMatrix4x4& viewProjection,
                    QSize size) const;

    std::vector<Candidate> m_candidates;
    std::vector<TGLDrawnObject> m_drawn;
    std::vector<size_t> m_changed;
    std::unordered_map<uint64_t, size_t> m_places; // serial -> place in m_candidates
    std::vector<const TGLBaseSceneObject*> m_withEffects;
    std::vector<const TGLSkyDome*> m_skies;
    std::vector<const TGLLightSource*> m_lights;
    std::vector<TGLBaseSceneObject*> m_noted;
    // The six planes of the view (inside: dot(plane, (p, 1)) >= 0).
    QVector4D m_frustum[6];
    // What the lists were made for.
    bool m_valid = false;
    uint64_t m_scene = 0; // its root's serial: another scene may take the same address
    uint64_t m_structure = 0, m_mark = 0;
    QMatrix4x4 m_view, m_projection;
    QSize m_size;
};

} // namespace engine
