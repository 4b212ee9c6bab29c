// The main window started over the fake window system, as the main block starts it.
#include "shell_fixture.h"

#include "common/errors.h"
#include "engine/cadencer.h"
#include "engine/camera.h"
#include "engine/fullscreenviewer.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "shell/message_answers.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/ui/accessories/preferences.h"
#include "shell/ui/error_dialog.h"
#include "toolkit/nonvisual.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <sys/stat.h>

namespace {

// Compared in order and letter for letter, so the spelling must match what the shell logs. The
// settings test takes an extra line out at index 4, between "Creating 3D scene..." and "Set
// Intervals and API variables...": a step added or moved before that point shifts the index there
// too.
const QStringList startupLines = {
    "Enable Scn...",
    "Set Main Form...",
    "Creating Processes Info...",
    "Creating 3D scene...",
    "Set Intervals and API variables...",
    "Hide Taskbar...",
    "--------Initializing of Scene succesful--------",
};

// A value of -1 means on and 0 means off: key 1 is full-screen mode, key 2 face culling, key 3
// translucency. These are the values the shell also falls back to without a usable file, so a test
// on this list sees no settings line in the log.
const QStringList defaultSettings = { "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" };

} // namespace

TEST(MainWindow, StartsWithTheFixedSceneAndExactlyTheSevenLogLines)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    // The panel takes the bottom 30 rows of the 1280x1024 screen (994 + 30 = 1024). The window
    // still has to cover the whole screen, because start-up hides the panel instead of fitting the
    // window above it.
    shell.windows.addPanel(0x700, QRect(0, 994, 1280, 30));
    halvorn3d::TForm1& form = shell.start();

    // Read as raw bytes, so that the line ends count: CR LF after each line, the last one
    // included.
    EXPECT_EQ(bytesOf(shell.file("Log.txt")), startupLines.join("\r\n").toLatin1() + "\r\n");
    EXPECT_EQ(form.geometry(), QRect(0, 0, 1280, 1024));
    EXPECT_TRUE(shell.windows.panels().first().hiddenByUs);
    EXPECT_TRUE(form.pollTimer->Enabled());
    EXPECT_EQ(form.pollTimer->Interval(), 2000);
    // This timer stays off until a button is released over the view; the Esc test relies on that.
    EXPECT_FALSE(form.switchTimer->Enabled());

    auto* panel = dynamic_cast<engine::TGLCube*>(form.Model().GLD->FindSceneObject("SPanel"));
    auto* button = dynamic_cast<engine::TGLCube*>(form.Model().GLD->FindSceneObject("SButton"));
    auto* floor = dynamic_cast<engine::TGLPlane*>(form.Model().GLD->FindSceneObject("app_floor"));
    auto* thisComputer = dynamic_cast<engine::TGLCube*>(form.Model().GLD->FindSceneObject("ThisComp"));
    ASSERT_TRUE(panel && button && floor && thisComputer);
    EXPECT_FLOAT_EQ(panel->Width(), 6.f);
    EXPECT_EQ(panel->Position(), QVector3D(0.5f, 0.1f, 0.f));
    EXPECT_EQ(button->Parent(), panel);
    EXPECT_EQ(button->Position(), QVector3D(-3.5f, 0.f, 0.f));
    EXPECT_FLOAT_EQ(floor->Position().z(), -4.3f);
    EXPECT_FLOAT_EQ(floor->PitchAngle(), 90.f);
    // In 32-bit floats, as the desktop file writes it: -7.60000038146973.
    EXPECT_EQ(thisComputer->Position(), QVector3D(-2.65f, 0.25f, 1.2f - 8.8f));
    EXPECT_EQ(thisComputer->Tag(), TagIcon);
    EXPECT_EQ(thisComputer->Hint(), "398");
    EXPECT_EQ(form.Model().Records.GetTitle("ThisComp"), "This Computer");
    EXPECT_EQ(form.Model().Records.GetColour("ThisComp"), clRed);
    EXPECT_EQ(form.Model().Records.GetColour("SButton"), QColorToColor(QColor(196, 255, 255)));
    EXPECT_EQ(form.Model().Records.GetColour("app_floor"), clTeal);
    EXPECT_EQ(form.Model().Titles.colour, clWhite);
    EXPECT_EQ(form.Model().FixedObjects, QStringList({ "SPanel", "SButton", "app_floor" }));
    EXPECT_EQ(form.view->Camera()->Name(), "ScnCamera");
    EXPECT_FLOAT_EQ(form.view->Camera()->FocalLength(), 120.f);
    EXPECT_FALSE(QFile::exists(shell.file("temp.bmp")));
}

