// The main window's part of the This Computer browser: a double click on This Computer opens a
// browser, "Create as 3D Icon" goes through the New Icon page and its OK or Cancel brings the browser
// back, and the picture preview follows the pointer over icons.
#include "shell_fixture.h"

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/viewer.h"
#include "shell/ui/accessories/this_comp_dialog.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace {

// Shell started with fixed settings, plus helpers that send mouse events straight to the view and
// read back the window actions recorded in windows. That record grows until clearActions(), so a
// test clears it before checking what one step alone did.
struct BrowserShell : ShellFixture {
    halvorn3d::TForm1* f = nullptr;

    BrowserShell()
    {
        writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        WriteTextLines(file("frmFiles.dll"), { ".png", ".jpg" });
        f = &start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        // Mouse events are sent only once the window is exposed and its first frame is no longer
        // pending. The checks are EXPECT because ASSERT macros return from the function, which a
        // constructor does not allow; after a failed wait the test therefore still runs on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f->Pointer().FirstFramePending(); }, 3000));
    }
    QPoint at(engine::TGLBaseSceneObject* object) const
    {
        // The result is dereferenced as it comes, so pass only an object the camera can project.
        // The point is in the view's own coordinates, which is what send() takes.
        return f->Model().ScnCamera->WorldToScreen(f->view->size(), object->AbsolutePosition())->toPoint();
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // buttons is the state after the event, so a release of the left button passes NoButton
        // there. sendEvent delivers before it returns, so a caller can check the direct effects on
        // its next line.
        QMouseEvent event(type, QPointF(p), QPointF(f->view->mapToGlobal(p)), button, buttons, {});
        QApplication::sendEvent(f->view, &event);
    }
    void hover(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void doubleClick(QPoint p)
    {
        // Qt reports the second press of a double click as MouseButtonDblClick instead of another
        // MouseButtonPress, hence press, release, double click, release.
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    bool acted(const char* name, platform::WindowId window) const
    {
        for (const auto& action : windows.actions())
            if (action.name == QLatin1String(name) && action.window == window)
                return true;
        return false;
    }
    // Whether the page's Cancel, pressed once more, brings a browser back: true only while a
    // browser's request is open.
    bool requestOpen()
    {
        // Asking changes the state: the recorded actions are dropped and Cancel closes a request
        // that was open. Check earlier actions with acted() first, and expect false from a second
        // call in a row.
        windows.clearActions();
        f->PanelControls().cancel->OnClick();
        for (const auto& action : windows.actions())
            if (action.name == QLatin1String("restore"))
                return true;
        return false;
    }
};

} // namespace

TEST(BrowserInTheShell, DoubleClickingThisComputerOpensANewBrowserEachTime)
{
    BrowserShell s;
    EXPECT_TRUE(s.f->FormTC.isNull());
    const QPoint computer = s.at(s.f->Model().FindObject("ThisComp"));
    s.hover(computer);
    s.doubleClick(computer);
    ASSERT_FALSE(s.f->FormTC.isNull());
    // A QPointer turns null when its window is destroyed, so it still tells whether the first
    // browser lives after FormTC has moved on to the second.
    QPointer<TFormTC> first = s.f->FormTC;
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Halvorn 3D - This Computer");
    EXPECT_EQ(first->Page(), BrowserPage::Files);
    s.doubleClick(computer);
    ASSERT_FALSE(s.f->FormTC.isNull());
    EXPECT_NE(s.f->FormTC.data(), first.data()) << "the shell refers to the latest window";
    EXPECT_FALSE(first.isNull()) << "the first one stays open";
    s.f->FormTC->close();
    // The wait runs the event loop, so the reference may also clear some time after close() has
    // returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.f->FormTC.isNull(); })) << "closed, the reference clears";
    first->close();
}

TEST(BrowserInTheShell, CreateAs3DIconFillsTheNewIconPageAndItsOKOrCancelRestoresTheBrowser)
{
    BrowserShell s;
    s.f->OpenThisComputer();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.f->FormTC.data()));
    // The id is taken while the browser exists and ties the recorded minimise and restore to this
    // very window.
    const auto browser = platform::WindowId(s.f->FormTC->winId());
    s.f->CreateIconFromBrowser(NewIconFields { "beach", "/home/ann/beach.jpg" });
    EXPECT_TRUE(s.acted("minimise", browser));
    EXPECT_TRUE(s.f->PanelControls().panel->isVisible());
    EXPECT_EQ(s.f->PanelControls().pages->ActivePage(), "newicon");
    EXPECT_EQ(s.f->PanelControls().newIconTitle->Text(), "beach");
    EXPECT_EQ(s.f->PanelControls().newIconFile->FileName(), "/home/ann/beach.jpg");

    // Cancel brings the minimised browser back too, and closes the request.
    s.f->PanelControls().cancel->OnClick();
    EXPECT_TRUE(s.acted("restore", browser)) << "no visible way back otherwise";
    EXPECT_FALSE(s.f->PanelControls().panel->isVisible());
    EXPECT_FALSE(s.requestOpen()) << "Cancel closed the request";
    // Without this, a restore left over from Cancel could pass for the one OK has to cause below.
    s.windows.clearActions();
    s.f->CreateIconFromBrowser(NewIconFields { "beach", "/home/ann/beach.jpg" });
    // A second ask while the first is still unanswered: one OK must settle both, which
    // requestOpen() checks further down.
    s.f->CreateIconFromBrowser(std::nullopt);
    EXPECT_EQ(s.f->PanelControls().newIconTitle->Text(), "beach") << "no fields: the page keeps what it holds";
    s.f->PanelControls().ok->OnClick();
    EXPECT_TRUE(s.acted("restore", browser));
    bool made = false;
    // The new icon is recognised by its hint, which holds the file from the page and not the
    // title.
    for (engine::TGLBaseSceneObject* object : s.f->Model().SceneRoot()->children())
        made = made || object->Hint() == QLatin1String("/home/ann/beach.jpg");
    EXPECT_TRUE(made);
    EXPECT_FALSE(s.requestOpen()) << "OK closed the request, both asks with it";

    // A browser closed meanwhile is not restored; the flag still clears.
    s.f->CreateIconFromBrowser(NewIconFields { "x", "/x" });
    s.f->FormTC->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.f->FormTC.isNull(); }));
    // Closing the browser may have recorded actions of its own; from here the record holds only
    // what OK does.
    s.windows.clearActions();
    s.f->PanelControls().ok->OnClick();
    for (const auto& action : s.windows.actions())
        EXPECT_NE(action.name, "restore");
    s.f->OpenThisComputer(); // a browser opened afterwards is not restored by a request of the old one
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.f->FormTC.data()));
    // requestOpen() presses Cancel while a new browser is there to be restored, so a request left
    // over from the closed one would show up as a restore.
    EXPECT_FALSE(s.requestOpen()) << "the request closed with the browser gone";
    s.f->FormTC->close();
}

