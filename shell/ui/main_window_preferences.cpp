// The main window's part of the preferences and the shut-down dialog: the menu entries that open
// them and what the preferences set here.
#include "shell/model/desktop_folder/desktop_folder_watch.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/ui/accessories/preferences.h"
#include "shell/ui/accessories/shutdown_dialog.h"
#include "shell/ui/accessories/web_browser.h"
#include "shell/ui/main_window.h"
#include "shell/ui/shell_windows.h"

#include "engine/viewer.h"
#include "platform/session_motion.h"
#include "platform/window_system.h"
#include "shell/model/tasks/task_cubes.h"

using halvorn3d::TForm1;

void TForm1::buildPreferenceMenus()
{
    mainMenu->AddItem(QStringLiteral("Halvorn3DPreferences1"), QStringLiteral("Halvorn3D Preferences..."),
                      [this] { Halvorn3DPreferences1Click(); });
    mainMenu->AddItem(QStringLiteral("Shutdowncomputerdialog1"), QStringLiteral("Shutdown computer dialog."),
                      [this] { Shutdowncomputerdialog1Click(); });
    if (TMenuItem* scene = mainMenu->FindItem(QStringLiteral("N3DScene1"))) {
        auto* generalPart = new TMenuItem(QStringLiteral("GeneralPart1"), QStringLiteral("General Part..."), scene);
        generalPart->OnClick = [this] { GeneralPart1Click(); };
        scene->SubMenu()->addAction(generalPart);
    }
}

void TForm1::Halvorn3DPreferences1Click()
{
    if (TFormPref* preferences = m_windows ? m_windows->Preferences() : nullptr)
        preferences->ShowPage(QStringLiteral("TabSheet1"));
}

void TForm1::GeneralPart1Click()
{
    if (TFormPref* preferences = m_windows ? m_windows->Preferences() : nullptr)
        preferences->ShowPage(QStringLiteral("TabSheet2"));
}

void TForm1::Shutdowncomputerdialog1Click()
{
    if (TFormShutdown* dialog = m_windows ? m_windows->ShutdownDialog() : nullptr)
        dialog->ShowDialog();
}

PreferencesPort TForm1::PreferencesCommands()
{
    PreferencesPort port;
    port.setRefreshInterval = [this](int milliseconds) { pollTimer->SetInterval(milliseconds); };
    port.setLightFollowsCamera = [this](bool follows) { m_model->LightFollowsCamera = follows; };
    port.refresh = [this] { Refresh1Click(); };
    port.setConfirmOnExit = [this](bool on) { m_model->Preferences.confirmOnExit = on; };
    port.refreshIconTitles = [this] {
        m_model->RefreshIconTitles();
        view->Invalidate();
    };
    port.setImagePreview = [this](bool on) {
        // A preview showing goes with the preference (hiding works only while it is on).
        if (!on)
            HidePicturePreview();
        m_model->ImagePreviewOn = on;
    };
    port.applyLiveWindowPictures = [this](bool on) { SetLiveWindowPictures(on); };
    port.setTitleQuality = [this](int quality, int heightDivisor) {
        m_model->Titles.quality = quality;
        m_model->Titles.heightDivisor = heightDivisor;
    };
    port.setCameraIntensities = [this](int rotation, int zoom) {
        m_model->RotationIntensity = rotation;
        m_model->ZoomIntensity = zoom;
    };
    port.openDocument = [this](const QString& page) {
        ShowShellHelp(m_windows ? m_windows->WebBrowser() : nullptr, *m_services.windows, page);
    };
    port.setDesktopFolderWatched = [this](bool on) {
        if (!m_folderWatch) {
            DesktopFolderWatchPort watch;
            watch.newIconColour = [this] { return m_panel.newIconColour->Color(); };
            watch.desktopChanged = [this] {
                view->Invalidate();
                if (m_autosave)
                    m_autosave->start();
            };
            watch.logLine = [this](const QString& line) { WriteLog(line); };
            m_folderWatch = std::make_unique<DesktopFolderWatch>(*m_model, std::move(watch));
        }
        m_folderWatch->Watch(on ? FindDesktopFolder() : QString());
    };
    port.sessionAsksReducedMotion = [] { return platform::SessionAsksReducedMotion(); };
    port.setReduceMotion = [this](bool on) {
        m_model->ReduceMotion = on;
        m_spinner->SetStill(on);
        UpdateFrameClock();
    };
    return port;
}