TEST(MainWindow, AMissingOrDamagedSettingsFileGivesTheDefaultsAndOneLogLine)
{
    // An empty list of lines means that no settings file is written. The logged text is what
    // follows the path, which differs from run to run and is put in front when the line is
    // compared.
    const struct {
        const char* what;
        QStringList lines;
        bool namedPipe;
        const char* logged;
    } cases[] = {
        { "missing", {}, false, "file not found; using full-screen off, face culling on, no translucency" },
        { "a named pipe", {}, true, "not a regular file; using full-screen off, face culling on, no translucency" },
        { "damaged",
          { "1=maybe", "2=0", "3=-1" },
          false,
          "line 1: 'maybe' is not a valid boolean value (key 1); using full-screen off, face culling on, no translucency" },
    };
    for (const auto& c : cases) {
        ShellFixture shell;
        // The path has to stay free in the named pipe case, since mkfifo fails on a name that
        // exists.
        if (!c.lines.isEmpty())
            shell.writeSettings(c.lines);
        // Opening a pipe to read blocks until somebody writes to it, and nobody does here. That
        // start() returns at all is therefore part of what this case checks.
        if (c.namedPipe)
            ASSERT_EQ(::mkfifo(shell.file("settings.dat").toLocal8Bit().constData(), 0600), 0);
        halvorn3d::TForm1& form = shell.start();
        const QStringList log = form.Log().Lines();
        ASSERT_EQ(log.size(), 8) << c.what;
        EXPECT_EQ(log[4], shell.file("settings.dat") + (c.lines.isEmpty() ? ": " : ", ") + c.logged);
        EXPECT_EQ(log.mid(0, 4) + log.mid(5), startupLines);
        // The scene is whole all the same.
        EXPECT_NE(form.Model().GLD->FindSceneObject("ThisComp"), nullptr) << c.what;
        // The damaged file also holds "2=0" and "3=-1", both valid and both the opposite of the
        // defaults. Culling on and an opaque window thus show that one bad line discards the whole
        // file, not just its own key.
        EXPECT_TRUE(form.view->Buffer().FaceCulling) << c.what;
        EXPECT_EQ(qRound(form.windowOpacity() * 255), 255) << c.what; // opaque
        EXPECT_FALSE(form.fullScreenView->Active());
    }
}

