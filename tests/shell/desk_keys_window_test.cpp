// The keys on the desk sent to the main window: what they do, and that they do nothing while a
// menu, a dialog or an edit field has the keyboard; the window's own keys still work.
#include "shell_fixture.h"

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "shell/model/scene/icons.h"
#include "shell/model/scene/titles.h"
#include "shell/ui/editors/icon_properties.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

namespace {

struct KeysFixture : ShellFixture {
    halvorn3d::TForm1* f = nullptr;
    TFormU* formU = nullptr;
    engine::TGLBaseSceneObject* a = nullptr;
    engine::TGLBaseSceneObject* b = nullptr;

    KeysFixture()
    {
        writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        formU = startWithWindows().IconProperties();
        f = form.get();
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        a = f->Model().CreateIcon(1, "Alpha", "/tmp/alpha.txt", { -1.5f, 0.25f, -4 }, 0.5f);
        b = f->Model().CreateIcon(1, "Beta", "/tmp/beta.txt", { 0.f, 0.25f, -4 }, 0.5f);
    }
    void key(int k, Qt::KeyboardModifiers m = {}, QWidget* to = nullptr)
    {
        QTest::keyClick(to ? to : f, Qt::Key(k), m);
    }
    int opened(const QString& target) const
    {
        int n = 0;
        for (const auto& action : windows.actions())
            n += action.name == "openDocument" && action.arguments.contains(target);
        return n;
    }
};

} // namespace

TEST(DeskKeysInTheWindow, ArrowsReturnMenuRenameDeleteAndSelectAll)
{
    KeysFixture k;
    halvorn3d::TForm1& f = *k.f;
    // The first arrow lights an icon; the pointer then rests on Alpha, and Right goes on from
    // there to Beta, lit and titled in the strip as under the pointer.
    k.key(Qt::Key_Right);
    ASSERT_TRUE(f.Model().HoverObject);
    EXPECT_FALSE(f.titleStrip->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.Pointer().FirstFramePending(); }, 3000));
    const QPoint onA = f.Model().ScnCamera->WorldToScreen(f.view->size(), k.a->AbsolutePosition())->toPoint();
    QMouseEvent hover(QEvent::MouseMove, QPointF(onA), QPointF(f.view->mapToGlobal(onA)), Qt::NoButton, Qt::NoButton,
                      {});
    QApplication::sendEvent(f.view, &hover);
    ASSERT_EQ(f.Model().HoverObject, k.a);
    k.key(Qt::Key_Right);
    EXPECT_EQ(f.Model().HoverObject, k.b);
    EXPECT_EQ(f.titleStrip->text(), "Beta");
    EXPECT_TRUE(f.titleStrip->isVisible());

    k.key(Qt::Key_Return);
    EXPECT_EQ(k.opened("/tmp/beta.txt"), 1);

    // Shift+F10 opens Beta's menu; while it is open the arrows do nothing on the desk.
    k.key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.iconMenu->isVisible(); }, 3000));
    EXPECT_EQ(f.Model().MenuObject, k.b);
    k.key(Qt::Key_Left);
    EXPECT_EQ(f.Model().HoverObject, k.b);
    f.iconMenu->hide();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QWidget* focus = QApplication::focusWidget();
            return !QApplication::activePopupWidget() && (!focus || focus->window() == &f);
        },
        3000));

    k.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(f.Model().IsSelected(k.a));
    EXPECT_TRUE(f.Model().IsSelected(k.b));

    // Delete: Beta goes, as the menu's "Delete Icon(s)" takes it, and the strip empties.
    const QString beta = k.b->Name();
    k.key(Qt::Key_Delete);
    EXPECT_FALSE(f.Model().FindObject(beta));
    EXPECT_EQ(f.Model().HoverObject, nullptr);
    EXPECT_TRUE(f.titleStrip->text().isEmpty());
    EXPECT_TRUE(f.Model().FindObject(k.a->Name()));

    // F2: the title page of the icon window, for the icon highlighted next.
    k.key(Qt::Key_Left);
    ASSERT_TRUE(f.Model().HoverObject);
    k.key(Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return k.formU->isVisible(); }, 3000));
    EXPECT_EQ(k.formU->Edit1->Text(), f.Model().Records.GetTitle(f.Model().HoverObject->Name()));
}

