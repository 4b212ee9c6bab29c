/*
 * Adds a sky dome, ground disc, panorama, fireworks rocket, fire ring and lightning bolt to the
 * desktop scene, and takes them away again. The objects hang in the scene; this class keeps plain
 * pointers to them, which the scene's objectFreed signal clears through forget, so a Free() here
 * needs no reset after it. Step drives the rocket's fuse, burst and relaunch and then the port's
 * callbacks, while the particle and lightning managers take their clock from AttachCadencer.
 * Drawing order matters for blending, so the methods that add objects end by moving the sky to the
 * front or the effects to the back.
 */
#include "shell/model/effects/scene_effects.h"

#include "common/byte_text.h"
#include "common/errors.h"
#include "engine/behaviours.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/skydome.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/scene_names.h"
#include "shell/model/scene/titles.h"
#include "shell/model/tasks/task_cubes.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <exception>
#include <stdexcept>

using engine::TGLBaseSceneObject;
using engine::TGLColor;

engine::TGLFogEnvironment StartFog()
{
    engine::TGLFogEnvironment fog;
    fog.FogColor = TGLColor(1.f, 1.f, 1.f, 0.05f);
    fog.FogStart = 3.f;
    fog.FogEnd = 1000.f;
    fog.FogMode = engine::fmExp2;
    fog.FogDistance = engine::fdEyeRadial;
    return fog;
}

void CheckPictureFile(const QString& file)
{
    // The file is read once and both attempts below decode the same bytes in memory. The decoded
    // picture is dropped: returning without an exception is the answer.
    const std::optional<QByteArray> bytes = ReadRegularFile(file);
    if (!bytes)
        throw Error(QStringLiteral("\"%1\": no regular file that can be read").arg(file));
    QBuffer buffer;
    buffer.setData(*bytes);
    QImageReader reader(&buffer);
    QImage picture = reader.read();
    if (picture.isNull()) {
        // The content first, then the name's ending, as the titles read a picture.
        buffer.seek(0);
        // The second reader is told the format by the file's suffix, for formats that cannot be
        // recognised by their content. The buffer has to be rewound first, since the first reader
        // may have moved its position.
        QImageReader byName(&buffer, QFileInfo(file).suffix().toLatin1());
        picture = byName.read();
        if (picture.isNull())
            throw Error(QStringLiteral("\"%1\": no picture that can be read: %2").arg(file, reader.errorString()));
    }
}

// Sets up the three managers but adds nothing to the scene. Random is seeded from the clock, so
// runs differ, and both fires and the lightning draw from this one generator. The fireworks are
// not enabled here; LaunchRocket does that.
SceneEffects::SceneEffects(DesktopScene& model, SceneEffectsPort port)
    : Random(uint32_t(QDateTime::currentMSecsSinceEpoch())), m_model(model), m_port(std::move(port))
{
    // The fireworks' trail and burst.
    FireworksFX.SetFireDir({ 0, 0, 0 });
    FireworksFX.SetInitialDir({ 0, 0, 0 });
    FireworksFX.SetMaxParticles(1536);
    FireworksFX.SetParticleSize(0.5f);
    FireworksFX.SetInnerColor(TGLColor(0.22f, 0.69f, 0.87f, 1.f));
    FireworksFX.SetFireDensity(TrailDensity);
    // A burst's sparks lose nearly all their speed within a second, so it opens quickly and
    // stays the size of a ball in the view instead of drifting off through the camera.
    FireworksFX.SetFireEvaporation(0.99f);
    FireworksFX.SetParticleLife(2.f);
    FireworksFX.SetFireRadius(0.5f);
    FireworksFX.SetParticleInterval(0.009);
    FireworksFX.SetUseInterval(true);
    // The fire pit.
    FirePitFX.SetMaxParticles(768);
    FirePitFX.SetParticleSize(0.35f);
    FirePitFX.SetFireDensity(2.f);
    FirePitFX.SetFireEvaporation(0.86f);
    FirePitFX.SetFireRadius(0.3f);
    FirePitFX.SetParticleInterval(0.05);
    FirePitFX.SetUseInterval(true);
    FirePitFX.SetEnabled(true);
    FirePitFX.SetPaused(false);
    // The lightning.
    LightningFX.SetMaxpoints(96);
    LightningFX.SetGlowSize(0.1f);
    LightningFX.SetOuterColor(TGLColor(0.f, 0.f, 1.f, 0.f));
    LightningFX.SetCore(true);
    LightningFX.SetGlow(true);
    LightningFX.SetWildness(0.2f);
    LightningFX.SetEnabled(true);
    for (auto* fire : { &FireworksFX, &FirePitFX })
        fire->SetRandom(&Random);
    LightningFX.SetRandom(&Random);
    m_freed = QObject::connect(model.GLD, &engine::TGLScene::objectFreed,
                               [this](TGLBaseSceneObject* object) { forget(object); });
}

