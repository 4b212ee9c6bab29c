// The scene model without a display: tree order, angles, transforms, camera maths, materials,
// free forms and the cadencer step.
#include "engine/cadencer.h"
#include "engine/camera.h"
#include "engine/freeform.h"
#include "engine/mesh.h"
#include "engine/picking.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/skydome.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

using namespace engine;

namespace {

::testing::AssertionResult near3(const QVector3D& a, const QVector3D& b, float eps = 1e-4f)
{
    if ((a - b).length() <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x() << ", " << a.y() << ", " << a.z() << ") != (" << b.x() << ", "
                                         << b.y() << ", " << b.z() << ")";
}

QStringList childNames(const TGLBaseSceneObject* parent)
{
    QStringList names;
    for (const TGLBaseSceneObject* child : parent->children())
        names << child->Name();
    return names;
}

TGLBaseSceneObject* named(TGLBaseSceneObject* object, const char* name)
{
    object->SetName(QString::fromLatin1(name));
    return object;
}

} // namespace

TEST(SceneTree, ChildrenKeepCreationOrderAndMoveOneStepAtATime)
{
    TGLScene scene;
    auto* a = named(new TGLCube(scene.root()), "A");
    auto* b = named(scene.root()->AddNewChild<TGLSphere>(), "B");
    auto* c = named(new TGLCone(scene.root()), "C");
    EXPECT_EQ(childNames(scene.root()), QStringList({ "A", "B", "C" }));
    EXPECT_EQ(b->Index(), 1);

    c->MoveUp();
    EXPECT_EQ(childNames(scene.root()), QStringList({ "A", "C", "B" }));
    a->MoveUp();   // already first
    b->MoveDown(); // already last
    EXPECT_EQ(childNames(scene.root()), QStringList({ "A", "C", "B" }));
    a->MoveDown();
    EXPECT_EQ(childNames(scene.root()), QStringList({ "C", "A", "B" }));
    b->MoveFirst();
    EXPECT_EQ(childNames(scene.root()), QStringList({ "B", "C", "A" }));
    b->MoveLast();
    EXPECT_EQ(childNames(scene.root()), QStringList({ "C", "A", "B" }));
    EXPECT_EQ(c->Index(), 0);
    EXPECT_EQ(scene.root()->Children(3), nullptr);

    // A whole new order at once; anything but the children themselves, each once, changes nothing.
    EXPECT_TRUE(scene.root()->SetChildOrder({ b, a, c }));
    EXPECT_EQ(childNames(scene.root()), QStringList({ "B", "A", "C" }));
    auto* stranger = named(new TGLCube(nullptr), "D");
    EXPECT_FALSE(scene.root()->SetChildOrder({ b, a, a }));
    EXPECT_FALSE(scene.root()->SetChildOrder({ b, a }));
    EXPECT_FALSE(scene.root()->SetChildOrder({ b, a, stranger }));
    EXPECT_EQ(childNames(scene.root()), QStringList({ "B", "A", "C" }));
    delete stranger;
}

TEST(SceneTree, FreeRemovesTheObjectWithItsChildren)
{
    TGLScene scene;
    auto* panel = named(new TGLCube(scene.root()), "SPanel");
    named(new TGLCube(panel), "SButton");
    named(new TGLPlane(scene.root()), "app_floor");
    ASSERT_NE(scene.FindSceneObject("SButton"), nullptr);

    panel->Free();
    EXPECT_EQ(scene.FindSceneObject("SPanel"), nullptr);
    EXPECT_EQ(scene.FindSceneObject("SButton"), nullptr);
    EXPECT_EQ(childNames(scene.root()), QStringList({ "app_floor" }));
}

TEST(SceneTree, FindSceneObjectGivesTheFirstOfANameInDrawingOrder)
{
    TGLScene scene;
    auto* parent = named(new TGLDummyCube(scene.root()), "Group");
    auto* deep = named(new TGLCube(parent), "Icon1");
    auto* later = named(new TGLSphere(scene.root()), "Icon1");
    auto* camera = named(new TGLCamera(scene.cameras()), "ScnCamera");

    EXPECT_EQ(scene.FindSceneObject("Icon1"), later); // a direct child of the root comes first
    later->Free();
    EXPECT_EQ(scene.FindSceneObject("icon1"), deep); // letter case does not matter
    EXPECT_EQ(scene.FindSceneObject("ScnCamera"), camera);
    EXPECT_EQ(scene.FindSceneObject("Nothing"), nullptr);
}

TEST(SceneTree, EachKindReportsItsClassName)
{
    TGLScene scene;
    TGLBaseSceneObject* r = scene.root();
    const std::vector<std::pair<TGLBaseSceneObject*, const char*>> cases = {
        { new TGLDummyCube(r), "TGLDummyCube" },
        { new TGLCamera(r), "TGLCamera" },
        { new TGLLightSource(r), "TGLLightSource" },
        { new TGLSphere(r), "TGLSphere" },
        { new TGLCube(r), "TGLCube" },
        { new TGLCylinder(r), "TGLCylinder" },
        { new TGLCone(r), "TGLCone" },
        { new TGLAnnulus(r), "TGLAnnulus" },
        { new TGLPlane(r), "TGLPlane" },
        { new TGLFreeForm(r), "TGLFreeForm" },
        { new TGLSkyDome(r), "TGLSkyDome" },
    };
    for (const auto& [object, name] : cases)
        EXPECT_STREQ(object->ClassName(), name);
}

// Setting an angle turns by the difference to the current value, about the object's own axis.
TEST(Angles, SettingAnAngleTurnsByTheDifference)
{
    struct Case {
        const char* what;
        std::function<void(TGLBaseSceneObject&)> act;
        QVector3D direction, up;
    };
    const std::vector<Case> cases = {
        { "pitch 90 lifts the front towards up", [](auto& o) { o.SetPitchAngle(90); }, { 0, 1, 0 }, { 0, 0, -1 } },
        { "turn 90 takes +Z to +X", [](auto& o) { o.SetTurnAngle(90); }, { 1, 0, 0 }, { 0, 1, 0 } },
        { "roll 90 takes up to -X", [](auto& o) { o.SetRollAngle(90); }, { 0, 0, 1 }, { -1, 0, 0 } },
        { "turn 30 then turn 0 comes back",
          [](auto& o) {
              o.SetTurnAngle(30);
              o.SetTurnAngle(0);
          },
          { 0, 0, 1 },
          { 0, 1, 0 } },
        { "setting the same value twice turns once",
          [](auto& o) {
              o.SetTurnAngle(90);
              o.SetTurnAngle(90);
          },
          { 1, 0, 0 },
          { 0, 1, 0 } },
        { "turn 90 then pitch 90: pitch about the turned own axis",
          [](auto& o) {
              o.SetTurnAngle(90);
              o.SetPitchAngle(90);
          },
          { 0, 1, 0 },
          { -1, 0, 0 } },
        { "pitch 90 then turn 90: turn about the pitched up axis",
          [](auto& o) {
              o.SetPitchAngle(90);
              o.SetTurnAngle(90);
          },
          { 1, 0, 0 },
          { 0, 0, -1 } },
        { "pitch, turn, roll undone in reverse order",
          [](auto& o) {
              o.SetPitchAngle(30);
              o.SetTurnAngle(45);
              o.SetRollAngle(10);
              o.SetRollAngle(0);
              o.SetTurnAngle(0);
              o.SetPitchAngle(0);
          },
          { 0, 0, 1 },
          { 0, 1, 0 } },
        { "ResetRotations after several turns",
          [](auto& o) {
              o.SetPitchAngle(17);
              o.SetRollAngle(-40);
              o.ResetRotations();
          },
          { 0, 0, 1 },
          { 0, 1, 0 } },
    };
    for (const Case& c : cases) {
        TGLCube cube(nullptr);
        c.act(cube);
        EXPECT_TRUE(near3(cube.Direction(), c.direction)) << c.what;
        EXPECT_TRUE(near3(cube.Up(), c.up)) << c.what;
    }
}

TEST(Angles, TheRememberedValuesFollowTheSetters)
{
    TGLCube cube(nullptr);
    cube.SetPosition(1, 2, 3);
    cube.SetScale(2, 2, 2);
    cube.SetPitchAngle(10);
    cube.Turn(30);
    cube.Turn(30);
    EXPECT_FLOAT_EQ(cube.PitchAngle(), 10);
    EXPECT_FLOAT_EQ(cube.TurnAngle(), 60);
    cube.ResetRotations();
    EXPECT_FLOAT_EQ(cube.PitchAngle(), 0);
    EXPECT_FLOAT_EQ(cube.TurnAngle(), 0);
    EXPECT_EQ(cube.Position(), QVector3D(1, 2, 3)); // position and scale stay
    EXPECT_EQ(cube.Scale(), QVector3D(2, 2, 2));
}

TEST(Transforms, ChildrenFollowTheirParentAfterItMoves)
{
    TGLScene scene;
    auto* panel = new TGLCube(scene.root());
    auto* button = new TGLCube(panel);
    button->SetPosition(-3.5f, 0, 0);
    EXPECT_TRUE(near3(button->AbsolutePosition(), { -3.5f, 0, 0 })); // caches the matrix
    panel->SetPosition(0.5f, 0.1f, 0);
    EXPECT_TRUE(near3(button->AbsolutePosition(), { -3.0f, 0.1f, 0 }));
    panel->SetTurnAngle(90); // the button's -X offset now points along +Z
    EXPECT_TRUE(near3(button->AbsolutePosition(), { 0.5f, 0.1f, 3.5f }));
    button->SetAbsolutePosition({ 1, 1, 1 });
    EXPECT_TRUE(near3(button->AbsolutePosition(), { 1, 1, 1 }));
}

// The default desktop: floor 7 wide from z 0.1 to -8.7, camera and target as the shell sets them.
class DesktopCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = new TGLDummyCube(scene.root());
        target->SetPosition(-0.0426f, 0, -6.9302f);
        camera = new TGLCamera(scene.cameras());
        camera->SetFocalLength(120);
        camera->SetPosition(-0.1211f, 3.6882f, 3.8533f);
        camera->SetTargetObject(target);
    }
    TGLScene scene;
    TGLDummyCube* target;
    TGLCamera* camera;
    const QSize view { 1006, 681 };
};

