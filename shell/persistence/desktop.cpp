// Saving and loading the desktop and the main window's settings controls.
#include "common/atomic_file.h"
#include "common/cvsaver.h"
#include "engine/cadencer.h"
#include "engine/camera.h"
#include "engine/freeform.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "shell/main_window.h"
#include "shell/persistence/desktop_file.h"
#include "shell/scene/icons.h"

#include <QFileInfo>

namespace {

// The record of one icon as the desktop file keeps it.
DesktopIconRecord recordOf(const engine::TGLBaseSceneObject* icon, const ObjectRecords& records)
{
    DesktopIconRecord r;
    r.className = QLatin1String(icon->ClassName());
    r.position = icon->Position();
    r.target = icon->Hint();
    r.title = records.GetTitle(icon->Name());
    r.size = IconSize(icon);
    r.picture = records.GetPicture(icon->Name());
    r.colour = records.GetColour(icon->Name());
    r.maxTitle = records.GetMaxTitle(icon->Name());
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
        r.model = records.GetModel(icon->Name());
    }
    return r;
}

} // namespace

void TForm1::SaveDesktop(const QString& fileName)
{
    DesktopFile desktop;
    if (ScnCamera)
        desktop.cameraPosition = ScnCamera->Position();
    if (CameraTarget)
        desktop.targetPosition = CameraTarget->Position();
    desktop.thisComputerColour = ThisComputerColour;
    desktop.otherProcessesColour = OtherProcessesColour;
    if (auto* thisComputer = GLD->FindSceneObject(QStringLiteral("ThisComp")))
        desktop.thisComputerPosition = thisComputer->Position();

    TCVSaver companion;
    companion.SkipClass(QStringLiteral("TLabel"));
    companion.SaveForm(*this, fileName + u'd');

    for (engine::TGLBaseSceneObject* object : SceneRoot()->children())
        if (IsSavableObject(object) && object->Tag() == TagIcon)
            desktop.icons << recordOf(object, Records);
    // Written whole or not at all: a failure leaves the old file as it was.
    WriteTextLines(fileName, FormatDesktopFile(desktop));
}

void TForm1::LoadSceneState()
{
    const QString fileName = ProgramFolder() + QLatin1String("scndat.dll");
    // The background follows the swatch in every case, also when the file is bad.
    struct ApplyBackground {
        TForm1* form;
        ~ApplyBackground()
        {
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

void TForm1::SaveSceneState()
{
    TCVSaver store;
    store.SkipClass(QStringLiteral("TLabel"));
    store.SaveForm(*this, ProgramFolder() + QLatin1String("scndat.dll"));
}

void TForm1::ApplyLoadedSettings()
{
    if (RadioButton10->Checked())
        GLCadencer1->SetMode(engine::cmApplicationIdle);
    else if (RadioButton11->Checked())
        GLCadencer1->SetMode(engine::cmASAP);
    BuildOtherProcesses();
}
