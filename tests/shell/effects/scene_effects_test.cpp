// The scene effects over the desktop model: the fireworks' flight, the fire pit, the lightning
// and the order of the frame step.
#include "engine/behaviours.h"
#include "engine/cadencer.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/skydome.h"
#include "shell/model/effects/scene_effects.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/titles.h"

#include "common/errors.h"
#include "engine/camera.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// ASSERT_TRUE returns from this helper alone, so a failed open is recorded as a failure but the
// calling test goes on. The bytes are on disk once the helper returns, because QFile closes itself
// when it goes out of scope.
void WriteBytes(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}
} // namespace

namespace {

// A small desktop with its effects and a clock driven by hand. The member order matters: the scene
// needs the folder, the effects need the scene, and the port's callbacks write to log and frames.
// Destruction runs the other way, so the cadencer, whose callback uses the effects, goes first.
struct EffectsFixture {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };
    QStringList log;
    int frames = 0;
    // port() runs here while the fixture is still being built; that works because its callbacks
    // only capture this, and the members they touch are declared above.
    SceneEffects effects { scene, port() };
    engine::TGLCadencer cadencer;

    // Builds the objects that the tests later look up by name, such as app_floor, SButton, SPanel
    // and ThisComp. The fixed seed gives each run the same rocket drift, colours and sparks, so
    // the numeric limits below don't fail by chance.
    EffectsFixture()
    {
        scene.BuildCameraAndLight();
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
        effects.Random.Seed(11);
        cadencer.SetScene(scene.GLD);
        // One cadencer.Progress(dt) thus reaches Step with the same dt and the running time. Tests
        // that call Step directly bypass the cadencer and set both values themselves.
        cadencer.OnProgress = [this](double dt, double now) { effects.Step(dt, now); };
        effects.AttachCadencer(&cadencer);
    }
    // The rotation and camera callbacks stay unset, so each test using this port also has Step run
    // without them.
    SceneEffectsPort port()
    {
        SceneEffectsPort p;
        p.writeLog = [this](const QString& line) { log << line; };
        p.invalidateView = [this] { ++frames; };
        return p;
    }
    // Looks at direct children of the root only; an object nested under another one is not
    // counted. Counting, rather than finding the first match, is what shows a leftover duplicate.
    int count(const QString& name) const
    {
        int n = 0;
        for (const engine::TGLBaseSceneObject* child : scene.SceneRoot()->children())
            n += child->Name() == name;
        return n;
    }
};

} // namespace

TEST(Fireworks, TheFuseBurstsInTheFrameThatUsesItUp)
{
    // (fuse left, frame): each frame takes the fuse to or below 0, so the burst comes in it.
    const std::pair<float, double> cases[] = { { 0.01f, 0.02 }, { 0.5f, 0.5 }, { 1.5f, 2.0 } };
    // The fuse left afterwards is about -0.01, exactly 0 and -0.5. The middle case holds the
    // boundary: a fuse of exactly zero already counts as used up.
    for (auto [fuse, frame] : cases) {
        SCOPED_TRACE(frame);
        EffectsFixture f;
        f.effects.SetFireworks(true);
        engine::TGLBaseSceneObject* rocket = f.effects.Rocket();
        ASSERT_NE(rocket, nullptr);
        EXPECT_TRUE(f.effects.FireworksFX.Enabled());
        EXPECT_FLOAT_EQ(f.effects.FireworksFX.ParticleSize(), 0.5f);
        // The rocket's TagFloat is its fuse in seconds. Overwriting it after the launch puts the
        // burst in the very next step, without flying the rocket there.
        rocket->SetTagFloat(fuse);
        f.effects.Step(frame, frame);
        EXPECT_LE(rocket->TagFloat(), 0.f);
        EXPECT_FALSE(f.effects.FireworksFX.Enabled()); // the trail stops; the burst goes on
        EXPECT_FLOAT_EQ(f.effects.FireworksFX.ParticleSize(), SceneEffects::BurstSparkSize);
        EXPECT_EQ(f.effects.FireworksFX.ParticleCount(), f.effects.FireworksFX.MaxParticles()); // all free ones
        // A spent fuse bursts only once.
        f.effects.FireworksFX.ClearParticles();
        // The sparks were cleared just before, so a single particle here could come only from a
        // second burst or a trail still running.
        f.effects.Step(frame, 2 * frame);
        EXPECT_EQ(f.effects.FireworksFX.ParticleCount(), 0);
    }
}

