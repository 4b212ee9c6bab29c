// Behaviours: things that move an object over time, advanced by the cadencer each step.
#pragma once

#include "engine/sceneobject.h"

namespace engine {

// How a speed slows down by itself: each second it loses Constant + Linear * s + Quadratic * s^2
// of its magnitude s, never crossing zero.
struct TGLDamping {
    double Constant = 0.0, Linear = 0.0, Quadratic = 0.0;
    bool operator==(const TGLDamping&) const = default;
    // The magnitude of a speed after step seconds, for steps of at most MaxStep seconds.
    double Apply(double speed, double step) const;
};

// Inertia: the object keeps moving and turning at its speeds, which a force or a torque raises
// and the damping lowers. Frames of any length give the same path (to within the sub-steps):
// long frames are cut into sub-steps of at most MaxStep seconds.
class TGLBInertia : public TGLBehaviour {
public:
    static constexpr double MaxStep = 0.01;

    using TGLBehaviour::TGLBehaviour;
    const char* ClassName() const override { return "TGLBInertia"; }

    double Mass() const { return m_mass; }
    // A mass of zero or below, or not a number, is ignored.
    void SetMass(double mass);
    // Units per second, in the parent's coordinates.
    const QVector3D& TranslationSpeed() const { return m_translationSpeed; }
    void SetTranslationSpeed(const QVector3D& speed) { m_translationSpeed = speed; }
    // Degrees per second about the object's own axes, as its turn, pitch and roll angles.
    double TurnSpeed() const { return m_turnSpeed; }
    void SetTurnSpeed(double degreesPerSecond) { m_turnSpeed = degreesPerSecond; }
    double PitchSpeed() const { return m_pitchSpeed; }
    void SetPitchSpeed(double degreesPerSecond) { m_pitchSpeed = degreesPerSecond; }
    double RollSpeed() const { return m_rollSpeed; }
    void SetRollSpeed(double degreesPerSecond) { m_rollSpeed = degreesPerSecond; }
    const TGLDamping& TranslationDamping() const { return m_translationDamping; }
    void SetTranslationDamping(const TGLDamping& damping) { m_translationDamping = damping; }
    const TGLDamping& RotationDamping() const { return m_rotationDamping; }
    void SetRotationDamping(const TGLDamping& damping) { m_rotationDamping = damping; }

    // A torque held for deltaTime seconds: each speed grows by torque * deltaTime / Mass.
    void ApplyTorque(double deltaTime, double turnTorque, double rollTorque, double pitchTorque);
    // A force held for deltaTime seconds: the translation speed grows by force * deltaTime / Mass.
    void ApplyForce(double deltaTime, const QVector3D& force);

    // Moves and turns the object by its speeds and damps them, in sub-steps.
    void DoProgress(double deltaTime) override;

private:
    double m_mass = 1.0;
    QVector3D m_translationSpeed;
    double m_turnSpeed = 0.0, m_pitchSpeed = 0.0, m_rollSpeed = 0.0;
    TGLDamping m_translationDamping, m_rotationDamping;
};

// The object's inertia, made when it has none.
TGLBInertia& GetOrCreateInertia(TGLBaseSceneObject& object);

} // namespace engine
