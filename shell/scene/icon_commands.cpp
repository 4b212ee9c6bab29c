// The desktop menu, the icon menu and the new-icon page of the settings panel.
#include "engine/freeform.h"
#include "engine/scene.h"
#include "engine/sceneobject.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "platform/ui/file_properties_dialog.h"
#include "shell/main_window.h"
#include "shell/scene/icons.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

// Builds the desktop menu, the icon menu and the new-icon page, and carries out their commands on
// the icons below SceneRoot(). Icons are told from other children by TagIcon, and the commands for
// all icons pass over the one whose hint is ThisComputerHint. Commands for one icon act on
// MenuObject and do nothing when it is null. Titles is style state shared by every rendering, so a
// handler sets its colour, cut or length just before an icon is made or redrawn and switches the
// cut off afterwards.
void TForm1::buildIconMenus()
{
    RxPopupMenu1 = new TPopupMenu(QStringLiteral("RxPopupMenu1"), this);
    RxPopupMenu1->AddItem(QStringLiteral("NewIcon1"), QStringLiteral("New Icon"), [this] { NewIcon1Click(); });
    RxPopupMenu1->AddItem(QStringLiteral("N5"), QStringLiteral("-"));
    TMenuItem* sort = RxPopupMenu1->AddItem(QStringLiteral("SortIcons1"), QStringLiteral("Sort Icons"));
    // Despite the item's name, no names are compared: ArrangeIcons places the icons in the order
    // of the scene's children.
    auto* byName = new TMenuItem(QStringLiteral("ByName1"), QStringLiteral("Sort"), sort);
    byName->OnClick = [this] { ArrangeIcons(); };
    sort->SubMenu()->addAction(byName);
    RxPopupMenu1->AddItem(QStringLiteral("SelectAllIcons1"), QStringLiteral("Select All Icons"),
                          [this] { SelectAllIcons1Click(); });
    RxPopupMenu1->AddItem(QStringLiteral("DeleteAllIcons1"), QStringLiteral("Delete All Icons"),
                          [this] { DeleteAllIcons1Click(); });
    RxPopupMenu1->AddItem(QStringLiteral("N3"), QStringLiteral("-"));
    RxPopupMenu1->AddItem(QStringLiteral("Refresh1"), QStringLiteral("Refresh"), [this] { Refresh1Click(); });
    RxPopupMenu1->AddItem(QStringLiteral("Repaint1"), QStringLiteral("Repaint"), [this] { Scn->update(); });
    RxPopupMenu1->AddItem(QStringLiteral("N6"), QStringLiteral("-"));
    RxPopupMenu1->AddItem(QStringLiteral("Desktopproperties1"), QStringLiteral("Desktop properties..."));

    RxPopupMenu2 = new TPopupMenu(QStringLiteral("RxPopupMenu2"), this);
    DeleteIcon1 = RxPopupMenu2->AddItem(QStringLiteral("DeleteIcon1"), QStringLiteral("Delete Icon(s)"),
                                        [this] { DeleteIcon1Click(); });
    RxPopupMenu2->AddItem(QStringLiteral("N7"), QStringLiteral("-"));
    Iconexecutes1 = RxPopupMenu2->AddItem(QStringLiteral("Iconexecutes1"), QStringLiteral("Icon executes..."));
    RxPopupMenu2->AddItem(QStringLiteral("N8"), QStringLiteral("-"));
    RxPopupMenu2->AddItem(QStringLiteral("IconColor1"), QStringLiteral("Icon Color..."), [this] { IconColor1Click(); });
    IconTexture1 = RxPopupMenu2->AddItem(QStringLiteral("IconTexture1"), QStringLiteral("Icon Texture..."),
                                         [this] { IconTexture1Click(); });
    RxPopupMenu2->AddItem(QStringLiteral("IconTitle1"), QStringLiteral("Icon Title..."));
    RxPopupMenu2->AddItem(QStringLiteral("N9"), QStringLiteral("-"));
    IconShape1 = RxPopupMenu2->AddItem(QStringLiteral("IconShape1"), QStringLiteral("Icon Shape"));
    // The last value is the shape code that CreateIcon switches on, not the place in the menu:
    // Cone is listed third but has code 3, Cylinder fourth with code 2.
    const struct { const char* name; const char* caption; int shape; } shapes[] = {
        { "Sphere1", "Sphere", 0 }, { "Cube1", "Cube", 1 }, { "Cone1", "Cone", 3 }, { "Cylinder1", "Cylinder", 2 },
    };
    for (const auto& shape : shapes) {
        auto* item = new TMenuItem(QLatin1String(shape.name), QLatin1String(shape.caption), IconShape1);
        // Copied so that the handler can capture it by value; the loop variable is gone by the
        // time the item is clicked. MenuObject, in contrast, is read at the click, so the shape
        // goes to the icon the menu is then open for.
        const int code = shape.shape;
        item->OnClick = [this, code] {
            Titles.cut = true;
            Titles.maxLength = 5;
            ChangeIconShape(code, MenuObject);
            Titles.cut = false;
        };
        IconShape1->SubMenu()->addAction(item);
    }
    IconShape1->SubMenu()->addSeparator();
    auto* loadModel = new TMenuItem(QStringLiteral("LoadModel1"), QStringLiteral("Load Model..."), IconShape1);
    loadModel->OnClick = [this] { LoadModel1Click(); };
    IconShape1->SubMenu()->addAction(loadModel);
    RxPopupMenu2->AddItem(QStringLiteral("IconScale1"), QStringLiteral("Icon Properties..."));
    RxPopupMenu2->AddItem(QStringLiteral("N10"), QStringLiteral("-"));
    FileProperties1 = RxPopupMenu2->AddItem(QStringLiteral("FileProperties1"), QStringLiteral("File Properties"),
                                            [this] { FileProperties1Click(); });
}

