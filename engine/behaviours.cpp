#include "engine/behaviours.h"

#include <algorithm>
#include <cmath>

namespace engine {

double TGLDamping::Apply(double speed, double step) const
{
    const double s = std::abs(speed);
    const double slowed = s - (s * (s * Quadratic + Linear) + Constant) * step;
    // A damping never drives a speed through zero into the other direction.
    if (!(slowed > 0.0))
        return 0.0;
    return std::copysign(std::min(slowed, s), speed);
}

void TGLBInertia::SetMass(double mass)
{
    if (mass > 0.0 && std::isfinite(mass))
        m_mass = mass;
}

void TGLBInertia::ApplyTorque(double deltaTime, double turnTorque, double rollTorque, double pitchTorque)
{
    m_turnSpeed += turnTorque * deltaTime / m_mass;
    m_rollSpeed += rollTorque * deltaTime / m_mass;
    m_pitchSpeed += pitchTorque * deltaTime / m_mass;
}

void TGLBInertia::ApplyForce(double deltaTime, const QVector3D& force)
{
    m_translationSpeed += force * float(deltaTime / m_mass);
}

void TGLBInertia::DoProgress(double deltaTime)
{
    if (!(deltaTime > 0.0) || !std::isfinite(deltaTime))
        return;
    TGLBaseSceneObject* object = OwnerBaseSceneObject();
    // Equal sub-steps no longer than MaxStep: a long frame (a busy machine) takes the same path
    // as many short ones, and a strong damping cannot overshoot within one step.
    const int steps = int(std::min(1e6, std::ceil(deltaTime / MaxStep - 1e-9)));
    const double step = deltaTime / std::max(1, steps);
    QVector3D move;
    double turn = 0.0, pitch = 0.0, roll = 0.0;
    const bool damped = m_translationDamping != TGLDamping() || m_rotationDamping != TGLDamping();
    for (int i = 0; i < std::max(1, steps); ++i) {
        move += m_translationSpeed * float(step);
        turn += m_turnSpeed * step;
        pitch += m_pitchSpeed * step;
        roll += m_rollSpeed * step;
        if (!damped) {
            // Undamped speeds stay as they are: the rest of the frame in one go.
            const double rest = deltaTime - step * (i + 1);
            move += m_translationSpeed * float(rest);
            turn += m_turnSpeed * rest;
            pitch += m_pitchSpeed * rest;
            roll += m_rollSpeed * rest;
            break;
        }
        const double s = m_translationSpeed.length();
        if (s > 0.0)
            m_translationSpeed *= float(m_translationDamping.Apply(s, step) / s);
        m_turnSpeed = m_rotationDamping.Apply(m_turnSpeed, step);
        m_pitchSpeed = m_rotationDamping.Apply(m_pitchSpeed, step);
        m_rollSpeed = m_rotationDamping.Apply(m_rollSpeed, step);
    }
    if (!object)
        return;
    if (!move.isNull())
        object->Translate(move);
    if (turn != 0.0)
        object->Turn(float(turn));
    if (pitch != 0.0)
        object->Pitch(float(pitch));
    if (roll != 0.0)
        object->Roll(float(roll));
}

TGLBInertia& GetOrCreateInertia(TGLBaseSceneObject& object)
{
    if (auto* inertia = object.FindBehaviour<TGLBInertia>())
        return *inertia;
    return *object.AddNewBehaviour<TGLBInertia>();
}

} // namespace engine