TEST_F(DesktopCamera, FocalLength120FillsTheViewLikeADesk)
{
    EXPECT_NEAR(camera->FieldOfView(), 53.13f, 0.01f);
    // The near edge of the floor lies along the bottom of the view, its corners at the sides;
    // the far edge lies a little above the middle, the background above it.
    const auto nearMiddle = camera->WorldToScreen(view, { 0, 0, 0.1f });
    const auto nearLeft = camera->WorldToScreen(view, { -3.5f, 0, 0.1f });
    const auto farLeft = camera->WorldToScreen(view, { -3.5f, 0, -8.7f });
    const auto farRight = camera->WorldToScreen(view, { 3.5f, 0, -8.7f });
    ASSERT_TRUE(nearMiddle && nearLeft && farLeft && farRight);
    EXPECT_GT(nearMiddle->y(), 660);
    EXPECT_LT(nearMiddle->y(), 681);
    EXPECT_GT(nearLeft->x(), -20);
    EXPECT_LT(nearLeft->x(), 30);
    EXPECT_LT(farLeft->y(), 681 / 2.0);
    EXPECT_GT(farLeft->y(), 681 / 4.0);
    EXPECT_GT(farLeft->x(), 0.2 * 1006);
    EXPECT_LT(farRight->x(), 0.8 * 1006);
}

