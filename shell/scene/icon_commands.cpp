// The commands of the desktop menu and the icon menu.
#include "engine/scene.h"
#include "engine/sceneobject.h"
#include "platform/ui/file_properties_dialog.h"
#include "shell/main_window.h"
#include "shell/scene/icons.h"

#include <QMessageBox>

void TForm1::SelectAllIcons1Click()
{
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->Tag() == TagIcon && (*it)->Hint() != QLatin1String(ThisComputerHint))
            Selection << (*it)->Name();
    Selection.removeDuplicates();
    HighlightSelection();
}

void TForm1::DeleteAllIcons()
{
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->Tag() == TagIcon && (*it)->Hint() != QLatin1String(ThisComputerHint)) {
            if (HoverObject == *it)
                HoverObject = nullptr;
            if (MenuObject == *it)
                MenuObject = nullptr;
            (*it)->Free();
        }
    }
}

void TForm1::DeleteAllIcons1Click()
{
    if (QMessageBox::question(this, QStringLiteral("Halvorn 3D"), QStringLiteral("Delete All Icons ?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
        == QMessageBox::Yes)
        DeleteAllIcons();
}

void TForm1::DeleteIcon1Click()
{
    if (!MenuObject)
        return;
    if (HoverObject == MenuObject)
        HoverObject = nullptr;
    MenuObject->Free();
    MenuObject = nullptr;
    HoverObject = nullptr;
}

void TForm1::FileProperties1Click()
{
    if (MenuObject)
        platform::FilePropertiesDialog::showFor(TargetPath(MenuObject->Hint()), this);
}
