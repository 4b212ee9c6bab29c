// The main window's menus and the handlers behind them: the scene as the window sets it up, the
// desktop and scene-state files, the desktop and icon menus with the new-icon page, the task cube
// menu and the taskbar commands. Each handler asks the desktop model or a window class to act.
#include "common/atomic_file.h"
#include "common/cvsaver.h"
#include "common/errors.h"
#include "common/graphics_settings.h"
#include "engine/cadencer.h"
#include "engine/freeform.h"
#include "engine/fullscreenviewer.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "platform/ui/file_properties_dialog.h"
#include "platform/ui/open_with_menu.h"
#include "platform/window_system.h"
#include "shell/model/desktop_folder/desktop_import.h"
#include "shell/model/effects/scene_effects.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/icons.h"
#include "shell/model/scene/working_desktop.h"
#include "shell/model/screen_layout.h"
#include "shell/model/tasks/running_programs.h"
#include "shell/model/tasks/task_cubes.h"
#include "shell/model/tasks/taskbar.h"
#include "shell/ui/accessories/comp_inf.h"
#include "shell/ui/accessories/web_browser.h"
#include "shell/ui/desktops/desk_manager.h"
#include "shell/ui/display_mode_hook.h"
#include "shell/ui/editors/anim_editor.h"
#include "shell/ui/editors/cam_edit.h"
#include "shell/ui/editors/icon_properties.h"
#include "shell/ui/editors/transform_editor.h"
#include "shell/ui/effects/settings_panel.h"
#include "shell/ui/main_window.h"
#include "shell/ui/shell_windows.h"
#include "shell/ui/tasks/proc_info.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

using halvorn3d::TForm1;

// ---- The scene -------------------------------------------------------------------------------

void TForm1::BuildScene()
{
    // The camera has to exist before the next two lines, because the window's view and the
    // full-screen view are both given the same m_model->ScnCamera. Whichever view is active
    // therefore shows the scene from one shared viewpoint.
    m_model->BuildCameraAndLight();
    view->SetCamera(m_model->ScnCamera);
    fullScreenView->SetCamera(m_model->ScnCamera);
    // An empty string means the titles loaded. A failure is logged and queued for the user but
    // does not stop the build, so the scene still comes up.
    if (const QString error = m_model->LoadTitleRecords(); !error.isEmpty()) {
        WriteLog(error);
        m_startupErrors << error; // shown once the desktop is up
    }
    // This may switch to the full-screen view, so it comes after that view has its camera.
    applyGraphicsSettings();
    m_model->BuildStartPanel();
    m_model->BuildFloor();
    m_model->BuildThisComputer();
    // BuildOtherProcesses takes its colour from the model, not from the panel, so the panel's
    // choice is copied across first.
    m_model->OtherProcessesColour = m_panel.otherProcessesColour->Color();
    BuildOtherProcesses();
    // The cubes are built from the task list as it stands, so the list is read from the running
    // programs first. In the opposite order the first cubes would show an unread list.
    RefreshTaskLists();
    BuildTaskCubes();
    m_model->SkyDomeFirst();
}

void TForm1::applyGraphicsSettings()
{
    const GraphicsSettings settings = m_working->ReadGraphicsSettings();
    const QString fileName = m_working->GraphicsSettingsFile();
    if (settings.fullScreen) {
        // Only 8, 16, 24 and 32 bits are passed on as they are. A depth of 15 or 0 in the settings
        // falls back to the depth the full-screen view reports for the screen.
        const int depth = settings.depth == 8 || settings.depth == 16 || settings.depth == 24 || settings.depth == 32
                              ? settings.depth
                              : fullScreenView->ScreenDepth();
        // Size and depth are set before activation, since SetActive(true) is the step that asks
        // for the mode.
        fullScreenView->SetScreenSize(settings.width, settings.height, depth);
        fullScreenView->SetActive(true);
        // The hook is asked straight after activation whether the mode change worked, and a
        // non-empty text means it failed. That text also goes into the message below.
        if (!m_displayModeHook->LastError().isEmpty()) {
            // A mode the display cannot show: stay in the window rather than show a broken screen.
            fullScreenView->SetActive(false);
            const QString message = QStringLiteral(
                                        "%1: screen mode %2x%3 could not be set (%4); full-screen mode is off")
                                        .arg(fileName)
                                        .arg(settings.width)
                                        .arg(settings.height)
                                        .arg(m_displayModeHook->LastError());
            WriteLog(message);
            // Shown too: the user chose full-screen mode and must learn why the desktop is a window.
            m_startupErrors << message;
        }
    }
    // These last steps apply to the window whether or not full-screen mode was turned on. Qt wants
    // an opacity from 0.0 to 1.0, hence the division by 255: a blend value of 51 gives 0.2.
    view->SetFaceCulling(settings.faceCulling);
    // The blend level; shown as the window's opacity where a compositing manager draws it.
    setWindowOpacity(AlphaBlendValue(settings) / 255.0);
}

