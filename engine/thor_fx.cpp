/*
 * Builds jagged bolts and hands them out as sprites. Manager and effects point at each other: an
 * effect enters the manager's list on construction and leaves it on destruction, while a dying
 * manager clears its effects' pointers, so either may go first. Each step of an enabled manager
 * rebuilds the points and asks the scenes for a frame; CollectParticles only reads them.
 */
#include "engine/thor_fx.h"

#include "engine/scene.h"

#include <algorithm>
#include <cmath>

namespace engine {

TGLThorFXManager::~TGLThorFXManager()
{
    for (TGLBThorFX* effect : m_effects)
        effect->m_manager = nullptr;
}

void TGLThorFXManager::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    // Needed in both directions: disabling must erase the bolts from view, and enabling shows the
    // kept points again until the next step replaces them.
    for (TGLBThorFX* effect : m_effects)
        if (TGLBaseSceneObject* owner = effect->OwnerBaseSceneObject(); owner && owner->Scene())
            owner->Scene()->NotifyChange();
}

void TGLThorFXManager::DoProgress(double)
{
    if (!m_enabled)
        return;
    for (TGLBThorFX* effect : m_effects) {
        effect->Rebuild();
        if (TGLBaseSceneObject* owner = effect->OwnerBaseSceneObject(); owner && owner->Scene())
            owner->Scene()->NotifyChange();
    }
}

TGLBThorFX::TGLBThorFX(TGLBaseSceneObject* owner, TGLThorFXManager* manager)
    : TGLObjectEffect(owner), m_manager(manager)
{
    if (m_manager)
        m_manager->m_effects.push_back(this);
}

TGLBThorFX::~TGLBThorFX()
{
    if (m_manager)
        std::erase(m_manager->m_effects, this);
    if (!m_points.empty() && OwnerBaseSceneObject() && OwnerBaseSceneObject()->Scene())
        OwnerBaseSceneObject()->Scene()->NotifyChange();
}

void TGLBThorFX::Rebuild()
{
    if (!m_manager || !OwnerBaseSceneObject())
        return;
    const int n = m_manager->Maxpoints();
    const QVector3D from = OwnerBaseSceneObject()->AbsolutePosition();
    const QVector3D line = m_manager->Target();
    const float length = line.length();
    // Two directions across the line, along which the points stray.
    QVector3D across1 = QVector3D::crossProduct(line, QVector3D(0, 1, 0));
    // A line almost parallel to Y leaves no usable cross product, so X is tried instead. The
    // default Target (0, 1, 0) comes this way and gets (0, 0, -1).
    if (across1.lengthSquared() < 1e-8f * std::max(1.f, line.lengthSquared()))
        across1 = QVector3D::crossProduct(line, QVector3D(1, 0, 0));
    across1.normalize();
    const QVector3D across2 = QVector3D::crossProduct(line, across1).normalized();
    TGLRandom& random = m_manager->Random();

    // Midpoint displacement: each middle point strays from the middle of its two neighbours by
    // half as much as the level above, so the bolt is jagged at every scale and its ends stay put.
    m_offsets.assign(size_t(n), QVector3D());
    struct Span { int low, high; float amplitude; };
    // With the defaults, point 31 of 0..63 strays by up to 0.2 along each direction, and the
    // middles of the two halves by up to 0.1.
    std::vector<Span> spans{{0, n - 1, m_manager->Wildness() * length}};
    while (!spans.empty()) {
        const Span s = spans.back();
        spans.pop_back();
        // Neighbouring points have nothing between them, which ends the splitting; with two points
        // only the ends remain.
        if (s.high - s.low < 2)
            continue;
        const int mid = (s.low + s.high) / 2;
        const float a = float(random.Uniform(-1.0, 1.0)) * s.amplitude;
        const float b = float(random.Uniform(-1.0, 1.0)) * s.amplitude;
        m_offsets[size_t(mid)] = (m_offsets[size_t(s.low)] + m_offsets[size_t(s.high)]) * 0.5f + across1 * a + across2 * b;
        // Pushed only after the middle is set, so both ends of a span are final when it is popped.
        spans.push_back({s.low, mid, s.amplitude * 0.5f});
        spans.push_back({mid, s.high, s.amplitude * 0.5f});
    }
    m_points.resize(size_t(n));
    // Maxpoints is at least 2, so the divisor is never zero.
    for (int i = 0; i < n; ++i)
        m_points[size_t(i)] = from + line * (float(i) / float(n - 1)) + m_offsets[size_t(i)];
    // Exactly at the ends, whatever the rounding.
    m_points.front() = from;
    m_points.back() = from + line;
}

void TGLBThorFX::CollectParticles(std::vector<TGLParticle>& out) const
{
    if (!m_manager || !m_manager->Enabled() || m_points.empty())
        return;
    const TGLThorFXManager& m = *m_manager;
    // Glow sprites all precede the core's. With both on, 64 points give 128 sprites, by default of
    // size 0.4 and 0.1.
    if (m.Glow()) {
        const TGLColor& o = m.OuterColor();
        const TGLColor glow(o.red, o.green, o.blue, 0.5f);
        for (const QVector3D& p : m_points)
            out.push_back({p, glow, m.GlowSize() * 4.f});
    }
    if (m.Core())
        for (const QVector3D& p : m_points)
            out.push_back({p, m.InnerColor(), m.GlowSize()});
}

} // namespace engine