TEST_F(DesktopCamera, DistanceChangesByTheRatio)
{
    const float d = camera->DistanceToTarget();
    camera->AdjustDistanceToTarget(std::pow(1.1f, 2.f)); // a wheel delta of 240
    EXPECT_NEAR(camera->DistanceToTarget(), d * 1.21f, 1e-4f);
    camera->AdjustDistanceToTarget(1 / 1.21f);
    EXPECT_NEAR(camera->DistanceToTarget(), d, 1e-4f);
    EXPECT_TRUE(near3(camera->ViewDirection(), (target->Position() - camera->Position()).normalized()));

    // Far out and far in, as 1500 wheel notches take it: the distance stays finite and the view
    // keeps its direction.
    const QVector3D direction = camera->ViewDirection();
    for (const float notch : { 1.1f, 1 / 1.1f }) {
        for (int i = 0; i < 1500; ++i)
            camera->AdjustDistanceToTarget(notch);
        const float distance = camera->DistanceToTarget();
        EXPECT_TRUE(std::isfinite(distance));
        EXPECT_GE(distance, TGLCamera::MinimumDistance * 0.999f);
        EXPECT_LE(distance, TGLCamera::MaximumDistance * 1.001f);
        EXPECT_TRUE(near3(camera->ViewDirection(), direction)) << notch;
    }
    camera->AdjustDistanceToTarget(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isfinite(camera->DistanceToTarget()));
}