TEST(BrowserInTheShell, ThePreviewShowsAHoveredIconsPictureWhileSwitchedOn)
{
    BrowserShell s;
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(s.file("beach.png"), "PNG"));
    engine::TGLBaseSceneObject* icon = s.f->Model().CreateIcon(1, "Beach", s.file("beach.png"), { -1.5f, 0.25f, -4 },
                                                               0.5f);
    // The two icons stand on opposite sides, at x -1.5 and 1.5, so each can be hovered alone. No
    // notes.txt is written; its extension is not among those listed in frmFiles.dll.
    engine::TGLBaseSceneObject* text = s.f->Model().CreateIcon(1, "Notes", s.file("notes.txt"), { 1.5f, 0.25f, -4 },
                                                               0.5f);
    s.f->view->RenderToImage();

    s.hover(s.at(icon));
    EXPECT_FALSE(s.f->previewPanel->isVisible()) << "off by default";
    // Leaves the picture's icon, so that the hover after switching the preview on enters it anew.
    s.hover(s.at(text));

    s.f->Model().ImagePreviewOn = true;
    s.hover(s.at(icon));
    // The picture is read off the interface thread; it shows once it is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.f->previewPanel->isVisible(); }, 10000));
    EXPECT_EQ(s.f->PreviewedFile(), s.file("beach.png"));
    EXPECT_EQ(s.f->previewPanel->size(), QSize(185, 153));
    // 400 by 300 is 4:3, so a width of 183 gives 183 * 3 / 4 = 137.25, cut to 137 whole pixels.
    EXPECT_EQ(s.f->previewPicture->pixmap().size(), QSize(183, 137)) << "scaled down in proportion";
    EXPECT_EQ(s.f->previewPanel->geometry().right(), s.f->view->geometry().right() - 2);
    // QRect::bottom() is the last row inside the strip, so adding 3 leaves two rows free: a strip
    // on rows 0 to 19 puts the panel at 22.
    EXPECT_EQ(s.f->previewPanel->y(), s.f->titleStrip->geometry().bottom() + 3);

    // Hiding is checked without a wait, unlike showing: it must have happened by the time the move
    // event has been handled.
    s.hover(s.at(s.f->Model().FindObject("ThisComp")));
    EXPECT_FALSE(s.f->previewPanel->isVisible());
    EXPECT_EQ(s.f->PreviewedFile(), "");
    s.hover(s.at(icon));
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.f->previewPanel->isVisible(); }, 10000));
    s.hover(s.at(text));
    EXPECT_FALSE(s.f->previewPanel->isVisible()) << "no picture: hidden";
}
