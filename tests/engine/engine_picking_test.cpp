// Picking by geometry: each shape hit and missed, nearest first, the 3 x 3 box, hidden objects,
// rectangle picks and their limit of 64.
#include "engine/camera.h"
#include "engine/freeform.h"
#include "engine/picking.h"
#include "engine/scene.h"
#include "engine/shapes.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A camera on +Z at distance 10 looking at the origin, with a 200 x 200 view.
class PickingScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        target = new TGLDummyCube(scene.root());
        camera = new TGLCamera(scene.cameras());
        camera->SetFocalLength(120);
        camera->SetPosition(0, 0, 10);
        camera->SetTargetObject(target);
    }
    // The pixel where a world point appears.
    QPoint pixelOf(const QVector3D& world) const
    {
        const QPointF p = *camera->WorldToScreen(view, world);
        return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
    }
    TGLBaseSceneObject* pickAt(const QVector3D& world) const
    {
        return PickObjectAt(scene, *camera, view, pixelOf(world));
    }

    TGLScene scene;
    TGLDummyCube* target;
    TGLCamera* camera;
    const QSize view { 300, 200 }; // as wide as the design aspect, so the field is the focal length's
};

} // namespace

// Each shape at the origin, a point on it and a point inside its extent box that is off its
// surface (as seen from the camera).
TEST_F(PickingScene, EachShapeIsHitOnItsSurfaceAndMissedBesideIt)
{
    struct Case {
        const char* what;
        std::function<TGLBaseSceneObject*(TGLBaseSceneObject*)> make;
        QVector3D hit, miss;
    };
    const std::vector<Case> cases = {
        { "sphere",
          [](auto* p) {
              auto* s = new TGLSphere(p);
              s->SetRadius(1);
              return s;
          },
          { 0.6f, 0.6f, 0 },
          { 0.8f, 0.8f, 0 } },
        { "lower half sphere",
          [](auto* p) {
              auto* s = new TGLSphere(p);
              s->SetRadius(1);
              s->SetTopAngle(0);
              return s;
          },
          { 0, -0.5f, 0 },
          { 0, 0.5f, 0 } },
        { "cube",
          [](auto* p) {
              auto* c = new TGLCube(p);
              c->SetWidth(2);
              c->SetHeight(0.5f);
              return c;
          },
          { 0.9f, 0.2f, 1 },
          { 0.2f, 0.4f, 1 } },
        { "cylinder",
          [](auto* p) {
              auto* c = new TGLCylinder(p);
              c->SetTopRadius(0.2f);
              c->SetBottomRadius(1);
              c->SetHeight(2);
              return c;
          },
          { 0.8f, -0.8f, 0 },
          { 0.8f, 0.8f, 0 } },
        { "cone",
          [](auto* p) {
              auto* c = new TGLCone(p);
              c->SetBottomRadius(1);
              c->SetHeight(2);
              return c;
          },
          { 0, 0.9f, 0 },
          { 0.7f, 0.9f, 0 } },
        { "annulus seen along its axis",
          [](auto* p) {
              auto* a = new TGLAnnulus(p);
              a->SetBottomRadius(1);
              a->SetTopRadius(1);
              a->SetBottomInnerRadius(0.5f);
              a->SetTopInnerRadius(0.5f);
              a->SetPitchAngle(90);
              return a;
          },
          { 0.75f, 0, 0 },
          { 0.1f, 0.1f, 0 } },
        { "plane",
          [](auto* p) {
              auto* q = new TGLPlane(p);
              q->SetWidth(2);
              q->SetHeight(1);
              return q;
          },
          { 0.9f, 0.4f, 0 },
          { 0.9f, 0.6f, 0 } },
        { "turned plane",
          [](auto* p) {
              auto* q = new TGLPlane(p);
              q->SetWidth(2);
              q->SetHeight(2);
              q->SetRollAngle(45);
              return q;
          },
          { 0, 0.9f, 0 },
          { 0.9f, 0.9f, 0 } },
        { "free form",
          [](auto* p) {
              auto* f = new TGLFreeForm(p);
              f->LoadFromFile(HV_TEST_FIXTURES "/engine/pyramid.obj");
              return f;
          },
          { 0, 1.5f, 0 },
          { 0.8f, 1.5f, 0 } },
    };
    for (const Case& c : cases) {
        TGLBaseSceneObject* object = c.make(scene.root());
        EXPECT_EQ(pickAt(c.hit), object) << c.what << " not hit";
        EXPECT_EQ(pickAt(c.miss), nullptr) << c.what << " hit beside it";
        object->Free();
    }
}

TEST_F(PickingScene, HiddenObjectsDummyCubesAndLightsAreNeverPicked)
{
    auto* dummy = new TGLDummyCube(scene.root());
    dummy->SetCubeSize(5);
    new TGLLightSource(scene.root());
    auto* hiddenParent = new TGLDummyCube(scene.root());
    auto* child = new TGLSphere(hiddenParent);
    child->SetRadius(1);
    EXPECT_EQ(pickAt({ 0, 0, 0 }), child); // a child of a dummy cube is a normal object
    hiddenParent->SetVisible(false);
    EXPECT_EQ(pickAt({ 0, 0, 0 }), nullptr);

    auto* cube = new TGLCube(scene.root());
    cube->SetVisible(false);
    EXPECT_EQ(pickAt({ 0, 0, 0 }), nullptr);
    cube->SetVisible(true);
    EXPECT_EQ(pickAt({ 0, 0, 0 }), cube);
}