SceneEffects::~SceneEffects()
{
    // The connected lambda holds this and was given no context object, so Qt would not cut the
    // connection by itself; an object freed in the scene later would call into a destroyed
    // SceneEffects.
    QObject::disconnect(m_freed);
}

void SceneEffects::AttachCadencer(engine::TGLCadencer* cadencer)
{
    FireworksFX.SetCadencer(cadencer);
    FirePitFX.SetCadencer(cadencer);
    LightningFX.SetCadencer(cadencer);
}

// Called for each object the scene reports as freed. The tests are separate rather than an else
// chain because m_thorSource can be any named object, so one address may match two of the
// pointers.
void SceneEffects::forget(TGLBaseSceneObject* object)
{
    if (object == m_sky)
        m_sky = nullptr;
    if (object == m_ground)
        m_ground = nullptr;
    if (object == m_panorama)
        m_panorama = nullptr;
    if (object == m_rocket)
        m_rocket = nullptr;
    if (object == m_fireRing)
        m_fireRing = nullptr;
    if (object == m_thorSource)
        m_thorSource = nullptr;
}

void SceneEffects::log(const QString& line) const
{
    // The port's callbacks are optional; an empty one is skipped here and in Step.
    if (m_port.writeLog)
        m_port.writeLog(line);
}

bool SceneEffects::FrameClockNeeded(const FrameClockBoxes& b)
{
    // Reduced motion holds back the two animations only: with animation1 as the one box set,
    // reduceMotion turns the answer from true to false, while fireworks alone still gives true.
    return b.fireworks || b.fire || b.lighting || b.lensFlare || (!b.reduceMotion && (b.animation1 || b.animation2));
}

SkyColours SkyAt(int timeOfDay)
{
    // The first colour is the horizon, the second the zenith. The value 1 and any value not listed
    // share the default, and only 3 has stars.
    switch (timeOfDay) {
    case 0: return { TGLColor::fromRgb(255, 225, 255), TGLColor::fromRgb(0, 0, 255), false };
    case 2: return { TGLColor::fromRgb(205, 205, 255), TGLColor::fromRgb(0, 0, 128), false };
    case 3: return { TGLColor::fromRgb(0, 0, 128), TGLColor::fromRgb(0, 0, 0), true };
    default: return { TGLColor::fromRgb(255, 255, 255), TGLColor::fromRgb(0, 0, 255), false };
    }
}

// ---- Transparent desktop ---------------------------------------------------------------------