// Lays out the inputs of a new icon. Nothing is created here: Edit3, FilenameEdit3 and Panel9 hold
// the title, target and colour until JvSpeedButton1Click reads them, which is why these three are
// members and the labels are not.
void TForm1::buildNewIconPage(QWidget* page)
{
    auto* panel8 = add<TPanel>(QStringLiteral("Panel8"), page, { 0, 0, 417, 305 });
    panel8->SetColor(clBlack);
    auto* label13 = add<TLabel>(QStringLiteral("Label13"), panel8, { 16, 16, 0, 0 });
    label13->SetCaption(QStringLiteral("Icon title : "));
    label13->SetFontColor(clWhite);
    Edit3 = add<TEdit>(QStringLiteral("Edit3"), panel8, { 16, 32, 377, 21 });
    Edit3->SetText(QStringLiteral("Icon"));
    auto* label14 = add<TLabel>(QStringLiteral("Label14"), panel8, { 16, 64, 0, 0 });
    label14->SetCaption(QStringLiteral("Execute file on double-click : "));
    label14->SetFontColor(clWhite);
    FilenameEdit3 = add<TFilenameEdit>(QStringLiteral("FilenameEdit3"), panel8, { 16, 80, 353, 21 });
    FilenameEdit3->SetFileName(QDir::rootPath());
    auto* speedButton4 = add<TSpeedButton>(QStringLiteral("SpeedButton4"), panel8, { 372, 80, 21, 21 });
    speedButton4->SetCaption(QStringLiteral("..."));
    speedButton4->OnClick = [this] {
        // Lets a folder be the target as well. The dialog returns an empty string when cancelled,
        // and the path already entered then stays.
        const QString folder = QFileDialog::getExistingDirectory(this, QString(), FilenameEdit3->FileName());
        if (!folder.isEmpty())
            FilenameEdit3->SetFileName(folder);
    };
    auto* label15 = add<TLabel>(QStringLiteral("Label15"), panel8, { 16, 112, 0, 0 });
    label15->SetCaption(QStringLiteral("Color : "));
    label15->SetFontColor(clWhite);
    Panel9 = add<TPanel>(QStringLiteral("Panel9"), panel8, { 64, 108, 41, 21 });
    // TColor keeps blue in the high byte and red in the low one, so 0xFFFF00 is blue 255, green
    // 255, red 0. Read as RGB it would be yellow.
    Panel9->SetColor(0xFFFF00); // aqua
    Panel9->OnClick = [this] {
        const QColor chosen = QColorDialog::getColor(ColorToQColor(Panel9->Color()), this);
        if (chosen.isValid())
            Panel9->SetColor(QColorToColor(chosen));
    };
}