TEST_F(DesktopCamera, MovingAroundTheTargetKeepsTheDistance)
{
    const float d = camera->DistanceToTarget();
    const QVector3D before = camera->Position() - target->Position();

    camera->MoveAroundTarget(0, 90); // a quarter turn: from +Z of the target round to +X
    EXPECT_NEAR(camera->DistanceToTarget(), d, 1e-3f);
    const QVector3D after = camera->Position() - target->Position();
    EXPECT_NEAR(after.y(), before.y(), 1e-3f);
    EXPECT_GT(after.x(), 0.9f * std::hypot(before.x(), before.z()));

    const float heightBefore = camera->Position().y();
    camera->MoveAroundTarget(10, 0); // positive pitch raises the eye
    EXPECT_GT(camera->Position().y(), heightBefore);
    EXPECT_NEAR(camera->DistanceToTarget(), d, 1e-3f);

    camera->MoveAroundTarget(500, 0); // stops short of straight above: the view stays defined
    EXPECT_NEAR(camera->DistanceToTarget(), d, 1e-3f);
    EXPECT_LT(camera->Position().y() - target->Position().y(), d);
    EXPECT_FALSE(std::isnan(camera->ViewMatrix()(0, 0)));
}

TEST_F(DesktopCamera, ScreenMovementBecomesAHorizontalVector)
{
    // The pointer moved 10 pixels left: (previous x - x) = 10 pans along the view's right.
    const QVector3D right = camera->ScreenDeltaToVectorXZ(10, 0, 0.5f);
    EXPECT_FLOAT_EQ(right.y(), 0);
    EXPECT_NEAR(right.length(), 5.f, 1e-4f);
    EXPECT_GT(right.x(), 4.9f);
    // The pointer moved down: forward, along the horizontal direction of view (towards -Z).
    const QVector3D forward = camera->ScreenDeltaToVectorXZ(0, 4, 1.f);
    EXPECT_FLOAT_EQ(forward.y(), 0);
    EXPECT_NEAR(forward.length(), 4.f, 1e-4f);
    EXPECT_LT(forward.z(), -3.9f);
}

TEST_F(DesktopCamera, SightLinesMeetHorizontalPlanes)
{
    // The centre of the view looks at the target, which stands on the floor.
    const auto centre = camera->IntersectHorizontalPlane(view, QPointF(503, 340.5), 0.f);
    ASSERT_TRUE(centre);
    EXPECT_TRUE(near3(*centre, target->Position(), 0.05f));
    // A pixel below the centre meets the floor nearer to the eye; a raised plane is met sooner.
    const auto lower = camera->IntersectHorizontalPlane(view, QPointF(503, 600), 0.f);
    const auto raised = camera->IntersectHorizontalPlane(view, QPointF(503, 600), 1.f);
    ASSERT_TRUE(lower && raised);
    EXPECT_GT(lower->z(), centre->z());
    EXPECT_FLOAT_EQ(raised->y(), 1.f);
    EXPECT_GT(raised->z(), lower->z());
    // The top row looks above the horizon: it never meets the floor.
    EXPECT_FALSE(camera->IntersectHorizontalPlane(view, QPointF(503, 0), 0.f));
}

TEST_F(DesktopCamera, FreeingTheTargetLeavesTheCameraWithout)
{
    target->Free();
    EXPECT_EQ(camera->TargetObject(), nullptr);
    EXPECT_FALSE(std::isnan(camera->ViewMatrix()(0, 0)));
}

