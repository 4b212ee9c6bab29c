// The preferences window and the shut-down dialog made as the main block makes them, over the
// main window: the menu entries that open them, and what the preferences set in the main window
// and its model.
#include "shell_fixture.h"

#include "engine/cadencer.h"
#include "engine/sceneobject.h"
#include "engine/viewer.h"

#include "shell/model/scene/desktop_scene.h"
#include "shell/ui/accessories/preferences.h"
#include "shell/ui/accessories/shutdown_dialog.h"

#include <QTest>

namespace {

struct WithPreferences {
    ShellFixture shell;
    TFormPref* preferences = nullptr;
    TFormShutdown* shutdown = nullptr;
    halvorn3d::TForm1* form = nullptr;

    WithPreferences()
    {
        shell.writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        const ShellWindows& made = shell.startWithWindows();
        form = shell.form.get();
        preferences = made.Preferences();
        shutdown = made.ShutdownDialog();
    }

    int taskCubes() const
    {
        int n = 0;
        for (engine::TGLBaseSceneObject* child : form->Model().SceneRoot()->children())
            n += child->Tag() == TagTaskCube;
        return n;
    }
};

} // namespace

TEST(PreferencesWindow, TheMainMenuOpensBothWindowsBeforeTheExitEntry)
{
    WithPreferences w;
    QStringList captions;
    for (QAction* action : w.form->mainMenu->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(captions.mid(captions.size() - 4),
              (QStringList { "Halvorn3D Preferences...", "Shutdown computer dialog.", "-", "Exit Halvorn3D" }));
    const QList<QAction*> scene = w.form->mainMenu->FindItem("N3DScene1")->SubMenu()->actions();
    EXPECT_EQ(scene.last()->text(), "General Part...");

    w.form->mainMenu->FindItem("GeneralPart1")->trigger();
    EXPECT_TRUE(w.preferences->isVisible());
    EXPECT_EQ(w.preferences->PageControl1->ActivePage(), "TabSheet2");
    w.preferences->CHButton2Click();
    w.form->mainMenu->FindItem("Halvorn3DPreferences1")->trigger();
    EXPECT_EQ(w.preferences->PageControl1->ActivePage(), "TabSheet1");
    w.preferences->CHButton2Click();

    w.form->mainMenu->FindItem("Shutdowncomputerdialog1")->trigger();
    EXPECT_TRUE(w.shutdown->isVisible());
    EXPECT_TRUE(w.shutdown->Button2->isEnabled());
    w.shutdown->Button4Click();
}

TEST(PreferencesWindow, FirstStartSetsTheMainWindowAndTheModel)
{
    WithPreferences w;
    DesktopScene& model = w.form->Model();
    EXPECT_EQ(w.form->pollTimer->Interval(), 2000);
    EXPECT_FALSE(model.LightFollowsCamera);
    EXPECT_EQ(model.Titles.quality, 5);
    EXPECT_EQ(model.Titles.heightDivisor, 4);
    EXPECT_EQ(model.RotationIntensity, 2);
    EXPECT_EQ(model.ZoomIntensity, 384);
    EXPECT_FALSE(model.ImagePreviewOn);
    EXPECT_FALSE(model.Preferences.confirmOnExit);
    w.preferences->CheckBox1->SetChecked(true);
    EXPECT_TRUE(model.Preferences.confirmOnExit);

    w.preferences->CheckBox2->SetChecked(true);
    EXPECT_TRUE(model.LightFollowsCamera);
    w.preferences->TrackBar2->SetPosition(0);
    w.preferences->TrackBar3->SetPosition(64);
    EXPECT_EQ(model.ZoomIntensity, 0);
    EXPECT_EQ(model.RotationIntensity, 64);
    w.preferences->CheckBox3->SetChecked(true);
    EXPECT_FALSE(model.ImagePreviewOn); // until OK
    w.preferences->CHButton1Click();
    EXPECT_TRUE(model.ImagePreviewOn);
}

TEST(PreferencesWindow, QualityOneRendersEveryTitleWithTheHeightDivisorTakenAsOne)
{
    WithPreferences w;
    DesktopScene& model = w.form->Model();
    // At position 1 the quality is 1 and the divisor 0, where the first start has 5 and 4. The 0
    // lasts only until CHButton1Click(), after which the divisor is 1.
    w.preferences->TrackBar1->SetPosition(1);
    EXPECT_EQ(model.Titles.quality, 1);
    EXPECT_EQ(model.Titles.heightDivisor, 0);
    w.preferences->CHButton1Click();
    EXPECT_EQ(model.Titles.heightDivisor, 1);
    EXPECT_EQ(model.Records.GetTitle("ThisComp"), "This Computer");
}

TEST(PreferencesWindow, TheRunningProgramsPollFollowsTheIntervalAndZeroStopsIt)
{
    WithPreferences w;
    w.preferences->SpinEdit1->SetValue(100);
    w.preferences->CHButton1Click();
    EXPECT_EQ(w.form->pollTimer->Interval(), 100);
    const int before = w.taskCubes();
    w.shell.windows.addApplicationWindow("Editor", 901);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.taskCubes() == before + 1; }, 1500));

    w.preferences->SpinEdit1->SetValue(0);
    w.preferences->CHButton1Click();
    EXPECT_EQ(w.form->pollTimer->Interval(), 0);
    w.shell.windows.addApplicationWindow("Viewer", 902);
    // Nothing to wait for: the test is that no poll comes. 400 ms are four of the old polls.
    QTest::qWait(400);
    EXPECT_EQ(w.taskCubes(), before + 1);
    // "Refresh" still lists it.
    w.form->Refresh1Click();
    EXPECT_EQ(w.taskCubes(), before + 2);
}