// Opens the settings panel on the "newicon" page. JvSpeedButton1Click tests for that same page
// name, so the two strings must stay equal for an icon to be created.
void TForm1::NewIcon1Click()
{
    SettingsPanel->SetVisible(true);
    SettingsPanel->raise();
    Notebook1->SetActivePage(QStringLiteral("newicon"));
    JvSpeedButton2->SetVisible(true);
}

// Applies the settings panel and closes it. The loaded settings are applied whatever page is open;
// the icon or the background follows only when its own page is the active one.
void TForm1::JvSpeedButton1Click()
{
    ApplyLoadedSettings();
    HoverObject = nullptr;
    MenuObject = nullptr;
    if (Notebook1->ActivePage() == QLatin1String("newicon")) {
        engine::TGLBaseSceneObject* floor = GLD->FindSceneObject(QStringLiteral("app_floor"));
        // The new cube goes over the middle of the floor, or over the scene's origin when there is
        // no floor, at y 0.4 in both cases.
        const QVector3D position = floor ? QVector3D(floor->Position().x(), 0.4f, floor->Position().z())
                                         : QVector3D(0.f, 0.4f, 0.f);
        // CreateIcon takes no colour or title length, so both have to be in Titles before the
        // call. The cut is undone right after it, or later titles would be shortened to 5 as well.
        Titles.colour = Panel9->Color();
        Titles.cut = true;
        Titles.maxLength = 5;
        CreateIcon(1, Edit3->Text(), FilenameEdit3->FileName(), position, 0.4f);
        Titles.cut = false;
    }
    if (Notebook1->ActivePage() == QLatin1String("DeskSett"))
        ApplyDesktopBackground();
    Refresh1Click();
    SettingsPanel->SetVisible(false);
}

void TForm1::JvSpeedButton2Click() { SettingsPanel->SetVisible(false); }

// Places the icons in rows from the floor's left edge, each row further along +z. Only x and z
// change, so an icon keeps its height. Without a floor of type TGLPlane nothing moves.
void TForm1::ArrangeIcons()
{
    auto* floor = dynamic_cast<engine::TGLPlane*>(GLD->FindSceneObject(QStringLiteral("app_floor")));
    engine::TGLBaseSceneObject* thisComputer = GLD->FindSceneObject(QStringLiteral("ThisComp"));
    if (!floor)
        return;
    const float x0 = floor->Position().x() - floor->Width() / 2.f;
    const float z0 = floor->Position().z() - floor->Height() - PanelDepth
        - (thisComputer ? thisComputer->Position().z() : 0.f) + 0.2f;
    const float right = floor->Position().x() + floor->Width() / 2.f;
    int col = 0, row = 0;
    for (engine::TGLBaseSceneObject* icon : SceneRoot()->children()) {
        if (icon->Tag() != TagIcon || icon->Hint() == QLatin1String(ThisComputerHint))
            continue;
        // The pitch is the icon's own size plus a gap of 0.2, worked out anew for each icon.
        const float s = IconSize(icon) + 0.2f;
        icon->SetPosition(x0 + s * col, icon->Position().y(), z0 + s * row);
        ++col;
        // Wraps when the next column would start beyond the right edge. With a floor 7 wide
        // centred on 0 and icons of size 0.4, the pitch is 0.6: column 11 starts at -3.5 + 6.6 =
        // 3.1 and fits, column 12 would start at 3.7, so a row takes 12 icons.
        if (x0 + s * col > right) {
            col = 0;
            ++row;
        }
    }
}