TEST_F(PickingScene, TheNearestObjectWinsWhateverTheDrawingOrder)
{
    auto* far = new TGLCube(scene.root());
    far->SetPosition(0, 0, -3);
    auto* nearCube = new TGLCube(scene.root());
    nearCube->SetPosition(0, 0, 2);
    EXPECT_EQ(pickAt({ 0, 0, 2 }), nearCube);
    nearCube->MoveFirst();
    EXPECT_EQ(pickAt({ 0, 0, 2 }), nearCube);
    // Beside the near cube only the far one is under the pointer (it looks smaller but is there).
    nearCube->SetPosition(-3, 0, 2);
    EXPECT_EQ(pickAt({ 0, 0, 0 }), far);

    const auto hit = RayCastScene(scene, camera->RayThroughPixel(view, QPointF(view.width() / 2, view.height() / 2)));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, far);
    EXPECT_NEAR(hit->distance, 10 - (-3 + 0.5f), 0.05f);
}

TEST_F(PickingScene, TheBoxAroundThePixelIsThreeByThree)
{
    // A tiny sphere exactly under the centre of pixel (101, 100).
    auto* dot = new TGLSphere(scene.root());
    dot->SetRadius(0.0005f);
    dot->SetPosition(camera->RayThroughPixel(view, QPointF(101.5, 100.5)).at(10.f));
    EXPECT_EQ(PickObjectAt(scene, *camera, view, QPoint(101, 100)), dot);
    EXPECT_EQ(PickObjectAt(scene, *camera, view, QPoint(100, 99)), dot);
    EXPECT_EQ(PickObjectAt(scene, *camera, view, QPoint(102, 101)), dot);
    EXPECT_EQ(PickObjectAt(scene, *camera, view, QPoint(99, 100)), nullptr);
    EXPECT_EQ(PickObjectAt(scene, *camera, view, QPoint(101, 102)), nullptr);
}

TEST_F(PickingScene, ScaledAndNestedObjectsArePickedWhereTheyAreDrawn)
{
    auto* parent = new TGLDummyCube(scene.root());
    parent->SetPosition(2, 0, 0);
    parent->SetScale(2, 2, 2);
    auto* cube = new TGLCube(parent); // 2 x 2 x 2 in the world, centred at (2, 0, 0)
    EXPECT_EQ(pickAt({ 2.9f, 0.9f, 1 }), cube);
    EXPECT_EQ(pickAt({ 0.5f, 0, 1 }), nullptr);
}

TEST_F(PickingScene, ARectanglePickListsObjectsNearestFirstUpTo64)
{
    // 70 small cubes in a 10 x 7 grid, each row a step further away.
    std::vector<TGLCube*> cubes;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 10; ++col) {
            auto* c = new TGLCube(scene.root());
            c->SetWidth(0.2f);
            c->SetHeight(0.2f);
            c->SetDepth(0.2f);
            c->SetPosition(-2.25f + col * 0.5f, -1.5f + row * 0.5f, -row * 0.5f);
            cubes.push_back(c);
        }
    const QRect everything(QPoint(199, 199), QPoint(0, 0)); // corners in any order
    const auto hits = PickObjectsInRect(scene, *camera, view, everything);
    ASSERT_EQ(hits.size(), 64u);
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_LE(hits[i - 1].distance, hits[i].distance);
    // The six left out are from the farthest row.
    for (size_t i = 0; i < hits.size(); ++i)
        EXPECT_NE(hits[i].object, nullptr);
    EXPECT_LT(hits.back().distance, (camera->Position() - cubes.back()->Position()).length() + 1e-3f);

    // A rectangle around one cube's projection finds just that one; an edge touching it counts.
    const QPoint centre = pixelOf(cubes[0]->Position());
    const auto one = PickObjectsInRect(scene, *camera, view, QRect(centre, centre + QPoint(1, 1)));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].object, cubes[0]);
    cubes[0]->SetVisible(false);
    EXPECT_TRUE(PickObjectsInRect(scene, *camera, view, QRect(centre, centre + QPoint(1, 1))).empty());
    EXPECT_EQ(PickObjectsInRect(scene, *camera, view, everything, 5).size(), 5u);
}

TEST_F(PickingScene, ChangesAfterAPickAreSeenByTheNext)
{
    auto* cube = new TGLCube(scene.root());
    EXPECT_EQ(pickAt({ 0, 0, 0.5f }), cube);
    EXPECT_EQ(pickAt({ 1.5f, 0, 0.5f }), nullptr);
    cube->SetWidth(4); // grows past the point
    EXPECT_EQ(pickAt({ 1.5f, 0, 0.5f }), cube);
    cube->SetPosition(10, 0, 0); // moves away
    EXPECT_EQ(pickAt({ 1.5f, 0, 0.5f }), nullptr);
    cube->SetPosition(0, 0, 0);
    cube->SetScale(0, 1, 1); // flattened to nothing: never picked
    EXPECT_EQ(pickAt({ 0, 0, 0.5f }), nullptr);
}