TEST(Fireworks, TheRocketRisesFromTheMiddleOfTheFloorFallsAndIsLaunchedAgain)
{
    EffectsFixture f;
    f.effects.SetFireworks(true);
    engine::TGLBaseSceneObject* rocket = f.effects.Rocket();
    EXPECT_TRUE(f.scene.FixedObjects.contains(QLatin1String(SceneEffects::RocketName)));
    EXPECT_EQ(f.effects.FireworksFX.Reference(), rocket);
    const QVector3D middle = f.scene.FindObject(QStringLiteral("app_floor"))->AbsolutePosition();
    EXPECT_EQ(rocket->Position(), middle);
    // Read before the first step, while gravity has not yet changed the launch speed.
    const QVector3D speed = engine::GetOrCreateInertia(*rocket).TranslationSpeed();
    EXPECT_FLOAT_EQ(speed.y(), SceneEffects::RocketClimb);
    EXPECT_LE(std::abs(speed.x()), 0.3f);
    EXPECT_LE(std::abs(speed.z()), 0.3f);
    const engine::TGLColor trail = f.effects.FireworksFX.InnerColor();
    // The lower limit gives 200 / 255, about 0.784, a tiny margin for float rounding; each channel
    // is thus bright and the trail never dark.
    for (float c : { trail.red, trail.green, trail.blue }) {
        EXPECT_GE(c, 200 / 255.f - 1e-6f);
        EXPECT_LE(c, 1.f);
    }

    // Up at 3.5 units a second against a gravity of 2: the top is near 3.06 units at 1.75 s, and
    // 2 below the floor at 4 s a new flight starts from the middle of the floor.
    float highest = 0;
    // Zero also means "not launched again yet" and ends the loop as soon as a time is stored. The
    // 600 steps are a limit of ten seconds, so a rocket that never returns fails the check below
    // instead of hanging the test.
    double relaunchedAt = 0;
    for (int i = 1; i <= 600 && relaunchedAt == 0; ++i) {
        f.cadencer.Progress(1.0 / 60);
        highest = std::max(highest, rocket->Position().y());
        // Both values are compared exactly, since a launch sets them to these very numbers. The
        // full fuse is needed too: it tells a fresh launch from a rocket that merely passes the
        // spot with its fuse partly burnt.
        if (rocket->Position() == middle && rocket->TagFloat() == SceneEffects::RocketFuse)
            relaunchedAt = i / 60.0;
    }
    // The height after t seconds is 3.5t - t², since half of the gravity of 2 is 1. At 1.75 s that
    // is 6.125 - 3.0625 = 3.0625, and at 4 s it is 14 - 16 = -2. The margins leave room for
    // stepping in sixtieths.
    EXPECT_NEAR(highest, 3.06f, 0.1f);
    EXPECT_NEAR(relaunchedAt, 4.0, 0.1);
    EXPECT_TRUE(f.effects.FireworksFX.Enabled());
    // Four seconds are 240 steps of a sixtieth; one step of slack is allowed.
    EXPECT_GE(f.frames, 239); // every step asked for a frame

    f.effects.SetFireworks(false);
    EXPECT_EQ(f.effects.Rocket(), nullptr);
    EXPECT_EQ(f.count(QLatin1String(SceneEffects::RocketName)), 0);
    EXPECT_EQ(f.effects.FireworksFX.ParticleCount(), 0);
    EXPECT_FALSE(f.scene.FixedObjects.contains(QLatin1String(SceneEffects::RocketName)));
    // The clock still calls Step after the fireworks are off, so an unchanged count shows that
    // Step itself stays quiet, not that it wasn't called.
    const int frames = f.frames;
    f.cadencer.Progress(0.1);
    EXPECT_EQ(f.frames, frames); // nothing runs: no frames asked for
}

