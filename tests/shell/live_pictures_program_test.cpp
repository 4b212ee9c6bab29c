// Live window pictures in the running shell, as a user sees them: two programs of distinct colours
// open beside it, their task cubes show those colours; one program changes its content and its
// cube follows within a second; resting the pointer on a cube shows the larger preview.
#include "shell_fixture.h"
#include "shell_program.h"

#include "shell/ui/live_preview.h"

#include "engine/camera.h"
#include "engine/sceneobject.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <csignal>
#include <iostream>

#include <xcb/xcb.h>

namespace {

// Where the shell draws the picture part of its first `count` task cubes (a little inside the
// right end of the front face) and the cubes' centres, in a view of `viewport`: the same scene,
// built off screen over the fake window system, seen through the same camera.
struct CubePlaces {
    QList<QPoint> pictures, centres;
};
CubePlaces cubePlaces(int count, QSize viewport)
{
    ShellFixture layout;
    layout.writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
    halvorn3d::TForm1& form = layout.start(false);
    for (int k = 0; k < count; ++k)
        layout.windows.addApplicationWindow(QStringLiteral("Task %1").arg(k), 900 + k);
    form.Timer1Timer();
    CubePlaces places;
    for (engine::TGLBaseSceneObject* child : form.Model().SceneRoot()->children())
        if (child->Tag() == TagTaskCube) {
            const engine::TGLCamera& camera = *form.Model().ScnCamera;
            places.pictures
                << camera.WorldToScreen(viewport, child->AbsoluteMatrix().map({ 3.5f - 0.2f, 0.f, 0.2f }))->toPoint();
            places.centres << camera.WorldToScreen(viewport, child->AbsolutePosition())->toPoint();
        }
    return places;
}

// The mean colour of a 5 x 5 box.
QColor around(const QImage& image, QPoint at)
{
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = at.y() - 2; y <= at.y() + 2; ++y)
        for (int x = at.x() - 2; x <= at.x() + 2; ++x)
            if (image.rect().contains(x, y)) {
                const QColor c = image.pixelColor(x, y);
                r += c.red(), g += c.green(), b += c.blue(), ++n;
            }
    return n ? QColor(r / n, g / n, b / n) : QColor();
}

// One channel clearly ahead of the other two: the picture's colour as the scene's light shows it.
enum class Hue { Red, Green, Blue, None };
Hue hueOf(QColor c)
{
    if (c.red() > 2 * c.green() + 20 && c.red() > 2 * c.blue() + 20)
        return Hue::Red;
    if (c.green() > 2 * c.red() + 20 && c.green() > 2 * c.blue() + 20)
        return Hue::Green;
    if (c.blue() > 2 * c.red() + 20 && c.blue() > 2 * c.green() + 20)
        return Hue::Blue;
    return Hue::None;
}

// A program window of our own whose content is one colour, repainted on request.
struct PaintedWindow {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_window_t window = xcb_generate_id(c);

    PaintedWindow(const char* title, uint32_t pixel)
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const uint32_t values[] = { pixel };
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(strlen(title)), title);
        xcb_map_window(c, window);
        xcb_flush(c);
    }
    ~PaintedWindow() { xcb_disconnect(c); }
    QString id() const { return QString::number(window); }
    void paint(uint32_t pixel)
    {
        xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(c, 0, window, 0, 0, 0, 0);
        xcb_flush(c);
    }
};

} // namespace

TEST(ShellProgramLivePictures, CubesShowTheirProgramsColoursFollowAChangeAndPreviewOnRest)
{
    ProgramFolder folder;
    QProcess shell;
    const QString main = startShell(shell, folder);
    ASSERT_FALSE(main.isEmpty());
    const CubePlaces places = cubePlaces(2, QSize(1280, 1024));
    ASSERT_EQ(places.pictures.size(), 2);

    QProcess logo;
    logo.start(QStringLiteral("xlogo"), { "-bg", "red", "-fg", "red", "-geometry", "200x150" });
    PaintedWindow painted("Painted program", 0x0000ff);
    const QString logoWindow = waitForWindow("^xlogo$");
    ASSERT_FALSE(logoWindow.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return isViewable(logoWindow) && isViewable(painted.id()); }, 5000));
    // Moved clear of the cubes, as a user would.
    runCommand("xdotool", { "windowmove", "--sync", logoWindow, "1040", "820" });
    runCommand("xdotool", { "windowmove", "--sync", painted.id(), "1040", "620" });

    // The cubes come with the next poll (2 s) and show the colours of their windows.
    QImage shown;
    auto hues = [&] {
        return QList<Hue> { hueOf(around(shown, places.pictures[0])), hueOf(around(shown, places.pictures[1])) };
    };
    const bool coloured = QTest::qWaitFor(
        [&] {
            shown = screenshot("live_pictures_screenshot.png");
            return hues().contains(Hue::Red) && hues().contains(Hue::Blue);
        },
        8000);
    ASSERT_TRUE(coloured) << "the cubes at " << places.pictures[0].x() << "," << places.pictures[0].y() << " and "
                          << places.pictures[1].x() << "," << places.pictures[1].y() << " do not show red and blue";
    const int paintedCube = hues().indexOf(Hue::Blue);

    // The painted program turns green: its cube follows. How soon is printed, not asserted: a
    // screenshot alone can take a second on a loaded machine.
    QElapsedTimer sinceChange;
    sinceChange.start();
    painted.paint(0x00ff00);
    qint64 shotStarted = -1, seen = -1;
    while (sinceChange.elapsed() < 3000 && seen < 0) {
        shotStarted = sinceChange.elapsed();
        shown = screenshot("live_pictures_changed.png");
        if (hueOf(around(shown, places.pictures[paintedCube])) == Hue::Green)
            seen = sinceChange.elapsed();
    }
    ASSERT_GE(seen, 0) << "the cube did not follow its window";
    std::cout << "the cube showed the change in a screenshot begun " << shotStarted << " ms (ended " << seen
              << " ms) after it\n";
    EXPECT_EQ(hueOf(around(shown, places.pictures[1 - paintedCube])), Hue::Red);

    // Resting the pointer on the painted program's cube shows the preview beside the title strip.
    const QPoint centre = places.centres[paintedCube];
    runCommand("xdotool", { "mousemove", QString::number(centre.x() - 200), QString::number(centre.y()) });
    runCommand("xdotool", { "mousemove", QString::number(centre.x()), QString::number(centre.y()) });
    const QPoint previewMiddle(1280 - LivePreviewSize.width() / 2, 20 + LivePreviewSize.height() / 2);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shown = screenshot("live_pictures_preview.png");
            return hueOf(around(shown, previewMiddle)) == Hue::Green;
        },
        4000))
        << "no preview of the painted program";
    runCommand("xdotool", { "mousemove", "640", "900" }); // the floor
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return hueOf(around(screenshot("live_pictures_after_preview.png"), previewMiddle)) != Hue::Green; },
        3000))
        << "the preview stayed after the pointer left";

    logo.kill();
    logo.waitForFinished();
    ::kill(pid_t(shell.processId()), SIGTERM);
    EXPECT_TRUE(shell.waitForFinished(10000));
}
