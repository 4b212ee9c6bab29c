// The effect models without a display: inertia, fire particles, lightning bolts, and their order
// in the cadencer's step.
#include "engine/behaviours.h"
#include "engine/cadencer.h"
#include "engine/fire_fx.h"
#include "engine/renderer_effects.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/thor_fx.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Steps a behaviour through `total` seconds in frames of `frame` seconds (the last one shorter).
void runFrames(TGLBehaviour& b, double total, double frame)
{
    for (double t = 0; t < total - 1e-12; t += frame)
        b.DoProgress(std::min(frame, total - t));
}

} // namespace

TEST(Inertia, TheFrameTimeDoesNotChangeThePath)
{
    // A turn slowed by a quadratic damping: ds/dt = -0.01 s^2, so from 100 degrees a second the
    // turn after 2 s is 100 ln 3 degrees. A drift at a constant speed goes along exactly.
    const double exactTurn = 100.0 * std::log(3.0);
    for (double frame : { 1.0 / 240, 1.0 / 60, 1.0 / 30, 0.1, 0.37, 1.0, 2.0 }) {
        SCOPED_TRACE(frame);
        TGLScene scene;
        auto* cube = new TGLCube(scene.root());
        TGLBInertia& inertia = GetOrCreateInertia(*cube);
        inertia.SetTurnSpeed(100);
        inertia.SetRotationDamping({ 0, 0, 0.01 });
        inertia.SetTranslationSpeed({ 1, 2, 0 });
        runFrames(inertia, 2.0, frame);
        EXPECT_NEAR(cube->TurnAngle(), exactTurn, 0.5);
        EXPECT_NEAR(inertia.TurnSpeed(), 100.0 / 3.0, 0.5);
        EXPECT_NEAR(cube->Position().x(), 2.f, 1e-4f);
        EXPECT_NEAR(cube->Position().y(), 4.f, 1e-4f);
        EXPECT_EQ(&GetOrCreateInertia(*cube), &inertia); // one inertia per object
    }
}

TEST(Inertia, TorqueRaisesTheSpeedAndDampingStopsAtZero)
{
    TGLScene scene;
    auto* cube = new TGLCube(scene.root());
    TGLBInertia& inertia = GetOrCreateInertia(*cube);
    inertia.SetMass(2);
    inertia.ApplyTorque(0.5, 200, 0, 0); // 200 * 0.5 / 2
    EXPECT_DOUBLE_EQ(inertia.TurnSpeed(), 50);
    inertia.SetMass(0); // ignored
    EXPECT_DOUBLE_EQ(inertia.Mass(), 2);

    // A constant damping of 10 per second stops a turn of 5 in half a second and never reverses it,
    // in either direction and whatever the frame.
    for (double start : { 5.0, -5.0 }) {
        for (double frame : { 0.01, 0.3, 3.0 }) {
            inertia.SetTurnSpeed(start);
            inertia.SetRotationDamping({ 10, 0, 0 });
            const float before = cube->TurnAngle();
            runFrames(inertia, 3.0, frame);
            EXPECT_EQ(inertia.TurnSpeed(), 0.0);
            EXPECT_NEAR(cube->TurnAngle() - before, start * 0.25, 0.06) << start << " " << frame;
        }
    }
    // Frames that are not time do nothing.
    inertia.SetTurnSpeed(10);
    for (double bad : { 0.0, -1.0, std::nan(""), double(INFINITY) })
        inertia.DoProgress(bad);
    EXPECT_DOUBLE_EQ(inertia.TurnSpeed(), 10);
}

