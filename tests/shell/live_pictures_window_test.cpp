// Live window pictures in the main window over the fake window system, drawn with real GL: the
// preference switches the pictures on and off (off draws the very frame the cubes had without
// them), a picture change is redrawn by a partial frame equal to a whole one, and half a second
// on a task cube shows the larger preview, gone when the pointer leaves.
#include "shell_fixture.h"

#include "engine/camera.h"
#include "engine/frame_damage.h"
#include "engine/offscreen.h"
#include "engine/scene.h"
#include "engine/sceneobject.h"
#include "engine/viewer.h"
#include "shell/model/tasks/live_pictures.h"
#include "shell/ui/live_preview.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>

namespace {

QImage filled(QColor colour, QSize size = { 160, 120 })
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

struct LiveFixture : ShellFixture {
    halvorn3d::TForm1* f = nullptr;
    platform::WindowId red = 0, blue = 0;

    explicit LiveFixture(bool live)
    {
        writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        f = &start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        f->spinTimer->SetEnabled(false); // the OtherProcesses cube stands still: frames compare
        f->SetLiveWindowPictures(live);
        red = windows.addApplicationWindow("Red program", 501);
        blue = windows.addApplicationWindow("Blue program", 502);
        windows.setWindowPicture(red, filled(Qt::red));
        windows.setWindowPicture(blue, filled(Qt::blue));
        f->Timer1Timer();
    }
    engine::TGLBaseSceneObject* cube(const char* caption) const
    {
        for (engine::TGLBaseSceneObject* child : f->Model().SceneRoot()->children())
            if (child->Tag() == TagTaskCube && child->Hint() == QLatin1String(caption))
                return child;
        return nullptr;
    }
    // Where a point of a cube (in its own units) is drawn in the view.
    QPoint at(engine::TGLBaseSceneObject* object, QVector3D local = {}) const
    {
        return f->Model().ScnCamera->WorldToScreen(f->view->size(), object->AbsoluteMatrix().map(local))->toPoint();
    }
    // The middle of the picture part of a cube's front face.
    QPoint pictureAt(engine::TGLBaseSceneObject* object) const { return at(object, { 3.5f - 0.15f, 0.f, 0.2f }); }
    void hover(QPoint p)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(f->view->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(f->view, &event);
    }
};

// Red clearly ahead of the other two: the picture's colour, lit by the scene.
bool reddish(QColor c)
{
    return c.red() > 2 * c.green() + 20 && c.red() > 2 * c.blue() + 20;
}
bool bluish(QColor c)
{
    return c.blue() > 2 * c.green() + 20 && c.blue() > 2 * c.red() + 20;
}

} // namespace

TEST(LivePicturesInTheMainWindow, ThePreferenceSwitchesThePicturesAndOffDrawsThePlainFrame)
{
    LiveFixture shell(false);
    halvorn3d::TForm1& form = *shell.f;
    const QImage plain = form.view->RenderToImage();
    EXPECT_TRUE(shell.windows.watchedPictures().isEmpty());

    form.SetLiveWindowPictures(true);
    const QImage live = form.view->RenderToImage();
    EXPECT_TRUE(reddish(live.pixelColor(shell.pictureAt(shell.cube("Red program")))));
    EXPECT_TRUE(bluish(live.pixelColor(shell.pictureAt(shell.cube("Blue program")))));

    form.SetLiveWindowPictures(false);
    EXPECT_EQ(form.view->RenderToImage(), plain) << "switched off, the cubes look as they did";
    EXPECT_TRUE(shell.windows.watchedPictures().isEmpty());
}

TEST(LivePicturesInTheMainWindow, APictureChangeIsRedrawnByAPartialFrameEqualToAWholeOne)
{
    LiveFixture shell(true);
    halvorn3d::TForm1& form = *shell.f;
    form.LivePictures().SetMinimumInterval(0);
    engine::TGLOffscreenRenderer partial, whole;
    ASSERT_TRUE(partial.initialize() && whole.initialize());
    const QSize view = form.view->size();
    const engine::TGLScene& scene = *form.Model().GLD;
    partial.renderFrame(scene, form.Model().ScnCamera, form.view->Buffer(), view);

    shell.windows.setWindowPicture(shell.red, filled(Qt::green));
    const engine::TGLDamage damage = partial.renderFrame(scene, form.Model().ScnCamera, form.view->Buffer(), view,
                                                         true);
    EXPECT_FALSE(damage.full || damage.none()) << "a picture change redraws its cube alone";
    const QImage drawnOver = partial.grab();
    EXPECT_EQ(drawnOver, whole.render(scene, form.Model().ScnCamera, form.view->Buffer(), view));
    const QColor c = drawnOver.pixelColor(shell.pictureAt(shell.cube("Red program")));
    EXPECT_GT(c.green(), 2 * c.red() + 20);
}

TEST(LivePicturesInTheMainWindow, HalfASecondOnACubeShowsTheLargerPreviewUntilThePointerLeaves)
{
    LiveFixture shell(true);
    halvorn3d::TForm1& form = *shell.f;
    QWidget* preview = form.LivePreviewPanel();
    const QPoint onRed = shell.at(shell.cube("Red program"));
    QElapsedTimer rest;
    rest.start();
    shell.hover(onRed);
    // The preview is promised after half a second of rest, not before: a busy machine can only
    // make it later, so the time it took is a bound from below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->isVisible(); }, 2000));
    EXPECT_GE(rest.elapsed(), 450) << "shown before half a second";
    EXPECT_EQ(preview->size(), LivePreviewSize);
    EXPECT_GE(preview->geometry().top(), form.titleStrip->geometry().bottom()) << "the title strip stays readable";
    const QImage look = preview->grab().toImage();
    EXPECT_EQ(look.pixelColor(look.width() / 2, look.height() / 2), QColor(Qt::red));
    EXPECT_EQ(look.pixelColor(1, 1), QColor(Qt::black));

    // It follows the window live.
    form.LivePictures().SetMinimumInterval(0);
    shell.windows.setWindowPicture(shell.red, filled(Qt::yellow));
    const QImage followed = preview->grab().toImage();
    EXPECT_EQ(followed.pixelColor(followed.width() / 2, followed.height() / 2), QColor(Qt::yellow));

    // Another cube starts over; the floor hides it.
    shell.hover(shell.at(shell.cube("Blue program")));
    EXPECT_FALSE(preview->isVisible());
    shell.hover(form.Model().ScnCamera->WorldToScreen(form.view->size(), { 0.f, 0.f, -2.f })->toPoint());
    // Nothing to wait for: the test is that no preview comes within its half second.
    QTest::qWait(700);
    EXPECT_FALSE(preview->isVisible());

    // Leaving the view (onto a program's window) hides it too.
    shell.hover(onRed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->isVisible(); }, 2000));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form.view, &leave);
    EXPECT_FALSE(preview->isVisible());

    form.SetLiveWindowPictures(false);
    shell.hover(onRed);
    // Nothing to wait for: the test is that no preview comes within its half second.
    QTest::qWait(700);
    EXPECT_FALSE(preview->isVisible()) << "no preview with the pictures off";
}
