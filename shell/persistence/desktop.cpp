// Saving and loading the desktop and the main window's settings controls.
#include "common/atomic_file.h"
#include "common/cvsaver.h"
#include "common/errors.h"
#include "engine/cadencer.h"
#include "engine/camera.h"
#include "engine/freeform.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "shell/main_window.h"
#include "shell/persistence/desk_manager.h"
#include "shell/persistence/desktop_file.h"
#include "shell/persistence/desktop_import.h"
#include "shell/scene/icons.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The record of one icon as the desktop file keeps it.
DesktopIconRecord recordOf(const engine::TGLBaseSceneObject* icon, const ObjectRecords& records)
{
    // The object itself supplies class, position, target (its hint) and geometry, while title,
    // picture, colour and title limit come from the records, looked up by the icon's name.
    DesktopIconRecord r;
    r.className = QLatin1String(icon->ClassName());
    r.position = icon->Position();
    r.target = icon->Hint();
    r.title = records.GetTitle(icon->Name());
    r.size = IconSize(icon);
    r.picture = records.GetPicture(icon->Name());
    r.colour = records.GetColour(icon->Name());
    r.maxTitle = records.GetMaxTitle(icon->Name());
    // Fields that the matching branch does not fill keep the defaults of DesktopIconRecord. That
    // does no harm, since FormatDesktopFile writes just the shape lines that belong to the class.
    if (auto* sphere = dynamic_cast<const engine::TGLSphere*>(icon)) {
        r.slices = sphere->Slices();
        r.stacks = sphere->Stacks();
        r.bottomAngle = sphere->BottomAngle();
        r.topAngle = sphere->TopAngle();
        r.radius = sphere->Radius();
    } else if (auto* cube = dynamic_cast<const engine::TGLCube*>(icon)) {
        r.width = cube->Width();
        r.height = cube->Height();
        r.depth = cube->Depth();
    } else if (auto* cone = dynamic_cast<const engine::TGLCone*>(icon)) {
        r.bottomRadius = cone->BottomRadius();
        r.height = cone->Height();
        r.slices = cone->Slices();
        r.stacks = cone->Stacks();
        r.loops = cone->Loops();
    } else if (auto* cylinder = dynamic_cast<const engine::TGLCylinder*>(icon)) {
        r.slices = cylinder->Slices();
        r.stacks = cylinder->Stacks();
        r.loops = cylinder->Loops();
        r.topRadius = cylinder->TopRadius();
        r.bottomRadius = cylinder->BottomRadius();
        r.height = cylinder->Height();
    } else {
        // An icon that is none of the four basic shapes is taken to be a model, described by its
        // model file instead of by dimensions.
        r.model = records.GetModel(icon->Name());
    }
    return r;
}

} // namespace

// Writes two files: the form's settings to the companion, whose name is the desktop's plus "d"
// ("Work" gives "Workd"), then the colours, positions and icons to the desktop file itself.
// LoadDesktop reads both back and has to use the same names.
void TForm1::SaveDesktop(const QString& fileName)
{
    DesktopFile desktop;
    // Without a camera, a target or a "ThisComp" object, the matching position is saved as 0, 0,
    // 0, the default of QVector3D.
    if (ScnCamera)
        desktop.cameraPosition = ScnCamera->Position();
    if (CameraTarget)
        desktop.targetPosition = CameraTarget->Position();
    desktop.thisComputerColour = ThisComputerColour;
    desktop.otherProcessesColour = OtherProcessesColour;
    if (auto* thisComputer = GLD->FindSceneObject(QStringLiteral("ThisComp")))
        desktop.thisComputerPosition = thisComputer->Position();

    TCVSaver companion;
    // Labels are left out here and in LoadDesktop alike; keep the two in step.
    companion.SkipClass(QStringLiteral("TLabel"));
    companion.SaveForm(*this, fileName + u'd');

    // The order of the scene root's children becomes the order of the records, and LoadDesktop
    // creates the icons again in that order.
    for (engine::TGLBaseSceneObject* object : SceneRoot()->children())
        if (IsSavableObject(object) && object->Tag() == TagIcon)
            desktop.icons << recordOf(object, Records);
    // Written whole or not at all: a failure leaves the old file as it was.
    WriteTextLines(fileName, FormatDesktopFile(desktop));
}