// The default camera over the default floor, seen at the shapes a screen has: every spark of
// every burst stays inside the view for the whole of its flight, and none comes near the eye.
TEST(Fireworks, EveryBurstStaysWithinTheDefaultViewAndAwayFromTheEye)
{
    for (const QSize screen : { QSize(1280, 1024), QSize(1024, 768), QSize(1920, 1080) }) {
        SCOPED_TRACE(screen.width());
        EffectsFixture f;
        f.effects.FireworksFX.SetMaxParticles(1000);
        f.effects.SetFireworks(true);
        const engine::TGLCamera& camera = *f.scene.ScnCamera;
        // Worked out once for the whole run, as nothing here moves the camera. The product takes a
        // world position straight to clip space; the view matrix alone is kept for the distance
        // from the eye.
        const QMatrix4x4 view = camera.ViewMatrix(), clip = camera.ProjectionMatrix(screen) * view;
        int bursts = 0, seen = 0;
        // 1200 steps make 20 seconds, and a flight lasts about four.
        for (int i = 0; i < 60 * 20; ++i) { // five flights: balls and rings
            const bool before = f.effects.FireworksFX.Enabled();
            f.cadencer.Progress(1.0 / 60);
            // The trail is switched off in the step that bursts, so a change from on to off within
            // one step counts as one burst.
            bursts += before && !f.effects.FireworksFX.Enabled();
            for (const engine::TGLFireParticle& p : f.effects.FireworksFX.Particles()) {
                const QVector4D c = clip * QVector4D(p.position, 1.f);
                // Checked before the divisions below: with a negative w, a point behind the eye
                // could divide into the visible range and pass.
                ASSERT_GT(c.w(), 0.f);
                // After the division by w the view reaches from -1 to 1 on both axes, whatever the
                // screen's shape. ASSERT stops at the first stray spark instead of reporting
                // thousands.
                ASSERT_LE(std::abs(c.x() / c.w()), 1.f) << "left or right of the view at frame " << i;
                ASSERT_LE(std::abs(c.y() / c.w()), 1.f) << "above or below the view at frame " << i;
                // The camera looks along negative z in view space, so the negated z is the
                // distance in front of the eye.
                ASSERT_GT(-view.map(p.position).z(), 3.f) << "near the eye";
                ++seen;
            }
        }
        // One fewer than the five flights that fit into 20 seconds, so a last burst falling just
        // past the end does no harm.
        EXPECT_GE(bursts, 4);
        // Guards the loop above, which would pass without checking anything if there were no
        // sparks.
        EXPECT_GT(seen, 10000);
    }
}

TEST(Fireworks, TheSliderActsOnlyWhileARocketExists)
{
    EffectsFixture f;
    // No rocket exists yet, so this call must change nothing: 1536 is the value the manager had
    // before. The same call after the launch gives 4500.
    f.effects.SetFireworksParticles(100);
    EXPECT_EQ(f.effects.FireworksFX.MaxParticles(), 1536);
    f.effects.SetFireworks(true);
    f.effects.SetFireworksParticles(100);
    EXPECT_EQ(f.effects.FireworksFX.MaxParticles(), 4500);
    EXPECT_DOUBLE_EQ(f.effects.FireworksFX.ParticleInterval(), 0.02);
}

TEST(FrameStep, RotatesTheHoveredObjectAsksForFramesAndStepsTheCameraInOrder)
{
    EffectsFixture f;
    QStringList calls;
    SceneEffectsPort port;
    port.rotationStep = [&](engine::TGLBaseSceneObject* hovered, double dt) {
        calls << QStringLiteral("rotate %1 %2").arg(hovered ? hovered->Name() : QStringLiteral("-")).arg(dt);
    };
    port.invalidateView = [&] { calls << QStringLiteral("frame"); };
    port.cameraAnimationStep = [&](double now) { calls << QStringLiteral("camera %1").arg(now); };
    // A second set of effects over the fixture's scene, with a port that records the calls. The
    // fixture's own effects stay idle, because its cadencer is never run here.
    SceneEffects effects(f.scene, port);
    f.scene.HoverObject = f.scene.FindObject(QStringLiteral("ThisComp"));
    effects.Step(0.25, 1.5);
    effects.SetFireworks(true);
    effects.Step(0.5, 2);
    // The first step has no effect running and so asks for no frame; the second asks for one
    // between the rotation and the camera. The rotation receives the step length, the camera the
    // absolute time.
    EXPECT_EQ(calls, QStringList({ "rotate ThisComp 0.25", "camera 1.5", "rotate ThisComp 0.5", "frame", "camera 2" }));
}