// Software OpenGL sets up every triangle it is given: the meshes hold none that cover no area,
// and a frustum of several stacks offers a coarse mesh of the same outline.
TEST(Meshes, NoZeroAreaTrianglesAndACoarseFrustumOfTheSameOutline)
{
    struct Case {
        const char* what;
        engine::TGLMeshPtr mesh;
        int triangles;
    };
    const std::vector<Case> cases = {
        // Each pole's ring of seven quads keeps one triangle a quad.
        { "sphere 7 x 7", engine::meshes::sphere(7, 7, -90, 90), 7 * 7 * 2 - 2 * 7 },
        { "half sphere", engine::meshes::sphere(8, 4, 0, 90), 8 * 4 * 2 - 8 },
        // Side 16 x 4 quads; each disc of one loop is a fan of 16.
        { "cylinder", engine::meshes::frustum(0.5f, 0.5f, 1, 16, 4, 1, true, true), 16 * 4 * 2 + 2 * 16 },
        // The apex row of the side keeps one triangle a quad too.
        { "cone", engine::meshes::frustum(0.5f, 0, 1, 16, 4, 1, true, true), 16 * 4 * 2 - 16 + 16 },
        { "coarse cylinder", engine::meshes::frustum(0.5f, 0.5f, 1, 16, 4, 1, true, true)->coarse, 16 * 2 + 2 * 16 },
        { "discs of two loops", engine::meshes::frustum(0.5f, 0.5f, 1, 6, 1, 2, true, true), 6 * 2 + 2 * (6 + 12) },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.mesh) << c.what;
        EXPECT_EQ(c.mesh->triangleCount(), c.triangles) << c.what;
        for (size_t i = 0; i < c.mesh->indices.size(); i += 3) {
            const QVector3D a = c.mesh->position(c.mesh->indices[i]), b = c.mesh->position(c.mesh->indices[i + 1]),
                            d = c.mesh->position(c.mesh->indices[i + 2]);
            EXPECT_GT(QVector3D::crossProduct(b - a, d - a).length(), 0.f) << c.what << ", triangle " << i / 3;
        }
    }
    const engine::TGLMeshPtr full = engine::meshes::frustum(0.5f, 0.2f, 1, 16, 4, 1, true, true);
    ASSERT_TRUE(full->coarse);
    EXPECT_EQ(full->coarse->bounds.min, full->bounds.min);
    EXPECT_EQ(full->coarse->bounds.max, full->bounds.max);
    EXPECT_FALSE(full->coarse->coarse);
    EXPECT_FALSE(engine::meshes::frustum(0.5f, 0.2f, 1, 16, 1, 1, true, true)->coarse);
}

TEST(Materials, ChangesReachTheSceneAndNewImagesANewRevision)
{
    TGLScene scene;
    auto* cube = new TGLCube(scene.root());
    QSignalSpy changed(&scene, &TGLScene::changed);
    cube->Material().FrontProperties().SetEmission(TGLColor(1, 1, 1));
    EXPECT_EQ(changed.count(), 1);
    cube->Material().FrontProperties().SetEmission(TGLColor(1, 1, 1)); // no change, no signal
    EXPECT_EQ(changed.count(), 1);

    TGLTexture& texture = cube->Material().Texture();
    const auto revision = texture.Revision();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    texture.SetImage(image);
    EXPECT_GT(texture.Revision(), revision);
    image.fill(Qt::blue); // the texture holds a copy
    EXPECT_EQ(texture.Image().pixelColor(0, 0), QColor(Qt::red));
}