void SceneEffects::SetDesktopTransparency(bool on, float alpha)
{
    // Switching off sets alpha back to 1 and leaves the blending mode as it is, since a blended
    // surface with alpha 1 covers what is behind it.
    const float a = on ? alpha : 1.f;
    static constexpr QLatin1String fixed[] = { SceneName::StartButton, SceneName::StartPanel, SceneName::Floor,
                                               SceneName::OtherProcesses };
    // Remembers what the first loop changed, so that the second does not treat the same object
    // again when it is also a tagged child of the root.
    QList<const TGLBaseSceneObject*> done;
    for (const QLatin1String name : fixed) {
        TGLBaseSceneObject* object = m_model.FindObject(name);
        if (!object)
            continue;
        engine::TGLMaterial& m = object->Material();
        m.SetBlendingMode(engine::bmTransparency);
        m.FrontProperties().SetDiffuse(m.FrontProperties().Diffuse().withAlpha(a));
        done << object;
    }
    // Only direct children of the root with the icon or task cube tag are reached, and these get
    // the alpha on both faces, unlike the fixed objects above.
    for (TGLBaseSceneObject* child : m_model.SceneRoot()->children()) {
        if (done.contains(child) || (child->Tag() != TagIcon && child->Tag() != TagTaskCube))
            continue;
        engine::TGLMaterial& m = child->Material();
        m.SetBlendingMode(engine::bmTransparency);
        m.FrontProperties().SetDiffuse(m.FrontProperties().Diffuse().withAlpha(a));
        m.BackProperties().SetDiffuse(m.BackProperties().Diffuse().withAlpha(a));
    }
}

// ---- Sky and ground --------------------------------------------------------------------------

engine::TGLColor SceneEffects::BuildSkyAndGround(int timeOfDay, const QString& groundFile, const QString& programFolder)
{
    // The old pair goes first; otherwise the new objects would share its names, and m_sky and
    // m_ground would lose track of it.
    RemoveSkyAndGround();
    const SkyColours colours = SkyAt(timeOfDay);
    auto* sky = new engine::TGLSkyDome(m_model.SceneRoot());
    sky->SetName(QLatin1String(SkyName));
    // Bands 0 and 1 are both indexed below, so there must be at least two, however many the dome
    // starts with.
    while (sky->Bands().Count() < 2)
        sky->Bands().Add();
    engine::TGLSkyDomeBand& band = sky->Bands()[0];
    band.SetStartAngle(0);
    band.SetStopAngle(90);
    band.SetStartColor(colours.horizon);
    band.SetStopColor(colours.zenith);
    band.SetSlices(12);
    band.SetStacks(1);
    // The second band shrinks to nothing at the zenith.
    sky->Bands()[1].SetStartAngle(90);
    sky->Bands()[1].SetStopAngle(90);
    if (colours.stars)
        sky->Stars().AddRandomStars(1024, TGLColor(1, 1, 1, 1), true, Random.Engine());
    // Without a floor, height 0 is used. The dome sits 5 below the floor and the disc 0.2 below
    // it; being 0.1 thick, the disc stays under the floor instead of flickering through it.
    TGLBaseSceneObject* floor = m_model.FindObject(SceneName::Floor);
    const float floorY = floor ? floor->Position().y() : 0.f;
    sky->SetPitchAngle(90);
    sky->SetPosition(sky->Position().x(), floorY - 5.f, sky->Position().z());
    m_sky = sky;
    // Removing the sky does not take its name from FixedObjects, so a rebuild must check first or
    // the list would grow by one entry each time. The ground and the panorama are handled the same
    // way.
    if (!m_model.FixedObjects.contains(QLatin1String(SkyName)))
        m_model.FixedObjects << QLatin1String(SkyName);

    auto* ground = new engine::TGLCylinder(m_model.SceneRoot());
    ground->SetName(QLatin1String(GroundName));
    // The disc reaches as far as the camera sees; 100 stands in when there is no camera.
    const float reach = m_model.ScnCamera ? m_model.ScnCamera->DepthOfView() : 100.f;
    ground->SetBottomRadius(reach);
    ground->SetTopRadius(reach);
    ground->SetHeight(0.1f);
    ground->SetPosition(0, floorY - 0.2f, 0);
    m_ground = ground;
    if (!m_model.FixedObjects.contains(QLatin1String(GroundName)))
        m_model.FixedObjects << QLatin1String(GroundName);
    engine::TGLTexture& texture = ground->Material().Texture();
    texture.SetEnabled(true);
    // The file name is appended directly, so programFolder must end with a separator.
    const QString picture = !groundFile.isEmpty() && QFileInfo::exists(groundFile)
                                ? groundFile
                                : programFolder + QLatin1String("Bottom.jpg");
    if (!texture.LoadFromFile(picture)) {
        // The dome and the disc stay, the disc plain, in their drawing places.
        texture.SetEnabled(false);
        // The drawing order is set here as well, because the throw skips the same two calls at the
        // end. The caller then gets the exception in place of the horizon colour.
        KeepEffectsLast(m_model.SceneRoot());
        groundFirst();
        throw Error(texture.errorString());
    }
    ground->Material().SetFaceCulling(engine::fcCull);
    texture.SetTextureMode(engine::tmDecal);
    texture.SetTextureWrap(engine::twBoth);
    texture.SetTextureFormat(engine::tfRGB);
    texture.SetCompression(engine::tcHighSpeed);
    texture.SetFilteringQuality(engine::tfIsotropic);
    KeepEffectsLast(m_model.SceneRoot());
    groundFirst();
    return colours.horizon;
}