TEST(FirePit, OneRingOnTheFloorDrawnLastWithTheSlidersAndOffFreesIt)
{
    EffectsFixture f;
    const FireSliders sliders;
    f.effects.SwitchFire(true, sliders);
    f.effects.SwitchFire(true, sliders); // replaces, never adds
    ASSERT_EQ(f.count(QLatin1String(SceneEffects::FireRingName)), 1);
    engine::TGLBaseSceneObject* ring = f.effects.FireRing();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->Tag(), TagFirePit);
    // Children are drawn in their order, so the last place puts the see-through flames over
    // everything drawn before them.
    EXPECT_EQ(ring, f.scene.SceneRoot()->children().back());
    const engine::TGLBaseSceneObject* floor = f.scene.FindObject(QStringLiteral("app_floor"));
    EXPECT_EQ(ring->Position(), QVector3D(floor->Position().x(), 0.25f, floor->Position().z()));
    EXPECT_NEAR(f.effects.FirePitFX.ParticleInterval(), 0.0389, 1e-4);
    EXPECT_FLOAT_EQ(f.effects.FirePitFX.ParticleLife(), 3.f);
    EXPECT_EQ(f.effects.FirePitFX.MaxParticles(), 768);

    // It burns while the clock runs.
    for (int i = 0; i < 30; ++i)
        f.cadencer.Progress(1.0 / 30);
    // 30 steps make one second, and at one particle each 0.0389 s that gives about 25. None has
    // died yet, as each lives 3 seconds; 20 leaves some slack.
    EXPECT_GT(f.effects.FirePitFX.ParticleCount(), 20);

    f.effects.SwitchFire(false, sliders);
    EXPECT_EQ(f.effects.FireRing(), nullptr);
    EXPECT_EQ(f.count(QLatin1String(SceneEffects::FireRingName)), 0);
    EXPECT_TRUE(f.log.isEmpty());
    // The old flames stood still while the fire was off: a new fire starts without them.
    EXPECT_EQ(f.effects.FirePitFX.ParticleCount(), 0);
    // The count is read before the clock moves again, so any particle found would be an old one.
    f.effects.SwitchFire(true, sliders);
    EXPECT_EQ(f.effects.FirePitFX.ParticleCount(), 0);
    f.effects.SwitchFire(false, sliders);

    // A ring freed by someone else is forgotten; without a floor the error is logged.
    f.effects.SwitchFire(true, sliders);
    // Frees the ring behind the effects' back; FireRing() must then answer null rather than a
    // pointer to a dead object.
    f.effects.FireRing()->Free();
    EXPECT_EQ(f.effects.FireRing(), nullptr);
    f.scene.FindObject(QStringLiteral("app_floor"))->Free();
    f.effects.SwitchFire(true, sliders);
    EXPECT_EQ(f.log, QStringList({ "Error:SwitchToEffect[smOn]->FireEff" }));
    EXPECT_EQ(f.effects.FireRing(), nullptr);
}