TEST(MainWindow, AppliesCullingTranslucencyAndFullScreenMode)
{
    ShellFixture shell;
    // Key 4 names the mode as width x height x depth. With "Custom" there, as in the second half
    // of this test, the size comes from key 6 (width) and key 7 (height).
    shell.writeSettings({ "1=-1", "2=0", "3=-1", "4=800x600x16", "5=", "6=", "7=" });
    halvorn3d::TForm1& form = shell.start();
    EXPECT_FALSE(form.view->Buffer().FaceCulling);
    EXPECT_EQ(qRound(form.windowOpacity() * 255), 253); // the blend level of a translucent window
    EXPECT_TRUE(form.fullScreenView->Active());
    EXPECT_EQ(form.fullScreenView->ScreenWidth(), 800);
    EXPECT_EQ(shell.displayModes.currentSize(), QSize(800, 600));
    shell.destroy(); // leaving restores the display
    EXPECT_EQ(shell.displayModes.currentSize(), QSize(1280, 1024));

    // A mode the display does not have: logged and shown, and the window stays a window.
    ShellFixture other;
    other.writeSettings({ "1=-1", "2=-1", "3=0", "4=Custom", "5=32", "6=1111", "7=333" });
    QString shown;
    QTimer watch;
    // The error may be shown while start() is still running or only afterwards, so a repeating
    // timer looks for it, and it has to be running before start() is called. The dialog pointer is
    // tested first because the early ticks can come before there is a dialog.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!other.errorDialog || !other.errorDialog->isVisible())
            return;
        // Stopped before the click, so that the dialog is answered once even if closing it lets
        // further events through.
        watch.stop();
        shown = other.errorDialog->Memo1->Text();
        other.errorDialog->Label3Click();
    });
    watch.start(20);
    halvorn3d::TForm1& second = other.start();
    EXPECT_FALSE(second.fullScreenView->Active());
    EXPECT_TRUE(second.Log().Lines().join('\n').contains("screen mode 1111x333 could not be set"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000)) << "not shown";
    EXPECT_TRUE(shown.contains("screen mode 1111x333 could not be set")) << shown.toStdString();
}

TEST(MainWindow, EscAfterAClickEndsTheShellAndWritesItsFiles)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    shell.windows.addPanel(0x700, QRect(0, 994, 1280, 30));
    halvorn3d::TForm1& form = shell.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Esc before any release over the view: nothing happens, Timer2 is not running; nor later,
    // at the first click (a stray key at start-up must not end the desktop then).
    QTest::keyClick(&form, Qt::Key_Escape);
    // With the timer off, nothing is there to act on the key. The rest of the test checks that the
    // key press is also forgotten, not kept until the timer starts.
    EXPECT_FALSE(form.switchTimer->Enabled());
    EXPECT_TRUE(form.isVisible());
    QTest::mouseClick(form.view, Qt::LeftButton, {}, QPoint(600, 300));
    EXPECT_TRUE(form.switchTimer->Enabled());
    // The tick is run by hand, so the check does not depend on the timer's interval. The events it
    // may have posted are processed next, since a close could arrive that way.
    form.switchTimer->OnTimer();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isVisible()) << "an Esc from before the first click ended the shell";
    EXPECT_FALSE(form.switchTimer->Enabled()) << "nothing to carry out, yet the timer ticks on at rest";

    // The same key now ends the shell, because the click has made the pointer's release known; the
    // window goes from the event loop, hence the wait.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 2000));
    EXPECT_TRUE(QFile::exists(shell.file("ld")));
    EXPECT_TRUE(QFile::exists(shell.file("ldd")));
    // The remaining two files and the returned panel are checked only after the whole shell is
    // gone, not just its window.
    shell.destroy();
    EXPECT_TRUE(QFile::exists(shell.file("scndat.dll")));
    // An entry is three lines: the "-objtitle" mark, the object's name and its title. The Start
    // button's entry comes first.
    EXPECT_TRUE(bytesOf(shell.file("stcEng.dll")).startsWith("-objtitle\r\nSButton\r\nStart\r\n"));
    EXPECT_FALSE(shell.windows.panels().first().hiddenByUs);
}

TEST(MainWindow, DecliningTheExitConfirmationKeepsTheShellWithTheDesktopSaved)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    const ShellWindows& made = shell.startWithWindows();
    halvorn3d::TForm1& form = *shell.form;
    // The close reads the preferences' "Confirmation on Exit".
    made.Preferences()->CheckBox1->SetChecked(true);
    QString asked;
    // The question runs its own event loop inside ExitHalvorn3D1Click, so the answer has to be
    // scheduled before the call. If no message box is up after 50 ms, the text stays empty and the
    // comparison below fails.
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    form.ExitHalvorn3D1Click();
    EXPECT_EQ(asked, "Exit ? ");
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.frameClock->Enabled());
    // The desktop is saved even though the exit was declined.
    EXPECT_TRUE(QFile::exists(shell.file("ld")));
}