// "Reduce motion" reaches the model, not only the box; the OtherProcesses cube stands still and
// its timer stops, so the view at rest draws no frame. Turned off again, the cube turns.
TEST(PreferencesWindow, ReduceMotionStopsTheCubeAndTheViewDrawsNothingAtRest)
{
    WithPreferences w;
    DesktopScene& model = w.form->Model();
    engine::TGLBaseSceneObject* cube = model.FindObject(QStringLiteral("OtherProcesses"));
    ASSERT_NE(cube, nullptr);
    ASSERT_FALSE(model.ReduceMotion); // the test's session asks for nothing
    EXPECT_TRUE(w.form->spinTimer->Enabled());

    w.preferences->ReduceMotionBox->SetChecked(true);
    // The running programs' poll, every 100 ms meanwhile, finds nothing new and draws nothing.
    w.preferences->SpinEdit1->SetValue(100);
    EXPECT_FALSE(model.ReduceMotion); // until OK
    w.preferences->CHButton1Click();
    EXPECT_TRUE(model.ReduceMotion);
    EXPECT_FALSE(w.form->spinTimer->Enabled());
    EXPECT_FALSE(w.form->frameClock->Enabled());

    // Two clock ticks in the strip are more than a second of the event loop, in which the cube's
    // timer would have ticked about 60 times.
    const auto clockTicks = [&](int count) {
        return [&, count, ticks = 0, last = w.form->clock->Caption()]() mutable {
            if (w.form->clock->Caption() != last) {
                last = w.form->clock->Caption();
                ++ticks;
            }
            return ticks >= count;
        };
    };
    // The frames asked for before the change, and the view's settling frame after the last move,
    // go out first.
    ASSERT_TRUE(QTest::qWaitFor(clockTicks(2), 5000));
    const float angle = cube->TurnAngle();
    const quint64 frames = w.form->view->FramesPresented();
    ASSERT_TRUE(QTest::qWaitFor(clockTicks(2), 5000));
    EXPECT_EQ(cube->TurnAngle(), angle);
    EXPECT_EQ(w.form->view->FramesPresented(), frames);

    w.preferences->ReduceMotionBox->SetChecked(false);
    w.preferences->CHButton1Click();
    EXPECT_FALSE(model.ReduceMotion);
    EXPECT_TRUE(w.form->spinTimer->Enabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return cube->TurnAngle() != angle; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.form->view->FramesPresented() > frames; }, 5000));
}