TEST(Lightning, RunsFromThePickedObjectToTheStartButtonWhenBothExist)
{
    EffectsFixture f;
    // No object bears this name, so the switch is refused and no source is remembered.
    EXPECT_FALSE(f.effects.SwitchThor(true, QStringLiteral("No Object Selected")));
    EXPECT_EQ(f.effects.ThorSource(), nullptr);

    engine::TGLBaseSceneObject* source = f.scene.FindObject(QStringLiteral("ThisComp"));
    ASSERT_TRUE(f.effects.SwitchThor(true, QStringLiteral("ThisComp")));
    EXPECT_TRUE(SceneEffects::HasThorEffect(source));
    const QVector3D button = f.scene.FindObject(QStringLiteral("SButton"))->AbsolutePosition();
    // The target is kept as an offset from the source, not as a place in the world. That is why
    // moving either end calls for a new target.
    EXPECT_EQ(f.effects.LightningFX.Target(), button - source->AbsolutePosition());
    // Switching on again replaces the bolt: still one.
    ASSERT_TRUE(f.effects.SwitchThor(true, QStringLiteral("ThisComp")));
    EXPECT_EQ(source->Effects().size(), 1u);
    // A step is needed before the points are read, since they are laid out as the clock moves.
    // They are world positions, hence the direct comparison with the button.
    f.cadencer.Progress(0.02);
    const auto* bolt = source->FindEffect<engine::TGLBThorFX>();
    EXPECT_LT((bolt->Points().back() - button).length(), 1e-5f);

    // Dragged: the bolt still reaches the button.
    source->Translate({ 1, 0, 1 });
    // The source moved by (1, 0, 1), so the old offset would now end beside the button by that
    // much.
    f.effects.RetargetThor(source);
    f.cadencer.Progress(0.02);
    EXPECT_LT((source->FindEffect<engine::TGLBThorFX>()->Points().back() - button).length(), 1e-5f);

    f.effects.SwitchThor(false, QString());
    EXPECT_FALSE(SceneEffects::HasThorEffect(source));
    EXPECT_FALSE(f.effects.LightningFX.Enabled());

    // The start panel rises: the bolt still ends at the start button, wherever it is now.
    ASSERT_TRUE(f.effects.SwitchThor(true, QStringLiteral("ThisComp")));
    engine::TGLBaseSceneObject* panel = f.scene.FindObject(QStringLiteral("SPanel"));
    engine::TGLBaseSceneObject* start = f.scene.FindObject(QStringLiteral("SButton"));
    // RetargetThor is not called here: raising the panel carries the button with it, and the step
    // alone has to bring the bolt's end along.
    for (float y : { 0.3f, 0.6f, 0.9f }) {
        panel->SetPosition(panel->Position().x(), y, panel->Position().z());
        f.cadencer.Progress(0.02);
        EXPECT_LT((source->FindEffect<engine::TGLBThorFX>()->Points().back() - start->AbsolutePosition()).length(),
                  1e-5f)
            << y;
    }

    // The source freed with its bolt: nothing is held any more.
    ASSERT_TRUE(f.effects.SwitchThor(true, QStringLiteral("ThisComp")));
    source->Free();
    EXPECT_EQ(f.effects.ThorSource(), nullptr);
    // One more step after the source is gone, to show that the clock can run on without reaching
    // for the freed object or its bolt.
    f.cadencer.Progress(0.02);
}

TEST(FrameClock, RunsWhileAnyClockEffectOrCameraAnimationIsOn)
{
    EXPECT_FALSE(SceneEffects::FrameClockNeeded({}));
    for (int i = 0; i < 6; ++i) {
        // Made anew in each pass, so exactly one box is ticked at a time.
        FrameClockBoxes boxes;
        // The order carries meaning: the four effects come first and the two camera animations
        // last, and the i < 4 below relies on it. A new effect belongs before the animations, with
        // both numbers raised.
        bool* flags[] = { &boxes.fireworks, &boxes.fire,       &boxes.lighting,
                          &boxes.lensFlare, &boxes.animation1, &boxes.animation2 };
        *flags[i] = true;
        EXPECT_TRUE(SceneEffects::FrameClockNeeded(boxes)) << i;
        // With reduced motion the camera animations stand still and need no clock; the effects
        // still run (the fireworks burst, without a flash).
        boxes.reduceMotion = true;
        EXPECT_EQ(SceneEffects::FrameClockNeeded(boxes), i < 4) << i << " reduced";
    }
}

