// Fire: a manager holds the particles and their settings; fire effects attached to objects emit
// into it. The cadencer ages and moves the particles (the manager is a cadenced object) after the
// effects have emitted for the step. Particles live here, in world coordinates, with no GL; the
// renderer draws what CollectParticles hands it, as additive sprites that are never picked.
//
// A particle's colour runs from InnerColor at birth to OuterColor at the end of its life, and its
// size shrinks to half. FireEvaporation is the share of its speed a particle loses in four
// seconds (slow enough for a burst to spread wide, quick enough for flames to stay low); FireDir
// accelerates every particle (flames rise); InitialDir is the speed it is born with, give or take
// a little.
#pragma once

#include "engine/cadencer.h"
#include "engine/random.h"
#include "engine/sceneobject.h"

#include <QMetaObject>
#include <vector>

namespace engine {

class TGLBFireFX;

struct TGLFireParticle {
    QVector3D position;
    QVector3D velocity;
    float age = 0.f;
    float life = 1.f;
    float size = 1.f;
};

class TGLFireFXManager : public TGLCadencedObject {
public:
    TGLFireFXManager();
    // Its effects stay on their objects and emit nothing from then on.
    ~TGLFireFXManager() override;

    // The most particles alive at once; a system at its maximum emits nothing more. Lowering it
    // drops the particles beyond the new maximum.
    int MaxParticles() const { return m_maxParticles; }
    void SetMaxParticles(int count);
    // Diameter of new particles in world units.
    float ParticleSize() const { return m_particleSize; }
    void SetParticleSize(float size) { m_particleSize = size; }
    const TGLColor& InnerColor() const { return m_innerColor; }
    void SetInnerColor(const TGLColor& c) { m_innerColor = c; }
    const TGLColor& OuterColor() const { return m_outerColor; }
    void SetOuterColor(const TGLColor& c) { m_outerColor = c; }
    // Brightness of the particles: their alpha is scaled by it (up to 1).
    float FireDensity() const { return m_fireDensity; }
    void SetFireDensity(float density) { m_fireDensity = density; }
    // Share of a particle's speed lost in four seconds, 0 to 1.
    float FireEvaporation() const { return m_fireEvaporation; }
    void SetFireEvaporation(float evaporation) { m_fireEvaporation = evaporation; }
    // Seconds a particle lives.
    float ParticleLife() const { return m_particleLife; }
    void SetParticleLife(float seconds) { m_particleLife = seconds; }
    // Particles are born anywhere within this distance of their effect's object.
    float FireRadius() const { return m_fireRadius; }
    void SetFireRadius(float radius) { m_fireRadius = radius; }
    // With the interval in use, each effect emits one particle every ParticleInterval seconds;
    // without it, one particle each step.
    double ParticleInterval() const { return m_particleInterval; }
    void SetParticleInterval(double seconds) { m_particleInterval = seconds; }
    bool UseInterval() const { return m_useInterval; }
    void SetUseInterval(bool on) { m_useInterval = on; }
    // Acceleration of every particle, units per second squared.
    const QVector3D& FireDir() const { return m_fireDir; }
    void SetFireDir(const QVector3D& d) { m_fireDir = d; }
    // Speed of a new particle, units per second.
    const QVector3D& InitialDir() const { return m_initialDir; }
    void SetInitialDir(const QVector3D& d) { m_initialDir = d; }
    // Where explosions start: this object's place; without one, the first effect's object; without
    // that, the origin. Forgotten when the object is freed.
    TGLBaseSceneObject* Reference() const { return m_reference; }
    void SetReference(TGLBaseSceneObject* object);
    // Disabled: no new particles from the effects; those alive go on (a burst finishes).
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    // Paused: nothing moves, ages or is emitted.
    bool Paused() const { return m_paused; }
    void SetPaused(bool on) { m_paused = on; }
    // The source of randomness (the manager's own one unless set); must outlive the manager.
    TGLRandom& Random() { return *m_random; }
    void SetRandom(TGLRandom* random) { m_random = random ? random : &m_ownRandom; }

    const std::vector<TGLFireParticle>& Particles() const { return m_particles; }
    int ParticleCount() const { return int(m_particles.size()); }
    // Places left before the maximum.
    int FreeParticles() const { return std::max(0, m_maxParticles - ParticleCount()); }
    // Removes every particle.
    void ClearParticles();

    // A burst at the reference point: count particles (all free ones when below 0) in random
    // directions at speeds between minSpeed and maxSpeed, living ParticleLife * lifeBoost.
    void IsotropicExplosion(float minSpeed, float maxSpeed, float lifeBoost, int count = -1);
    // The same in the plane of two vectors: directions cos(a) * ringX + sin(a) * ringY.
    void RingExplosion(float minSpeed, float maxSpeed, float lifeBoost, const QVector3D& ringX, const QVector3D& ringY,
                       int count = -1);

    // Ages, accelerates, slows and moves the particles; the dead ones go.
    void DoProgress(double deltaTime) override;

    // The particles as the renderer draws them, appended to out.
    void CollectParticles(std::vector<TGLParticle>& out) const;
    const std::vector<TGLBFireFX*>& Effects() const { return m_effects; }

private:
    friend class TGLBFireFX;
    // One new particle at a point with a speed; false when the system is full.
    bool spawn(const QVector3D& at, const QVector3D& velocity, float life);
    QVector3D referencePoint() const;
    // Tells the viewers of the scene the particles are in that they moved.
    void notifyChange() const;

    int m_maxParticles = 256;
    float m_particleSize = 1.f;
    TGLColor m_innerColor { 1.f, 1.f, 0.5f, 1.f };
    TGLColor m_outerColor { 1.f, 0.5f, 0.f, 0.f };
    float m_fireDensity = 1.f;
    float m_fireEvaporation = 0.86f;
    float m_particleLife = 3.f;
    float m_fireRadius = 1.f;
    double m_particleInterval = 0.1;
    bool m_useInterval = true;
    QVector3D m_fireDir { 0.f, 0.2f, 0.f };
    QVector3D m_initialDir { 0.f, 0.2f, 0.f };
    TGLBaseSceneObject* m_reference = nullptr;
    QMetaObject::Connection m_referenceWatch;
    bool m_enabled = true;
    bool m_paused = false;
    TGLRandom m_ownRandom;
    TGLRandom* m_random = &m_ownRandom;
    std::vector<TGLFireParticle> m_particles;
    std::vector<TGLBFireFX*> m_effects;
};

// A fire on an object: emits its manager's particles from the object's place.
class TGLBFireFX : public TGLObjectEffect {
public:
    TGLBFireFX(TGLBaseSceneObject* owner, TGLFireFXManager* manager);
    ~TGLBFireFX() override;
    const char* ClassName() const override { return "TGLBFireFX"; }
    // Null once the manager is gone.
    TGLFireFXManager* Manager() const { return m_manager; }
    // Emits what the interval allows in deltaTime seconds, while the manager is enabled.
    void DoProgress(double deltaTime) override;
    // The manager's particles, handed out by its first effect only (several effects, one set).
    void CollectParticles(std::vector<TGLParticle>& out) const override;

private:
    friend class TGLFireFXManager;
    TGLFireFXManager* m_manager;
    double m_sinceLast = 0.0;
};

} // namespace engine