TEST(MainWindow, AnErrorFromAMenuActionShowsTheDialogAndContinueCarriesOn)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    // The exception leaves a menu handler, which is the way an error in a real action takes. It
    // has to be caught and turned into the dialog before it reaches Qt's own code.
    form.mainMenu->AddItem("Broken1", "Broken", [] { throw Error("Something broke in a menu action"); });
    // Set only so that its clearing can be seen: after an error the model must not go on pointing
    // at a hovered object.
    form.Model().HoverObject = form.Model().GLD->FindSceneObject("ThisComp");
    QString shown;
    // trigger() does not return until the dialog is closed, so both the look at the dialog and the
    // click on Continue happen from this timer.
    QTimer::singleShot(50, [&] {
        shown = shell.errorDialog->Memo1->Text();
        EXPECT_TRUE(shell.errorDialog->isVisible());
        shell.errorDialog->Label3Click();
    });
    form.mainMenu->FindItem("Broken1")->trigger();
    EXPECT_EQ(shown, "Something broke in a menu action");
    EXPECT_FALSE(shell.errorDialog->isVisible());
    EXPECT_EQ(form.Model().HoverObject, nullptr);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(shell.errorDialog->windowTitle(), "Halvorn 3D - Error Dialog");
}

TEST(MainWindow, ImportingWithoutADesktopFolderSaysSoAndIsNoError)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    QTemporaryDir home; // no Desktop, no user-dirs.dirs
    // qgetenv gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing. The isNull() tests below use this to leave an unset variable unset.
    const QByteArray oldHome = qgetenv("HOME"), oldDesktop = qgetenv("XDG_DESKTOP_DIR"),
                     oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_DESKTOP_DIR");
    qunsetenv("XDG_CONFIG_HOME");
    const qsizetype before = form.Model().SceneRoot()->children().size();
    // Has to exist before the menu item is triggered, as the message holds up the call until it is
    // answered. Without a script each box gets OK.
    MessageAnswers answers;
    form.otherProcessesMenu->FindItem("ImportWindowsDesktopIconsto3D1")->trigger();
    // The environment is put back before the first ASSERT, which would leave the function on
    // failure and pass the temporary home on to the tests that follow.
    qputenv("HOME", oldHome);
    if (!oldDesktop.isNull())
        qputenv("XDG_DESKTOP_DIR", oldDesktop);
    if (!oldConfig.isNull())
        qputenv("XDG_CONFIG_HOME", oldConfig);
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].startsWith("There is no desktop folder to import")) << answers.texts[0].toStdString();
    EXPECT_FALSE(shell.errorDialog->isVisible());
    EXPECT_EQ(form.Model().SceneRoot()->children().size(), before);
}

TEST(MainWindow, TheIconMenuOffersOpenWithForAFileIconOnly)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    QTemporaryDir files;
    const QString notes = files.filePath("notes.txt");
    // Opening for writing creates the empty file, and the temporary object closes it at the end of
    // the statement. The icon needs a path that exists.
    QFile(notes).open(QIODevice::WriteOnly);
    engine::TGLBaseSceneObject* icon = form.Model().CreateIcon(ShapeCube, "notes", notes, QVector3D(0, 0.2f, -2), 0.4f);
    ASSERT_TRUE(icon);
    TMenuItem* openWith = form.iconMenu->FindItem("OpenWith1");
    ASSERT_TRUE(openWith);

    form.Model().MenuObject = icon;
    // The signal alone runs the handlers that prepare the menu, with no popup on the screen. They
    // go by MenuObject, so that must be set first.
    emit form.iconMenu->aboutToShow();
    EXPECT_TRUE(openWith->isVisible());
    // The submenu gets its entries when it is about to open, so it needs a signal of its own.
    emit openWith->SubMenu()->aboutToShow();
    EXPECT_FALSE(openWith->SubMenu()->actions().isEmpty()) << "an application, or the line that there is none";

    form.Model().MenuObject = form.Model().GLD->FindSceneObject("ThisComp");
    // The signal is sent again because the item's visibility is worked out anew for each opening;
    // the choice made for the file icon must not stick.
    emit form.iconMenu->aboutToShow();
    EXPECT_FALSE(openWith->isVisible());
}

