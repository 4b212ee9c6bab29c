// The animation and camera editors inside the main window, made as the main block makes them:
// the main menu opens them, the pointer picks for them and plays the animations, the frame clock
// follows them, and the animations come back after a restart.
#include "shell/shell_fixture.h"

#include "common/atomic_file.h"
#include "engine/behaviours.h"
#include "engine/cadencer.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "shell/model/scene/scene_names.h"
#include "shell/ui/accessories/preferences.h"
#include "shell/ui/editors/anim_editor.h"
#include "shell/ui/editors/cam_edit.h"
#include "shell/ui/error_dialog.h"
#include "toolkit/nonvisual.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

struct EditorsShell {
    ShellFixture shell;
    halvorn3d::TForm1* f = nullptr;
    TFormAN* an = nullptr;
    TFormCam* cam = nullptr;

    // Starts the main window, then the editors, in the main block's order.
    void start()
    {
        shell.writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        const ShellWindows& made = shell.startWithWindows();
        f = shell.form.get();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        an = made.AnimationEditor();
        cam = made.CameraEditor();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f->Pointer().FirstFramePending(); }, 3000));
        f->frameClock->SetMode(engine::cmManual); // the tests step the clock themselves
    }
    // Ends the run in the main block's order: the editors before the main window.
    void stop()
    {
        an = nullptr;
        cam = nullptr;
        shell.destroy();
        f = nullptr;
    }
    ~EditorsShell() { stop(); }

    QPoint at(engine::TGLBaseSceneObject* object) const
    {
        return f->Model().ScnCamera->WorldToScreen(f->view->size(), object->AbsolutePosition())->toPoint();
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = {})
    {
        QMouseEvent event(type, QPointF(p), QPointF(f->view->mapToGlobal(p)), button, buttons, modifiers);
        QApplication::sendEvent(f->view, &event);
    }
    void hover(QPoint p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void click(QPoint p)
    {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            f->frameClock->Progress(1 / 60.);
    }
};

double turnSpeed(engine::TGLBaseSceneObject* object)
{
    const auto* inertia = object->FindBehaviour<engine::TGLBInertia>();
    return inertia ? inertia->TurnSpeed() : 0.0;
}

} // namespace

TEST(EditorsInTheShell, TheMainMenuOpensBothEditors)
{
    EditorsShell s;
    s.start();
    TMenuItem* animation = s.f->mainMenu->FindItem("AnimationEditor1");
    TMenuItem* camera = s.f->mainMenu->FindItem("CameraEditor1");
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(camera, nullptr);
    // The editors come first in the "3D Scene" menu (the transformation editor follows them).
    EXPECT_EQ(s.f->mainMenu->FindItem("N3DScene1")->SubMenu()->actions().mid(0, 2),
              QList<QAction*>({ animation, camera }));
    animation->trigger();
    EXPECT_TRUE(s.an->isVisible());
    EXPECT_EQ(s.an->RxLabel1->Caption(), "No Object Selected");
    s.f->Model().ScnCamera->SetPosition(1.5f, 2.5f, 3.5f);
    camera->trigger();
    EXPECT_TRUE(s.cam->isVisible());
    EXPECT_FLOAT_EQ(float(s.cam->RxSpinEdit3->Value()), 3.5f);
    // Both belong to the main window: no task cube of their own.
    EXPECT_EQ(s.an->parentWidget(), s.f);
    EXPECT_EQ(s.cam->parentWidget(), s.f);
}

TEST(EditorsInTheShell, APressPicksForTheEditorThenTheLightningAndAHoveredIconTurns)
{
    EditorsShell s;
    s.start();
    engine::TGLBaseSceneObject* icon = s.f->Model().CreateIcon(1, "Spin", "/tmp/spin.txt", { 0.f, 0.25f, -4 }, 0.5f);
    const SettingsPanelControls& c = s.f->PanelControls();
    s.f->AnimationEditor1Click();
    QTest::mouseClick(s.an->RxSpeedButton2, Qt::LeftButton);
    c.pickLightningSource->SetDown(true); // the lightning waits for its first object too
    s.hover(s.at(icon));
    s.click(s.at(icon));
    EXPECT_EQ(s.an->SelectedObject(), icon);
    EXPECT_FALSE(s.an->Picking);
    EXPECT_EQ(c.lightningSource->Caption(), icon->Name());

    EXPECT_FALSE(s.f->frameClock->Enabled());
    s.an->Rotation1Click();
    EXPECT_TRUE(s.f->frameClock->Enabled());
    s.hover(s.at(icon));
    s.frames(120);
    EXPECT_GT(turnSpeed(icon), 100.0);
    EXPECT_NE(icon->TurnAngle(), 0.f);

    // Switching an effect off runs the clock's rule: the animation keeps the clock running.
    c.fire->SetChecked(true);
    c.fire->SetChecked(false);
    EXPECT_TRUE(s.f->frameClock->Enabled());

    // A press on nothing while picking selects nothing.
    QTest::mouseClick(s.an->RxSpeedButton2, Qt::LeftButton);
    s.click(QPoint(s.f->view->width() / 2, 5));
    EXPECT_EQ(s.an->SelectedObject(), nullptr);
    EXPECT_FALSE(s.an->Picking);
}

