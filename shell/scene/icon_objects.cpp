// Desktop icons: creating them in their five shapes, their names and their title textures.
#include "engine/freeform.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/main_window.h"
#include "shell/scene/icons.h"

#include <QFileInfo>

// Creates desktop icons, replaces them by other shapes and redraws their titles from the records,
// which are keyed by icon name. CreateIcon leaves its result in LastCreatedIcon, null on failure,
// and ChangeIconShape looks there before it gives up the old icon. Callers of CreateIcon set up
// Titles first, while RefreshIconTitle fills it from the icon's record. The counter is raised
// before use, so from 0 the first name is "Icon1".
QString TForm1::NextIconName()
{
    ++IconCounter;
    return QStringLiteral("Icon%1").arg(IconCounter);
}

void TForm1::CreateIcon(int shapeCode, const QString& title, const QString& file, const QVector3D& position, float size)
{
    engine::TGLBaseSceneObject* object = nullptr;
    switch (shapeCode) {
    case 0: {
        auto* sphere = SceneRoot()->AddNewChild<engine::TGLSphere>();
        sphere->SetRadius(size);
        sphere->SetSlices(7);
        sphere->SetStacks(7);
        object = sphere;
        break;
    }
    case 1: {
        auto* cube = SceneRoot()->AddNewChild<engine::TGLCube>();
        cube->SetWidth(size);
        cube->SetHeight(size);
        cube->SetDepth(size);
        object = cube;
        break;
    }
    case 2: {
        auto* cylinder = SceneRoot()->AddNewChild<engine::TGLCylinder>();
        cylinder->SetTopRadius(size);
        cylinder->SetBottomRadius(size);
        cylinder->SetHeight(size);
        object = cylinder;
        break;
    }
    case 3: {
        auto* cone = SceneRoot()->AddNewChild<engine::TGLCone>();
        cone->SetBottomRadius(size);
        cone->SetHeight(size);
        object = cone;
        break;
    }
    case 4: {
        // Checked before a child is added, so a missing file leaves nothing in the scene to
        // remove.
        if (ModelFile.isEmpty() || !QFileInfo(ModelFile).isFile())
            break;
        auto* model = SceneRoot()->AddNewChild<engine::TGLFreeForm>();
        if (!model->LoadFromFile(ModelFile)) {
            model->Free(); // an unreadable model makes no icon
            break;
        }
        const QVector3D extents = model->Extents();
        // Models larger than the wanted size on average are shrunk evenly; smaller ones keep their
        // scale. Extents of 3, 2 and 1 have a mean of 2, so for size 0.4 the scale is 0.2.
        const float mean = (extents.x() + extents.y() + extents.z()) / 3.f;
        if (mean > size)
            model->SetScale(size / mean, size / mean, size / mean);
        model->SetPitchAngle(90.f);
        object = model;
        break;
    }
    default:
        break;
    }
    if (object) {
        object->SetName(NextIconName());
        object->SetPosition(position);
        object->SetVisible(true);
        object->SetHint(file);
        object->SetTag(TagIcon);
        if (!title.isEmpty()) {
            MakeTitleTexture(object, title, Titles.picture);
            if (shapeCode == 4)
                Records.SetModel(object->Name(), ModelFile);
        }
    }
    // Set on failure too, so a caller never mistakes an earlier icon for the one it asked for.
    LastCreatedIcon = object;
}

void TForm1::RefreshIconTitle(engine::TGLBaseSceneObject* object)
{
    if (!object || object->Tag() != TagIcon)
        return;
    const QString name = object->Name();
    const QString title = Records.GetTitle(name);
    const QString picture = Records.GetPicture(name);
    Titles.colour = Records.GetColour(name);
    Titles.cut = object->Hint() != QLatin1String(ThisComputerHint);
    Titles.maxLength = Records.GetMaxTitle(name);
    MakeTitleTexture(object, title, picture);
    Titles.cut = false;
}

void TForm1::RefreshIconTitles()
{
    // A copy: rendering titles does not change the tree, but stay safe against handlers that do.
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (engine::TGLBaseSceneObject* child : children)
        if (child->Tag() == TagIcon)
            RefreshIconTitle(child);
}

// Makes a new icon from the old one's title, target, place and size, then frees the old one.
// Asking for the shape it already has does nothing.
void TForm1::ChangeIconShape(int shapeCode, engine::TGLBaseSceneObject* object)
{
    if (!object || object->Tag() != TagIcon || IconShapeOf(object) == shapeCode)
        return;
    const QString title = Records.GetTitle(object->Name());
    const QString hint = object->Hint();
    const QVector3D position = object->Position();
    const float size = IconSize(object);
    CreateIcon(shapeCode, title, hint, position, size);
    if (!LastCreatedIcon)
        return; // the new shape could not be made (no model): keep the icon as it is
    // The replacement has a new name, so the old name would match no icon and must leave the
    // selection before its object is freed.
    Selection.removeAll(object->Name());
    object->Free();
    HoverObject = nullptr;
    MenuObject = nullptr;
}