// ---- Desktop and scene-state files -------------------------------------------------------------

void TForm1::SaveDesktop(const QString& fileName)
{
    m_working->Save(fileName);
}

void TForm1::LoadDesktop(const QString& fileName, bool undoable)
{
    // isFile() is also false for a folder, so a folder's path gets the same message as a missing
    // file. The desktop and the layout are left alone.
    if (!QFileInfo(fileName).isFile()) {
        QMessageBox::information(this, QStringLiteral("Halvorn 3D"),
                                 QStringLiteral("\"%1\" <- File not exists.").arg(fileName));
        return;
    }
    // An error raised by Load leaves this method at once, so the components are laid out again
    // only after a load that succeeded.
    m_working->Load(fileName, undoable);
    layoutComponents();
}

void TForm1::ApplyLoadedSettings()
{
    // Idle mode wins if both controls are checked. With neither checked the clock keeps the mode
    // it has.
    if (m_panel.idleTimeMode->Checked())
        frameClock->SetMode(engine::cmApplicationIdle);
    else if (m_panel.normalTimeMode->Checked())
        frameClock->SetMode(engine::cmASAP);
    // The cube is rebuilt in the colour the model holds now. This has to come before the
    // transparency step, which would otherwise be applied to a cube about to be freed.
    BuildOtherProcesses();
    // A desktop loaded (or reset) brings icons of its own, and the cube is new: see-through too.
    if (m_panel.transparentDesktop->Checked())
        m_effects->SetDesktopTransparency(true, m_effects->Transparency);
}

