// The main window's side of the settings panel and the effects: the menu's entry, the frame
// clock, and the pointer's hand-offs. What the panel does is SettingsPanel's
// (shell/ui/effects/settings_panel.h).
#include "engine/cadencer.h"
#include "engine/fullscreenviewer.h"
#include "engine/scene.h"
#include "engine/viewer.h"
#include "shell/ui/editors/anim_editor.h"
#include "shell/ui/editors/transform_editor.h"
#include "shell/ui/effects/settings_panel.h"
#include "shell/ui/main_window.h"
#include "shell/ui/shell_windows.h"

#include <QLineEdit>

using halvorn3d::TForm1;

SettingsPanelPort TForm1::SettingsPanelCommands()
{
    SettingsPanelPort port;
    port.views = [this] { return std::array<engine::TGLSceneViewer*, 2> { view, fullScreenView->Viewer() }; };
    port.dialogParent = this;
    port.programFolder = ProgramFolder();
    port.runFrameClock = [this](bool on) { frameClock->SetEnabled(on); };
    port.showCommandLine = [this] { showCommandLine(); };
    port.applyLoadedSettings = [this] { ApplyLoadedSettings(); };
    port.refreshTasks = [this] { Refresh1Click(); };
    port.restoreBrowser = [this] { RestoreBrowserAfterNewIcon(); };
    port.buildOtherProcesses = [this] { BuildOtherProcesses(); };
    return port;
}

void TForm1::UpdateFrameClock()
{
    m_settingsPanel->UpdateFrameClock();
}

void TForm1::Desktopproperties1Click()
{
    m_settingsPanel->ShowDesktopProperties();
}

void TForm1::showCommandLine()
{
    commandLinePanel->SetVisible(true);
    commandLinePanel->raise();
    if (auto* field = commandLinePanel->findChild<QLineEdit*>())
        field->setFocus(Qt::ShortcutFocusReason);
}

// ---- The pointer's hand-offs --------------------------------------------------------------------

void TForm1::objectPressed(engine::TGLBaseSceneObject* object)
{
    TFormAN* animations = m_windows ? m_windows->AnimationEditor() : nullptr;
    if (animations && animations->Picking)
        animations->ObjectPicked(object);
    if (!object)
        return;
    if (TFormTR* editor = m_windows ? m_windows->TransformEditor() : nullptr)
        editor->ObjectPressed(object); // picks while its "Pick Object" is down
    m_settingsPanel->ObjectPressed(object);
}

void TForm1::objectDragged(engine::TGLBaseSceneObject* object)
{
    if (TFormTR* editor = m_windows ? m_windows->TransformEditor() : nullptr)
        editor->ObjectDragged(object);
    m_settingsPanel->ObjectDragged(object);
}
