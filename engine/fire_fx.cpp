/*
 * Simulates fire as one particle list per manager. Effects add to it through spawn, the manager's
 * DoProgress ages and moves what is there, and CollectParticles turns it into coloured sprites.
 * Manager and effects hold plain pointers to each other, so each destructor clears the other
 * side's. Changes are announced through notifyChange, which needs a reference object or an
 * effect's owner to find the scene.
 */
#include "engine/fire_fx.h"

#include "engine/scene.h"

#include <algorithm>
#include <cmath>

namespace engine {

TGLFireFXManager::TGLFireFXManager() = default;

TGLFireFXManager::~TGLFireFXManager()
{
    // The connected lambda captures this manager, so it must not outlive it.
    QObject::disconnect(m_referenceWatch);
    for (TGLBFireFX* effect : m_effects)
        effect->m_manager = nullptr;
}

void TGLFireFXManager::SetMaxParticles(int count)
{
    m_maxParticles = std::max(0, count);
    if (int(m_particles.size()) > m_maxParticles) {
        // Cuts from the end of the list, which is not by age, because DoProgress moves particles
        // around.
        m_particles.resize(size_t(m_maxParticles));
        notifyChange();
    }
}

void TGLFireFXManager::SetReference(TGLBaseSceneObject* object)
{
    QObject::disconnect(m_referenceWatch);
    m_reference = object;
    if (object && object->Scene())
        m_referenceWatch = QObject::connect(object->Scene(), &TGLScene::objectFreed, [this](TGLBaseSceneObject* freed) {
            // The signal reports whichever object was freed, so other objects must be passed over.
            if (freed == m_reference) {
                m_reference = nullptr;
                QObject::disconnect(m_referenceWatch);
            }
        });
}

void TGLFireFXManager::ClearParticles()
{
    if (m_particles.empty())
        return;
    m_particles.clear();
    notifyChange();
}

bool TGLFireFXManager::spawn(const QVector3D& at, const QVector3D& velocity, float life)
{
    if (int(m_particles.size()) >= m_maxParticles)
        return false;
    // The least life of a millisecond keeps age / life in CollectParticles from dividing by zero.
    // Size is fixed at birth; later SetParticleSize calls leave living particles as they are.
    m_particles.push_back({ at, velocity, 0.f, std::max(life, 1e-3f), m_particleSize });
    return true;
}

QVector3D TGLFireFXManager::referencePoint() const
{
    if (m_reference)
        return m_reference->AbsolutePosition();
    if (!m_effects.empty() && m_effects.front()->OwnerBaseSceneObject())
        return m_effects.front()->OwnerBaseSceneObject()->AbsolutePosition();
    return {};
}

void TGLFireFXManager::IsotropicExplosion(float minSpeed, float maxSpeed, float lifeBoost, int count)
{
    const int n = count < 0 ? FreeParticles() : std::min(count, FreeParticles());
    const QVector3D at = referencePoint();
    for (int i = 0; i < n; ++i)
        spawn(at, m_random->UnitVector() * float(m_random->Uniform(minSpeed, maxSpeed)), m_particleLife * lifeBoost);
    if (n > 0)
        notifyChange();
}

void TGLFireFXManager::RingExplosion(float minSpeed, float maxSpeed, float lifeBoost, const QVector3D& ringX,
                                     const QVector3D& ringY, int count)
{
    const int n = count < 0 ? FreeParticles() : std::min(count, FreeParticles());
    const QVector3D at = referencePoint();
    for (int i = 0; i < n; ++i) {
        const double a = m_random->Uniform(0.0, 2.0 * M_PI);
        QVector3D direction = ringX * float(std::cos(a)) + ringY * float(std::sin(a));
        // Without this, ring vectors of unequal length would change the speed as well as the
        // direction.
        direction.normalize();
        spawn(at, direction * float(m_random->Uniform(minSpeed, maxSpeed)), m_particleLife * lifeBoost);
    }
    if (n > 0)
        notifyChange();
}

void TGLFireFXManager::DoProgress(double deltaTime)
{
    // The negated comparison also turns away a NaN delta.
    if (m_paused || m_particles.empty() || !(deltaTime > 0.0) || !std::isfinite(deltaTime))
        return;
    const float dt = float(deltaTime);
    // A power of the elapsed time makes the loss independent of how time is cut into steps. At
    // 0.86 a particle keeps 0.14 of its speed after four seconds and 0.14^(1/4), about 0.61, after
    // one.
    const float keep = float(std::pow(1.0 - std::clamp(double(m_fireEvaporation), 0.0, 0.999), deltaTime / 4.0));
    const QVector3D accelerate = m_fireDir * dt;
    // Order does not matter to additive sprites: the dead are swapped out.
    for (size_t i = 0; i < m_particles.size();) {
        TGLFireParticle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The index stays put, so the particle moved into this slot is still advanced in this
            // step.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        p.velocity = (p.velocity + accelerate) * keep;
        p.position += p.velocity * dt;
        ++i;
    }
    notifyChange();
}

void TGLFireFXManager::CollectParticles(std::vector<TGLParticle>& out) const
{
    const float brightness = std::clamp(m_fireDensity, 0.f, 1.f);
    const TGLColor& a = m_innerColor;
    const TGLColor& b = m_outerColor;
    out.reserve(out.size() + m_particles.size());
    for (const TGLFireParticle& p : m_particles) {
        // With the default colours and life 3, a particle aged 1.5 has k = 0.5: alpha 0.5 and
        // three quarters of its size.
        const float k = std::clamp(p.age / p.life, 0.f, 1.f);
        const TGLColor c(a.red + (b.red - a.red) * k, a.green + (b.green - a.green) * k, a.blue + (b.blue - a.blue) * k,
                         (a.alpha + (b.alpha - a.alpha) * k) * brightness);
        out.push_back({ p.position, c, p.size * (1.f - 0.5f * k) });
    }
}

void TGLFireFXManager::notifyChange() const
{
    // Looks in the same order as referencePoint; with neither object, nobody is told.
    const TGLBaseSceneObject* object = m_reference;
    if (!object && !m_effects.empty())
        object = m_effects.front()->OwnerBaseSceneObject();
    if (object && object->Scene())
        object->Scene()->NotifyChange();
}

TGLBFireFX::TGLBFireFX(TGLBaseSceneObject* owner, TGLFireFXManager* manager)
    : TGLObjectEffect(owner), m_manager(manager)
{
    if (m_manager)
        m_manager->m_effects.push_back(this);
}

TGLBFireFX::~TGLBFireFX()
{
    if (m_manager) {
        std::erase(m_manager->m_effects, this);
        // Its particles are no longer handed out once no effect is left: show that.
        if (m_manager->m_effects.empty() && !m_manager->m_particles.empty() && OwnerBaseSceneObject()
            && OwnerBaseSceneObject()->Scene())
            OwnerBaseSceneObject()->Scene()->NotifyChange();
    }
}

void TGLBFireFX::DoProgress(double deltaTime)
{
    TGLFireFXManager* m = m_manager;
    if (!m || !m->m_enabled || m->m_paused || !(deltaTime > 0.0) || !std::isfinite(deltaTime))
        return;
    int count = 1;
    if (m->m_useInterval) {
        m_sinceLast += deltaTime;
        const double interval = std::max(m->m_particleInterval, 1e-4);
        // With interval 0.1 and 0.25 seconds saved up, two particles are due and 0.05 is carried
        // to the next step. The cap at the free places also keeps the conversion to int in range
        // after a long delta.
        count = int(std::min(double(m->FreeParticles()), std::floor(m_sinceLast / interval)));
        m_sinceLast -= count * interval;
        // A full system does not save up particles for later.
        m_sinceLast = std::min(m_sinceLast, interval);
    }
    const QVector3D at = OwnerBaseSceneObject()->AbsolutePosition();
    TGLRandom& random = m->Random();
    for (int i = 0; i < count; ++i) {
        const QVector3D place = at + random.InBall(m->m_fireRadius);
        const QVector3D speed = m->m_initialDir + random.InBall(0.2f);
        // Lives vary between 75 and 100 percent of ParticleLife, so particles born together do not
        // die together. The break matters without the interval, where count is 1 even if the
        // system is full.
        if (!m->spawn(place, speed, m->m_particleLife * float(random.Uniform(0.75, 1.0))))
            break;
    }
    if (count > 0)
        m->notifyChange();
}

void TGLBFireFX::CollectParticles(std::vector<TGLParticle>& out) const
{
    // Additive sprites handed out twice would look twice as bright. When the first effect goes,
    // the next in the list takes over.
    if (m_manager && !m_manager->m_effects.empty() && m_manager->m_effects.front() == this)
        m_manager->CollectParticles(out);
}

} // namespace engine