TEST(MainWindow, KeysAndTaskbarCommands)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    shell.windows.addPanel(0x700, QRect(0, 994, 1280, 30));
    halvorn3d::TForm1& form = shell.start();

    form.FormKeyDown(Qt::Key_F11, {});
    form.FormKeyDown(Qt::Key_F11, {});
    // This counts requests, not a state: both presses have to reach the window system, whichever
    // way each one switches the pointer.
    EXPECT_EQ(shell.windows.pointerHideRequests(), 2);

    // F10 shows the taskbar without fitting the window or hiding the start panel.
    form.FormKeyDown(Qt::Key_F10, {});
    EXPECT_FALSE(shell.windows.panels().first().hiddenByUs);
    EXPECT_EQ(form.geometry(), QRect(0, 0, 1280, 1024));
    EXPECT_TRUE(form.Model().GLD->FindSceneObject("SPanel")->Visible());

    // F10 has left the panel showing, so it is hidden first to start from a known state. Showing
    // it by the command then fits the window above it: 1024 - 30 = 994 rows.
    form.HideWindowsTaskBar1Click();
    form.ShowWindowsTaskBar1Click();
    EXPECT_EQ(form.geometry(), QRect(0, 0, 1280, 994));
    EXPECT_FALSE(form.Model().GLD->FindSceneObject("SPanel")->Visible());
    form.HideWindowsTaskBar1Click();
    EXPECT_EQ(form.geometry(), QRect(0, 0, 1280, 1024));
    EXPECT_TRUE(form.Model().GLD->FindSceneObject("SPanel")->Visible());
    EXPECT_TRUE(shell.windows.panels().first().hiddenByUs);

    // F12 gives the window a border: its frame within the work area (the title bar not above the
    // screen), and the window still below the programs' windows. It is the same X11 window: made
    // anew, it did not bring back the native windows over the view.
    const WId window = form.windowHandle()->winId();
    form.FormKeyDown(Qt::Key_F12, {});
    EXPECT_EQ(form.windowHandle()->winId(), window) << "the window was made anew";
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    // The window manager adds the border in its own time; until then the frame and the window have
    // the same geometry and the checks after this would say nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry() != form.geometry(); }, 2000));
    EXPECT_GE(form.frameGeometry().top(), 0);
    EXPECT_TRUE(form.screen()->availableGeometry().contains(form.frameGeometry()))
        << form.frameGeometry().top() << " " << form.frameGeometry().height();

    // The screen shows the view's frames in the framed window too: its own window came along,
    // and frames of the new size land where they belong (they were shifted, or stale, before).
    const quint64 shown = form.view->FramesPresented();
    // Waits for at least three frames beyond those counted now, so that the grab below is not
    // compared with a frame from before the resize.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.view->FramesPresented() > shown + 2; }, 3000));
    // Both images are brought to the same format without alpha, so that their pixel values can be
    // compared directly.
    const QImage drawn = form.view->GrabFrame().convertToFormat(QImage::Format_RGB32);
    const QPoint at = form.view->mapToGlobal(QPoint());
    // The frame shown reaches the screen once the X server has done the swap; until then the
    // screen may still hold the one before.
    QImage onScreen;
    int differing = 0;
    (void)QTest::qWaitFor( // a screen that never shows the frame fails below
        [&] {
            onScreen = form.screen()
                           ->grabWindow(0, at.x(), at.y(), drawn.width(), drawn.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
            // A grab of another size cannot be compared pixel by pixel, so the next try is
            // awaited.
            if (onScreen.size() != drawn.size())
                return false;
            differing = 0;
            // Every second pixel in both directions is enough, a quarter of them all. Of these,
            // fewer than one in 200 may differ: a view of 1000 x 800 gives 200000 samples and a
            // limit of 1000.
            for (int y = 0; y < drawn.height(); y += 2)
                for (int x = 0; x < drawn.width(); x += 2)
                    differing += drawn.pixel(x, y) != onScreen.pixel(x, y);
            return differing < drawn.width() * drawn.height() / 4 / 200;
        },
        2000);
    // The count stays 0 if no grab ever had the right size, and the check after this would then
    // pass without a comparison. The size therefore has to be asserted first.
    ASSERT_EQ(onScreen.size(), drawn.size());
    EXPECT_LT(differing, drawn.width() * drawn.height() / 4 / 200) << "the screen does not show the view's frame";
}