void SceneEffects::groundFirst()
{
    // Drawn before the floor and everything on it: a see-through floor blends with the ground
    // only when the ground is already in the picture. The sky goes before it.
    if (m_ground)
        m_ground->MoveFirst();
    // Has to follow the ground's MoveFirst: the last object moved to the front is drawn first,
    // which gives sky, ground, then the rest.
    m_model.SkyDomeFirst();
}

void SceneEffects::RemoveSkyAndGround()
{
    // Free() reaches forget through the scene's signal, which sets the pointer to null; a second
    // call then does nothing.
    if (m_sky)
        m_sky->Free();
    if (m_ground)
        m_ground->Free();
}

bool SceneEffects::LoadGroundPicture(const QString& file)
{
    // False means there is no ground or no such file; a file that exists but does not load throws
    // instead.
    if (!m_ground || file.isEmpty() || !QFileInfo::exists(file))
        return false;
    engine::TGLTexture& texture = m_ground->Material().Texture();
    if (!texture.LoadFromFile(file))
        throw Error(texture.errorString());
    return true;
}

// ---- Panorama --------------------------------------------------------------------------------

namespace {
// The panorama's sphere: seen from inside and never picked, so the pointer finds the desktop
// (or empty space) through it.
class PanoramaSphere : public engine::TGLSphere {
public:
    using engine::TGLSphere::TGLSphere;
    bool IsPickable() const override { return false; }
};
} // namespace

void SceneEffects::UsePanorama(const QString& file)
{
    // Read before the old panorama is removed, so an unreadable file leaves the current one in
    // place.
    QImage picture(file);
    if (picture.isNull())
        throw Error(QStringLiteral("\"%1\" is no picture that can be read").arg(file));
    RemovePanorama();
    auto* sphere = new PanoramaSphere(m_model.SceneRoot());
    sphere->SetName(QLatin1String(PanoramaName));
    // The sphere is placed where the camera's target stands at this moment; nothing here moves it
    // along later.
    sphere->SetRadius(60.f);
    sphere->SetSlices(48);
    sphere->SetStacks(24);
    if (m_model.CameraTarget)
        sphere->SetPosition(m_model.CameraTarget->Position());
    engine::TGLMaterial& m = sphere->Material();
    // The camera is inside and looks at the back faces, which culling could drop.
    m.SetFaceCulling(engine::fcNoCull);
    // Seen from inside, the picture would read mirrored.
    m.Texture().SetImage(picture.mirrored(true, false));
    m.Texture().SetTextureMode(engine::tmReplace);
    m.Texture().SetEnabled(true);
    m_panorama = sphere;
    if (!m_model.FixedObjects.contains(QLatin1String(PanoramaName)))
        m_model.FixedObjects << QLatin1String(PanoramaName);
    // Moved to the front before the sky dome is, so the panorama is drawn right after the sky and
    // behind everything else.
    sphere->MoveFirst();
    m_model.SkyDomeFirst();
}