void TForm1::ResetDesktop1Click()
{
    // There are three ways through: the file exists and the user agrees, so it is loaded; the user
    // declines, so the method returns with nothing changed; or the file is missing, so only a
    // message is shown.
    const QString fileName = ProgramFolder() + QLatin1String("default");
    if (QFileInfo(fileName).isFile()) {
        // Every icon of the user's is replaced, and the autosave keeps the result: asked first,
        // as "Delete All Icons" is, with No the default.
        if (QMessageBox::question(this, QStringLiteral("Halvorn 3D"),
                                  QStringLiteral("Reset Desktop ? Your icons are replaced by the shipped desktop."),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
        // The second argument makes the reset undoable, so the icons it replaces can be brought
        // back.
        LoadDesktop(fileName, true);
    } else {
        QMessageBox::information(this, QStringLiteral("Halvorn 3D"),
                                 QStringLiteral("File \"%1\" not found.To perform this action you need this file."
                                                "Please, go to %2 and contact technical support, we will send you "
                                                "needed files.")
                                     .arg(fileName, QLatin1String(VendorAddress)));
    }
    // Reached after a load and also after the missing-file message, but not when the user
    // declined. In the missing-file case it applies the panel's present settings again to the
    // unchanged desktop.
    ApplyLoadedSettings();
}

void TForm1::DesktopManager1Click()
{
    // m_windows is null while the secondary windows do not exist, so the menu entry then does
    // nothing. The other handlers that open a secondary window use the same guard.
    TFormDM* desks = m_windows ? m_windows->DesktopManager() : nullptr;
    if (!desks)
        return;
    // show() does nothing for a window that is already visible, so raise() and activateWindow()
    // are needed to bring an open one to the front with the keyboard.
    desks->show();
    desks->raise();
    desks->activateWindow();
}

void TForm1::AnimationEditor1Click()
{
    if (TFormAN* editor = m_windows ? m_windows->AnimationEditor() : nullptr)
        editor->Open();
}

void TForm1::CameraEditor1Click()
{
    if (TFormCam* editor = m_windows ? m_windows->CameraEditor() : nullptr)
        editor->Open();
}

AnimationEditorPort TForm1::AnimationEditorCommands()
{
    // The port's functions capture this window by pointer, so they must not be called after it is
    // destroyed.
    AnimationEditorPort port;
    // This turns the clock on without conditions, while updateFrameClock below lets the window
    // decide again whether anything still needs it. An editor that forces the clock on should call
    // the other when it has finished.
    port.switchFrameClockOn = [this] { frameClock->SetEnabled(true); };
    port.updateFrameClock = [this] { UpdateFrameClock(); };
    port.resumeLiveView = [this] { view->Unfreeze(); };
    port.openDocument = [this](const QString& page) {
        // m_windows is read when a help page is asked for, not when the port is made, so a port
        // made before the secondary windows exist can still find the browser later.
        ShowShellHelp(m_windows ? m_windows->WebBrowser() : nullptr, *m_services.windows, page);
    };
    return port;
}

void TForm1::ImportWindowsDesktopIconsto3D1Click()
{
    const QString folder = FindDesktopFolder();
    if (folder.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("Halvorn 3D"),
                                 QStringLiteral("There is no desktop folder to import: neither XDG_DESKTOP_DIR, "
                                                "nor xdg-user-dir DESKTOP, nor ~/Desktop names an existing folder."));
        return;
    }
    // The returned list names only the items that were refused; an empty list means there is
    // nothing to report. The new icons take the colour that the panel's new-icon control holds at
    // this moment.
    const QStringList refused = ImportDesktopFolder(*m_model, folder, m_panel.newIconColour->Color());
    if (!refused.isEmpty())
        QMessageBox::information(this, QStringLiteral("Halvorn 3D"),
                                 QStringLiteral("These items were not imported: their names hold a line break, "
                                                "which the desktop file cannot keep.\n%1")
                                     .arg(refused.join(QLatin1Char('\n'))));
}

// ---- Desktop and icon menus, the new-icon page ------------------------------------------------

void TForm1::buildIconMenus()
{
    desktopMenu = new TPopupMenu(QStringLiteral("RxPopupMenu1"), this);
    desktopMenu->AddItem(QStringLiteral("NewIcon1"), QStringLiteral("New Icon"), [this] { NewIcon1Click(); });
    desktopMenu->AddItem(QStringLiteral("N5"), QStringLiteral("-"));
    // This entry has no action of its own. Its child is created by hand and added to the submenu,
    // because desktopMenu->AddItem would put it on the top level.
    TMenuItem* sort = desktopMenu->AddItem(QStringLiteral("SortIcons1"), QStringLiteral("Sort Icons"));
    auto* byName = new TMenuItem(QStringLiteral("ByName1"), QStringLiteral("Sort"), sort);
    byName->OnClick = [this] { m_model->ArrangeIcons(); };
    sort->SubMenu()->addAction(byName);
    desktopMenu->AddItem(QStringLiteral("SelectAllIcons1"), QStringLiteral("Select All Icons"),
                         [this] { SelectAllIcons1Click(); });
    desktopMenu->AddItem(QStringLiteral("DeleteAllIcons1"), QStringLiteral("Delete All Icons"),
                         [this] { DeleteAllIcons1Click(); });
    desktopMenu->AddItem(QStringLiteral("N3"), QStringLiteral("-"));
    desktopMenu->AddItem(QStringLiteral("Refresh1"), QStringLiteral("Refresh"), [this] { Refresh1Click(); });
    desktopMenu->AddItem(QStringLiteral("Repaint1"), QStringLiteral("Repaint"), [this] { view->InvalidateAll(); });
    desktopMenu->AddItem(QStringLiteral("N6"), QStringLiteral("-"));
    desktopMenu->AddItem(QStringLiteral("Desktopproperties1"), QStringLiteral("Desktop properties..."),
                         [this] { Desktopproperties1Click(); });

    iconMenu = new TPopupMenu(QStringLiteral("RxPopupMenu2"), this);
    deleteIconEntry = iconMenu->AddItem(QStringLiteral("DeleteIcon1"), QStringLiteral("Delete Icon(s)"),
                                        [this] { DeleteIcon1Click(); });
    iconMenu->AddItem(QStringLiteral("N7"), QStringLiteral("-"));
    iconExecutesEntry = iconMenu->AddItem(QStringLiteral("Iconexecutes1"), QStringLiteral("Icon executes..."),
                                          [this] { Iconexecutes1Click(); });
    // The applications that open the icon's file, read when the submenu opens.
    TMenuItem* openWith = iconMenu->AddItem(QStringLiteral("OpenWith1"), QStringLiteral("Open With"));
    // One menu serves every icon, so the entry's visibility is worked out again at each opening.
    // It is hidden when there is no menu object, when the object is not an icon, for the This
    // Computer icon, and for an icon whose hint, which holds its target, is empty.
    connect(iconMenu, &QMenu::aboutToShow, this, [this, openWith] {
        const engine::TGLBaseSceneObject* icon = m_model->MenuObject;
        openWith->setVisible(icon && icon->Tag() == TagIcon && icon->Hint() != QLatin1String(ThisComputerHint)
                             && !icon->Hint().isEmpty());
    });
    // The target is looked up at this point, so the submenu belongs to the icon the menu is open
    // for. With no menu object the submenu is left as it is.
    connect(openWith->SubMenu(), &QMenu::aboutToShow, this, [this, openWith] {
        if (const engine::TGLBaseSceneObject* icon = m_model->MenuObject)
            platform::fillOpenWithMenu(*openWith->SubMenu(), TargetPath(icon->Hint()),
                                       platform::ApplicationsMenuOptions::fromEnvironment(), *m_services.windows);
    });
    iconMenu->AddItem(QStringLiteral("N8"), QStringLiteral("-"));
    iconMenu->AddItem(QStringLiteral("IconColor1"), QStringLiteral("Icon Color..."), [this] { IconColor1Click(); });
    iconTextureEntry = iconMenu->AddItem(QStringLiteral("IconTexture1"), QStringLiteral("Icon Texture..."),
                                         [this] { IconTexture1Click(); });
    iconMenu->AddItem(QStringLiteral("IconTitle1"), QStringLiteral("Icon Title..."), [this] { IconTitle1Click(); });
    iconMenu->AddItem(QStringLiteral("N9"), QStringLiteral("-"));
    iconShapeEntry = iconMenu->AddItem(QStringLiteral("IconShape1"), QStringLiteral("Icon Shape"));
    // Each row gives an item's component name, its caption and the shape code it applies. A
    // further built-in shape needs only a row here, provided ChangeIconShape knows its code.
    const struct {
        const char* name;
        const char* caption;
        int shape;
    } shapes[] = {
        { "Sphere1", "Sphere", ShapeSphere },
        { "Cube1", "Cube", ShapeCube },
        { "Cone1", "Cone", ShapeCone },
        { "Cylinder1", "Cylinder", ShapeCylinder },
    };
    for (const auto& shape : shapes) {
        auto* item = new TMenuItem(QLatin1String(shape.name), QLatin1String(shape.caption), iconShapeEntry);
        // The code is copied so that the handler holds a plain number. The table is local to this
        // method and is gone by the time an item is clicked, so a reference into it would dangle.
        const int code = shape.shape;
        // The shape code is fixed when the menu is built, but the icon is read at the click.
        // Choosing "Cube" passes ShapeCube with whichever icon the menu was opened on.
        item->OnClick = [this, code] { m_model->ChangeIconShape(code, m_model->MenuObject); };
        iconShapeEntry->SubMenu()->addAction(item);
    }
    iconShapeEntry->SubMenu()->addSeparator();
    // This item stays out of the table because it must ask for a file before the shape can change.
    auto* loadModel = new TMenuItem(QStringLiteral("LoadModel1"), QStringLiteral("Load Model..."), iconShapeEntry);
    loadModel->OnClick = [this] { LoadModel1Click(); };
    iconShapeEntry->SubMenu()->addAction(loadModel);
    iconMenu->AddItem(QStringLiteral("IconScale1"), QStringLiteral("Icon Properties..."),
                      [this] { IconScale1Click(); });
    iconMenu->AddItem(QStringLiteral("N10"), QStringLiteral("-"));
    filePropertiesEntry = iconMenu->AddItem(QStringLiteral("FileProperties1"), QStringLiteral("File Properties"),
                                            [this] { FileProperties1Click(); });
}

void TForm1::NewIcon1Click()
{
    // CreateIconFromBrowser also comes through here and fills in the title and file afterwards, so
    // the page must be open by the time this returns.
    m_settingsPanel->ShowNewIcon();
}

void TForm1::SelectAllIcons1Click()
{
    m_model->SelectAllIcons();
}

void TForm1::DeleteAllIcons1Click()
{
    // Only Yes deletes; No, Cancel and closing the box all keep the icons.
    if (QMessageBox::question(this, QStringLiteral("Halvorn 3D"), QStringLiteral("Delete All Icons ?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
        == QMessageBox::Yes)
        m_model->DeleteAllIcons();
}

void TForm1::DeleteIcon1Click()
{
    m_model->DeleteIcon(m_model->MenuObject);
}

void TForm1::FileProperties1Click()
{
    if (m_model->MenuObject)
        platform::FilePropertiesDialog::showFor(TargetPath(m_model->MenuObject->Hint()), this);
}

void TForm1::IconColor1Click()
{
    // The pointer is kept only to be compared with MenuObject once the dialog closes. If the two
    // differ, the choice is dropped rather than applied to another icon.
    engine::TGLBaseSceneObject* icon = m_model->MenuObject;
    if (!icon)
        return;
    // The dialog starts from the colour recorded under the icon's name. Cancelling returns an
    // invalid colour, which the test below turns into no change.
    const QColor chosen = QColorDialog::getColor(ColorToQColor(m_model->Records.GetColour(icon->Name())), this);
    // The dialog runs the event loop: the icon may be gone when it returns.
    if (chosen.isValid() && m_model->MenuObject == icon)
        m_model->ChangeIconColour(icon, QColorToColor(chosen));
}

void TForm1::IconTexture1Click()
{
    engine::TGLBaseSceneObject* icon = m_model->MenuObject;
    if (!icon)
        return;
    // Cancelling gives an empty name. The menu object is compared again afterwards for the same
    // reason as in IconColor1Click: the dialog runs the event loop.
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Bitmap (*.bmp)"));
    if (!file.isEmpty() && m_model->MenuObject == icon)
        m_model->ChangeIconPicture(icon, file);
}

void TForm1::LoadModel1Click()
{
    engine::TGLBaseSceneObject* icon = m_model->MenuObject;
    if (!icon)
        return;
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), engine::ModelFileFilter());
    if (file.isEmpty())
        return;
    // The chosen model becomes the model of new model icons, and this icon takes it.
    m_model->ModelFile = file;
    // ModelFile has to be set before this call, because ShapeModel takes its model from there. If
    // the menu object changed while the dialog was open, this icon stays as it was but the chosen
    // file remains the one for new model icons.
    if (m_model->MenuObject == icon)
        m_model->ChangeIconShape(ShapeModel, icon);
}

void TForm1::N3DCoordinatesEdior1Click()
{
    if (TFormTR* editor = m_windows ? m_windows->TransformEditor() : nullptr)
        editor->ShowEditor();
}

void TForm1::Iconexecutes1Click()
{
    // The window works on the icon the menu acts on.
    TFormU* window = m_windows ? m_windows->IconProperties() : nullptr;
    if (window && m_model->MenuObject)
        window->ShowIconPath(m_model->MenuObject);
}

void TForm1::IconTitle1Click()
{
    TFormU* window = m_windows ? m_windows->IconProperties() : nullptr;
    if (window && m_model->MenuObject)
        window->ShowIconTitle(m_model->MenuObject);
}

void TForm1::IconScale1Click()
{
    if (TFormU* window = m_windows ? m_windows->IconProperties() : nullptr)
        window->ShowIconProperties(m_model->MenuObject);
}

// ---- Running programs -------------------------------------------------------------------------

void TForm1::setupTasks()
{
    // The service pointer is dereferenced here, so m_services.windows must already be set when
    // this runs.
    m_programs = std::make_unique<RunningPrograms>(*m_services.windows);
    m_taskCubes = std::make_unique<TaskCubes>(m_model->Titles, m_model->Records, m_model->FixedObjects);
    m_spinner = std::make_unique<OtherProcessesSpinner>(*m_model->GLD);
    // The timer runs only while the spinner says it has something to turn. Each tick then reaches
    // Timer3Timer, which calls the spinner's Tick.
    m_spinner->OnRunning = [this](bool running) { spinTimer->SetEnabled(running); };
    // These callbacks are how a poll reaches the scene: RunningPrograms finds the changes, and the
    // window rebuilds the cubes or only retitles the existing ones.
    m_programs->OnBuildTaskCubes = [this] { BuildTaskCubes(); };
    m_programs->OnRetitleTaskCubes = [this](const TaskEntries& fresh, const TaskEntries& known) {
        m_taskCubes->RetitleTaskCubes(m_model->SceneRoot(), fresh, known, m_model->PanelWidth);
    };
    // A rebuild frees the old cubes, so the pointer must drop any it still refers to, or it would
    // be left holding a freed object.
    m_programs->OnForgetPointerObjects = [this] { m_model->ForgetPointerObjects(); };
    m_programs->OnWriteLog = [this](const QString& line) { WriteLog(line); };
}

void TForm1::Timer1Timer()
{
    // What the poll changes in the scene asks for its own frame; a poll that finds nothing new
    // draws nothing.
    m_programs->Poll();
    // This follows the poll because the poll may have replaced the cubes. BuildTaskCubes syncs as
    // well, so a poll that rebuilds them syncs more than once.
    syncLivePictures();
}

void TForm1::Timer3Timer()
{
    m_spinner->Tick();
}

void TForm1::RefreshTaskLists()
{
    m_programs->RefreshTaskLists();
}

void TForm1::BuildTaskCubes()
{
    // This uses the task list as last read and does not query the windows itself. Callers that
    // need the current programs call RefreshTaskLists first, as BuildScene and Refresh1Click do.
    m_taskCubes->BuildTaskCubes(m_model->SceneRoot(), m_programs->Tasks().Items(), m_model->PanelWidth,
                                m_panel.taskCubeColour->Color());
    // The cubes are new objects now, so which windows are watched has to be worked out again.
    syncLivePictures();
}

void TForm1::BuildOtherProcesses()
{
    // The spinner is handed the new cube in the same statement that builds it, because the one it
    // was turning has been freed.
    m_spinner->Follow(
        m_taskCubes->BuildOtherProcesses(m_model->SceneRoot(), m_model->OtherProcessesColour, m_model->PanelWidth));
}

// The leading :: in the body picks the free function of the same name. Without it the name would
// resolve to this member, which takes no argument, and the call would not compile.
void TForm1::KeepEffectsLast()
{
    ::KeepEffectsLast(m_model->SceneRoot());
}

void TForm1::erminateProcess1Click()
{
    if (!m_model->MenuObject)
        return;
    // The function handed over puts the question to the user and returns true only for Yes, which
    // keeps message boxes out of the task code.
    TerminateProcessOfCube(m_model->MenuObject, *m_programs, [this](const QString& question) {
        return QMessageBox::question(this, QStringLiteral("Halvorn 3D"), question) == QMessageBox::Yes;
    });
    // This runs whatever the answer was, so a later menu action has to start from a newly picked
    // object.
    m_model->ForgetPointerObjects();
}

void TForm1::CloseProcess1Click()
{
    if (!m_model->MenuObject)
        return;
    // The program to close is taken from the list's current index, which is read after
    // TaskWindowOf has looked up this cube's task. The two calls must stay in this order.
    if (TaskWindowOf(m_model->MenuObject, m_programs->Tasks()))
        m_programs->CloseProgramOfTask(m_programs->Tasks().ItemIndex());
    m_model->ForgetPointerObjects();
}

void TForm1::MaximizeProcess1Click()
{
    if (!m_model->MenuObject)
        return;
    // A window id of zero means the cube has no window, and nothing happens. Despite the handler's
    // name nothing is maximised here: the window is switched to as it was, and
    // MaximizeProcess2Click is the handler that maximises.
    if (const platform::WindowId window = TaskWindowOf(m_model->MenuObject, m_programs->Tasks()))
        SwitchToWindowAsItWas(*m_services.windows, window);
}

void TForm1::MaximizeProcess2Click()
{
    if (!m_model->MenuObject)
        return;
    if (const platform::WindowId window = TaskWindowOf(m_model->MenuObject, m_programs->Tasks())) {
        // The order decides how the window ends up: it is minimised, brought back, activated and
        // only then maximised, so maximised is the state it is left in.
        MinimizeWindow(*m_services.windows, window);
        RestoreWindow(*m_services.windows, window);
        m_services.windows->activate(window);
        MaximizeWindow(*m_services.windows, window);
    }
}

void TForm1::Info1Click()
{
    // The window is made during start-up, so the pointer is still null before that step or if the
    // step failed.
    if (m_procInfo)
        m_procInfo->ShowTasks();
}

void TForm1::Refresh1Click()
{
    // Each step depends on the one before: the list is read, the cubes are made from it, the
    // effects are moved behind the new cubes in the drawing order, and transparency is applied
    // again because new cubes do not have it yet.
    RefreshTaskLists();
    BuildTaskCubes();
    KeepEffectsLast();
    if (m_panel.transparentDesktop->Checked())
        m_effects->SetDesktopTransparency(true, m_effects->Transparency);
}

// ---- Taskbar --------------------------------------------------------------------------------

void TForm1::ShowWindowsTaskBar1Click()
{
    // Bounds first: the panels the shell hid are listed with the bounds they had, while a panel
    // just shown again is listed only once the window manager manages it anew.
    QList<QRect> bars = TaskbarBounds(*m_services.windows);
    ShowSystemTaskbar(*m_services.windows);
    // The list is converted in place. At a device pixel ratio of 2, a bar 3840 by 80 pixels in
    // size becomes 1920 by 40.
    for (QRect& bar : bars)
        bar = LogicalRect(bar, devicePixelRatioF()); // the window is placed in logical pixels
    // The window's geometry, the bars and the screen size are all in logical pixels by now. Mixing
    // units would misplace the window on a scaled display.
    setGeometry(
        FitToTaskbars(geometry(), bars, RootArea(m_services.windows->screenSize(), devicePixelRatioF()).size()));
    // The shell's own start panel is hidden while the system's taskbar shows, and
    // HideWindowsTaskBar1Click brings it back. The lookup can find nothing, for instance before
    // the scene is built, hence the test.
    if (auto* panel = m_model->FindObject(SceneName::StartPanel))
        panel->SetVisible(false);
}

void TForm1::HideWindowsTaskBar1Click()
{
    HideSystemTaskbar(*m_services.windows);
    // With the taskbars hidden there is nothing to fit around, so the window takes the whole
    // screen area, again converted to logical pixels.
    setGeometry(RootArea(m_services.windows->screenSize(), devicePixelRatioF()));
    if (auto* panel = m_model->FindObject(SceneName::StartPanel))
        panel->SetVisible(true);
}

void TForm1::WebBrowser1Click()
{
    TFormWB* browser = m_windows ? m_windows->WebBrowser() : nullptr;
    if (!browser)
        return;
    browser->show();
    browser->raise();
    browser->activateWindow();
}

void TForm1::ComputerInfo1Click()
{
    TFormCI* computer = m_windows ? m_windows->ComputerInfo() : nullptr;
    if (!computer)
        return;
    // The report is built while the window may still be hidden, so it does not open on the
    // contents of an earlier report.
    computer->BuildComputerReport();
    computer->show();
    computer->raise();
    computer->activateWindow();
}