TEST(EditorsInTheShell, ScaleAnimationsPlayAsThePointerMovesOverTheirObject)
{
    EditorsShell s;
    s.start();
    engine::TGLBaseSceneObject* icon = s.f->Model().CreateIcon(1, "Grow", "/tmp/grow.txt", { 0.f, 0.25f, -4 }, 0.5f);
    s.an->Open();
    QTest::mouseClick(s.an->RxSpeedButton2, Qt::LeftButton);
    s.an->ObjectPicked(icon);
    s.an->ScaleAnimation1Click();
    s.an->List->SetItemIndex(0);
    s.an->Image2Click(); // grow along Y
    const float y0 = icon->Scale().y();
    const QPoint p = s.at(icon);
    s.hover(p);
    s.hover(p + QPoint(1, 0));
    EXPECT_NEAR(icon->Scale().y(), y0 + 0.2f, 1e-5);
}

TEST(EditorsInTheShell, CameraAnimationsRunTheClockAndTheCameraEditorFollowsTheCamera)
{
    EditorsShell s;
    s.start();
    s.f->CameraEditor1Click();
    // The light goes with the camera while the preferences say so ("Attach Light to Camera").
    s.shell.shellWindows->Preferences()->CheckBox2->SetChecked(true);
    ASSERT_TRUE(s.f->Model().LightFollowsCamera);
    engine::TGLCamera* camera = s.f->Model().ScnCamera;
    const QVector3D before = camera->Position();
    s.an->show();
    s.an->PageControl1->SetActivePage("TabSheet2");
    QTest::mouseClick(s.an->SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(s.f->frameClock->Enabled());
    s.frames(3);
    EXPECT_NE(camera->Position(), before);
    EXPECT_EQ(s.f->Model().ScnLight->Position(), camera->Position());
    EXPECT_FLOAT_EQ(float(s.cam->RxSpinEdit1->Value()), camera->Position().x());
    QTest::mouseClick(s.an->SpeedButton1, Qt::LeftButton);
    EXPECT_FALSE(s.f->frameClock->Enabled());

    // A pan with Control: the fields show where the camera ended.
    const QPoint start(s.f->view->width() / 2, s.f->view->height() - 40);
    s.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    s.send(QEvent::MouseMove, start + QPoint(0, -30), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    s.send(QEvent::MouseButtonRelease, start + QPoint(0, -30), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(float(s.cam->RxSpinEdit3->Value()), camera->Position().z());
}

TEST(EditorsInTheShell, AnimationsComeBackAfterARestartWithTheDampingOfReadOnes)
{
    EditorsShell s;
    s.start();
    engine::TGLBaseSceneObject* icon = s.f->Model().CreateIcon(1, "Spin", "/tmp/spin.txt", { 0.f, 0.25f, -4 }, 0.5f);
    s.an->Open();
    QTest::mouseClick(s.an->RxSpeedButton2, Qt::LeftButton);
    s.an->ObjectPicked(icon);
    s.an->Rotation1Click();
    const QString name = icon->Name();
    s.f->SaveDesktop(s.shell.file("ld")); // as closing the shell does
    s.stop();                             // the editor writes "anim.dll"

    s.start();
    engine::TGLBaseSceneObject* again = s.f->Model().FindObject(name);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(s.f->frameClock->Enabled());
    ASSERT_NE(again->FindBehaviour<engine::TGLBInertia>(), nullptr);
    EXPECT_EQ(again->FindBehaviour<engine::TGLBInertia>()->RotationDamping(), ReadRotationDamping());
    s.hover(s.at(again));
    s.frames(600);
    EXPECT_NEAR(turnSpeed(again), std::sqrt(190.0 / 0.01), 3.0);
}

TEST(EditorsInTheShell, TheAnimationsReadAtTheStartPlayWithNoEditorEverMadeAndAreWrittenBack)
{
    ShellFixture shell;
    shell.writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
    const QStringList record = { "-TRotAnim", "ThisComp_Rot-Anim1", "ThisComp", "0.400000005960464", "0", "-1" };
    WriteTextLines(shell.file("anim.dll"), record);
    halvorn3d::TForm1& form = shell.start(); // the error dialog only: no animation editor is ever made
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Pointer().FirstFramePending(); }, 3000));
    EXPECT_TRUE(shell.errorDialog->Memo1->Text().isEmpty());
    EXPECT_TRUE(form.frameClock->Enabled()) << "a rotation read at the start runs the frame clock";
    form.frameClock->SetMode(engine::cmManual);
    engine::TGLBaseSceneObject* thisComputer = form.Model().FindObject(SceneName::ThisComputer);
    ASSERT_NE(thisComputer, nullptr);
    const QPoint at =
        form.Model().ScnCamera->WorldToScreen(form.view->size(), thisComputer->AbsolutePosition())->toPoint();
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(form.view->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     {});
    QApplication::sendEvent(form.view, &move);
    for (int i = 0; i < 120; ++i)
        form.frameClock->Progress(1 / 60.);
    EXPECT_GT(turnSpeed(thisComputer), 100.0);

    // The close's save writes the file with the desktop, the record as it was read.
    QFile::remove(shell.file("anim.dll"));
    EXPECT_TRUE(form.FormClose());
    EXPECT_EQ(ReadTextLines(shell.file("anim.dll")), record);
}