void SceneEffects::RemovePanorama()
{
    if (m_panorama)
        m_panorama->Free();
}

// ---- Frame step ------------------------------------------------------------------------------

void SceneEffects::Step(double deltaTime, double now)
{
    if (m_fireworks && m_rocket) {
        const float fuse = m_rocket->TagFloat();
        // The burst happens once per flight: with 0.02 left and a step of 0.03, left becomes -0.01
        // and the rocket bursts; at the next step the fuse is no longer above 0 and this block is
        // skipped.
        if (fuse > 0.f) {
            const float left = fuse - float(deltaTime);
            m_rocket->SetTagFloat(left);
            // Burns out at zero too: a fuse that runs down to exactly 0 would otherwise never
            // burst (it is no longer above 0 at the next step).
            if (left <= 0.f) {
                FireworksFX.SetParticleSize(BurstSparkSize);
                // Thousands of sparks adding their light in one ball would show as a white blot:
                // the more there are, the fainter each; a ring packs them closer than a ball.
                const bool ball = Random.Uniform() > 0.5;
                // At least 1, because the light is divided by it. Each spark gets an equal share
                // of the light, a ring sharing a quarter of a ball's; the clamp keeps the share
                // from 0.01 up to the trail's density.
                const int sparks = std::max(1, FireworksFX.FreeParticles());
                const float light = ball ? BurstLight : BurstLight / 4.f;
                FireworksFX.SetFireDensity(std::clamp(light / float(sparks), 0.01f, TrailDensity));
                if (ball)
                    FireworksFX.IsotropicExplosion(BurstSpeedMin, BurstSpeedMax, 5);
                else
                    FireworksFX.RingExplosion(BurstSpeedMin, BurstSpeedMax, 5, { 1, 0, 0 }, { 0, 0, 1 });
                // Ends the trail once the burst is out; LaunchRocket enables the manager again.
                FireworksFX.SetEnabled(false);
            }
        }
        // Gravity: the upward speed falls by 2 for each second, so a step of 0.5 takes 1 off it.
        // Only the speed is changed here; moving the rocket is left to its inertia.
        engine::TGLBInertia& inertia = engine::GetOrCreateInertia(*m_rocket);
        inertia.SetTranslationSpeed(inertia.TranslationSpeed() + QVector3D(0, -2, 0) * float(deltaTime));
        // Falling 2 below the launch point starts the next flight, which keeps the fireworks going
        // until they are switched off. The height is compared with the saved point, so a floor
        // moved in the meantime does not matter until the relaunch.
        if (m_rocket->Position().y() < m_launchedFrom.y() - 2.f)
            LaunchRocket();
    }
    if (m_port.rotationStep)
        m_port.rotationStep(m_model.HoverObject, deltaTime);
    if (m_fireworks && m_port.invalidateView)
        m_port.invalidateView();
    if (m_port.cameraAnimationStep)
        m_port.cameraAnimationStep(now);
}

QVector3D SceneEffects::LaunchPoint() const
{
    const TGLBaseSceneObject* floor = m_model.FindObject(SceneName::Floor);
    // The scene's origin serves as launch point when there is no floor.
    return floor ? floor->AbsolutePosition() : QVector3D();
}