TEST(FireFX, EmitsAtItsIntervalUpToTheMaximumAndClears)
{
    TGLScene scene;
    auto* ring = new TGLAnnulus(scene.root());
    ring->SetPosition(1, 2, 3);
    TGLFireFXManager fire;
    fire.SetParticleLife(100);
    fire.SetParticleInterval(0.05);
    fire.SetFireRadius(0.3f);
    auto* effect = ring->AddNewEffect<TGLBFireFX>(&fire);

    // One second in frames of 1/60: twenty particles, all born within the fire radius.
    for (int i = 0; i < 60; ++i)
        scene.Progress(1.0 / 60);
    EXPECT_NEAR(fire.ParticleCount(), 20, 1);
    for (const TGLFireParticle& p : fire.Particles())
        EXPECT_LE((p.position - QVector3D(1, 2, 3)).length(), 0.3f + 1e-5f);

    // At its maximum it emits nothing more, however long the step, and saves nothing up.
    fire.SetMaxParticles(25);
    scene.Progress(10);
    EXPECT_EQ(fire.ParticleCount(), 25);
    scene.Progress(10);
    EXPECT_EQ(fire.ParticleCount(), 25);
    fire.SetMaxParticles(5);
    EXPECT_EQ(fire.ParticleCount(), 5);

    fire.ClearParticles();
    EXPECT_EQ(fire.ParticleCount(), 0);
    std::vector<TGLParticle> drawn;
    effect->CollectParticles(drawn);
    EXPECT_TRUE(drawn.empty());

    // Without the interval: one particle a step.
    fire.SetMaxParticles(100);
    fire.SetUseInterval(false);
    scene.Progress(1.0);
    scene.Progress(1.0);
    EXPECT_EQ(fire.ParticleCount(), 2);
}

TEST(FireFX, ParticlesAgeMoveAndDieDisabledStopsEmittingPausedStopsAll)
{
    TGLScene scene;
    auto* ring = new TGLAnnulus(scene.root());
    TGLCadencer cadencer;
    cadencer.SetScene(&scene);
    TGLFireFXManager fire;
    fire.SetCadencer(&cadencer);
    fire.SetParticleLife(1);
    fire.SetParticleInterval(0.1);
    fire.SetFireDir({ 0, 1, 0 });
    fire.SetInitialDir({ 0, 0, 0 });
    fire.SetFireRadius(0);
    ring->AddNewEffect<TGLBFireFX>(&fire);

    cadencer.Progress(0.1);
    ASSERT_EQ(fire.ParticleCount(), 1);
    // Born with the step's age and risen a little by the fire's direction.
    EXPECT_GT(fire.Particles()[0].position.y(), 0.f);

    fire.SetEnabled(false);
    const float y = fire.Particles()[0].position.y();
    cadencer.Progress(0.1);
    ASSERT_EQ(fire.ParticleCount(), 1); // none new, the old one goes on
    EXPECT_GT(fire.Particles()[0].position.y(), y);

    fire.SetPaused(true);
    const TGLFireParticle before = fire.Particles()[0];
    cadencer.Progress(5);
    ASSERT_EQ(fire.ParticleCount(), 1);
    EXPECT_EQ(fire.Particles()[0].position, before.position);
    EXPECT_EQ(fire.Particles()[0].age, before.age);

    fire.SetPaused(false);
    cadencer.Progress(1.0); // past its life
    EXPECT_EQ(fire.ParticleCount(), 0);
}