TEST(Materials, AMissingPictureFileLeavesTheImageEmptyAndSaysWhich)
{
    TGLCube cube(nullptr);
    TGLTexture& texture = cube.Material().Texture();
    texture.SetImage(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_FALSE(texture.LoadFromFile("/nonexistent/Bottom.jpg"));
    EXPECT_FALSE(texture.HasImage());
    EXPECT_TRUE(texture.errorString().contains("/nonexistent/Bottom.jpg"));
    EXPECT_TRUE(texture.errorString().startsWith("TGLTexture::LoadFromFile(): "));
}

TEST(FreeForm, LoadsAModelAndMeasuresItsExtent)
{
    TGLScene scene;
    auto* model = new TGLFreeForm(scene.root());
    ASSERT_TRUE(model->LoadFromFile(HV_TEST_FIXTURES "/engine/pyramid.obj")) << model->errorString().toStdString();
    EXPECT_TRUE(near3(model->Extents(), { 2, 2, 2 }));
    EXPECT_TRUE(near3(model->BoundingBox().min, { -1, 0, -1 }));
    EXPECT_TRUE(model->IsPickable());
}

TEST(FreeForm, BadFilesAreRefusedWithTheFileNamed)
{
    for (const char* file : { HV_TEST_FIXTURES "/engine/damaged.ply", HV_TEST_FIXTURES "/engine/missing.obj" }) {
        TGLFreeForm model(nullptr);
        EXPECT_FALSE(model.LoadFromFile(file)) << file;
        EXPECT_TRUE(model.errorString().contains(file)) << model.errorString().toStdString();
        EXPECT_FALSE(model.IsPickable());
    }
}

TEST(FreeForm, TheOpenDialogFilterListsAssimpFormats)
{
    const QString filter = ModelFileFilter();
    for (const char* pattern : { "*.obj", "*.3ds", "*.ply", "*.stl", "All files (*)" })
        EXPECT_TRUE(filter.contains(pattern)) << pattern;
}

namespace {
// Moves its object along X at one unit a second and logs when it ran.
class Mover : public TGLBehaviour {
public:
    Mover(TGLBaseSceneObject* owner, QStringList* log) : TGLBehaviour(owner), m_log(log) {}
    void DoProgress(double deltaTime) override
    {
        OwnerBaseSceneObject()->Translate({ float(deltaTime), 0, 0 });
        *m_log << "behaviour";
    }

private:
    QStringList* m_log;
};

// Frees its own object at the first step, as an effect that burns out may.
class SelfFreeing : public TGLObjectEffect {
public:
    using TGLObjectEffect::TGLObjectEffect;
    void DoProgress(double) override { OwnerBaseSceneObject()->Free(); }
};
} // namespace

TEST(Cadencer, EachStepAdvancesBehavioursThenCallsTheProgressHandler)
{
    TGLScene scene;
    QStringList log;
    auto* rocket = new TGLSphere(scene.root());
    rocket->AddNewBehaviour<Mover>(&log);
    TGLCadencer cadencer;
    cadencer.SetScene(&scene);
    cadencer.OnProgress = [&](double delta, double now) {
        log << QStringLiteral("progress %1 %2").arg(delta).arg(now);
    };

    cadencer.Progress(0.25);
    cadencer.Progress(0.5);
    EXPECT_EQ(log, QStringList({ "behaviour", "progress 0.25 0.25", "behaviour", "progress 0.5 0.75" }));
    EXPECT_NEAR(rocket->Position().x(), 0.75f, 1e-6f);
    EXPECT_DOUBLE_EQ(cadencer.CurrentTime(), 0.75);
}

TEST(Cadencer, AnObjectFreedDuringAStepDoesNotStopTheOthers)
{
    TGLScene scene;
    QStringList log;
    auto* first = new TGLCube(scene.root());
    first->AddNewEffect<SelfFreeing>();
    auto* second = new TGLCube(scene.root());
    second->AddNewBehaviour<Mover>(&log);
    scene.Progress(1.0);
    EXPECT_EQ(scene.root()->Count(), 1);
    EXPECT_EQ(log, QStringList({ "behaviour" }));
}

TEST(Cadencer, RunsFromTheEventLoopWhileEnabledAtMostOncePerFrame)
{
    for (TGLCadencerMode mode : { cmApplicationIdle, cmASAP }) {
        TGLCadencer cadencer;
        cadencer.SetFrameInterval(0.02);
        int steps = 0;
        cadencer.OnProgress = [&](double, double) { ++steps; };
        cadencer.SetMode(mode);
        // Nothing to wait for: the test is that no step comes.
        QTest::qWait(50);
        EXPECT_EQ(steps, 0) << "disabled cadencer stepped, mode " << mode;
        cadencer.SetEnabled(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return steps >= 3; }, 2000)) << "mode " << mode;
        // Never faster than the frame interval, however idle the loop: a span of the loop holds
        // one frame per 20 ms of it, and one more for each end. The span is measured, not
        // assumed: on a loaded machine the wait may last longer than asked.
        const int before = steps;
        QElapsedTimer span;
        span.start();
        QTest::qWait(300);
        const qint64 elapsed = span.elapsed();
        EXPECT_LE(steps - before, elapsed / 20 + 2) << "mode " << mode << ", " << elapsed << " ms";
        cadencer.SetEnabled(false);
        const int stopped = steps;
        // Nothing to wait for: the test is that no step comes.
        QTest::qWait(60);
        EXPECT_EQ(steps, stopped) << "mode " << mode;
    }
}

