// Lightning: a manager with the look of the bolts, and thor effects on objects, each a jagged bolt
// from its object's place to the target object's place (or, without one, to that place plus the
// manager's Target). Each step of the cadencer draws every bolt anew at random. The renderer gets
// a bolt as sprites laid close along its segments, so it shows as one unbroken stroke: a thin core
// in InnerColor and a wider glow in OuterColor's hue.
#pragma once

#include "engine/cadencer.h"
#include "engine/random.h"
#include "engine/sceneobject.h"

#include <QMetaObject>
#include <vector>

namespace engine {

class TGLBThorFX;

class TGLThorFXManager : public TGLCadencedObject {
public:
    TGLThorFXManager() = default;
    // Its effects stay on their objects and show nothing from then on.
    ~TGLThorFXManager() override;

    // Points along a bolt, at least 2 (the two ends).
    int Maxpoints() const { return m_maxpoints; }
    void SetMaxpoints(int count) { m_maxpoints = std::max(2, count); }
    // Size of the core's sprites; the glow's are four times as wide.
    float GlowSize() const { return m_glowSize; }
    void SetGlowSize(float size) { m_glowSize = size; }
    const TGLColor& InnerColor() const { return m_innerColor; }
    void SetInnerColor(const TGLColor& c) { m_innerColor = c; }
    // The glow's hue. Its alpha is not used: the glow always shows at half strength, since an
    // added colour of alpha 0 would not show at all.
    const TGLColor& OuterColor() const { return m_outerColor; }
    void SetOuterColor(const TGLColor& c) { m_outerColor = c; }
    bool Core() const { return m_core; }
    void SetCore(bool on) { m_core = on; }
    bool Glow() const { return m_glow; }
    void SetGlow(bool on) { m_glow = on; }
    // How far a bolt strays from the straight line, as a share of its length.
    float Wildness() const { return m_wildness; }
    void SetWildness(float w) { m_wildness = w; }
    // The bolt's end relative to its object's place, in world axes (used while no target object
    // is set).
    const QVector3D& Target() const { return m_target; }
    void SetTarget(const QVector3D& t) { m_target = t; }
    // The object the bolts end at, wherever it is when a bolt is made (its world place: a child
    // moves with its parent). Null: none. Forgotten when the scene frees it.
    TGLBaseSceneObject* TargetObject() const { return m_targetObject; }
    void SetTargetObject(TGLBaseSceneObject* object);
    // Disabled: bolts are neither made nor shown.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    TGLRandom& Random() { return *m_random; }
    void SetRandom(TGLRandom* random) { m_random = random ? random : &m_ownRandom; }
    const std::vector<TGLBThorFX*>& Effects() const { return m_effects; }

    // Draws every bolt anew.
    void DoProgress(double deltaTime) override;

private:
    friend class TGLBThorFX;
    int m_maxpoints = 64;
    float m_glowSize = 0.1f;
    TGLColor m_innerColor { 1.f, 1.f, 1.f, 1.f };
    TGLColor m_outerColor { 0.f, 0.f, 1.f, 0.f };
    bool m_core = true, m_glow = true;
    float m_wildness = 0.2f;
    QVector3D m_target { 0.f, 1.f, 0.f };
    TGLBaseSceneObject* m_targetObject = nullptr;
    QMetaObject::Connection m_targetWatch;
    bool m_enabled = true;
    TGLRandom m_ownRandom { 1234 };
    TGLRandom* m_random = &m_ownRandom;
    std::vector<TGLBThorFX*> m_effects;
};

class TGLBThorFX : public TGLObjectEffect {
public:
    TGLBThorFX(TGLBaseSceneObject* owner, TGLThorFXManager* manager);
    ~TGLBThorFX() override;
    const char* ClassName() const override { return "TGLBThorFX"; }
    // Null once the manager is gone.
    TGLThorFXManager* Manager() const { return m_manager; }
    // The manager's step makes the bolts; nothing to do per object.
    void DoProgress(double) override {}
    // Makes the bolt anew: Maxpoints points, the first at the object's place and the last at the
    // target object's place (or that place plus Target), the ones between strayed at random but
    // never below the lower of the two ends (a bolt does not dive under the floor it runs over).
    void Rebuild();
    // The bolt's points in world coordinates (empty before the first step).
    const std::vector<QVector3D>& Points() const { return m_points; }
    // Sprites along every segment, no farther apart than a quarter of their size.
    void CollectParticles(std::vector<TGLParticle>& out) const override;

private:
    friend class TGLThorFXManager;
    TGLThorFXManager* m_manager;
    std::vector<QVector3D> m_points;
    std::vector<QVector3D> m_offsets;
};

} // namespace engine