TEST(FireFX, ExplosionsUseTheFreePlacesAtTheReferenceWithinTheirSpeeds)
{
    TGLScene scene;
    auto* rocket = new TGLSphere(scene.root());
    rocket->SetPosition(0, 5, 0);
    TGLFireFXManager fire;
    fire.SetMaxParticles(300);
    fire.SetParticleLife(2);
    fire.SetReference(rocket);
    rocket->AddNewEffect<TGLBFireFX>(&fire);
    fire.SetUseInterval(false);
    scene.Progress(0.01); // one trail particle

    fire.IsotropicExplosion(8, 10, 5, 100);
    EXPECT_EQ(fire.ParticleCount(), 101);
    fire.RingExplosion(8, 10, 5, { 1, 0, 0 }, { 0, 0, 1 }); // all free places
    EXPECT_EQ(fire.ParticleCount(), 300);
    fire.IsotropicExplosion(8, 10, 5); // none free: nothing
    EXPECT_EQ(fire.ParticleCount(), 300);
    for (int i = 1; i < fire.ParticleCount(); ++i) {
        const TGLFireParticle& p = fire.Particles()[size_t(i)];
        EXPECT_EQ(p.position, QVector3D(0, 5, 0));
        EXPECT_GE(p.velocity.length(), 8.f - 1e-4f);
        EXPECT_LT(p.velocity.length(), 10.f + 1e-4f);
        EXPECT_FLOAT_EQ(p.life, 10.f);
        if (i > 100) {
            EXPECT_FLOAT_EQ(p.velocity.y(), 0.f); // the ring lies in its two vectors' plane
        }
    }

    // The reference is forgotten when it is freed; explosions then start at the first effect's
    // object, and without any at the origin.
    auto* other = new TGLCube(scene.root());
    other->SetPosition(7, 0, 0);
    fire.SetReference(other);
    other->Free();
    EXPECT_EQ(fire.Reference(), nullptr);
    fire.ClearParticles();
    fire.IsotropicExplosion(1, 2, 1, 1);
    EXPECT_EQ(fire.Particles()[0].position, QVector3D(0, 5, 0));
    rocket->Free();
    fire.IsotropicExplosion(1, 2, 1, 1);
    EXPECT_EQ(fire.Particles()[1].position, QVector3D(0, 0, 0));
}

TEST(FireFX, SharedManagerIsDrawnOnceAndEitherMayGoFirst)
{
    TGLScene scene;
    auto* a = new TGLCube(scene.root());
    auto* b = new TGLCube(scene.root());
    TGLRandom seeded(7);
    std::vector<QVector3D> firstRun;
    for (int run = 0; run < 2; ++run) {
        TGLFireFXManager fire;
        seeded.Seed(7);
        fire.SetRandom(&seeded);
        fire.SetUseInterval(false);
        auto* ea = a->AddNewEffect<TGLBFireFX>(&fire);
        auto* eb = b->AddNewEffect<TGLBFireFX>(&fire);
        scene.Progress(0.1);
        std::vector<TGLParticle> drawn;
        ea->CollectParticles(drawn);
        eb->CollectParticles(drawn);
        EXPECT_EQ(drawn.size(), 2u); // two effects, one particle each, handed out once
        // The same seed gives the same particles.
        std::vector<QVector3D> positions;
        for (const TGLFireParticle& p : fire.Particles())
            positions.push_back(p.position);
        if (run == 0)
            firstRun = positions;
        else
            EXPECT_EQ(positions, firstRun);
        a->RemoveEffect(ea);
        drawn.clear();
        eb->CollectParticles(drawn);
        EXPECT_EQ(drawn.size(), 2u); // the remaining effect hands them out now
        // The manager goes first here: the effect stays and does nothing.
    }
    EXPECT_EQ(b->FindEffect<TGLBFireFX>()->Manager(), nullptr);
    scene.Progress(0.1);
}