TEST(Transparency, EveryKindOfDesktopObjectFadesAndComesBack)
{
    EffectsFixture f;
    auto* icon = new engine::TGLCube(f.scene.SceneRoot());
    icon->SetTag(TagIcon);
    auto* cube = new engine::TGLCube(f.scene.SceneRoot());
    cube->SetTag(TagTaskCube);
    auto* other = new engine::TGLCube(f.scene.SceneRoot());
    other->SetName(QStringLiteral("OtherProcesses"));
    other->SetTag(TagOtherProcesses);
    auto* untouched = new engine::TGLCube(f.scene.SceneRoot()); // tag 0: not the desktop's
    const QStringList fixed = { "SButton", "SPanel", "app_floor", "OtherProcesses" };
    // Both ends of the range, then 0.35 last, because the checks after the loop expect that value
    // to be still in force.
    for (float alpha : { 0.f, 1.f, 0.35f }) {
        f.effects.SetDesktopTransparency(true, alpha);
        for (const QString& name : fixed) {
            const engine::TGLMaterial& m = f.scene.FindObject(name)->Material();
            EXPECT_EQ(m.BlendingMode(), engine::bmTransparency) << name.toStdString();
            EXPECT_FLOAT_EQ(m.FrontProperties().Diffuse().alpha, alpha) << name.toStdString();
        }
        for (engine::TGLBaseSceneObject* o :
             { static_cast<engine::TGLBaseSceneObject*>(icon), static_cast<engine::TGLBaseSceneObject*>(cube),
               f.scene.FindObject(QStringLiteral("ThisComp")) }) {
            EXPECT_FLOAT_EQ(o->Material().FrontProperties().Diffuse().alpha, alpha);
            EXPECT_FLOAT_EQ(o->Material().BackProperties().Diffuse().alpha, alpha);
        }
        EXPECT_FLOAT_EQ(untouched->Material().FrontProperties().Diffuse().alpha, 1.f);
    }
    // Titles drawn again (after a start, after OK in the preferences, a new floor picture) keep
    // every covered object as see-through as it was.
    f.scene.RefreshIconTitles();
    f.scene.MakeTitleTexture(f.scene.FindObject(QStringLiteral("app_floor")), QString(), QString());
    f.scene.MakeTitleTexture(cube, QStringLiteral("Task"), QString());
    for (engine::TGLBaseSceneObject* o :
         { static_cast<engine::TGLBaseSceneObject*>(icon), static_cast<engine::TGLBaseSceneObject*>(cube),
           f.scene.FindObject(QStringLiteral("ThisComp")), f.scene.FindObject(QStringLiteral("app_floor")) }) {
        EXPECT_EQ(o->Material().BlendingMode(), engine::bmTransparency) << o->Name().toStdString();
        EXPECT_FLOAT_EQ(o->Material().FrontProperties().Diffuse().alpha, 0.35f) << o->Name().toStdString();
    }

    // The alpha passed is 0, yet the objects end up opaque: switching off ignores the value and
    // goes back to 1.
    f.effects.SetDesktopTransparency(false, 0.f);
    EXPECT_FLOAT_EQ(icon->Material().FrontProperties().Diffuse().alpha, 1.f);
    EXPECT_EQ(icon->Material().BlendingMode(), engine::bmTransparency); // it keeps blending
}

TEST(SkyAndGround, TheTimeOfDayGivesTheColoursAndStarsAndNamesAreKeptOnce)
{
    EffectsFixture f;
    QImage ground(8, 8, QImage::Format_RGB32);
    ground.fill(Qt::darkGreen);
    ASSERT_TRUE(ground.save(f.dir.filePath("Bottom.jpg")));
    const QString folder = f.dir.path() + u'/';

    const engine::TGLColor noon = f.effects.BuildSkyAndGround(1, QString(), folder);
    EXPECT_EQ(noon, engine::TGLColor::fromRgb(255, 255, 255));
    auto* sky = dynamic_cast<engine::TGLSkyDome*>(f.effects.Sky());
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky, f.scene.SceneRoot()->children().front()); // drawn first
    EXPECT_EQ(sky->Bands()[0].StopColor(), engine::TGLColor::fromRgb(0, 0, 255));
    EXPECT_EQ(sky->Bands()[0].Slices(), 12);
    // A band that starts and stops at the same angle has no height, so by day the first band alone
    // colours the dome.
    EXPECT_EQ(sky->Bands()[1].StartAngle(), sky->Bands()[1].StopAngle());
    EXPECT_EQ(sky->Stars().Count(), 0);
    ASSERT_NE(f.effects.Ground(), nullptr);
    EXPECT_TRUE(f.effects.Ground()->Material().Texture().HasImage());
    // Drawn right after the sky, before the floor: a see-through floor shows the ground.
    EXPECT_EQ(f.scene.SceneRoot()->children().at(1), f.effects.Ground());

    EXPECT_EQ(f.effects.BuildSkyAndGround(3, QString(), folder), engine::TGLColor::fromRgb(0, 0, 128));
    // Looked up again because building replaces the dome; the pointer from the first build must
    // not be used any more.
    sky = dynamic_cast<engine::TGLSkyDome*>(f.effects.Sky());
    EXPECT_EQ(sky->Stars().Count(), 1024);
    EXPECT_EQ(f.count(QLatin1String(SceneEffects::SkyName)), 1);
    EXPECT_EQ(f.scene.FixedObjects.count(QLatin1String(SceneEffects::SkyName)), 1);
    EXPECT_EQ(f.scene.FixedObjects.count(QLatin1String(SceneEffects::GroundName)), 1);
    // From night back to day: the 1024 stars must not survive the change.
    f.effects.BuildSkyAndGround(1, QString(), folder);
    EXPECT_EQ(dynamic_cast<engine::TGLSkyDome*>(f.effects.Sky())->Stars().Count(), 0);

    f.effects.RemoveSkyAndGround();
    EXPECT_EQ(f.effects.Sky(), nullptr);
    EXPECT_EQ(f.effects.Ground(), nullptr);

    // A ground picture that cannot be read: the error names it; dome and disc stay, the disc plain.
    QFile::remove(f.dir.filePath("Bottom.jpg"));
    try {
        // The line after this call is reached only when nothing was thrown, so a silently accepted
        // picture fails the test.
        f.effects.BuildSkyAndGround(1, QString(), folder);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QLatin1String("Bottom.jpg")), -1) << error.what();
    }
    ASSERT_NE(f.effects.Sky(), nullptr);
    ASSERT_NE(f.effects.Ground(), nullptr);
    EXPECT_FALSE(f.effects.Ground()->Material().Texture().Enabled());
    EXPECT_EQ(f.effects.Sky(), f.scene.SceneRoot()->children().front());
    EXPECT_EQ(f.scene.SceneRoot()->children().at(1), f.effects.Ground());
}

