// The running programs in the main window: the poll, the task cubes, their menu, the task
// manager window and the floor-size fields that move the cubes.
#include "engine/scene.h"
#include "engine/sceneobject.h"
#include "engine/viewer.h"
#include "platform/window_system.h"
#include "shell/main_window.h"
#include "shell/tasks/proc_info.h"
#include "shell/tasks/running_programs.h"
#include "shell/tasks/task_cubes.h"

#include <QColorDialog>
#include <QMessageBox>

// Must run before the timers and commands below, which use these objects without a null test. The
// handlers capture this form, so they must not be called after it is gone.
void TForm1::setupTasks()
{
    m_programs = std::make_unique<RunningPrograms>(*m_services.windows);
    m_taskCubes = std::make_unique<TaskCubes>(Titles, Records, FixedObjects, ProgramFolder());
    m_spinner = std::make_unique<OtherProcessesSpinner>();
    m_programs->OnBuildTaskCubes = [this] { BuildTaskCubes(); };
    m_programs->OnRetitleTaskCubes = [this](const TaskEntries& fresh, const TaskEntries& known) {
        m_taskCubes->RetitleTaskCubes(SceneRoot(), fresh, known, PanelWidth);
    };
    m_programs->OnForgetPointerObjects = [this] {
        HoverObject = nullptr;
        MenuObject = nullptr;
    };
    m_programs->OnWriteLog = [this](const QString& line) { WriteLog(line); };
    // Clears only the pointer that refers to the object being freed, so freeing one cube does not
    // lose the hover or menu state of another.
    m_taskCubes->OnFreeing = [this](engine::TGLBaseSceneObject* object) {
        if (HoverObject == object)
            HoverObject = nullptr;
        if (MenuObject == object)
            MenuObject = nullptr;
    };
}

void TForm1::Timer1Timer()
{
    m_programs->Timer1Timer();
    // The view is redrawn after each tick, whatever the poll reports.
    Scn->update();
}

void TForm1::Timer3Timer() { m_spinner->Tick(SceneRoot()); }

// The null test lets this be asked before setupTasks has run; the answer is then false.
bool TForm1::TaskCubesRebuilding() const { return m_programs && m_programs->TaskCubesRebuilding(); }

// Changes the lists only. The cubes keep their old state until BuildTaskCubes is called.
void TForm1::RefreshTaskLists() { m_programs->RefreshTaskLists(); }

// Width and colour are read at each build, so a changed setting shows from the next build on.
void TForm1::BuildTaskCubes()
{
    m_taskCubes->BuildTaskCubes(SceneRoot(), m_programs->Tasks().Items(), PanelWidth, Panel18->Color());
}

void TForm1::BuildOtherProcesses() { m_taskCubes->BuildOtherProcesses(SceneRoot(), OtherProcessesColour, PanelWidth); }

void TForm1::KeepEffectsLast() { ::KeepEffectsLast(SceneRoot()); }

void TForm1::SwitchToTaskCube(engine::TGLBaseSceneObject* cube)
{
    ::SwitchToTaskCube(cube, m_programs->Tasks(), *m_services.windows);
}

void TForm1::erminateProcess1Click()
{
    if (!MenuObject)
        return;
    TerminateProcessOfCube(MenuObject, *m_programs, [this](const QString& question) {
        // Only Yes counts as consent.
        return QMessageBox::question(this, QStringLiteral("Halvorn 3D"), question) == QMessageBox::Yes;
    });
    // Forgotten whether or not the user agreed, so the next command needs a newly chosen cube.
    HoverObject = nullptr;
    MenuObject = nullptr;
}

void TForm1::CloseProcess1Click()
{
    if (!MenuObject)
        return;
    if (const platform::WindowId window = TaskWindowOf(MenuObject, m_programs->Tasks())) {
        m_services.windows->quit(window);
        m_services.windows->close(window);
    }
    HoverObject = nullptr;
    MenuObject = nullptr;
}

void TForm1::MaximizeProcess1Click()
{
    if (!MenuObject)
        return;
    if (const platform::WindowId window = TaskWindowOf(MenuObject, m_programs->Tasks())) {
        MinimizeWindow(*m_services.windows, window);
        m_services.windows->activate(window);
        RestoreWindow(*m_services.windows, window);
    }
}

// Maximising comes last because the restore before it would undo it. No cube is touched here, so
// the menu and hover pointers stay.
void TForm1::MaximizeProcess2Click()
{
    if (!MenuObject)
        return;
    if (const platform::WindowId window = TaskWindowOf(MenuObject, m_programs->Tasks())) {
        MinimizeWindow(*m_services.windows, window);
        RestoreWindow(*m_services.windows, window);
        m_services.windows->activate(window);
        MaximizeWindow(*m_services.windows, window);
    }
}

void TForm1::Info1Click()
{
    // The task manager window may not exist, in which case the command does nothing.
    if (FormProcInfo)
        FormProcInfo->ShowTasks();
}

// Rebuilds even when nothing has changed, unlike the poll. The lists must be refreshed first,
// since the build reads its items from them, and the effects are put in place after the new cubes.
void TForm1::Refresh1Click()
{
    RefreshTaskLists();
    BuildTaskCubes();
    KeepEffectsLast();
}

void TForm1::RxSpinEdit3Change()
{
    ::RxSpinEdit3Change(SceneRoot(), float(RxSpinEdit3->Value()), PanelWidth);
}

void TForm1::RxSpinEdit4Change() { ::RxSpinEdit4Change(SceneRoot(), float(RxSpinEdit4->Value()), PanelWidth); }

void TForm1::Panel20Click()
{
    const QColor chosen = QColorDialog::getColor(ColorToQColor(Panel20->Color()), this);
    // Cancelling the dialog gives an invalid colour, and the old one stays.
    if (!chosen.isValid())
        return;
    Panel20->SetColor(QColorToColor(chosen));
    // Must be set before the build, which reads the colour from this member and not from the
    // panel.
    OtherProcessesColour = Panel20->Color();
    BuildOtherProcesses();
}
