// A test effect that hands out the particles it is given, for the renderer's tests.
#pragma once

#include "engine/scene.h"
#include "engine/sceneobject.h"

#include <utility>
#include <vector>

class Sparks : public engine::TGLObjectEffect {
public:
    using engine::TGLObjectEffect::TGLObjectEffect;
    void DoProgress(double) override {}
    void CollectParticles(std::vector<engine::TGLParticle>& out) const override
    {
        out.insert(out.end(), m_particles.begin(), m_particles.end());
    }
    // New particles; the scene hears of it, as effects tell it of every change.
    void Set(std::vector<engine::TGLParticle> particles)
    {
        m_particles = std::move(particles);
        OwnerBaseSceneObject()->Scene()->NotifyChange();
    }
    // Moves every particle by the same step.
    void Move(const QVector3D& step)
    {
        for (engine::TGLParticle& p : m_particles)
            p.position += step;
        OwnerBaseSceneObject()->Scene()->NotifyChange();
    }

private:
    std::vector<engine::TGLParticle> m_particles;
};
