// The settings panel over a bare form, without the main window: what OK and Cancel ask of the
// window through the port, and in which order, and what they leave in the model.
#include "engine/scene.h"
#include "shell/model/effects/scene_effects.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/ui/effects/settings_panel.h"
#include "shell/ui/effects/settings_panel_controls.h"
#include "toolkit/form.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct PanelFixture {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };
    SceneEffects effects { scene, SceneEffectsPort {} };
    Form form;
    SettingsPanelControls controls = SettingsPanelControls::Create(form);
    QStringList calls; // what the panel asked of the window, in order
    SettingsPanel panel { controls, scene, effects, port() };

    PanelFixture()
    {
        scene.BuildCameraAndLight();
        scene.BuildStartPanel();
        scene.BuildFloor();
        scene.BuildThisComputer();
    }
    SettingsPanelPort port()
    {
        SettingsPanelPort p;
        p.views = [] { return std::array<engine::TGLSceneViewer*, 2> {}; };
        p.programFolder = dir.path() + u'/';
        p.runFrameClock = [this](bool on) { calls << (on ? "clock on" : "clock off"); };
        p.showCommandLine = [this] { calls << "command line"; };
        p.applyLoadedSettings = [this] { calls << "apply loaded settings"; };
        p.refreshTasks = [this] { calls << "refresh tasks"; };
        p.restoreBrowser = [this] { calls << "restore browser"; };
        p.buildOtherProcesses = [this] { calls << "other processes"; };
        return p;
    }
    int icons(const QString& title) const
    {
        int n = 0;
        for (int i = 0; i < scene.SceneRoot()->Count(); ++i)
            n += scene.Records.GetTitle(scene.SceneRoot()->Children(i)->Name()) == title;
        return n;
    }
};

} // namespace

// OK on the New Icon page makes one icon of the page's fields, between the window's steps
// (the settings first, the browser back before the task cubes are refreshed), and hides the
// panel; OK again on another page makes none. Cancel only brings the browser back.
TEST(SettingsPanelPort, OkMakesTheIconBetweenTheWindowsStepsCancelOnlyRestoresTheBrowser)
{
    PanelFixture f;
    f.panel.ShowNewIcon();
    EXPECT_TRUE(f.controls.panel->Visible());
    EXPECT_TRUE(f.controls.cancel->Visible());
    f.controls.newIconTitle->SetText(QStringLiteral("Notes"));
    f.controls.newIconFile->SetFileName(QStringLiteral("/usr/bin/notes"));
    f.controls.ok->OnClick();
    EXPECT_EQ(f.calls.join(", ").toStdString(), "apply loaded settings, restore browser, refresh tasks");
    EXPECT_EQ(f.icons(QStringLiteral("Notes")), 1);
    EXPECT_FALSE(f.controls.panel->Visible());

    f.calls.clear();
    f.controls.pages->SetActivePage(QStringLiteral("none"));
    f.controls.ok->OnClick();
    EXPECT_EQ(f.icons(QStringLiteral("Notes")), 1) << "no icon off the New Icon page";

    f.calls.clear();
    f.panel.ShowNewIcon();
    f.controls.cancel->OnClick();
    EXPECT_EQ(f.calls.join(", ").toStdString(), "restore browser");
    EXPECT_EQ(f.icons(QStringLiteral("Notes")), 1);
    EXPECT_FALSE(f.controls.panel->Visible());
}
