// The taskbar commands of the OtherProcesses cube's menu and the Start button.
#include "engine/scene.h"
#include "engine/viewer.h"
#include "platform/window_system.h"
#include "shell/main_window.h"
#include "shell/tasks/taskbar.h"

#include <QGuiApplication>
#include <QScreen>

void TForm1::ShowWindowsTaskBar1Click()
{
    if (!m_services.windows)
        return;
    ShowSystemTaskbar(*m_services.windows);
    setGeometry(FitToTaskbar(geometry(), TaskbarBounds(*m_services.windows), m_services.windows->screenSize()));
    if (auto* panel = GLD->FindSceneObject(QStringLiteral("SPanel")))
        panel->SetVisible(false);
}

void TForm1::HideWindowsTaskBar1Click()
{
    if (!m_services.windows)
        return;
    HideSystemTaskbar(*m_services.windows);
    setGeometry(QRect(QPoint(0, 0), m_services.windows->screenSize()));
    if (auto* panel = GLD->FindSceneObject(QStringLiteral("SPanel")))
        panel->SetVisible(true);
}

void TForm1::OpenStartMenu(QPoint viewPoint)
{
    // The view covers the screen from its top-left corner; map exactly all the same.
    if (m_services.showApplicationsMenu)
        m_services.showApplicationsMenu(Scn->mapToGlobal(viewPoint));
    Scn->update();
}
