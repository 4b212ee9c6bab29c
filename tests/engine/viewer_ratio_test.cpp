// The viewer on a screen of a fractional device pixel ratio (1.5, as QT_SCALE_FACTOR=1.5 gives):
// a frame that draws only what changed shows the same pixels as a whole frame, the after-frame
// drawing included.
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace engine;

namespace {
// Before the application object is made (hv_test_main makes it).
const bool ratioSet = qputenv("QT_SCALE_FACTOR", "1.5");

// Pixels of a and b whose colours differ by more than a rounding.
int differingPixels(const QImage& a, const QImage& b, QPoint* first)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::max(
                    { std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) })
                > 3) {
                if (count++ == 0)
                    *first = QPoint(x, y);
            }
        }
    return count;
}
} // namespace

TEST(ViewerAtFractionalRatio, APartialFrameBlendsTheAfterFrameDrawingOnceLikeAWholeFrame)
{
    ASSERT_TRUE(ratioSet);
    TGLScene scene;
    auto* target = new TGLDummyCube(scene.root());
    auto* camera = new TGLCamera(scene.cameras());
    camera->SetFocalLength(120);
    camera->SetPosition(0, 0, 10);
    camera->SetTargetObject(target);
    auto* cube = new TGLCube(scene.root());
    cube->SetWidth(0.37f);
    cube->SetHeight(0.37f);
    cube->SetDepth(0.37f);
    cube->Material().FrontProperties().SetEmission(TGLColor(1, 0, 0));
    cube->Material().FrontProperties().SetDiffuse(TGLColor(0, 0, 0));

    TGLSceneViewer viewer;
    viewer.resize(161, 121); // odd: its edges fall between device pixels
    viewer.SetScene(&scene);
    viewer.SetCamera(camera);
    viewer.SetBackgroundColor(TGLColor::fromRgb(10, 20, 200));
    // A half-transparent band over the cube's path: wherever it is blended twice it shows darker.
    viewer.OnPostRender = [](TGLCanvas& canvas) {
        canvas.SetPenColor(Qt::green);
        canvas.SetPenAlpha(0.5f);
        canvas.SetPenWidth(41);
        canvas.MoveTo(0, 60);
        canvas.LineTo(160, 60);
    };
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    ASSERT_DOUBLE_EQ(viewer.devicePixelRatioF(), 1.5);
    if (!viewer.PresentsPartialFrames())
        GTEST_SKIP() << "frames are swapped whole here";

    // A whole frame, then two frames that draw only around the cube, which moves and comes back.
    // The whole back buffer reaches the screen when the view is shown again (it is copied, not
    // drawn): pixels next to the changed rectangles must hold the band blended once.
    cube->SetPosition(0.52f, 0.07f, 0.f);
    const QImage whole = viewer.GrabFrame().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(whole.isNull());
    cube->SetPosition(0.12f, 0.07f, 0.f);
    QSignalSpy presented(&viewer, &TGLSceneViewer::framePresented);
    ASSERT_TRUE(presented.wait(5000));
    ASSERT_FALSE(viewer.LastDamage().full);
    cube->SetPosition(0.52f, 0.07f, 0.f); // back where the whole frame has it
    ASSERT_TRUE(presented.wait(5000));
    ASSERT_FALSE(viewer.LastDamage().full);
    viewer.hide();
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QImage framePart;
    const auto grab = [&] {
        const QImage shown =
            viewer.screen()->grabWindow(viewer.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        // The window may hold a device pixel more than the frame (161 x 1.5 is 241.5); the frame
        // sits at its bottom, where OpenGL starts.
        framePart = shown.copy(0, shown.height() - whole.height(), whole.width(), whole.height());
        return framePart;
    };
    // Shown again once the band shows where the view's left edge crosses it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grab().pixel(3, 90) == whole.pixel(3, 90); }, 5000));
    QPoint at;
    EXPECT_EQ(differingPixels(framePart, whole, &at), 0) << "first at " << at.x() << "," << at.y();
}