TEST(ThorFX, TheBoltRunsFromTheObjectToTheTargetAndChangesEachStep)
{
    TGLScene scene;
    auto* source = new TGLSphere(scene.root());
    source->SetPosition(1, 1, 1);
    TGLCadencer cadencer;
    cadencer.SetScene(&scene);
    TGLThorFXManager thor;
    thor.SetCadencer(&cadencer);
    thor.SetMaxpoints(96);
    thor.SetTarget({ -3, -1, 2 });
    auto* bolt = source->AddNewEffect<TGLBThorFX>(&thor);

    cadencer.Progress(0.02);
    ASSERT_EQ(bolt->Points().size(), 96u);
    EXPECT_EQ(bolt->Points().front(), QVector3D(1, 1, 1));
    EXPECT_EQ(bolt->Points().back(), QVector3D(-2, 0, 3));
    // Jagged, but within its wildness of the straight line.
    float most = 0;
    for (const QVector3D& p : bolt->Points())
        most = std::max(most, p.distanceToLine(QVector3D(1, 1, 1), QVector3D(-3, -1, 2).normalized()));
    EXPECT_GT(most, 0.f);
    EXPECT_LT(most, 0.2f * QVector3D(-3, -1, 2).length() * 2.f * 1.5f);

    const std::vector<QVector3D> before = bolt->Points();
    cadencer.Progress(0.02);
    EXPECT_NE(bolt->Points(), before);

    std::vector<TGLParticle> drawn;
    thor.SetGlow(false);
    bolt->CollectParticles(drawn);
    ASSERT_FALSE(drawn.empty());
    thor.SetGlow(true);
    std::vector<TGLParticle> both;
    bolt->CollectParticles(both);
    EXPECT_GT(both.size(), drawn.size()); // glow and core
    drawn.clear();
    thor.SetEnabled(false);
    drawn.clear();
    bolt->CollectParticles(drawn);
    EXPECT_TRUE(drawn.empty());
}

// A bolt drawn as one stroke: along every segment, whatever the points' spread, the sprites of the
// core and of the glow lie no farther apart than a quarter of their size, from end to end.
TEST(ThorFX, TheBoltIsOneUnbrokenStrokeThatNeverDipsBelowItsLowerEnd)
{
    // (target, wildness): short and long bolts, calm and wild, level and sloping down.
    const std::pair<QVector3D, float> cases[] = {
        { { -3, -0.15f, 2 }, 0.2f }, { { 8, 0, -6 }, 0.6f }, { { 0.5f, 0, 0 }, 0.2f }, { { 2, -1, 0 }, 1.f }
    };
    for (auto [line, wildness] : cases) {
        SCOPED_TRACE(wildness);
        TGLScene scene;
        auto* source = new TGLCube(scene.root());
        source->SetPosition(1, 0.25f, 1);
        TGLThorFXManager thor;
        thor.SetMaxpoints(96);
        thor.SetWildness(wildness);
        thor.SetTarget(line);
        auto* bolt = source->AddNewEffect<TGLBThorFX>(&thor);
        for (int round = 0; round < 20; ++round) {
            bolt->Rebuild();
            const float lowest = std::min(0.25f, 0.25f + line.y());
            for (const QVector3D& p : bolt->Points())
                ASSERT_GE(p.y(), lowest - 1e-5f) << "under the floor it runs over";
            std::vector<TGLParticle> drawn;
            bolt->CollectParticles(drawn);
            // Two strokes, the glow first: split them by size and walk each.
            for (const float size : { thor.GlowSize() * 4.f, thor.GlowSize() }) {
                std::vector<QVector3D> stroke;
                for (const TGLParticle& p : drawn)
                    if (p.size == size)
                        stroke.push_back(p.position);
                ASSERT_GE(stroke.size(), 2u);
                EXPECT_EQ(stroke.front(), bolt->Points().front());
                EXPECT_EQ(stroke.back(), bolt->Points().back());
                for (size_t i = 1; i < stroke.size(); ++i)
                    ASSERT_LE((stroke[i] - stroke[i - 1]).length(), size * 0.25f + 1e-5f) << "a gap at " << i;
            }
        }
    }
}