TEST(EditorsInTheShell, TheAnimationsAndTheCameraSwingPlayFromTheModelWithTheirEditorGone)
{
    EditorsShell s;
    s.start();
    engine::TGLBaseSceneObject* icon = s.f->Model().CreateIcon(1, "Spin", "/tmp/spin.txt", { 0.f, 0.25f, -4 }, 0.5f);
    s.an->Open();
    QTest::mouseClick(s.an->RxSpeedButton2, Qt::LeftButton);
    s.an->ObjectPicked(icon);
    s.an->Rotation1Click();
    s.an->PageControl1->SetActivePage("TabSheet2");
    QTest::mouseClick(s.an->SpeedButton2, Qt::LeftButton);
    ASSERT_EQ(s.f->Model().CameraAnimation, 2);
    // The editor goes; what it made stays the model's, and the frame step plays it.
    s.shell.errorDialog = nullptr;
    s.shell.shellWindows.reset();
    s.an = nullptr;
    s.cam = nullptr;
    s.f->AnimationEditorCommands().updateFrameClock();
    EXPECT_TRUE(s.f->frameClock->Enabled());
    const QVector3D before = s.f->Model().ScnCamera->Position();
    s.hover(s.at(icon));
    s.frames(120);
    EXPECT_GT(turnSpeed(icon), 100.0);
    EXPECT_NE(s.f->Model().ScnCamera->Position(), before);
    // The swing chosen in the model switches off; the turning icons keep the clock running.
    s.f->Model().CameraAnimation = 0;
    const QVector3D still = s.f->Model().ScnCamera->Position();
    s.frames(3);
    EXPECT_EQ(s.f->Model().ScnCamera->Position(), still);
}

TEST(EditorsInTheShell, TheAutosaveWritesTheAnimationsWithTheDesktopSoAStartFromTheFilesFindsThemOnTheirIcons)
{
    EditorsShell s;
    s.start();
    DesktopScene& model = s.f->Model();
    QList<engine::TGLBaseSceneObject*> icons;
    for (const char* title : { "A", "B", "C" })
        icons << model.CreateIcon(1, QLatin1String(title), "/tmp/x.txt", { 0.f, 0.25f, -4 }, 0.5f);
    s.an->Open();
    for (engine::TGLBaseSceneObject* icon : { icons[1], icons[2] }) {
        QTest::mouseClick(s.an->RxSpeedButton2, Qt::LeftButton);
        s.an->ObjectPicked(icon);
        s.an->Rotation1Click();
    }
    // "A" goes; the user's next key starts the autosave, which writes "ld" and "anim.dll" as one.
    icons[0]->Free();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(s.f, &release);
    const auto objectLines = [&] {
        QStringList names;
        const QStringList lines = ReadTextLines(s.shell.file("anim.dll")).value_or(QStringList());
        for (qsizetype i = 2; i < lines.size(); i += RotationRecordLength)
            names << lines[i];
        return names;
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return objectLines() == QStringList({ "Icon1", "Icon2" });
        },
        10000))
        << objectLines().join(' ').toStdString();
    // Started from the two files as they are now (a crash would leave them so): B and C keep theirs.
    DesktopScene next(s.shell.folder());
    next.BuildCameraAndLight();
    next.BuildFloor();
    next.LoadDesktopFile(s.shell.file("ld"));
    EXPECT_TRUE(next.Animations.LoadFile(s.shell.file("anim.dll")).error.isEmpty());
    QStringList entries;
    for (engine::TGLBaseSceneObject* child : next.SceneRoot()->children())
        if (child->Tag() == TagIcon && !next.Animations.ListedEntries(child).isEmpty())
            entries << next.Records.GetTitle(child->Name()) + ':' + next.Animations.ListedEntries(child)[0].text;
    EXPECT_EQ(entries, QStringList({ "B:" + icons[1]->Name() + "_Rot-Anim1", "C:" + icons[2]->Name() + "_Rot-Anim1" }));
}
