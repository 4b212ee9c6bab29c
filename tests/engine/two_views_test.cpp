// Two views of one scene, each through a camera of its own (the shell's view on the primary
// monitor and one on another monitor): moving one camera draws only that view again, and an
// object moving in both costs each view its rectangle, never a whole frame.
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace engine;

TEST(TwoViews, OneCameraMovingDrawsOnlyItsOwnViewAndAMovingObjectCostsEachItsRectangle)
{
    TGLScene scene;
    auto* target = new TGLDummyCube(scene.root());
    TGLCamera* cameras[2] = { new TGLCamera(scene.cameras()), new TGLCamera(scene.cameras()) };
    for (TGLCamera* camera : cameras) {
        camera->SetFocalLength(120);
        camera->SetTargetObject(target);
    }
    cameras[0]->SetPosition(0, 0, 10);
    cameras[1]->SetPosition(3, 2, 8);
    auto* cube = new TGLCube(scene.root());
    cube->SetWidth(0.4f);
    cube->SetHeight(0.4f);
    cube->SetDepth(0.4f);
    cube->Material().FrontProperties().SetEmission(TGLColor(1, 0, 0));

    TGLSceneViewer first, second;
    TGLSceneViewer* views[2] = { &first, &second };
    for (int i = 0; i < 2; ++i) {
        views[i]->resize(240, 180);
        views[i]->move(i * 260, 0);
        views[i]->SetScene(&scene);
        views[i]->SetCamera(cameras[i]);
        views[i]->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(views[i]));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.FramesPresented() > 0 && second.FramesPresented() > 0; }, 5000));
    if (!first.PresentsPartialFrames())
        GTEST_SKIP() << "frames are swapped whole here";

    const quint64 firstBefore = first.FramesPresented();
    QSignalSpy secondPresented(&second, &TGLSceneViewer::framePresented);
    cameras[1]->MoveAroundTarget(0, 10);
    ASSERT_TRUE(secondPresented.wait(5000));
    EXPECT_TRUE(second.LastDamage().full) << "its own camera moved";

    // The cube moves in both: the first view's next frame is that move's alone.
    QSignalSpy firstPresented(&first, &TGLSceneViewer::framePresented);
    cube->Translate({ 0.3f, 0, 0 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstPresented.size() > 0 && secondPresented.size() > 1; }, 5000));
    EXPECT_EQ(first.FramesPresented(), firstBefore + 1) << "the other camera's move drew a frame here";
    EXPECT_FALSE(first.LastDamage().full);
    EXPECT_FALSE(first.LastDamage().none());
    EXPECT_FALSE(second.LastDamage().full);
}