// The bolt ends at its target object's world place at every rebuild: a child moved with its parent
// (the start button as the start panel rises) takes the bolt along. A freed target is forgotten
// and the bolt falls back to the Target vector.
TEST(ThorFX, TheBoltFollowsItsTargetObjectUntilTheTargetIsFreed)
{
    TGLScene scene;
    auto* source = new TGLCube(scene.root());
    source->SetPosition(-2, 0.25f, -5);
    auto* panel = new TGLCube(scene.root());
    panel->SetPosition(0.5f, 0.1f, 0);
    auto* button = new TGLCube(panel);
    button->SetPosition(-3.5f, 0, 0);
    TGLCadencer cadencer;
    cadencer.SetScene(&scene);
    TGLThorFXManager thor;
    thor.SetCadencer(&cadencer);
    thor.SetTarget({ 0, 1, 0 });
    thor.SetTargetObject(button);
    auto* bolt = source->AddNewEffect<TGLBThorFX>(&thor);
    for (float y : { 0.1f, 0.4f, 0.8f }) {
        panel->SetPosition(0.5f, y, 0);
        cadencer.Progress(0.02);
        EXPECT_LT((bolt->Points().back() - QVector3D(-3, y, 0)).length(), 1e-5f) << y;
    }
    panel->Free(); // and the button with it
    EXPECT_EQ(thor.TargetObject(), nullptr);
    cadencer.Progress(0.02);
    EXPECT_EQ(bolt->Points().back(), source->AbsolutePosition() + QVector3D(0, 1, 0));
}

// A spark's spot is drawn at full strength up to an eighth of the view's smaller side as its
// radius; a larger one (a spark flying past the eye) adds no more light than one at that limit.
TEST(EffectsRenderer, SparksNearTheEyeFadeSoTheyCannotWashTheViewWhite)
{
    QMatrix4x4 projection;
    projection.perspective(53.13f, 1280.f / 1024.f, 0.1f, 100.f);
    const QSize view(1280, 1024);
    const float limit = TGLEffectsRenderer::MaxSpriteShare * 1024.f;
    // Radius in pixels of a spot of radius 0.5 at the depth given: 0.5 * f * 512 / depth.
    const float f = projection(1, 1);
    for (float depth : { 50.f, 10.f, 4.f, 1.f, 0.2f, 0.01f }) {
        SCOPED_TRACE(depth);
        const float pixels = 0.5f * f * 512.f / depth;
        const float fade = TGLEffectsRenderer::NearSpriteFade(projection, { 0, 0, -depth }, 0.5f, view);
        if (pixels <= limit)
            EXPECT_FLOAT_EQ(fade, 1.f);
        else
            EXPECT_NEAR(fade * pixels * pixels, limit * limit, limit * limit * 1e-4f); // the same light in all
        EXPECT_GT(fade, 0.f);
        EXPECT_LE(fade, 1.f);
    }
    EXPECT_FLOAT_EQ(TGLEffectsRenderer::NearSpriteFade(projection, { 0, 0, 1 }, 0.5f, view), 1.f); // behind: not drawn
}

TEST(Cadencer, StepsManagersAfterTheSceneAndBeforeTheHandlerAndForgetsThem)
{
    struct Recorder : TGLCadencedObject {
        QStringList* log;
        explicit Recorder(QStringList* l) : log(l) {}
        void DoProgress(double) override { *log << "manager"; }
    };
    struct Effect : TGLObjectEffect {
        QStringList* log;
        Effect(TGLBaseSceneObject* o, QStringList* l) : TGLObjectEffect(o), log(l) {}
        void DoProgress(double) override { *log << "effect"; }
    };
    QStringList log;
    TGLScene scene;
    (new TGLCube(scene.root()))->AddNewEffect<Effect>(&log);
    Recorder manager(&log);
    {
        TGLCadencer cadencer;
        cadencer.SetScene(&scene);
        cadencer.OnProgress = [&](double, double) { log << "progress"; };
        manager.SetCadencer(&cadencer);
        cadencer.Progress(0.1);
        EXPECT_EQ(log, QStringList({ "effect", "manager", "progress" }));
        {
            Recorder gone(&log);
            gone.SetCadencer(&cadencer);
        }
        log.clear();
        cadencer.Progress(0.1);
        EXPECT_EQ(log, QStringList({ "effect", "manager", "progress" }));
    }
    EXPECT_EQ(manager.Cadencer(), nullptr); // the cadencer went first
}