// The pickers offer what Qt reads (the shipped ground is a JPEG), and a picture that cannot be
// used is said to be so, by its file's name, never silently turned into a plain floor.
TEST(Pictures, TheFilterOffersWhatQtReadsAndABadPictureIsNamed)
{
    const QString filter = PictureFileFilter();
    for (const char* pattern : { "*.jpg", "*.jpeg", "*.png", "*.bmp" })
        EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << pattern << " in " << filter.toStdString();
    // The last entry matches any file, so a picture with an unusual ending can still be picked.
    EXPECT_TRUE(filter.endsWith(QLatin1String("|*")));

    QTemporaryDir dir;
    QImage good(8, 8, QImage::Format_RGB32);
    good.fill(Qt::red);
    ASSERT_TRUE(good.save(dir.filePath("good.jpg")));
    // PNG data under a .bmp name: the check has to go by the content, not by the ending.
    ASSERT_TRUE(good.save(dir.filePath("named wrong.bmp"), "PNG"));
    EXPECT_NO_THROW(CheckPictureFile(dir.filePath("good.jpg")));
    EXPECT_NO_THROW(CheckPictureFile(dir.filePath("named wrong.bmp")));
    QFile::copy(dir.filePath("good.jpg"), dir.filePath("cut.jpg"));
    QFile cut(dir.filePath("cut.jpg"));
    // 20 bytes keep the start of a JPEG but none of its picture data, so looking at the first
    // bytes alone would not be enough to refuse it.
    ASSERT_TRUE(cut.resize(20));
    WriteBytes(dir.filePath("empty.png"), QByteArray());
    WriteBytes(dir.filePath("text.jpg"), "no picture at all");
    // Opening a pipe for reading waits until somebody writes to it, and nobody does here. The
    // check must therefore turn it down without such an open, or the test would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("pipe.png")).constData(), 0600), 0);
    for (const char* name : { "missing.png", "empty.png", "text.jpg", "cut.jpg", "pipe.png" }) {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(QLatin1String(name));
        try {
            CheckPictureFile(file);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().contains(file)) << error.message().toStdString();
        }
    }
}

TEST(Panorama, WrapsTheDesktopWithoutTakingThePointerAndRefusesNoPicture)
{
    EffectsFixture f;
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString file = f.dir.filePath("pano.png");
    ASSERT_TRUE(picture.save(file));
    f.effects.UsePanorama(file);
    engine::TGLBaseSceneObject* sphere = f.effects.Panorama();
    ASSERT_NE(sphere, nullptr);
    // The sphere surrounds the whole desktop; if it could be picked, it could take clicks meant
    // for the icons or the floor.
    EXPECT_FALSE(sphere->IsPickable());
    EXPECT_EQ(sphere, f.scene.SceneRoot()->children().front());
    // The picture has to be tried before the old sphere is given up, so that a failed change
    // leaves the desktop as it was.
    EXPECT_THROW(f.effects.UsePanorama(f.dir.filePath("missing.png")), std::exception);
    EXPECT_EQ(f.effects.Panorama(), sphere); // the old one stays
    f.effects.RemovePanorama();
    EXPECT_EQ(f.effects.Panorama(), nullptr);
}
