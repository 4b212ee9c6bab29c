// The scene effects over the desktop model: the fireworks' flight, the fire pit, the lightning
// and the order of the frame step.
#include "engine/behaviours.h"
#include "engine/cadencer.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/effects/scene_effects.h"
#include "shell/scene/desktop_scene.h"
#include "shell/scene/titles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct EffectsFixture {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };
    QStringList log;
    int frames = 0;
    SceneEffects effects { scene, port() };
    engine::TGLCadencer cadencer;

    EffectsFixture()
    {
        scene.BuildCameraAndLight();
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
        effects.Random.Seed(11);
        cadencer.SetScene(scene.GLD);
        cadencer.OnProgress = [this](double dt, double now) { effects.Progress(dt, now); };
        effects.AttachCadencer(&cadencer);
    }
    SceneEffectsPort port()
    {
        SceneEffectsPort p;
        p.writeLog = [this](const QString& line) { log << line; };
        p.invalidateView = [this] { ++frames; };
        return p;
    }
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
    const std::pair<float, double> cases[] = {{0.01f, 0.02}, {0.5f, 0.5}, {1.5f, 2.0}};
    for (auto [fuse, frame] : cases) {
        SCOPED_TRACE(frame);
        EffectsFixture f;
        f.effects.SetFireworks(true);
        engine::TGLBaseSceneObject* rocket = f.effects.Rocket();
        ASSERT_NE(rocket, nullptr);
        EXPECT_TRUE(f.effects.FireFX.Enabled());
        EXPECT_FLOAT_EQ(f.effects.FireFX.ParticleSize(), 0.5f);
        rocket->SetTagFloat(fuse);
        f.effects.Progress(frame, frame);
        EXPECT_LE(rocket->TagFloat(), 0.f);
        EXPECT_FALSE(f.effects.FireFX.Enabled()); // the trail stops; the burst goes on
        EXPECT_FLOAT_EQ(f.effects.FireFX.ParticleSize(), 2.f);
        EXPECT_EQ(f.effects.FireFX.ParticleCount(), f.effects.FireFX.MaxParticles()); // all free ones
        // A spent fuse bursts only once.
        f.effects.FireFX.ClearParticles();
        f.effects.Progress(frame, 2 * frame);
        EXPECT_EQ(f.effects.FireFX.ParticleCount(), 0);
    }
}

TEST(Fireworks, TheRocketRisesFallsAndIsLaunchedAgainBelowMinusTwo)
{
    EffectsFixture f;
    f.effects.SetFireworks(true);
    engine::TGLBaseSceneObject* rocket = f.effects.Rocket();
    EXPECT_TRUE(f.scene.FixedObjects.contains(QLatin1String(SceneEffects::RocketName)));
    EXPECT_EQ(f.effects.FireFX.Reference(), rocket);
    const QVector3D speed = engine::GetOrCreateInertia(*rocket).TranslationSpeed();
    EXPECT_FLOAT_EQ(speed.y(), 9.f);
    EXPECT_GE(speed.x(), 0.f);
    EXPECT_LT(speed.x(), 1.f);
    const engine::TGLColor trail = f.effects.FireFX.InnerColor();
    for (float c : {trail.red, trail.green, trail.blue}) {
        EXPECT_GE(c, 200 / 255.f - 1e-6f);
        EXPECT_LE(c, 1.f);
    }

    // Up at 9 units a second against a gravity of 2: the top is near 20 units at 4.5 s, and
    // below -2 at about 9.2 s a new flight starts from the origin.
    float highest = 0;
    double relaunchedAt = 0;
    for (int i = 1; i <= 600 && relaunchedAt == 0; ++i) {
        f.cadencer.Progress(1.0 / 60);
        highest = std::max(highest, rocket->Position().y());
        if (rocket->Position().y() == 0.f && rocket->TagFloat() == 1.5f)
            relaunchedAt = i / 60.0;
    }
    EXPECT_NEAR(highest, 20.25f, 0.2f);
    EXPECT_NEAR(relaunchedAt, 9.22, 0.1);
    EXPECT_TRUE(f.effects.FireFX.Enabled());
    EXPECT_GT(f.frames, 500); // every step asked for a frame

    f.effects.SetFireworks(false);
    EXPECT_EQ(f.effects.Rocket(), nullptr);
    EXPECT_EQ(f.count(QLatin1String(SceneEffects::RocketName)), 0);
    EXPECT_EQ(f.effects.FireFX.ParticleCount(), 0);
    EXPECT_FALSE(f.scene.FixedObjects.contains(QLatin1String(SceneEffects::RocketName)));
    const int frames = f.frames;
    f.cadencer.Progress(0.1);
    EXPECT_EQ(f.frames, frames); // nothing runs: no frames asked for
}

