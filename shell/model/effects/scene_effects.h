#pragma once
// SceneEffects: the desktop's scene effects and the frame step. It holds the three effect
// managers with their start settings (the fireworks' FireworksFX, the fire pit's FirePitFX,
// the lightning's LightningFX), the one random source they and the step draw from, and the
// objects the effects add to the scene (the fireworks rocket, the fire ring "ohniste", the
// lightning on its source object). The settings panel switches the effects through it; the
// cadencer's progress handler is Step(). No widget: tested without a display.
//
// Objects it made are forgotten as soon as the scene frees them, whoever frees them.
#include "engine/fire_fx.h"
#include "engine/random.h"
#include "engine/scenebuffer.h"
#include "engine/thor_fx.h"
#include "shell/model/scene/scene_names.h"

#include <QImageReader>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <functional>

class DesktopScene;
namespace engine {
class TGLBaseSceneObject;
class TGLCadencer;
} // namespace engine

// What the effects need of the rest of the shell.
struct SceneEffectsPort {
    // Asks the view for a frame (the fireworks draw every step).
    std::function<void()> invalidateView;
    // One line of the run-time log.
    std::function<void(const QString&)> writeLog;
    // The rotation animation of the hovered object for one step (the animations fill it).
    std::function<void(engine::TGLBaseSceneObject* hovered, double deltaTime)> rotationStep;
    // The camera animations at the cadencer's time (the animation editor fills it while it exists).
    std::function<void(double now)> cameraAnimationStep;
};

// The fire pit's three sliders: particles (1..1000; interval = value / 4500 s), particle life in
// seconds, most particles.
struct FireSliders {
    int particles = 175;
    int life = 3;
    int maxParticles = 768;
};

// The effects and editors that need the frame clock running.
struct FrameClockBoxes {
    bool fireworks = false, fire = false, lighting = false, lensFlare = false;
    bool animation1 = false, animation2 = false;
    // Reduced motion: the camera animations stand still, so they need no clock.
    bool reduceMotion = false;
};

// The sky by time of day (0 morning, 1 noon, 2 afternoon, 3 night): horizon and zenith colours
// and whether stars show.
struct SkyColours {
    engine::TGLColor horizon, zenith;
    bool stars = false;
};
SkyColours SkyAt(int timeOfDay);

// The view's fog as the shell starts: white, density 0.05, from 3 to 1000, exp2 by eye distance.
engine::TGLFogEnvironment StartFog();
// The fog slider's position (1..1000) as the fog's density: position / 3000.
inline float FogDensityAt(int position)
{
    return float(position) / 3000.f;
}

// A file dialog filter ("Name (*.a *.b)|*.a;*.b|...") of every picture format this build of Qt
// reads, then all files. Inline: the settings panel's controls use it without the effects.
inline QString PictureFileFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    patterns.removeDuplicates();
    return QStringLiteral("Pictures (%1)|%2|All files (*)|*").arg(patterns.join(u' '), patterns.join(u';'));
}
// Raises an error naming the file and what is wrong when it is no regular file or holds no
// picture that can be read (damaged, empty, of an unknown format, too large to decode).
void CheckPictureFile(const QString& file);

class SceneEffects {
public:
    static constexpr const char* RocketName = "FireworksRocket";
    static constexpr const char* FireRingName = "ohniste";
    static constexpr const char* SkyName = "SkyEffect";
    static constexpr const char* GroundName = "Ground";
    static constexpr const char* PanoramaName = "PanoramaEffect";

    // Whether the frame clock runs: any of the boxes on (the camera animations not with reduced
    // motion). Rotation animations are not counted.
    static bool FrameClockNeeded(const FrameClockBoxes& boxes);

    SceneEffects(DesktopScene& model, SceneEffectsPort port);
    ~SceneEffects();
    SceneEffects(const SceneEffects&) = delete;
    SceneEffects& operator=(const SceneEffects&) = delete;

    engine::TGLRandom Random;
    // The transparent desktop's alpha (its slider / 100) and the sky's time of day (0 morning,
    // 1 noon, 2 afternoon, 3 night), as the panel last set them.
    float Transparency = 0.5f;
    int TimeOfDay = 1;
    engine::TGLFireFXManager FireworksFX;
    engine::TGLFireFXManager FirePitFX;
    engine::TGLThorFXManager LightningFX;

    // The three managers are stepped by this cadencer from now on.
    void AttachCadencer(engine::TGLCadencer* cadencer);

    // --- Frame step -----------------------------------------------------------------------
    // One step of the frame clock, dt seconds after the last, at the clock's time now: the
    // fireworks' fuse, burst, gravity and relaunch; the hovered object's rotation animation; a
    // frame asked for while the fireworks run; the camera animations.
    void Step(double deltaTime, double now);
    // Starts a flight: the rocket at the middle of the floor (LaunchPoint), a new near-white
    // trail colour, a speed of (u, RocketClimb, v) with u, v within +-0.3, a fuse of RocketFuse,
    // small particles, trail on, old ones cleared. A flight ends 2 units below the launch point.
    void LaunchRocket();
    // The middle of the floor "app_floor" (the origin without a floor).
    QVector3D LaunchPoint() const;
    // The flight: up at RocketClimb units a second against a gravity of 2, bursting after the
    // fuse about 2.5 units above the floor, into sparks of BurstSparkSize flying out at
    // BurstSpeedMin..BurstSpeedMax (slowed as the evaporation says): the whole burst stays in
    // the default view.
    static constexpr float RocketClimb = 3.5f;
    static constexpr float RocketFuse = 1.f;
    static constexpr float BurstSpeedMin = 1.5f;
    static constexpr float BurstSpeedMax = 2.f;
    static constexpr float BurstSparkSize = 0.25f;
    // The trail's brightness (FireworksFX's fire density); a burst shares BurstLight among its sparks.
    static constexpr float TrailDensity = 0.6f;
    static constexpr float BurstLight = 160.f;