// Adds to the selection instead of replacing it, walking the children from last to first.
void TForm1::SelectAllIcons1Click()
{
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->Tag() == TagIcon && (*it)->Hint() != QLatin1String(ThisComputerHint))
            Selection << (*it)->Name();
    // Names selected earlier would now be listed twice. The first occurrence is kept, so they hold
    // their place ahead of the added ones.
    Selection.removeDuplicates();
    HighlightSelection();
}

void TForm1::DeleteAllIcons()
{
    // A copy of the list, so that freeing icons during the walk cannot upset the iterators.
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->Tag() == TagIcon && (*it)->Hint() != QLatin1String(ThisComputerHint)) {
            // The remembered pointers are compared and cleared before the object goes, so neither
            // is left pointing at a freed icon.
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
    // Only Yes deletes; No, Cancel and closing the box all leave the icons alone.
    if (QMessageBox::question(this, QStringLiteral("Halvorn 3D"), QStringLiteral("Delete All Icons ?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
        == QMessageBox::Yes)
        DeleteAllIcons();
}

void TForm1::DeleteIcon1Click()
{
    if (!MenuObject)
        return;
    MenuObject->Free();
    MenuObject = nullptr;
    // The pointer may well be over the icon just freed, so the hovered object is dropped together
    // with the menu's.
    HoverObject = nullptr;
}

void TForm1::FileProperties1Click()
{
    if (MenuObject)
        platform::FilePropertiesDialog::showFor(TargetPath(MenuObject->Hint()), this);
}

// Stores the colour, drops the title picture and renders the title again at once. Unlike
// ChangeIconPicture, it redraws just this icon.
void TForm1::ChangeIconColour(engine::TGLBaseSceneObject* icon, TColor colour)
{
    if (!icon)
        return;
    const QString title = Records.GetTitle(icon->Name());
    Records.SetColour(icon->Name(), colour);
    Titles.colour = colour;
    // This Computer is rendered with its whole title, so the cut stays off for it; its colour is
    // also kept in ThisComputerColour.
    if (icon->Hint() != QLatin1String(ThisComputerHint))
        Titles.cut = true;
    else
        ThisComputerColour = colour;
    // The length comes from the icon's own record, so a recoloured icon keeps the limit it was
    // given before.
    Titles.maxLength = Records.GetMaxTitle(icon->Name());
    Records.SetPicture(icon->Name(), QString());
    MakeTitleTexture(icon, title, QString());
    Titles.cut = false;
}

void TForm1::IconColor1Click()
{
    if (!MenuObject)
        return;
    const QColor chosen = QColorDialog::getColor(ColorToQColor(Records.GetColour(MenuObject->Name())), this);
    // A cancelled colour dialog returns an invalid QColor, which must not reach the records.
    if (chosen.isValid())
        ChangeIconColour(MenuObject, QColorToColor(chosen));
}

// The picture is only written to the icon's record; RefreshIconTitles then reads it back from
// there while redrawing every icon.
void TForm1::ChangeIconPicture(engine::TGLBaseSceneObject* icon, const QString& pictureFile)
{
    if (!icon)
        return;
    Records.SetPicture(icon->Name(), pictureFile);
    RefreshIconTitles();
}

void TForm1::IconTexture1Click()
{
    if (!MenuObject)
        return;
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Bitmap (*.bmp)"));
    if (!file.isEmpty())
        ChangeIconPicture(MenuObject, file);
}

void TForm1::LoadModel1Click()
{
    if (!MenuObject)
        return;
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), engine::ModelFileFilter());
    if (file.isEmpty())
        return;
    // The chosen model becomes the model of new model icons, and this icon takes it.
    ModelFile = file;
    Titles.cut = true;
    Titles.maxLength = 5;
    // ModelFile has to be set before this call, because CreateIcon loads shape 4 from it. If the
    // model cannot be read, the icon keeps its present shape, but ModelFile stays changed.
    ChangeIconShape(4, MenuObject);
    Titles.cut = false;
}