void SceneEffects::LaunchRocket()
{
    // Runs for the first flight and for every relaunch from Step, so it must restore all that a
    // burst changed: spark size, density, fuse and the enabled state.
    if (!m_rocket)
        return;
    m_launchedFrom = LaunchPoint();
    m_rocket->SetPosition(m_launchedFrom);
    FireworksFX.SetReference(m_rocket);
    // Each channel starts at 200, so the random colours stay pale.
    FireworksFX.SetInnerColor(
        TGLColor::fromRgb(200 + Random.Integer(0, 54), 200 + Random.Integer(0, 54), 200 + Random.Integer(0, 54)));
    // A little sideways either way, so the bursts do not all lean to one side.
    engine::GetOrCreateInertia(*m_rocket).SetTranslationSpeed(
        QVector3D(float(Random.Uniform() - 0.5) * 0.6f, RocketClimb, float(Random.Uniform() - 0.5) * 0.6f));
    // The fuse is kept in the rocket's own TagFloat, where Step counts it down.
    m_rocket->SetTagFloat(RocketFuse);
    FireworksFX.SetParticleSize(0.5f);
    FireworksFX.SetFireDensity(TrailDensity);
    FireworksFX.SetEnabled(true);
    // Sparks left over from the last burst are dropped, so a new flight does not start among them.
    FireworksFX.ClearParticles();
}

// ---- Fireworks -------------------------------------------------------------------------------

void SceneEffects::SetFireworks(bool on)
{
    // Stored before the early returns, since Step reads it. Switching on twice keeps the rocket
    // already in flight; switching off frees it, and the next switch on builds a new one.
    m_fireworks = on;
    if (!on) {
        if (m_rocket)
            m_rocket->Free(); // forgotten through the scene's signal
        m_model.FixedObjects.removeAll(QLatin1String(RocketName));
        FireworksFX.ClearParticles();
        return;
    }
    if (m_rocket)
        return;
    auto* rocket = new engine::TGLSphere(m_model.SceneRoot());
    rocket->SetName(QLatin1String(RocketName));
    rocket->SetRadius(0.04f);
    rocket->SetSlices(8);
    rocket->SetStacks(6);
    rocket->Material().FrontProperties().SetDiffuse(TGLColor(1.f, 1.f, 0.9f, 1.f));
    rocket->Material().FrontProperties().SetEmission(TGLColor(1.f, 1.f, 0.8f, 1.f));
    rocket->AddNewBehaviour<engine::TGLBInertia>();
    rocket->AddNewEffect<engine::TGLBFireFX>(&FireworksFX);
    // Must be set before LaunchRocket, which returns at once without a rocket.
    m_rocket = rocket;
    if (!m_model.FixedObjects.contains(QLatin1String(RocketName)))
        m_model.FixedObjects << QLatin1String(RocketName);
    KeepEffectsLast(m_model.SceneRoot());
    LaunchRocket();
}

void SceneEffects::SetFireworksParticles(int position)
{
    // Ignored while no rocket exists, so the position has to be applied after switching on. A
    // higher position means longer intervals and fewer sparks: 100 gives 0.02 and at most 4500,
    // 500 gives 0.1 and at most 2500.
    if (!m_rocket)
        return;
    FireworksFX.SetParticleInterval(position / 5000.0);
    FireworksFX.SetMaxParticles((1000 - position) * 5);
}

// ---- Fire pit --------------------------------------------------------------------------------

void SceneEffects::freeFireRing()
{
    if (m_fireRing)
        m_fireRing->Free(); // its fire goes with it
}