TEST(MainWindow, ShowingTheTaskbarFitsTheWindowBetweenEveryPanelAtOnce)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    shell.windows.addPanel(0x700, QRect(0, 994, 1280, 30));
    shell.windows.addPanel(0x701, QRect(0, 0, 1280, 24));
    halvorn3d::TForm1& form = shell.start();
    form.ShowWindowsTaskBar1Click();
    // The upper panel ends at row 24 and the lower one starts at row 994, which leaves 994 - 24 =
    // 970 rows. Both have to be taken off in the one call.
    EXPECT_EQ(form.geometry(), QRect(0, 24, 1280, 970));
    for (const platform::PanelInfo& panel : shell.windows.panels())
        EXPECT_FALSE(panel.hiddenByUs);
}

TEST(MainWindow, ReleasingThePointerOverTheStartButtonOpensTheApplicationsMenu)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Where the Start button is drawn: project a point near its right end, which is in view.
    engine::TGLBaseSceneObject* button = form.Model().GLD->FindSceneObject("SButton");
    const auto at = form.Model().ScnCamera->WorldToScreen(form.view->size(),
                                                          button->AbsolutePosition() + QVector3D(0.4f, 0.1f, 0.f));
    ASSERT_TRUE(at.has_value());
    const QPoint point = at->toPoint();
    // Makes sure that the button is what lies under this point, with nothing in front of it, so
    // that a failure further down is about the click and not about the projection.
    ASSERT_EQ(form.view->GetPickedObject(point.x(), point.y()), button);
    QTest::mouseClick(form.view, Qt::LeftButton, {}, point);
    ASSERT_EQ(shell.applicationMenus.size(), 1);
    // The menu is asked for at the pointer's place on the screen, not in the view's own
    // coordinates.
    EXPECT_EQ(shell.applicationMenus[0], form.view->mapToGlobal(point));
}

TEST(MainWindow, AnUnwritableLogNeverStopsTheStart)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    // A directory with the log's name makes opening it for writing fail whatever the user's
    // rights, which a read-only file would not do for root.
    QDir(shell.dir.path()).mkdir("Log.txt");
    halvorn3d::TForm1& form = shell.start();
    // The lines in memory are complete and hold no extra one about the file; only FileWritten()
    // tells that nothing reached the disk.
    EXPECT_EQ(form.Log().Lines(), startupLines);
    EXPECT_FALSE(form.Log().FileWritten());
    EXPECT_NE(form.Model().GLD->FindSceneObject("ThisComp"), nullptr);
}

TEST(MainWindow, AStartUpWithAFailedStepDoesNotEndInTheSuccessLine)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    shell.windows.setPanelsFail(true);
    halvorn3d::TForm1& form = shell.start(false);
    const QStringList lines = form.Log().Lines();
    EXPECT_TRUE(lines.contains("Error in start-up step \"Hide Taskbar...\": the panels cannot be hidden"));
    EXPECT_FALSE(lines.contains("--------Initializing of Scene succesful--------"));
    EXPECT_EQ(lines.last(), "--------Initializing of Scene finished with 1 error(s), see above--------");
    EXPECT_NE(form.Model().FindObject("ThisComp"), nullptr); // the steps after it still ran
}