TEST(DeskKeysInTheWindow, AnEditFieldKeepsTheKeysAndTheWindowsOwnKeysStillWork)
{
    KeysFixture k;
    halvorn3d::TForm1& f = *k.f;
    k.key(Qt::Key_Right);
    engine::TGLBaseSceneObject* lit = f.Model().HoverObject;
    ASSERT_TRUE(lit);
    const QString name = lit->Name();

    // The command line's field (F9) has the keyboard: Return, F2, Delete, Ctrl+A and the arrows
    // stay with it (those it does not take itself reach the window, which leaves them).
    k.key(Qt::Key_F9);
    auto* field = f.commandLinePanel->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 3000));
    for (int key : { Qt::Key_Return, Qt::Key_F2, Qt::Key_Delete, Qt::Key_Right, Qt::Key_Left, Qt::Key_Menu })
        k.key(key, {}, field);
    k.key(Qt::Key_A, Qt::ControlModifier, field);
    EXPECT_EQ(k.opened(TargetPath(lit->Hint())), 0);
    EXPECT_FALSE(k.formU->isVisible());
    EXPECT_TRUE(f.Model().FindObject(name));
    EXPECT_EQ(f.Model().HoverObject, lit);
    EXPECT_TRUE(f.Model().Selection.isEmpty());
    EXPECT_FALSE(f.iconMenu->isVisible());
    f.commandLinePanel->SetVisible(false);

    // F10 alone still shows the system taskbar.
    f.setFocus();
    k.windows.clearActions();
    k.key(Qt::Key_F10);
    EXPECT_FALSE(k.windows.actions().isEmpty());

    // Z held is still input button 1, which marks a pressed task cube; Ctrl+Z is not.
    auto* cube = f.Model().SceneRoot()->AddNewChild<engine::TGLCube>();
    cube->SetName("process1");
    cube->SetTag(TagTaskCube);
    cube->SetPosition(0.f, 0.3f, -5.f);
    f.Model().FixedObjects << cube->Name();
    const QPoint on = f.Model().ScnCamera->WorldToScreen(f.view->size(), cube->AbsolutePosition())->toPoint();
    const auto pressOnCube = [&] {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(on), QPointF(f.view->mapToGlobal(on)), Qt::LeftButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(f.view, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(on), QPointF(f.view->mapToGlobal(on)), Qt::LeftButton,
                       Qt::NoButton, {});
        QApplication::sendEvent(f.view, &up);
    };
    QTest::keyPress(&f, Qt::Key_Z, Qt::ControlModifier);
    pressOnCube();
    EXPECT_FALSE(f.Pointer().SwitchPending());
    QTest::keyRelease(&f, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyPress(&f, Qt::Key_Z);
    pressOnCube();
    EXPECT_TRUE(f.Pointer().SwitchPending());
    QTest::keyRelease(&f, Qt::Key_Z);
}

TEST(DeskKeysInTheWindow, CtrlZUndoesTheDeleteKeyAndCtrlShiftZDoesItAgain)
{
    KeysFixture k;
    halvorn3d::TForm1& f = *k.f;
    const auto desktopFile = [&] { return FormatDesktopFile(f.Model().CurrentDesktop()); };
    const QStringList before = desktopFile();
    k.key(Qt::Key_Right);
    for (int i = 0; i < 4 && f.Model().HoverObject && f.Model().HoverObject->Hint() == QLatin1String(ThisComputerHint);
         ++i)
        k.key(i < 2 ? Qt::Key_Right : Qt::Key_Down); // This Computer cannot be deleted
    ASSERT_TRUE(f.Model().HoverObject);
    k.key(Qt::Key_Delete);
    const QStringList after = desktopFile();
    ASSERT_NE(after, before);
    k.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(desktopFile(), before);
    k.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(desktopFile(), after);
    k.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(desktopFile(), after); // nothing left to do again
    k.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(desktopFile(), before);
}
