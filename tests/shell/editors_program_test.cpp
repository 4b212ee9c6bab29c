// The animation and camera editors used as a user uses them, in the running shell: the main
// menu opens them, an icon picked in the view gets a rotation animation and turns under the
// pointer (also after a restart), and a camera bookmark brings the camera back.
#include "shell_fixture.h"
#include "shell_program.h"

#include "engine/camera.h"
#include "engine/sceneobject.h"
#include "shell/ui/editors/anim_editor.h"
#include "shell/ui/editors/cam_edit.h"

#include <QImage>
#include <QTest>
#include <csignal>
#include <iostream>

namespace {

// Where the shell draws This Computer on a 1280 x 1024 screen (the view lies between the title
// strip and the bottom bar, 20 pixels each).
QPoint thisComputerPlace()
{
    ShellFixture layout;
    layout.writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
    halvorn3d::TForm1& form = layout.start(false);
    engine::TGLBaseSceneObject* icon = form.Model().FindObject(QStringLiteral("ThisComp"));
    if (!icon)
        return {};
    const std::optional<QPointF> at = form.Model().ScnCamera->WorldToScreen(QSize(1280, 984), icon->AbsolutePosition());
    return at ? at->toPoint() + QPoint(0, 20) : QPoint();
}

// The centre of a component of a window, in the window's own pixels, laid out as the shell lays
// it out (the window is built here without being shown on the screen).
template<class Window>
QPoint centreIn(Window& window, QWidget* component)
{
    return component->mapTo(&window, component->rect().center());
}

void click(const QString& window, QPoint at)
{
    runCommand("xdotool",
               { "mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click", "1" });
}

void clickScreen(QPoint at)
{
    runCommand("xdotool", { "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1" });
}

// Opens an entry of the main menu's "3D Scene" submenu (0: Animation Editor, 1: Camera Editor)
// and waits for the window titled so.
QString openFromMainMenu(const QProcess& shell, int entry, const QString& titlePattern)
{
    QStringList keys = { "Down", "Right" };
    for (int i = 0; i < entry; ++i)
        keys << "Down";
    return openFromMainMenu(shell, keys << "Return", titlePattern);
}

// Starts the shell and waits for its first frames; its window's id, empty when it never showed.
QString startAndWait(QProcess& shell, const ProgramFolder& folder)
{
    const QString main = startShell(shell, folder);
    EXPECT_TRUE(waitUntilScreenSettles()) << "the scene never showed";
    return main;
}

// Waits until the screen shows something other than `before` inside area, and holds still; the
// picture then. Each click reaches the shell in turn, but nothing outside it tells when the
// frame it caused is on screen.
QImage changedFrom(const QImage& before, QRect area, const char* name)
{
    (void)QTest::qWaitFor([&] { return difference(before, screenImage(), area) > 0.5; }, 5000);
    waitUntilScreenSettles(area);
    return screenshot(name);
}

void endShell(QProcess& shell)
{
    ::kill(pid_t(shell.processId()), SIGTERM);
    if (!shell.waitForFinished(10000))
        shell.kill();
}

// Rests the pointer on a point and says whether the picture there changes within two seconds.
bool turnsUnderThePointer(QPoint at, const char* first, const char* second)
{
    // Away first, so that the next moves are onto the icon.
    runCommand("xdotool", { "mousemove", QString::number(at.x() + 200), QString::number(at.y()) });
    runCommand("xdotool", { "mousemove", QString::number(at.x()), QString::number(at.y()) });
    runCommand("xdotool", { "mousemove", QString::number(at.x() + 1), QString::number(at.y()) });
    // Motion is seen over a span of time, so these waits stay: half a second for the hover to
    // light the icon (a turning one never holds still to be waited for), then the span.
    QTest::qWait(500);
    const QImage before = screenshot(first);
    QTest::qWait(700);
    const QImage after = screenshot(second);
    const double changed = difference(before, after, QRect(at - QPoint(40, 40), QSize(80, 80)));
    std::cout << "mean change around the hovered icon: " << changed << "\n";
    return changed > 3.;
}

} // namespace