// Restores the main window's controls from "scndat.dll" in the program folder. With no such file
// the controls stay as they are, and the background is still set from the swatch.
void TForm1::LoadSceneState()
{
    const QString fileName = ProgramFolder() + QLatin1String("scndat.dll");
    // The background follows the swatch in every case, also when the file is bad.
    struct ApplyBackground {
        TForm1* form;
        // Being a destructor, this runs on a normal return and also while an exception from
        // LoadForm unwinds. It reads the swatch at that moment, so a colour that was just loaded
        // is the one applied.
        ~ApplyBackground()
        {
            // redF, greenF and blueF give 0 to 1, so a pure red swatch becomes 1, 0, 0 with full
            // opacity.
            const QColor c = ColorToQColor(form->Panel7->Color());
            form->Scn->SetBackgroundColor({ float(c.redF()), float(c.greenF()), float(c.blueF()), 1.f });
        }
    } applyBackground { this };
    if (QFileInfo(fileName).isFile()) {
        TCVSaver store;
        store.SkipClass(QStringLiteral("TLabel"));
        store.LoadForm(*this, fileName);
        layoutComponents();
    }
}

// Counterpart of LoadSceneState: the file name and the skipped class must match there.
void TForm1::SaveSceneState()
{
    TCVSaver store;
    store.SkipClass(QStringLiteral("TLabel"));
    store.SaveForm(*this, ProgramFolder() + QLatin1String("scndat.dll"));
}

// Carries loaded control values over to the running scene. LoadDesktop does not call it, so its
// callers do so afterwards. With neither radio button checked the cadencer keeps its mode, but the
// other processes are rebuilt in any case.
void TForm1::ApplyLoadedSettings()
{
    if (RadioButton10->Checked())
        GLCadencer1->SetMode(engine::cmApplicationIdle);
    else if (RadioButton11->Checked())
        GLCadencer1->SetMode(engine::cmASAP);
    BuildOtherProcesses();
}

namespace {

// Gives the shape number that CreateIcon expects, such as 3 for "TGLCone". Any other class yields
// 4, which LoadDesktop treats as a model icon and so sets ModelFile first.
int shapeCodeOf(const QString& className)
{
    if (className == QLatin1String("TGLSphere"))
        return 0;
    if (className == QLatin1String("TGLCube"))
        return 1;
    if (className == QLatin1String("TGLCylinder"))
        return 2;
    if (className == QLatin1String("TGLCone"))
        return 3;
    return 4;
}

} // namespace

// Removes the icons from the scene and from the selection; children without the icon tag stay.
void TForm1::ClearDesktopIcons()
{
    // The loop walks a copy of the child list, so freeing an icon cannot disturb the iteration.
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->Tag() == TagIcon) {
            // The selection holds names, so the name has to be taken out while the object still
            // exists to give it.
            Selection.removeAll((*it)->Name());
            (*it)->Free();
        }
}

