#include "engine/thor_fx.h"

#include "engine/scene.h"

#include <algorithm>
#include <cmath>

namespace engine {

TGLThorFXManager::~TGLThorFXManager()
{
    QObject::disconnect(m_targetWatch);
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

void TGLThorFXManager::SetTargetObject(TGLBaseSceneObject* object)
{
    QObject::disconnect(m_targetWatch);
    m_targetObject = object;
    if (object && object->Scene())
        m_targetWatch = QObject::connect(object->Scene(), &TGLScene::objectFreed, [this](TGLBaseSceneObject* freed) {
            if (freed == m_targetObject) {
                m_targetObject = nullptr;
                QObject::disconnect(m_targetWatch);
            }
        });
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
    // The target's place now: the start button rises with its panel between two steps.
    const TGLBaseSceneObject* target = m_manager->TargetObject();
    const QVector3D line = target && target != OwnerBaseSceneObject() ? target->AbsolutePosition() - from
                                                                      : m_manager->Target();
    const float length = line.length();
    // Two directions across the line, along which the points stray.
    QVector3D across1 = QVector3D::crossProduct(line, QVector3D(0, 1, 0));
    if (across1.lengthSquared() < 1e-8f * std::max(1.f, line.lengthSquared()))
        across1 = QVector3D::crossProduct(line, QVector3D(1, 0, 0));
    across1.normalize();
    const QVector3D across2 = QVector3D::crossProduct(line, across1).normalized();
    TGLRandom& random = m_manager->Random();

    // Midpoint displacement: each middle point strays from the middle of its two neighbours by
    // half as much as the level above, so the bolt is jagged at every scale and its ends stay put.
    m_offsets.assign(size_t(n), QVector3D());
    struct Span {
        int low, high;
        float amplitude;
    };
    std::vector<Span> spans { { 0, n - 1, m_manager->Wildness() * length } };
    while (!spans.empty()) {
        const Span s = spans.back();
        spans.pop_back();
        if (s.high - s.low < 2)
            continue;
        const int mid = (s.low + s.high) / 2;
        const float a = float(random.Uniform(-1.0, 1.0)) * s.amplitude;
        const float b = float(random.Uniform(-1.0, 1.0)) * s.amplitude;
        m_offsets[size_t(mid)] = (m_offsets[size_t(s.low)] + m_offsets[size_t(s.high)]) * 0.5f + across1 * a
                                 + across2 * b;
        spans.push_back({ s.low, mid, s.amplitude * 0.5f });
        spans.push_back({ mid, s.high, s.amplitude * 0.5f });
    }
    m_points.resize(size_t(n));
    // Not below the lower end: under a floor the bolt would be hidden there and look broken.
    const float lowest = std::min(from.y(), from.y() + line.y());
    for (int i = 0; i < n; ++i) {
        QVector3D p = from + line * (float(i) / float(n - 1)) + m_offsets[size_t(i)];
        p.setY(std::max(p.y(), lowest));
        m_points[size_t(i)] = p;
    }
    // Exactly at the ends, whatever the rounding.
    m_points.front() = from;
    m_points.back() = from + line;
}

void TGLBThorFX::CollectParticles(std::vector<TGLParticle>& out) const
{
    if (!m_manager || !m_manager->Enabled() || m_points.empty())
        return;
    const TGLThorFXManager& m = *m_manager;
    // Sprites a quarter of their size apart along each segment: the soft spots then merge into
    // one stroke instead of a chain of dots, however far the points stray from each other. The
    // brightness per sprite is lowered as they overlap, so the stroke is as bright as one spot.
    const auto stroke = [&](const TGLColor& colour, float size) {
        if (!(size > 0.f))
            return;
        const float step = size * 0.25f;
        const TGLColor c(colour.red, colour.green, colour.blue, colour.alpha * 0.35f);
        out.push_back({ m_points.front(), c, size });
        for (size_t i = 1; i < m_points.size(); ++i) {
            const QVector3D a = m_points[i - 1], b = m_points[i];
            const int pieces = std::clamp(int(std::ceil((b - a).length() / step)), 1, 10000);
            for (int k = 1; k <= pieces; ++k)
                out.push_back({ a + (b - a) * (float(k) / float(pieces)), c, size });
        }
    };
    if (m.Glow()) {
        const TGLColor& o = m.OuterColor();
        stroke(TGLColor(o.red, o.green, o.blue, 0.5f), m.GlowSize() * 4.f);
    }
    if (m.Core())
        stroke(m.InnerColor(), m.GlowSize());
}

} // namespace engine