TEST(ShellProgramEditors, AnIconGivenARotationInTheEditorTurnsUnderThePointerAlsoAfterARestart)
{
    const QPoint icon = thisComputerPlace();
    ASSERT_FALSE(icon.isNull());
    ProgramFolder folder;
    QProcess shell;
    ASSERT_FALSE(startAndWait(shell, folder).isEmpty());

    // Before: resting on the icon turns nothing.
    EXPECT_FALSE(turnsUnderThePointer(icon, "animation_still_1.png", "animation_still_2.png"));

    const QString editor = openFromMainMenu(shell, 0, "^Halvorn3D : Animation Editor$");
    ASSERT_FALSE(editor.isEmpty()) << "\"Animation Editor...\" showed no window";
    runCommand("xdotool", { "windowmove", "--sync", editor, "760", "40" });

    DesktopScene probeScene(folder.dir.path() + u'/');
    TFormAN probe(probeScene, {}, {}, {});
    probe.setAttribute(Qt::WA_DontShowOnScreen);
    probe.show();
    // "Pick Object", then the icon in the view; then "Add Animation", "Rotation Animation". The
    // clicks reach the shell in their order; the button's menu is waited for.
    click(editor, centreIn(probe, probe.RxSpeedButton2));
    clickScreen(icon);
    const QPoint add = centreIn(probe, probe.RxSpeedButton3);
    runCommand("xdotool", { "mousemove", "--window", editor, QString::number(add.x()), QString::number(add.y()) });
    ASSERT_TRUE(clickForMenu(shell, "1")) << "\"Add Animation\" showed no menu";
    runCommand("xdotool", { "key", "Down", "Return" });
    EXPECT_TRUE(QTest::qWaitFor([&] { return bytesOf(folder.file("anim.dll")).contains("ThisComp_Rot-Anim1"); }, 3000))
        << bytesOf(folder.file("anim.dll")).toStdString();
    screenshot("animation_editor.png");

    EXPECT_TRUE(turnsUnderThePointer(icon, "animation_turning_1.png", "animation_turning_2.png"));

    endShell(shell);
    EXPECT_EQ(bytesOf(folder.file("anim.dll")),
              "-TRotAnim\r\nThisComp_Rot-Anim1\r\nThisComp\r\n0.400000005960464\r\n0\r\n-1\r\n");
    ASSERT_FALSE(startAndWait(shell, folder).isEmpty());
    EXPECT_TRUE(turnsUnderThePointer(icon, "animation_restarted_1.png", "animation_restarted_2.png"));
    endShell(shell);
}

TEST(ShellProgramEditors, ASavedCameraBookmarkBringsTheCameraBack)
{
    ProgramFolder folder;
    QProcess shell;
    ASSERT_FALSE(startAndWait(shell, folder).isEmpty());
    const QString editor = openFromMainMenu(shell, 1, "^Halvorn3D : Camera Editor$");
    ASSERT_FALSE(editor.isEmpty()) << "\"Camera Editor...\" showed no window";
    runCommand("xdotool", { "windowmove", "--sync", editor, "900", "60" });

    DesktopScene probeScene(folder.dir.path() + u'/');
    TFormCam probe(probeScene, {});
    probe.setAttribute(Qt::WA_DontShowOnScreen);
    probe.show();
    // The desktop's part of the screen that the editor does not cover.
    const QRect view(0, 80, 880, 880);

    // "Reset Camera Pos." keeps the camera where it starts and brings the light to it, as
    // applying the bookmark will.
    // The bookmark written shows that the reset before it has run too.
    click(editor, centreIn(probe, probe.SpeedButton6));
    click(editor, centreIn(probe, probe.SpeedButton2)); // "Save Current Pos" as "position_x"
    EXPECT_TRUE(QTest::qWaitFor([&] { return bytesOf(folder.file("cm_bmrk.dll")) == "position_x\r\n"; }, 3000));
    EXPECT_TRUE(waitUntilScreenSettles(view)) << "the view never held still";
    const QImage saved = screenshot("camera_saved_view.png");
    screenshot("camera_editor_bookmark.png");

    // The wheel takes the camera further out.
    runCommand("xdotool", { "mousemove", "500", "500" });
    for (int notch = 0; notch < 4; ++notch)
        runCommand("xdotool", { "click", "4" });
    const QImage moved = changedFrom(saved, view, "camera_moved_view.png");
    EXPECT_GT(difference(saved, moved, view), 3.);

    // The bookmark selected and applied: the view is as it was.
    click(editor, probe.List->viewport()->mapTo(&probe, QPoint(20, 8)));
    click(editor, centreIn(probe, probe.SpeedButton3));
    const QImage applied = changedFrom(moved, view, "camera_applied_view.png");
    const double back = difference(saved, applied, view);
    std::cout << "mean difference to the saved view: moved " << difference(saved, moved, view) << ", applied " << back
              << "\n";
    EXPECT_LT(back, 1.);
    endShell(shell);
}