// Replaces the current desktop with the one in the file. A missing file shows a message, and an
// unreadable or malformed one raises FileFormatError; in these cases the present desktop is
// untouched. After that the old icons go, the new ones are built, and the companion's settings are
// loaded last.
void TForm1::LoadDesktop(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile()) {
        QMessageBox::information(this, QStringLiteral("Halvorn 3D"),
                                 QStringLiteral("\"%1\" <- File not exists.").arg(fileName));
        return;
    }
    // Read and check the whole file before anything of the desktop in memory goes.
    const std::optional<QStringList> lines = ReadTextLines(fileName);
    if (!lines)
        throw FileFormatError(QStringLiteral("%1: the file cannot be read").arg(fileName));
    const DesktopFile desktop = ParseDesktopFile(*lines, fileName);

    // Both pointers may refer to icons that ClearDesktopIcons is about to free, so they are
    // dropped first.
    HoverObject = nullptr;
    MenuObject = nullptr;
    Records.Clear();
    ClearDesktopIcons();
    ScnCamera->SetPosition(desktop.cameraPosition);
    CameraTarget->SetPosition(desktop.targetPosition);
    ThisComputerColour = desktop.thisComputerColour;
    OtherProcessesColour = desktop.otherProcessesColour;

    // Model icons overwrite ModelFile in the loop; the user's own setting is kept here and put
    // back afterwards.
    const QString modelSetting = ModelFile;
    engine::TGLBaseSceneObject* thisComputer = nullptr;
    for (const DesktopIconRecord& r : desktop.icons) {
        // CreateIcon has no parameters for colour, picture or title limit, so they are set in
        // Titles before the call, afresh for every record.
        Titles.colour = r.colour;
        Titles.picture = r.picture;
        Titles.cut = true;
        Titles.maxLength = r.maxTitle;
        // Both tests must hold: a cube with another target, or a sphere with this one, is built as
        // an ordinary icon.
        const bool isThisComputer = r.className == QLatin1String("TGLCube") && r.target == QLatin1String(ThisComputerHint);
        if (!isThisComputer) {
            const int shape = shapeCodeOf(r.className);
            if (shape == 4)
                ModelFile = r.model; // a model icon brings its model file along
            CreateIcon(shape, r.title, r.target, r.position, r.size);
            // CreateIcon takes a single size, so the exact dimensions are set on the new icon
            // afterwards. A model matches none of these casts and needs nothing more.
            if (auto* sphere = dynamic_cast<engine::TGLSphere*>(LastCreatedIcon)) {
                sphere->SetSlices(r.slices);
                sphere->SetStacks(r.stacks);
                sphere->SetBottomAngle(r.bottomAngle);
                sphere->SetTopAngle(r.topAngle);
                sphere->SetRadius(r.radius);
            } else if (auto* cube = dynamic_cast<engine::TGLCube*>(LastCreatedIcon)) {
                cube->SetWidth(r.width);
                cube->SetHeight(r.height);
                cube->SetDepth(r.depth);
            } else if (auto* cone = dynamic_cast<engine::TGLCone*>(LastCreatedIcon)) {
                cone->SetBottomRadius(r.bottomRadius);
                cone->SetHeight(r.height);
                cone->SetSlices(r.slices);
                cone->SetStacks(r.stacks);
                cone->SetLoops(r.loops);
            } else if (auto* cylinder = dynamic_cast<engine::TGLCylinder*>(LastCreatedIcon)) {
                cylinder->SetSlices(r.slices);
                cylinder->SetStacks(r.stacks);
                cylinder->SetLoops(r.loops);
                cylinder->SetTopRadius(r.topRadius);
                cylinder->SetBottomRadius(r.bottomRadius);
                cylinder->SetHeight(r.height);
            }
        }
        // Switched off before BuildThisComputer, which therefore runs without it, unlike
        // CreateIcon above.
        Titles.cut = false;
        if (isThisComputer) {
            BuildThisComputer();
            thisComputer = GLD->FindSceneObject(QStringLiteral("ThisComp"));
        }
    }
    ModelFile = modelSetting;
    // The place comes from the file's header lines, not from the record's own position. The
    // pointer stays null when no This Computer record was present.
    if (thisComputer)
        thisComputer->SetPosition(desktop.thisComputerPosition);

    TCVSaver companion;
    companion.SkipClass(QStringLiteral("TLabel"));
    companion.LoadForm(*this, fileName + u'd');
    layoutComponents();
}

// Loads the desktop "default" from the program folder. ApplyLoadedSettings follows on both paths,
// so with the file missing it applies the controls as they stand.
void TForm1::ResetDesktop1Click()
{
    const QString fileName = ProgramFolder() + QLatin1String("default");
    if (QFileInfo(fileName).isFile()) {
        LoadDesktop(fileName);
    } else {
        QMessageBox::information(this, QStringLiteral("Halvorn 3D"),
                                 QStringLiteral("File \"%1\" not found.To perform this action you need this file."
                                                "Please, go to %2 and contact technical support, we will send you "
                                                "needed files.")
                                     .arg(fileName, QLatin1String(VendorAddress)));
    }
    ApplyLoadedSettings();
}

void TForm1::DesktopManager1Click()
{
    // The pointer is null before the manager is made and after it is gone; the click then does
    // nothing.
    if (!FormDM)
        return;
    FormDM->show();
    // Showing a window that is already open does not bring it to the front, so it is also raised
    // and activated.
    FormDM->raise();
    FormDM->activateWindow();
}

void TForm1::ImportWindowsDesktopIconsto3D1Click()
{
    ImportWindowsDesktopIconsto3D(*this, FindDesktopFolder());
}
