// The preferences window and the shut-down dialog made as the main block makes them, over the
// main window: the menu entries that open them, and what the preferences set in the main window
// and its model.
#include "shell_fixture.h"

#include "engine/sceneobject.h"

#include "shell/accessories/preferences.h"
#include "shell/accessories/shutdown_dialog.h"
#include "shell/scene/desktop_scene.h"

#include <QTest>

namespace {

// Owns both windows and lends them to the form, which is handed plain pointers. shell is declared
// first and so destroyed last, which keeps the form's fixture alive while the windows go. sessions
// likewise outlives the shut-down dialog, which is built with it.
struct WithPreferences {
    ShellFixture shell;
    platform::FakeSessionService sessions;
    std::unique_ptr<TFormPref> preferences;
    std::unique_ptr<TFormShutdown> shutdown;
    TForm1* form = nullptr;

    // The form comes first because both windows need it: the preferences take their commands from
    // it, and each window gets it as owner. FormCreate() runs only once the owner is set and the
    // form's FormPref points at the window.
    WithPreferences()
    {
        shell.writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        form = &shell.start();
        preferences = std::make_unique<TFormPref>(shell.folder(), shell.folder(), form->PreferencesCommands());
        preferences->SetOwnerWindow(form);
        form->FormPref = preferences.get();
        preferences->FormCreate();
        shutdown = std::make_unique<TFormShutdown>(sessions, [] {});
        shutdown->SetOwnerWindow(form);
        form->FormShutdown = shutdown.get();
    }
    ~WithPreferences()
    {
        // Each pointer in the form is cleared before its window is deleted, so the form is not
        // left with a dangling one.
        form->FormShutdown = nullptr;
        shutdown.reset();
        form->FormPref = nullptr;
        preferences.reset();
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
    // A dash stands for a separator, so that the last four entries can be compared as one list,
    // the line included.
    for (QAction* action : w.form->RxPopupMenu4->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(captions.mid(captions.size() - 4),
              (QStringList { "Halvorn3D Preferences...", "Shutdown computer dialog.", "-", "Exit Halvorn3D" }));
    const QList<QAction*> scene = w.form->RxPopupMenu4->FindItem("N3DScene1")->SubMenu()->actions();
    EXPECT_EQ(scene.last()->text(), "General Part...");

    w.form->RxPopupMenu4->FindItem("GeneralPart1")->trigger();
    EXPECT_TRUE(w.preferences->isVisible());
    // Two entries open the same window on different pages, so the page is checked after each; the
    // second must bring up TabSheet1 although TabSheet2 was shown before.
    EXPECT_EQ(w.preferences->PageControl1->ActivePage(), "TabSheet2");
    w.preferences->CHButton2Click();
    w.form->RxPopupMenu4->FindItem("Halvorn3DPreferences1")->trigger();
    EXPECT_EQ(w.preferences->PageControl1->ActivePage(), "TabSheet1");
    w.preferences->CHButton2Click();

    w.form->RxPopupMenu4->FindItem("Shutdowncomputerdialog1")->trigger();
    EXPECT_TRUE(w.shutdown->isVisible());
    EXPECT_TRUE(w.shutdown->Button2->isEnabled());
    w.shutdown->Button4Click();
}

// The first checks read what is set before any control is touched. After that, CheckBox1,
// CheckBox2 and the two track bars act at once, while CheckBox3 waits for CHButton1Click().
TEST(PreferencesWindow, FirstStartSetsTheMainWindowAndTheModel)
{
    WithPreferences w;
    DesktopScene& model = w.form->Model();
    EXPECT_EQ(w.form->Timer1->Interval(), 2000);
    EXPECT_FALSE(model.LightFollowsCamera);
    EXPECT_EQ(model.Titles.quality, 5);
    EXPECT_EQ(model.Titles.heightDivisor, 4);
    EXPECT_EQ(model.RotationIntensity, 2);
    EXPECT_EQ(model.ZoomIntensity, 384);
    EXPECT_FALSE(model.ImagePreviewOn);
    EXPECT_FALSE(w.form->ConfirmOnExit());
    w.preferences->CheckBox1->SetChecked(true);
    EXPECT_TRUE(w.form->ConfirmOnExit());

    w.preferences->CheckBox2->SetChecked(true);
    EXPECT_TRUE(model.LightFollowsCamera);
    // Different values, 0 and 64, so that swapping the two track bars would fail the test.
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
    EXPECT_EQ(w.form->Timer1->Interval(), 100);
    // Counted beforehand, so the checks below depend only on the cubes that are added.
    const int before = w.taskCubes();
    w.shell.windows.addApplicationWindow("Editor", 901);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.taskCubes() == before + 1; }, 1500));

    w.preferences->SpinEdit1->SetValue(0);
    w.preferences->CHButton1Click();
    EXPECT_EQ(w.form->Timer1->Interval(), 0);
    w.shell.windows.addApplicationWindow("Viewer", 902);
    // Nothing to wait for: the test is that no poll comes. 400 ms are four of the old polls.
    QTest::qWait(400);
    EXPECT_EQ(w.taskCubes(), before + 1);
    // "Refresh" still lists it.
    w.form->Refresh1Click();
    // Two above the start: Editor's cube from the poll and Viewer's from the refresh by hand.
    EXPECT_EQ(w.taskCubes(), before + 2);
}