TEST(Cadencer, AFailingProgressHandlerIsReportedOnceAndStepsGoOn)
{
    for (TGLCadencerMode mode : { cmApplicationIdle, cmASAP }) {
        TGLCadencer cadencer;
        int steps = 0, reports = 0;
        bool failing = true;
        cadencer.OnProgress = [&](double, double) {
            ++steps;
            if (failing)
                throw std::runtime_error("handler failed");
        };
        cadencer.OnProgressError = [&](std::exception_ptr error) {
            ++reports;
            EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
        };
        cadencer.SetMode(mode);
        cadencer.SetEnabled(true);
        QTest::qWaitFor([&] { return steps >= 5; }, 3000);
        EXPECT_GE(steps, 5) << "a failed step stopped the cadencer, mode " << mode;
        EXPECT_EQ(reports, 1) << "mode " << mode;

        // A good step ends the run of failures; the next failure is reported again.
        failing = false;
        const int good = steps;
        QTest::qWaitFor([&] { return steps >= good + 2; }, 3000);
        failing = true;
        const int before = steps;
        QTest::qWaitFor([&] { return steps >= before + 2; }, 3000);
        EXPECT_EQ(reports, 2) << "mode " << mode;
        cadencer.SetEnabled(false);
    }
    // Called directly, the error reaches the caller, and the next step runs.
    TGLCadencer cadencer;
    int steps = 0;
    cadencer.OnProgress = [&](double, double) {
        if (++steps == 1)
            throw std::runtime_error("first");
    };
    EXPECT_THROW(cadencer.Progress(0.01), std::runtime_error);
    cadencer.Progress(0.01);
    EXPECT_EQ(steps, 2);
}

// Elevation runs from the dome's own XY plane towards its Direction; the shell's pitch of 90
// lifts Direction to world +Y, so the zenith is straight up and the horizon level.
TEST(SkyDome, PitchedBy90ItsZenithIsStraightUp)
{
    TGLSkyDome dome(nullptr);
    dome.SetPitchAngle(90);
    const QMatrix4x4& m = dome.AbsoluteMatrix();
    EXPECT_TRUE(near3(m.mapVector(TGLSkyDome::DirectionOf(90, 0)), { 0, 1, 0 }));
    for (float azimuth : { 0.f, 77.f, 180.f, 300.f })
        EXPECT_NEAR(m.mapVector(TGLSkyDome::DirectionOf(0, azimuth)).y(), 0.f, 1e-6f) << azimuth;
    EXPECT_NEAR(m.mapVector(TGLSkyDome::DirectionOf(30, 45)).y(), 0.5f, 1e-6f);
}

TEST(SkyDome, BandsColourTheirCornersByElevation)
{
    TGLSkyDome dome(nullptr);
    ASSERT_EQ(dome.Bands().Count(), 2) << "the engine's default: a low and a high band";
    EXPECT_EQ(dome.Bands()[0].StopAngle(), dome.Bands()[1].StartAngle());
    // The shell's noon: one band from the horizon to the zenith; the second reduced to nothing.
    TGLSkyDomeBand& band = dome.Bands()[0];
    band.SetStartAngle(0);
    band.SetStopAngle(90);
    band.SetStartColor(TGLColor::fromRgb(255, 255, 255));
    band.SetStopColor(TGLColor::fromRgb(0, 0, 255));
    band.SetSlices(12);
    band.SetStacks(2);
    dome.Bands()[1].SetStartAngle(90);
    const TGLSkyGeometry& g = dome.Geometry();
    EXPECT_EQ(g.vertices.size(), 3u * 13u) << "three rings of 12 slices and the doubled seam";
    EXPECT_EQ(g.indices.size(), 2u * 12u * 6u);
    for (const TGLSkyGeometry::Vertex& v : g.vertices) {
        const float elevation = qRadiansToDegrees(std::asin(std::clamp(v.direction.z(), -1.f, 1.f)));
        EXPECT_NEAR(v.color.red, 1.f - elevation / 90.f, 1e-3f) << elevation;
        EXPECT_EQ(v.color.blue, 1.f);
        EXPECT_NEAR(v.direction.length(), 1.f, 1e-5f);
    }
    EXPECT_EQ(band.ColorAt(45), TGLColor(0.5f, 0.5f, 1.f));
    EXPECT_EQ(band.ColorAt(-10), band.StartColor()) << "held at the nearer end outside the band";
}