TEST(MainWindow, TheFullScreenViewTakesThePointerAndEscLikeTheWindow)
{
    ShellFixture shell;
    shell.writeSettings({ "1=-1", "2=-1", "3=0", "4=800x600x16", "5=", "6=", "7=" });
    halvorn3d::TForm1& form = shell.start();
    ASSERT_TRUE(form.fullScreenView->Active());
    engine::TGLSceneViewer* view = form.fullScreenView->Viewer();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    // The first frame has to be over before the pointer is sent, so that the hover below is judged
    // on a scene already drawn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Pointer().FirstFramePending(); }, 3000));

    // Over This Computer, the strip names it, as in the window's view.
    engine::TGLBaseSceneObject* computer = form.Model().FindObject("ThisComp");
    const QPoint at = form.Model().ScnCamera->WorldToScreen(view->size(), computer->AbsolutePosition())->toPoint();
    // The event goes straight to the full-screen view, so the place of the real pointer does not
    // matter.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    EXPECT_EQ(form.Model().HoverObject, computer);
    EXPECT_EQ(form.titleStrip->text(), "This Computer");

    // A click, then Esc in the full-screen view ends the shell and gives the display back.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_TRUE(form.switchTimer->Enabled());
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 2000));
    EXPECT_TRUE(QFile::exists(shell.file("ld")));
    shell.destroy();
    EXPECT_EQ(shell.displayModes.currentSize(), QSize(1280, 1024));
}

TEST(MainWindow, ExitInTheErrorDialogEndsTheShellWhenTheDesktopCouldNotBeSaved)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    QDir(shell.dir.path()).mkdir("ld"); // the working desktop cannot be written
    halvorn3d::TForm1& form = shell.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.mainMenu->AddItem("Broken1", "Broken", [] { throw Error("Something broke in a menu action"); });
    // "Exit" in the error dialog, then the one question about the failed save: leave.
    QString shown;
    // Answers only message boxes; the error dialog is left to the timer below. A second question
    // would be rejected and recorded, and so show up in the count.
    MessageAnswers answers(PressTexts { { "Leave Without Saving" } });
    QTimer::singleShot(50, [&] {
        shown = shell.errorDialog->Memo1->Text();
        shell.errorDialog->Label4Click();
    });
    form.mainMenu->FindItem("Broken1")->trigger();
    EXPECT_EQ(shown, "Something broke in a menu action");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 3000)) << "Exit left the shell running";
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].startsWith("The desktop could not be saved:\nCannot create file"))
        << answers.texts[0].toStdString();
    EXPECT_TRUE(QFileInfo(shell.file("ld")).isDir()); // nothing was made of it
    // The two files belong together: when one cannot be written, the other must not appear alone.
    EXPECT_FALSE(QFileInfo::exists(shell.file("ldd"))) << "the companion was written without its desktop";
}

TEST(ErrorDialog, ALongMessageIsReadWholeWithoutScrollingSideways)
{
    TForm2 dialog;
    // The run of 120 letters offers no place to break between words, so the text fits the width
    // only if it may also be broken inside a word.
    const QString message = QStringLiteral("/home/someone/.local/share/halvorn3d/") + QString(120, u'x')
                            + QStringLiteral(
                                ".dll, line 2: '8,8' is not a valid floating point value (RxSpinEdit4.value)");
    bool wrapped = false;
    QTimer::singleShot(0, [&] {
        // Laid out once shown: the text then fills the width and no more.
        wrapped = QTest::qWaitFor(
            [&] {
                // A sideways range of 0 would also hold for a text not laid out yet, so the dialog
                // must be visible, have a width and have a document of some height as well.
                return dialog.isVisible() && dialog.Memo1->viewport()->width() > 0
                       && dialog.Memo1->horizontalScrollBar()->maximum() == 0
                       && dialog.Memo1->document()->documentLayout()->documentSize().height() > 2;
            },
            3000);
        // Clicked whether or not the wait succeeded: ShowError returns only when the dialog is
        // closed, and a failed layout should fail the test, not hang it.
        dialog.Label3Click();
    });
    dialog.ShowError(message);
    EXPECT_TRUE(wrapped) << "sideways range " << dialog.Memo1->horizontalScrollBar()->maximum();
    // Wrapping is for display only, so the text reads back without added line breaks.
    EXPECT_EQ(dialog.Memo1->Text(), message);
}