    // --- Fireworks ------------------------------------------------------------------------
    bool Fireworks() const { return m_fireworks; }
    // On: makes the rocket (a small bright sphere that cannot be dragged) and launches it. Off:
    // frees it and clears its particles.
    void SetFireworks(bool on);
    engine::TGLBaseSceneObject* Rocket() const { return m_rocket; }
    // The fireworks' slider (1..1000), while a rocket exists: the trail's interval becomes
    // position / 5000 s and its most particles (1000 - position) * 5.
    void SetFireworksParticles(int position);

    // --- Fire pit -------------------------------------------------------------------------
    // On: replaces the ring "ohniste" (tag 852) on the floor's centre, with a fire of
    // FirePitFX, drawn last, and applies the sliders. Off: frees the ring and its fire.
    // An error is logged ("Error:SwitchToEffect[smOn]->FireEff" / "[smOff]") and the steps after
    // it are skipped.
    void SwitchFire(bool on, const FireSliders& sliders);
    // The three sliders, at any time.
    void ApplyFireSliders(const FireSliders& sliders);
    engine::TGLBaseSceneObject* FireRing() const { return m_fireRing; }

    // --- Lightning ------------------------------------------------------------------------
    // On: replaces the lightning: from the object named source to the object named target
    // ("SButton"), when both exist; false (and nothing made) otherwise. The bolt ends at the
    // target's world place at every step, so it follows the start button as the panel rises.
    // Off: frees it and disables the manager.
    bool SwitchThor(bool on, const QString& source, const QString& target = SceneName::StartButton);
    // Whether one of the object's effects is a lightning.
    static bool HasThorEffect(const engine::TGLBaseSceneObject* object);
    // After the source was moved: the bolt reaches the object named target again.
    void RetargetThor(engine::TGLBaseSceneObject* source, const QString& target = SceneName::StartButton);
    engine::TGLBaseSceneObject* ThorSource() const { return m_thorSource; }

    // --- Transparent desktop ----------------------------------------------------------------
    // The start button, start panel, floor and OtherProcesses cube, then every icon and task
    // cube directly below the root, blend by the alpha of their diffuse colour: alpha when on,
    // 1 when off (they keep blending either way).
    void SetDesktopTransparency(bool on, float alpha);

    // --- Sky and ground -----------------------------------------------------------------------
    // Replaces the sky dome "SkyEffect" (one band from the horizon to the zenith in the time of
    // day's colours, with 1024 stars at night) and the ground disc "Ground" (as wide as the
    // camera sees, textured from groundFile when it names an existing file, else from the
    // shipped "Bottom.jpg"), drawn first after the dome, so that a see-through floor shows the
    // ground behind it. Both cannot be dragged. Returns the horizon colour, which becomes the
    // view's background. A picture that cannot be read raises an error naming the file after
    // the dome and the disc are made (the disc without a picture).
    engine::TGLColor BuildSkyAndGround(int timeOfDay, const QString& groundFile, const QString& programFolder);
    void RemoveSkyAndGround();
    // Loads the ground's picture from the file when the ground exists and the file does; true
    // when it did. A picture that cannot be read raises an error naming the file.
    bool LoadGroundPicture(const QString& file);
    engine::TGLBaseSceneObject* Sky() const { return m_sky; }
    engine::TGLBaseSceneObject* Ground() const { return m_ground; }

    // --- Panorama -----------------------------------------------------------------------------
    // Wraps the desktop in the picture: a sphere around the scene, seen from inside, drawn
    // first, never picked. Raises an error naming the file when it cannot be read (the old
    // panorama stays).
    void UsePanorama(const QString& file);
    void RemovePanorama();
    engine::TGLBaseSceneObject* Panorama() const { return m_panorama; }

private:
    void forget(engine::TGLBaseSceneObject* object);
    void freeFireRing();
    void freeThor();
    void groundFirst();
    void log(const QString& line) const;

    DesktopScene& m_model;
    SceneEffectsPort m_port;
    bool m_fireworks = false;
    engine::TGLBaseSceneObject* m_rocket = nullptr;
    QVector3D m_launchedFrom; // the flight's launch point, kept: no look-up every frame
    engine::TGLBaseSceneObject* m_fireRing = nullptr;
    engine::TGLBaseSceneObject* m_thorSource = nullptr;
    engine::TGLBaseSceneObject* m_sky = nullptr;
    engine::TGLBaseSceneObject* m_ground = nullptr;
    engine::TGLBaseSceneObject* m_panorama = nullptr;
    QMetaObject::Connection m_freed;
};