void SceneEffects::SwitchFire(bool on, const FireSliders& sliders)
{
    // A missing floor or another failure in this block ends as a log line instead of reaching the
    // caller. The old ring is removed first, so after such a failure it does not come back.
    try {
        freeFireRing();
        // The flames of the last fire: they stood still while the clock was off and would show
        // frozen over the new ring.
        FirePitFX.ClearParticles();
        if (!on)
            return;
        TGLBaseSceneObject* floor = m_model.FindObject(SceneName::Floor);
        if (!floor)
            throw std::runtime_error("the floor \"app_floor\" does not exist");
        auto* ring = new engine::TGLAnnulus(m_model.SceneRoot());
        ring->SetName(QLatin1String(FireRingName));
        ring->SetPosition(floor->Position().x(), 0.25f, floor->Position().z());
        ring->SetBottomRadius(0.5f);
        ring->SetBottomInnerRadius(0.4f);
        ring->SetTopRadius(0.5f);
        ring->SetTopInnerRadius(0.4f);
        ring->SetHeight(0.5f);
        ring->SetVisible(true);
        ring->Material().FrontProperties().SetDiffuse(TGLColor::fromRgb(128, 0, 0));
        ring->AddNewEffect<engine::TGLBFireFX>(&FirePitFX);
        // Stored before the remaining steps, so that if one of them throws, the next switch can
        // still find and free the ring.
        m_fireRing = ring;
        KeepEffectsLast(m_model.SceneRoot());
        ring->SetTag(TagFirePit);
        ApplyFireSliders(sliders);
        m_model.SkyDomeFirst();
    } catch (...) {
        log(on ? QStringLiteral("Error:SwitchToEffect[smOn]->FireEff")
               : QStringLiteral("Error:SwitchToEffect[smOff]->FireEff"));
    }
}

void SceneEffects::ApplyFireSliders(const FireSliders& sliders)
{
    // These settings belong to the manager, not to the ring, so they can be applied with no fire
    // burning. A particles value of 450 gives an interval of 0.1.
    FirePitFX.SetParticleInterval(sliders.particles / 4500.0);
    FirePitFX.SetParticleLife(float(sliders.life));
    FirePitFX.SetMaxParticles(sliders.maxParticles);
}

// ---- Lightning -------------------------------------------------------------------------------

bool SceneEffects::HasThorEffect(const TGLBaseSceneObject* object)
{
    return object && object->FindEffect<engine::TGLBThorFX>() != nullptr;
}

void SceneEffects::freeThor()
{
    // Null also when the source object was freed in the meantime, because forget clears it.
    // Otherwise only the effect is removed; the source is an object of the desktop and stays.
    if (!m_thorSource)
        return;
    if (auto* bolt = m_thorSource->FindEffect<engine::TGLBThorFX>())
        m_thorSource->RemoveEffect(bolt);
    m_thorSource = nullptr;
}

bool SceneEffects::SwitchThor(bool on, const QString& source, const QString& target)
{
    // The old bolt goes before the names are looked up, so an unknown source or target returns
    // false with no bolt left.
    freeThor();
    if (!on) {
        LightningFX.SetEnabled(false);
        // Cleared so that the manager keeps no pointer to an object that may be freed while the
        // lightning is off.
        LightningFX.SetTargetObject(nullptr);
        return true;
    }
    TGLBaseSceneObject* from = m_model.FindObject(source);
    TGLBaseSceneObject* to = m_model.FindObject(target);
    if (!from || !to)
        return false;
    auto* bolt = from->AddNewEffect<engine::TGLBThorFX>(&LightningFX);
    m_thorSource = from;
    // Needs the effect added above, since RetargetThor ignores a source without one. Rebuild comes
    // after it, so that the bolt is built towards the new target.
    RetargetThor(from, target);
    LightningFX.SetEnabled(true);
    bolt->Rebuild(); // shown at once, also before the clock's next step
    m_model.SkyDomeFirst();
    KeepEffectsLast(m_model.SceneRoot());
    return true;
}

void SceneEffects::RetargetThor(TGLBaseSceneObject* source, const QString& target)
{
    // An unknown target, a null source or a source without a bolt leaves the current aim
    // unchanged.
    TGLBaseSceneObject* to = m_model.FindObject(target);
    if (!source || !to || !HasThorEffect(source))
        return;
    // World places: the start button sits inside the start panel, so its own position is
    // relative to the panel, not to the scene. The bolt ends at the object itself, so it follows
    // the button as the panel rises; the vector is for a reader of Target.
    LightningFX.SetTargetObject(to);
    // With the source at (1, 0, 0) and the target at (4, 2, 0), the vector is (3, 2, 0).
    LightningFX.SetTarget(to->AbsolutePosition() - source->AbsolutePosition());
}