TEST(MainWindow, AfterAFailedSaveEscAndExitAskOnceEachAndLeaveTheOldDesktopAsItWas)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    {
        // A shell with its own directory makes a real desktop file and is gone before the shell
        // under test starts. QFile::copy does not overwrite, so the copy has to come before
        // anything writes "ld" there.
        ShellFixture first; // a desktop saved before
        first.writeSettings(defaultSettings);
        ASSERT_TRUE(first.start(false).FormClose());
        ASSERT_TRUE(QFile::copy(first.file("ld"), shell.file("ld")));
    }
    const QByteArray before = bytesOf(shell.file("ld"));
    QDir(shell.dir.path()).mkdir("ldd"); // the save fails at its first file, as on a full disk
    halvorn3d::TForm1& form = shell.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Makes the desktop in memory differ from the saved one, so that a save that got through would
    // change the bytes compared at the end.
    ASSERT_NE(form.Model().CreateNewIcon("New", "/tmp/new.txt", clTeal), nullptr); // a change to lose

    // Esc: asked once; staying keeps the shell.
    {
        MessageAnswers answers(PressTexts { { "Stay" } });
        // The click comes first because Esc counts only once a button has been released over the
        // view.
        QTest::mouseClick(form.view, Qt::LeftButton, {}, QPoint(600, 300));
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers.texts.size() == 1; }, 3000));
        // Nothing to wait for: the test is that no second question comes, through the event loop.
        QTest::qWait(100);
        EXPECT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(form.isVisible());
    }
    // "Exit Halvorn3D": asked once again; leaving ends the shell.
    {
        MessageAnswers answers(PressTexts { { "Leave Without Saving" } });
        form.ExitHalvorn3D1Click();
        // Checked with no wait, since the question is asked and answered within the call; only the
        // closing of the window is awaited.
        EXPECT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts.value(0).contains("Leave Halvorn 3D without saving?"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 3000));
    }
    EXPECT_FALSE(shell.errorDialog->isVisible());
    EXPECT_EQ(bytesOf(shell.file("ld")), before);
    const QStringList log = form.Log().Lines();
    // Only the start and the end of the line are compared, as the reason between them contains a
    // path that changes with each run.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& line) {
        return line.startsWith("The desktop could not be saved at exit (Cannot create file")
               && line.endsWith("left without saving");
    })) << log.join('\n').toStdString();
}

TEST(MainWindow, AFifoInPlaceOfADataFileIsSkippedNotWaitedFor)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    // All three are read at start-up, and a plain open of any one of them would wait for a writer
    // that never comes.
    for (const char* name : { "stcEng.dll", "scndat.dll", "ld" })
        ASSERT_EQ(::mkfifo(shell.file(name).toLocal8Bit().constData(), 0600), 0) << name;
    halvorn3d::TForm1& form = shell.start(false); // before the fix this never returned
    EXPECT_NE(form.Model().FindObject("ThisComp"), nullptr);
    // A skipped file does not count as a failed step, so the success line still closes the start.
    // The line is searched for, not compared with the whole log, which leaves room for notes about
    // the skipped files.
    EXPECT_TRUE(form.Log().Lines().contains("--------Initializing of Scene succesful--------"));
}