TEST(Fireworks, TheSliderActsOnlyWhileARocketExists)
{
    EffectsFixture f;
    f.effects.SetFireworksParticles(100);
    EXPECT_EQ(f.effects.FireFX.MaxParticles(), 1536);
    f.effects.SetFireworks(true);
    f.effects.SetFireworksParticles(100);
    EXPECT_EQ(f.effects.FireFX.MaxParticles(), 4500);
    EXPECT_DOUBLE_EQ(f.effects.FireFX.ParticleInterval(), 0.02);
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
    SceneEffects effects(f.scene, port);
    f.scene.HoverObject = f.scene.FindObject(QStringLiteral("ThisComp"));
    effects.Progress(0.25, 1.5);
    effects.SetFireworks(true);
    effects.Progress(0.5, 2);
    EXPECT_EQ(calls, QStringList({"rotate ThisComp 0.25", "camera 1.5", "rotate ThisComp 0.5", "frame", "camera 2"}));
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
    EXPECT_EQ(ring, f.scene.SceneRoot()->children().back());
    const engine::TGLBaseSceneObject* floor = f.scene.FindObject(QStringLiteral("app_floor"));
    EXPECT_EQ(ring->Position(), QVector3D(floor->Position().x(), 0.25f, floor->Position().z()));
    EXPECT_NEAR(f.effects.GLFireFXManager1.ParticleInterval(), 0.0389, 1e-4);
    EXPECT_FLOAT_EQ(f.effects.GLFireFXManager1.ParticleLife(), 3.f);
    EXPECT_EQ(f.effects.GLFireFXManager1.MaxParticles(), 768);

    // It burns while the clock runs.
    for (int i = 0; i < 30; ++i)
        f.cadencer.Progress(1.0 / 30);
    EXPECT_GT(f.effects.GLFireFXManager1.ParticleCount(), 20);

    f.effects.SwitchFire(false, sliders);
    EXPECT_EQ(f.effects.FireRing(), nullptr);
    EXPECT_EQ(f.count(QLatin1String(SceneEffects::FireRingName)), 0);
    EXPECT_TRUE(f.log.isEmpty());

    // A ring freed by someone else is forgotten; without a floor the error is logged.
    f.effects.SwitchFire(true, sliders);
    f.effects.FireRing()->Free();
    EXPECT_EQ(f.effects.FireRing(), nullptr);
    f.scene.FindObject(QStringLiteral("app_floor"))->Free();
    f.effects.SwitchFire(true, sliders);
    EXPECT_EQ(f.log, QStringList({"Error:SwitchToEffect[smOn]->FireEff"}));
    EXPECT_EQ(f.effects.FireRing(), nullptr);
}

TEST(Lightning, RunsFromThePickedObjectToTheStartButtonWhenBothExist)
{
    EffectsFixture f;
    EXPECT_FALSE(f.effects.SwitchThor(true, QStringLiteral("No Object Selected")));
    EXPECT_EQ(f.effects.ThorSource(), nullptr);

    engine::TGLBaseSceneObject* source = f.scene.FindObject(QStringLiteral("ThisComp"));
    ASSERT_TRUE(f.effects.SwitchThor(true, QStringLiteral("ThisComp")));
    EXPECT_TRUE(SceneEffects::HasThorEffect(source));
    const QVector3D button = f.scene.FindObject(QStringLiteral("SButton"))->AbsolutePosition();
    EXPECT_EQ(f.effects.GLThorFXManager1.Target(), button - source->AbsolutePosition());
    // Switching on again replaces the bolt: still one.
    ASSERT_TRUE(f.effects.SwitchThor(true, QStringLiteral("ThisComp")));
    EXPECT_EQ(source->Effects().size(), 1u);
    f.cadencer.Progress(0.02);
    const auto* bolt = source->FindEffect<engine::TGLBThorFX>();
    EXPECT_LT((bolt->Points().back() - button).length(), 1e-5f);

    // Dragged: the bolt still reaches the button.
    source->Translate({1, 0, 1});
    f.effects.RetargetThor(source);
    f.cadencer.Progress(0.02);
    EXPECT_LT((source->FindEffect<engine::TGLBThorFX>()->Points().back() - button).length(), 1e-5f);

    f.effects.SwitchThor(false, QString());
    EXPECT_FALSE(SceneEffects::HasThorEffect(source));
    EXPECT_FALSE(f.effects.GLThorFXManager1.Enabled());

    // The source freed with its bolt: nothing is held any more.
    ASSERT_TRUE(f.effects.SwitchThor(true, QStringLiteral("ThisComp")));
    source->Free();
    EXPECT_EQ(f.effects.ThorSource(), nullptr);
    f.cadencer.Progress(0.02);
}