TEST(SkyDome, ChangesOfTheSkyNotifyButMovesDoNotChangeIt)
{
    TGLScene scene;
    auto* dome = new TGLSkyDome(scene.root());
    QSignalSpy changed(&scene, &TGLScene::changed);
    uint64_t revision = dome->SkyRevision();
    const std::vector<std::pair<const char*, std::function<void()>>> skyChanges = {
        { "band colour", [&] { dome->Bands()[0].SetStopColor(TGLColor(1, 0, 0)); } },
        { "band added", [&] { dome->Bands().Add(); } },
        { "band deleted", [&] { dome->Bands().Delete(2); } },
        { "star added",
          [&] {
              dome->Stars().Add(TGLSkyDomeStar { 10, 20, 1, TGLColor(1, 1, 1) });
          } },
        { "stars cleared", [&] { dome->Stars().Clear(); } },
    };
    for (const auto& [what, change] : skyChanges) {
        const int before = int(changed.count());
        change();
        EXPECT_GT(dome->SkyRevision(), revision) << what;
        EXPECT_GT(changed.count(), before) << what;
        revision = dome->SkyRevision();
    }
    dome->SetPosition(0, -5, 0);
    EXPECT_EQ(dome->SkyRevision(), revision) << "the sky follows the eye: its place does not show";
}

TEST(SkyDome, RandomStarsRepeatWithTheSeedAndKeepToTheUpperHalf)
{
    TGLSkyDome a(nullptr), b(nullptr);
    std::mt19937 first(7), second(7);
    a.Stars().AddRandomStars(1024, TGLColor(1, 1, 1), true, first);
    b.Stars().AddRandomStars(1024, TGLColor(1, 1, 1), true, second);
    ASSERT_EQ(a.Stars().Count(), 1024);
    EXPECT_EQ(a.Stars().all(), b.Stars().all());
    int high = 0;
    for (const TGLSkyDomeStar& star : a.Stars().all()) {
        EXPECT_GE(star.Dec, 0.f);
        EXPECT_LE(star.Dec, 90.f);
        EXPECT_NEAR(star.Direction().z(), std::sin(qDegreesToRadians(star.Dec)), 1e-5f);
        high += star.Dec > 30;
    }
    // Even over the half sphere: half of it lies above 30 degrees.
    EXPECT_NEAR(high, 512, 64);
    TGLSkyDome whole(nullptr);
    whole.Stars().AddRandomStars(200, TGLColor(1, 1, 1), false, first);
    EXPECT_TRUE(std::any_of(whole.Stars().all().begin(), whole.Stars().all().end(),
                            [](const TGLSkyDomeStar& s) { return s.Dec < 0; }));
}

TEST(SkyDome, IsNeverPicked)
{
    TGLScene scene;
    auto* target = new TGLDummyCube(scene.root());
    auto* camera = new TGLCamera(scene.cameras());
    camera->SetPosition(0, 0, 10);
    camera->SetTargetObject(target);
    auto* dome = new TGLSkyDome(scene.root());
    dome->SetPitchAngle(90);
    EXPECT_TRUE(dome->LocalExtent().empty());
    EXPECT_EQ(PickObjectAt(scene, *camera, QSize(100, 100), QPoint(50, 20)), nullptr);
    EXPECT_TRUE(PickObjectsInRect(scene, *camera, QSize(100, 100), QRect(0, 0, 100, 100)).empty());
}
