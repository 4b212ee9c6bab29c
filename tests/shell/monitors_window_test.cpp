// The main window over the fake window system on a screen of two monitors: it covers the root,
// its view and bars take the primary monitor, the other monitor gets a view (and a camera) of its
// own, and all follow the monitors' changes.
#include "shell_fixture.h"

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/viewer.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(MainWindowMonitors, TheViewAndBarsTakeThePrimaryMonitorAndFollowItsChanges)
{
    ShellFixture f;
    halvorn3d::TForm1& form = f.start();
    // Laid out once shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.view->geometry() == QRect(0, 20, 1280, 984); }, 5000));
    EXPECT_EQ(form.geometry(), QRect(0, 0, 1280, 1024));
    const auto otherView = [&] { return form.findChild<engine::TGLSceneViewer*>(QStringLiteral("MonitorView1")); };
    engine::TGLScene* scene = form.view->Scene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(otherView(), nullptr) << "one monitor: no other view";
    EXPECT_EQ(scene->FindSceneObject(QStringLiteral("MonitorCamera1")), nullptr);

    // The primary on the right: the view there, the left monitor shows only the window.
    f.windows.setMonitors({ { "A", { 0, 0, 640, 1024 }, false }, { "B", { 640, 0, 640, 1024 }, true } });
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.view->geometry() == QRect(640, 20, 640, 984); }, 5000))
        << "the view is not on the primary monitor";
    EXPECT_EQ(form.geometry(), QRect(0, 0, 1280, 1024));
    EXPECT_EQ(form.titleStrip->x(), 640);
    EXPECT_EQ(form.bottomBar->geometry(), QRect(640, 1004, 640, 20));
    ASSERT_NE(otherView(), nullptr) << "the left monitor shows no scene";
    EXPECT_EQ(otherView()->geometry(), QRect(0, 0, 640, 1024));
    EXPECT_NE(otherView()->Camera(), form.view->Camera());
    EXPECT_EQ(static_cast<engine::TGLBaseSceneObject*>(otherView()->Camera()),
              scene->FindSceneObject(QStringLiteral("MonitorCamera1")));

    // A smaller screen with one monitor (a mode set, a monitor unplugged): the window covers
    // the new root and the view all of it.
    f.windows.setScreenSize({ 1024, 768 });
    f.windows.setMonitors({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.geometry() == QRect(0, 0, 1024, 768); }, 5000))
        << "the window does not cover the new root";
    EXPECT_EQ(form.view->geometry(), QRect(0, 20, 1024, 728));
    EXPECT_EQ(form.bottomBar->geometry(), QRect(0, 748, 1024, 20));
    EXPECT_EQ(otherView(), nullptr) << "the other monitor's view stayed";
    EXPECT_EQ(scene->FindSceneObject(QStringLiteral("MonitorCamera1")), nullptr) << "its camera stayed";
}
