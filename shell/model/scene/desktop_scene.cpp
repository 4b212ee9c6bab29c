#include "shell/model/scene/desktop_scene.h"

#include "shell/model/scene/icon_pictures.h"

#include "common/atomic_file.h"
#include "common/errors.h"
#include "engine/camera.h"
#include "engine/freeform.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/model/scene/desktop_writer.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/icons.h"
#include "shell/model/scene/scene_names.h"
#include "shell/model/scene/start_panel.h"

#include <QFileInfo>
#include <QMatrix4x4>
#include <QObject>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace {

const engine::TGLColor white { 1.f, 1.f, 1.f, 1.f };
const engine::TGLColor black { 0.f, 0.f, 0.f, 1.f };

void setEmission(engine::TGLBaseSceneObject* object, const engine::TGLColor& colour)
{
    object->Material().FrontProperties().SetEmission(colour);
    object->Material().BackProperties().SetEmission(colour);
}

bool isThisComputer(const engine::TGLBaseSceneObject* object)
{
    return object->Hint() == QLatin1String(ThisComputerHint);
}

} // namespace

DesktopScene::DesktopScene(QString userFolder)
    : GLD(new engine::TGLScene()), m_userFolder(std::move(userFolder)), m_writer(std::make_unique<DesktopWriter>())
{
    m_freed = QObject::connect(GLD, &engine::TGLScene::objectFreed,
                               [this](engine::TGLBaseSceneObject* object) { forget(object); });
    m_pictures = std::make_unique<IconPictures>([this](const QString& target) { redrawPictureIcons(target); });
    Titles.iconPicture = [this](const QString& target) { return m_pictures->PictureFor(target); };
}

DesktopScene::~DesktopScene()
{
    m_writer.reset(); // a write in the background ends first
    m_pictures.reset();
    QObject::disconnect(m_freed);
    delete GLD;
}

engine::TGLBaseSceneObject* DesktopScene::SceneRoot() const
{
    return GLD->root();
}

engine::TGLBaseSceneObject* DesktopScene::FindObject(const QString& name) const
{
    // The pointer asks for the panel and its button at every move: a walk of the whole tree each
    // time at 100,000 icons. What was found stays good while the tree keeps its shape and names.
    if (m_foundFor != GLD->StructureChanges()) {
        m_found.clear();
        m_foundFor = GLD->StructureChanges();
    }
    if (const auto it = m_found.constFind(name); it != m_found.constEnd())
        return *it;
    engine::TGLBaseSceneObject* found = GLD->FindSceneObject(name);
    m_found.insert(name, found);
    return found;
}

void DesktopScene::forget(engine::TGLBaseSceneObject* object)
{
    m_found.clear();
    if (HoverObject == object)
        HoverObject = nullptr;
    if (MenuObject == object)
        MenuObject = nullptr;
    if (object == CameraTarget)
        CameraTarget = nullptr;
    if (object == ScnLight)
        ScnLight = nullptr;
    if (object == ScnCamera)
        ScnCamera = nullptr;
    if (!object->Name().isEmpty()) {
        Selection.removeAll(object->Name());
        MissingModels.remove(object->Name());
    }
    Animations.ObjectFreed(object);
    if (OnObjectFreed)
        OnObjectFreed(object);
}

void DesktopScene::ForgetPointerObjects()
{
    HoverObject = nullptr;
    MenuObject = nullptr;
}

// ---- The fixed scene ---------------------------------------------------------------------------

void DesktopScene::BuildCameraAndLight()
{
    CameraTarget = SceneRoot()->AddNewChild<engine::TGLDummyCube>();
    CameraTarget->SetName(SceneName::CameraTarget);
    CameraTarget->SetPosition(-0.0426f, 0.f, -6.9302f);
    CameraTarget->SetCubeSize(1.f);
    CameraTarget->SetVisible(false);

    ScnCamera = GLD->cameras()->AddNewChild<engine::TGLCamera>();
    ScnCamera->SetName(SceneName::Camera);
    ScnCamera->SetCameraStyle(engine::csPerspective);
    ScnCamera->SetFocalLength(120.f);
    ScnCamera->SetNearPlaneBias(1.f);
    ScnCamera->SetPosition(-0.1211f, 3.6882f, 3.8533f);
    ScnCamera->SetSceneScale(1.f);
    ScnCamera->SetTargetObject(CameraTarget);

    ScnLight = SceneRoot()->AddNewChild<engine::TGLLightSource>();
    ScnLight->SetName(SceneName::Light);
    ScnLight->SetLightStyle(engine::lsOmni);
    ScnLight->SetPosition(9.f, 9.f, 9.f);
    ScnLight->SetAmbient({ 0.f, 0.f, 0.f, 1.f });
    ScnLight->SetDiffuse({ 1.f, 1.f, 1.f, 1.f });
    ScnLight->SetSpecular({ 0.9f, 0.9f, 0.9f, 1.f });
    ScnLight->SetConstAttenuation(1.f);
    ScnLight->SetLinearAttenuation(0.f);
    ScnLight->SetQuadraticAttenuation(0.f);
    ScnLight->SetShining(true);
    ScnLight->SetSpotCutOff(180.f);
    ScnLight->SetSpotDirection({ 0.f, 0.f, -1.f });
    ScnLight->SetSpotExponent(0.f);

    PanelWidth = 7.0f;
    PanelHeight = 0.2f;
    PanelDepth = 0.8f;
    PanelFullHeight = 0.8f;
    CornerSquare = QRect(10, 10, 50, 50);
    LightFollowsCamera = true;
    Titles.quality = 5;
    Titles.heightDivisor = 4;
    Titles.keepMaterial = false;
    Titles.noImage = false;
    Titles.maxLength = 5;
}

QString DesktopScene::LoadTitleRecords()
{
    FixedObjects.clear();
    Records.Clear();
    const QString recordsFile = m_userFolder + QLatin1String("stcEng.dll");
    const std::optional<QStringList> lines = ReadTextLines(recordsFile);
    QString error = lines ? FindTitleRecordsFault(*lines, recordsFile) : QString();
    if (lines && error.isEmpty())
        Records.SetLines(*lines);
    Records.PurgeTitleRecords();
    if (error.isEmpty())
        return error;
    // The titles themselves come back with the desktop file; only the damaged copy is the user's.
    const QString kept = KeepDamagedFileAside(recordsFile);
    return kept.isEmpty() ? error + QStringLiteral("\nThe file could not be moved aside; it is written anew at exit.")
                          : error + QStringLiteral("\nThe file was kept as \"%1\".").arg(kept);
}

void DesktopScene::SaveTitleRecords() const
{
    Records.SaveToFile(m_userFolder + QLatin1String("stcEng.dll"));
}

void DesktopScene::MakeTitleTexture(engine::TGLBaseSceneObject* object, const QString& title, const QString& picture)
{
    ::MakeTitleTexture(object, title, picture, Titles, Records, PanelWidth);
}

void DesktopScene::BuildStartPanel()
{
    auto* panel = SceneRoot()->AddNewChild<engine::TGLCube>();
    panel->SetName(SceneName::StartPanel);
    panel->SetHeight(PanelHeight);
    panel->SetDepth(PanelDepth);
    panel->SetPosition(0.f, 0.1f, 0.f);
    panel->Material().FrontProperties().SetDiffuse({ 0.f, 0.f, 0.f, 1.f });
    panel->SetVisible(true);
    FixedObjects << panel->Name();

    auto* button = panel->AddNewChild<engine::TGLCube>();
    button->SetName(SceneName::StartButton);
    button->SetHeight(PanelHeight);
    button->SetDepth(PanelDepth);
    LayStartPanelOut(panel, button, PanelWidth);
    Titles.colour = QColorToColor(QColor(196, 255, 255));
    MakeTitleTexture(button, QStringLiteral("Start"), QString());
    FixedObjects << button->Name();
    KeepStartPanelInView();
}

void DesktopScene::KeepStartPanelInView()
{
    auto* panel = dynamic_cast<engine::TGLCube*>(FindObject(SceneName::StartPanel));
    auto* button = dynamic_cast<engine::TGLCube*>(FindObject(SceneName::StartButton));
    if (!ScnCamera || !panel || !button)
        return;
    const QMatrix4x4 view = ScnCamera->ViewMatrix();
    float tangent = 0.f;
    float vertical = 0.f;
    for (const engine::TGLCube* cube : { panel, button }) {
        const QVector3D centre = cube->AbsolutePosition();
        for (const float dx : { -0.5f, 0.5f })
            for (const float y : { 0.f, PanelFullHeight })
                for (const float dz : { -0.5f, 0.5f }) {
                    const QVector3D corner(centre.x() + dx * cube->Width(), y, centre.z() + dz * cube->Depth());
                    const QVector3D seen = view.map(corner);
                    if (seen.z() < -1e-3f) {
                        tangent = std::max(tangent, std::abs(seen.x()) / -seen.z());
                        vertical = std::max(vertical, std::abs(seen.y()) / -seen.z());
                    }
                }
    }
    // A little room beyond the ends, so they do not touch the screen's edges; the vertical fit
    // keeps the panel's front face above the bottom edge on wide screens (16:9, 21:9).
    ScnCamera->SetMinimumHorizontalTan(tangent * 1.03f);
    ScnCamera->SetMinimumVerticalTan(vertical * 1.03f);
}

void DesktopScene::BuildFloor()
{
    auto* floor = SceneRoot()->AddNewChild<engine::TGLPlane>();
    floor->SetName(SceneName::Floor);
    floor->SetWidth(PanelWidth);
    floor->SetHeight(8.8f);
    floor->SetPosition(0.f, 0.f, -(floor->Width() / 2.f) - PanelDepth);
    floor->SetPitchAngle(90.f);
    floor->SetVisible(true);
    floor->Material().SetFaceCulling(engine::fcNoCull);
    Titles.colour = clTeal;
    MakeTitleTexture(floor, QString(), QString());
    FixedObjects << floor->Name();
}

void DesktopScene::BuildThisComputer()
{
    auto* cube = SceneRoot()->AddNewChild<engine::TGLCube>();
    cube->SetName(SceneName::ThisComputer);
    cube->SetVisible(true);
    cube->SetWidth(1.5f);
    cube->SetHeight(0.5f);
    cube->SetDepth(0.5f);
    float floorHeight = 8.8f;
    if (auto* floor = dynamic_cast<engine::TGLPlane*>(FindObject(SceneName::Floor)))
        floorHeight = floor->Height();
    cube->SetPosition(-PanelWidth / 2.f + 0.75f + 0.1f, 0.25f, 1.2f - floorHeight);
    cube->SetTag(TagIcon);
    cube->SetHint(QLatin1String(ThisComputerHint));
    if (ThisComputerColour <= -1)
        ThisComputerColour = clRed;
    Titles.colour = ThisComputerColour;
    MakeTitleTexture(cube, QStringLiteral("This Computer"), QString());
    Titles.colour = clWhite;
}

void DesktopScene::SkyDomeFirst()
{
    engine::TGLBaseSceneObject* sky = FindObject(QStringLiteral("SkyEffect"));
    if (!sky || sky->Parent() != SceneRoot())
        return;
    for (int i = 0; i < SceneRoot()->Count(); ++i)
        sky->MoveUp();
}

// ---- Icons -------------------------------------------------------------------------------------

QString DesktopScene::NextIconName()
{
    ++IconCounter;
    return QStringLiteral("Icon%1").arg(IconCounter);
}

engine::TGLBaseSceneObject* DesktopScene::CreateIcon(int shapeCode, const QString& title, const QString& file,
                                                     const QVector3D& position, float size)
{
    // A target with a line break could not be kept in the desktop file; a title is one line.
    if (HasLineBreak(file))
        return nullptr;
    const IconShape* shape = IconShapeByCode(shapeCode);
    engine::TGLBaseSceneObject* object = shape ? shape->make(SceneRoot(), size, ModelFile) : nullptr;
    if (!object)
        return nullptr;
    object->SetName(NextIconName());
    object->SetPosition(position);
    object->SetVisible(true);
    object->SetHint(file);
    object->SetTag(TagIcon);
    if (!title.isEmpty()) {
        MakeTitleTexture(object, OneLine(title), Titles.picture);
        if (shapeCode == ShapeModel)
            Records.SetModel(object->Name(), ModelFile);
    }
    return object;
}

engine::TGLBaseSceneObject* DesktopScene::CreateNewIcon(const QString& title, const QString& file, TColor colour)
{
    const QVector3D position = NextFreePlaces(IconPositions(), IconFloor(), 1, 0.4f).value(0);
    Titles.colour = colour;
    ScopedTitleCut cut(Titles, true, 5);
    return CreateIcon(ShapeCube, title, file, position, 0.4f);
}

ImportFloor DesktopScene::IconFloor() const
{
    ImportFloor floor;
    floor.panelDepth = PanelDepth;
    if (auto* plane = dynamic_cast<engine::TGLPlane*>(FindObject(SceneName::Floor))) {
        floor.width = plane->Width();
        floor.height = plane->Height();
        floor.z = plane->Position().z();
    }
    return floor;
}

QList<QVector3D> DesktopScene::IconPositions() const
{
    QList<QVector3D> positions;
    for (const engine::TGLBaseSceneObject* object : SceneRoot()->children())
        if (object->Tag() == TagIcon)
            positions << object->Position();
    return positions;
}

namespace {

// A missing target's icon: its title washed to grey in place, so that the records (and the
// desktop file) keep the colour the user gave it.
void greyTitle(engine::TGLBaseSceneObject* object)
{
    engine::TGLTexture& texture = object->Material().Texture();
    if (!texture.HasImage())
        return;
    QImage grey = texture.Image().convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    QPainter painter(&grey);
    painter.fillRect(grey.rect(), QColor(128, 128, 128, 150));
    painter.end();
    texture.SetImage(grey);
}

} // namespace

bool DesktopScene::SetTargetMissing(const QString& target, bool missing)
{
    if (MissingTargets.contains(target) == missing)
        return false;
    if (missing)
        MissingTargets.insert(target);
    else
        MissingTargets.remove(target);
    // What it is may have changed with it (a picture file saved where a missing one was named).
    m_pictures->Forget(target);
    for (engine::TGLBaseSceneObject* object : SceneRoot()->children())
        if (object->Tag() == TagIcon && object->Hint() == target)
            RefreshIconTitle(object);
    return true;
}

QString DesktopScene::MissingTargetNotice(const engine::TGLBaseSceneObject* object) const
{
    if (!object || object->Tag() != TagIcon || !MissingTargets.contains(object->Hint()))
        return QString();
    return QStringLiteral("%1 (missing: %2 was removed or renamed)")
        .arg(Records.GetTitle(object->Name()), object->Hint());
}

void DesktopScene::RefreshIconTitle(engine::TGLBaseSceneObject* object)
{
    if (!object || object->Tag() != TagIcon)
        return;
    const QString name = object->Name();
    if (MissingModels.contains(name)) {
        drawStandInTitle(object);
        if (MissingTargets.contains(object->Hint()))
            greyTitle(object);
        return;
    }
    Titles.colour = Records.GetColour(name);
    Titles.maxLength = Records.GetMaxTitle(name);
    ScopedTitleCut cut(Titles, !isThisComputer(object));
    MakeTitleTexture(object, Records.GetTitle(name), Records.GetPicture(name));
    if (MissingTargets.contains(object->Hint()))
        greyTitle(object);
}

void DesktopScene::redrawPictureIcons(const QString& target)
{
    // Not a change the user made: the style's colour and length for the next icon stay as set.
    const TitleStyle kept = Titles;
    for (engine::TGLBaseSceneObject* object : SceneRoot()->children())
        if (object->Tag() == TagIcon && object->Hint() == target && Records.GetPicture(object->Name()).isEmpty())
            RefreshIconTitle(object);
    Titles = kept;
}

void DesktopScene::RefreshIconTitles()
{
    // The preferences apply this right after the desktop's load made every title: made again
    // from unchanged records in an unchanged style they would come out the same (the start-up of
    // a large desktop drew each title twice, and each twice made a record).
    if (m_titlesMade && *m_titlesMade == titleStamp())
        return;
    // A copy: rendering titles does not change the tree, but stay safe against handlers that do.
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (engine::TGLBaseSceneObject* child : children)
        if (child->Tag() == TagIcon)
            RefreshIconTitle(child);
    noteTitlesMade();
}

DesktopScene::TitleStamp DesktopScene::titleStamp() const
{
    return { Titles.quality, Titles.heightDivisor,   Titles.ellipsis, Titles.keepMaterial,
             Titles.noImage, Titles.font.toString(), PanelWidth,      DesktopRevision() };
}

void DesktopScene::noteTitlesMade()
{
    // Only titles without pictures (a picture file may change on disk) and icons with a record
    // (made again, an icon without one gets one).
    m_titlesMade.reset();
    for (const engine::TGLBaseSceneObject* child : SceneRoot()->children()) {
        if (child->Tag() != TagIcon || MissingModels.contains(child->Name()))
            continue;
        const TitleRecord record = Records.Get(child->Name());
        if (record.name.isEmpty() || !record.picture.isEmpty())
            return;
    }
    m_titlesMade = titleStamp();
}

bool DesktopScene::ChangeIconShape(int shapeCode, engine::TGLBaseSceneObject* object)
{
    if (!object || object->Tag() != TagIcon || IconShapeOf(object) == shapeCode)
        return false;
    // The icon's own colour and picture, not the ones chosen for the next new icon; those stay.
    const QString name = object->Name();
    const TColor nextColour = std::exchange(Titles.colour, Records.GetColour(name));
    const QString nextPicture = std::exchange(Titles.picture, Records.GetPicture(name));
    engine::TGLBaseSceneObject* made = nullptr;
    {
        ScopedTitleCut cut(Titles, true, 5);
        made = CreateIcon(shapeCode, Records.GetTitle(name), object->Hint(), object->Position(), IconSize(object));
    }
    Titles.colour = nextColour;
    Titles.picture = nextPicture;
    if (!made)
        return false; // the new shape could not be made (no model): keep the icon as it is
    DesktopStep step;
    step.what = QStringLiteral("Icon Shape");
    step.replaces = true;
    step.removed << IconSlot { iconOrdinal(object), iconRecord(object) };
    Animations.MoveToObject(object, *made);
    object->Free();
    step.added << IconSlot { iconOrdinal(made), iconRecord(made) };
    History.Record(std::move(step));
    return true;
}

namespace {

// What an icon covers of the floor, in its parent's coordinates: its drawn box turned, scaled
// and placed as the icon is. An icon that draws nothing covers a square of its size.
engine::TGLAabb footprintOf(const engine::TGLBaseSceneObject* icon)
{
    const engine::TGLAabb local = icon->LocalExtent();
    engine::TGLAabb box;
    if (local.empty()) {
        const float half = IconSize(icon) / 2.f;
        box.add(icon->Position() - QVector3D(half, half, half));
        box.add(icon->Position() + QVector3D(half, half, half));
        return box;
    }
    const QMatrix4x4 matrix = icon->LocalMatrix();
    for (int corner = 0; corner < 8; ++corner)
        box.add(matrix.map(local.corner(corner)));
    return box;
}

} // namespace

void DesktopScene::ArrangeIcons()
{
    auto* floor = dynamic_cast<engine::TGLPlane*>(FindObject(SceneName::Floor));
    engine::TGLBaseSceneObject* thisComputer = FindObject(SceneName::ThisComputer);
    if (!floor)
        return;
    const float x0 = floor->Position().x() - floor->Width() / 2.f;
    const float z0 = floor->Position().z() - floor->Height() - PanelDepth
                     - (thisComputer ? thisComputer->Position().z() : 0.f) + 0.2f;
    const float right = floor->Position().x() + floor->Width() / 2.f;
    constexpr float gap = 0.2f;

    // Each icon takes a cell of its own footprint and the gap, so that icons of any sizes and
    // shapes never reach into each other. Cells follow each other in a row from x0 while the
    // next centre stays within the floor, rows follow each other by the deepest cells of both;
    // icons of one size land on the even grid of that size.
    struct Cell {
        engine::TGLBaseSceneObject* icon;
        QVector3D offset; // from the footprint's centre to the icon's position
        float width, depth, x;
        int row;
    };
    std::vector<Cell> cells;
    for (engine::TGLBaseSceneObject* icon : SceneRoot()->children()) {
        if (icon->Tag() != TagIcon || isThisComputer(icon))
            continue;
        const engine::TGLAabb box = footprintOf(icon);
        cells.push_back({ icon, icon->Position() - box.center(), box.size().x() + gap, box.size().z() + gap, 0.f, 0 });
    }
    std::vector<float> rowDepths;
    for (size_t i = 0; i < cells.size(); ++i) {
        Cell& cell = cells[i];
        if (i == 0) {
            cell.x = x0;
        } else {
            const Cell& before = cells[i - 1];
            cell.x = before.x + (before.width + cell.width) / 2.f;
            cell.row = before.row;
            if (cell.x > right) {
                cell.x = x0;
                ++cell.row;
            }
        }
        if (size_t(cell.row) == rowDepths.size())
            rowDepths.push_back(0.f);
        rowDepths[size_t(cell.row)] = std::max(rowDepths[size_t(cell.row)], cell.depth);
    }
    std::vector<float> rowZ(rowDepths.size(), z0);
    for (size_t r = 1; r < rowZ.size(); ++r)
        rowZ[r] = rowZ[r - 1] + (rowDepths[r - 1] + rowDepths[r]) / 2.f;
    // The step keeps the icons that moved.
    std::vector<IconMove> places;
    places.reserve(cells.size());
    int ordinal = 0;
    for (const engine::TGLBaseSceneObject* icon : SceneRoot()->children())
        if (IsSavableObject(icon) && icon->Tag() == TagIcon) {
            if (!isThisComputer(icon))
                places.push_back({ ordinal, icon->Position(), {} });
            ++ordinal;
        }
    for (const Cell& cell : cells)
        cell.icon->SetPosition(cell.x + cell.offset.x(), cell.icon->Position().y(),
                               rowZ[size_t(cell.row)] + cell.offset.z());
    DesktopStep step;
    step.what = QStringLiteral("Sort");
    size_t n = 0;
    for (const Cell& cell : cells) {
        if (!IsSavableObject(cell.icon))
            continue;
        if (n < places.size() && places[n].before != cell.icon->Position()) {
            places[n].after = cell.icon->Position();
            step.moved << places[n];
        }
        ++n;
    }
    History.Record(std::move(step));
}

void DesktopScene::SelectAllIcons()
{
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->Tag() == TagIcon && !isThisComputer(*it))
            Selection << (*it)->Name();
    Selection.removeDuplicates();
    HighlightSelection();
}

void DesktopScene::DeleteAllIcons()
{
    // The step keeps one record per icon deleted, nothing of the icons that stay.
    DesktopStep step;
    step.what = QStringLiteral("Delete All Icons");
    int ordinal = 0;
    for (const engine::TGLBaseSceneObject* icon : SceneRoot()->children())
        if (IsSavableObject(icon) && icon->Tag() == TagIcon) {
            if (!isThisComputer(icon))
                step.removed << IconSlot { ordinal, iconRecord(icon) };
            ++ordinal;
        }
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->Tag() == TagIcon && !isThisComputer(*it))
            (*it)->Free();
    History.Record(std::move(step));
}

void DesktopScene::ClearDesktopIcons()
{
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->Tag() == TagIcon)
            (*it)->Free();
}

void DesktopScene::ChangeIconColour(engine::TGLBaseSceneObject* icon, TColor colour)
{
    if (!icon)
        return;
    DesktopStep step;
    step.what = QStringLiteral("Icon Color");
    step.replaces = true;
    const int ordinal = iconOrdinal(icon);
    if (ordinal >= 0)
        step.removed << IconSlot { ordinal, iconRecord(icon) };
    step.thisComputerColourBefore = ThisComputerColour;
    recolour(icon, colour);
    if (ordinal < 0)
        return;
    step.added << IconSlot { ordinal, iconRecord(icon) };
    step.thisComputerColourAfter = ThisComputerColour;
    History.Record(std::move(step));
}

void DesktopScene::recolour(engine::TGLBaseSceneObject* icon, TColor colour)
{
    if (const auto standIn = MissingModels.find(icon->Name()); standIn != MissingModels.end()) {
        standIn->colour = colour;
        standIn->picture.clear();
        Records.SetColour(icon->Name(), colour);
        Records.SetPicture(icon->Name(), QString());
        drawStandInTitle(icon);
        return;
    }
    const QString title = Records.GetTitle(icon->Name());
    Records.SetColour(icon->Name(), colour);
    Titles.colour = colour;
    if (isThisComputer(icon))
        ThisComputerColour = colour;
    ScopedTitleCut cut(Titles, isThisComputer(icon) ? Titles.cut : true, Records.GetMaxTitle(icon->Name()));
    Records.SetPicture(icon->Name(), QString());
    MakeTitleTexture(icon, title, QString());
}

void DesktopScene::ChangeIconPicture(engine::TGLBaseSceneObject* icon, const QString& pictureFile)
{
    if (!icon)
        return;
    if (const auto standIn = MissingModels.find(icon->Name()); standIn != MissingModels.end())
        standIn->picture = pictureFile;
    DesktopStep step;
    step.what = QStringLiteral("Icon Texture");
    step.replaces = true;
    const int ordinal = iconOrdinal(icon);
    if (ordinal >= 0)
        step.removed << IconSlot { ordinal, iconRecord(icon) };
    Records.SetPicture(icon->Name(), pictureFile);
    RefreshIconTitles();
    if (ordinal >= 0) {
        step.added << IconSlot { ordinal, iconRecord(icon) };
        History.Record(std::move(step));
    }
}

// ---- Selection and lighting --------------------------------------------------------------------

bool DesktopScene::IsSelected(const engine::TGLBaseSceneObject* object) const
{
    return object && Selection.contains(object->Name(), Qt::CaseInsensitive);
}

void DesktopScene::HighlightSelection()
{
    for (const QString& name : Selection)
        if (engine::TGLBaseSceneObject* object = FindObject(name))
            setEmission(object, white);
}

void DesktopScene::UnhighlightSelection()
{
    for (const QString& name : Selection)
        if (engine::TGLBaseSceneObject* object = FindObject(name))
            setEmission(object, black);
}

void DesktopScene::ClearHoverHighlights()
{
    for (engine::TGLBaseSceneObject* child : SceneRoot()->children())
        if ((child->Tag() == TagIcon || child->Tag() == TagTaskCube) && !IsSelected(child))
            child->Material().FrontProperties().SetEmission(black);
}

// ---- The desktop file --------------------------------------------------------------------------

DesktopFile DesktopScene::CurrentDesktop() const
{
    DesktopFile desktop;
    if (ScnCamera)
        desktop.cameraPosition = ScnCamera->Position();
    if (CameraTarget)
        desktop.targetPosition = CameraTarget->Position();
    desktop.thisComputerColour = ThisComputerColour;
    desktop.otherProcessesColour = OtherProcessesColour;
    if (auto* thisComputer = FindObject(SceneName::ThisComputer))
        desktop.thisComputerPosition = thisComputer->Position();
    desktop.icons = currentIconRecords();
    return desktop;
}

QList<DesktopIconRecord> DesktopScene::currentIconRecords() const
{
    // The names whose title records changed since the last read (every name when unknown), and
    // their hashes, which the icons' read entries are compared with before any name is touched.
    const std::optional<QStringList> changedNames = m_readAtRecords ? Records.NamesChangedSince(*m_readAtRecords)
                                                                    : std::nullopt;
    std::vector<size_t> changedHashes;
    if (changedNames)
        for (const QString& name : *changedNames)
            changedHashes.push_back(qHash(name));
    std::sort(changedHashes.begin(), changedHashes.end());
    const auto recordChanged = [&](const engine::TGLBaseSceneObject* icon, const ReadIcon& read) {
        if (!changedNames)
            return true;
        if (!std::binary_search(changedHashes.begin(), changedHashes.end(), read.nameHash))
            return false;
        return changedNames->contains(icon->Name().toLower());
    };
    // A stand-in's record lives in MissingModels, which changes beside the counts: read each time.
    const bool standIns = !MissingModels.isEmpty();
    const auto reusable = [&](const engine::TGLBaseSceneObject* icon, const ReadIcon& read) {
        return read.serial == icon->Serial() && read.placeChanges == icon->PlaceChangeCount()
               && !recordChanged(icon, read) && !(standIns && MissingModels.contains(icon->Name()));
    };
    const auto readIcon = [](const engine::TGLBaseSceneObject* icon) {
        return ReadIcon { icon->Serial(), icon->PlaceChangeCount(), qHash(icon->Name().toLower()) };
    };
    const auto savable = [](const engine::TGLBaseSceneObject* object) {
        return object->Tag() == TagIcon && IsSavableObject(object);
    };
    const auto& children = SceneRoot()->children();

    // While the icons keep their order (a move, a new title), each changed record is replaced
    // where it stands.
    size_t at = 0;
    bool sameOrder = true;
    for (const engine::TGLBaseSceneObject* icon : children) {
        if (!savable(icon))
            continue;
        if (at >= m_readIcons.size() || m_readIcons[at].serial != icon->Serial()) {
            sameOrder = false;
            break;
        }
        if (!reusable(icon, m_readIcons[at])) {
            m_readRecords[qsizetype(at)] = iconRecord(icon);
            m_readIcons[at] = readIcon(icon);
        }
        ++at;
    }
    if (sameOrder) {
        // Icons gone from the end.
        m_readRecords.resize(qsizetype(at));
        m_readIcons.resize(at);
    } else {
        // Icons added, gone or in another order: the records of the icons still there are kept.
        std::unordered_map<uint64_t, size_t> before;
        before.reserve(m_readIcons.size());
        for (size_t i = 0; i < m_readIcons.size(); ++i)
            before.emplace(m_readIcons[i].serial, i);
        QList<DesktopIconRecord> records;
        records.reserve(qsizetype(children.size()));
        std::vector<ReadIcon> icons;
        icons.reserve(children.size());
        for (const engine::TGLBaseSceneObject* icon : children) {
            if (!savable(icon))
                continue;
            const auto found = before.find(icon->Serial());
            if (found != before.end() && reusable(icon, m_readIcons[found->second])) {
                records << m_readRecords[qsizetype(found->second)];
                icons.push_back(m_readIcons[found->second]);
            } else {
                records << iconRecord(icon);
                icons.push_back(readIcon(icon));
            }
        }
        m_readRecords = std::move(records);
        m_readIcons = std::move(icons);
    }
    m_readAtRecords = Records.Revision();
    return m_readRecords;
}

DesktopIconRecord DesktopScene::iconRecord(const engine::TGLBaseSceneObject* icon) const
{
    const QString name = icon->Name();
    if (const auto standIn = MissingModels.constFind(name); standIn != MissingModels.constEnd()) {
        DesktopIconRecord r = *standIn;
        r.position = icon->Position();
        return r;
    }
    DesktopIconRecord r;
    // One text per class, shared by every record of it (a save keeps every icon's record).
    const char* const className = icon->ClassName();
    thread_local std::array<std::pair<const char*, QString>, 6> classNames {};
    thread_local size_t replaced = 0;
    const auto known = std::find_if(classNames.begin(), classNames.end(),
                                    [&](const auto& entry) { return entry.first == className; });
    if (known != classNames.end()) {
        r.className = known->second;
    } else {
        r.className = QLatin1String(className);
        classNames[replaced++ % classNames.size()] = { className, r.className };
    }
    r.position = icon->Position();
    r.target = icon->Hint();
    const TitleRecord record = Records.Get(name); // one look-up: a save runs this for every icon
    r.title = record.title;
    r.size = IconSize(icon);
    r.picture = record.picture;
    r.colour = record.colour;
    r.maxTitle = record.maxTitle;
    const IconShape* shape = IconShapeOfObject(icon);
    if (shape)
        shape->read(icon, r);
    if (!shape || shape->code == ShapeModel)
        r.model = record.model;
    // An untitled model icon has no record: its model is the one it was made from.
    if (r.model.isEmpty())
        if (const auto* model = dynamic_cast<const engine::TGLFreeForm*>(icon))
            r.model = model->FileName();
    return r;
}

uint64_t DesktopScene::DesktopRevision() const
{
    // FNV-1a over the counts in file order: an icon added, freed or moved to another place in
    // the order changes the sequence even where the sums would not.
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](uint64_t value) {
        for (int i = 0; i < 8; ++i, value >>= 8) {
            hash ^= value & 0xff;
            hash *= 1099511628211ull;
        }
    };
    mix(Records.Revision());
    mix(uint64_t(uint32_t(ThisComputerColour)));
    mix(uint64_t(uint32_t(OtherProcessesColour)));
    mix(uint64_t(MissingModels.size()));
    for (const engine::TGLBaseSceneObject* object : { static_cast<const engine::TGLBaseSceneObject*>(ScnCamera),
                                                      static_cast<const engine::TGLBaseSceneObject*>(CameraTarget) }) {
        mix(object ? object->Serial() : 0);
        mix(object ? object->PlaceChangeCount() : 0);
    }
    for (const engine::TGLBaseSceneObject* child : SceneRoot()->children()) {
        if (child->Tag() != TagIcon)
            continue;
        mix(child->Serial());
        mix(child->PlaceChangeCount());
    }
    return hash;
}

void DesktopScene::ApplyDesktop(const DesktopFile& desktop, const QString& fileName)
{
    History.Clear(); // the steps' places refer to the desktop that goes (nothing while undoing)
    ForgetPointerObjects();
    Records.Clear();
    ClearDesktopIcons();
    if (ScnCamera)
        ScnCamera->SetPosition(desktop.cameraPosition);
    if (CameraTarget)
        CameraTarget->SetPosition(desktop.targetPosition);
    ThisComputerColour = desktop.thisComputerColour;
    OtherProcessesColour = desktop.otherProcessesColour;

    bool thisComputerMade = false;
    // Where a record starts, for messages about it: "file, line N: ".
    const auto whereIs = [&](qsizetype n) {
        return fileName.isEmpty() || n >= desktop.iconLines.size()
                   ? QString()
                   : QStringLiteral("%1, line %2: ").arg(fileName).arg(desktop.iconLines[n] + 1);
    };
    // The first few icons of each kind of fault are logged one by one, the rest in one line at
    // the end: a desktop of a hundred thousand faulty icons must not make as many log lines.
    IconFaultLog faults;
    for (qsizetype n = 0; n < desktop.icons.size(); ++n)
        if (engine::TGLBaseSceneObject* icon = makeIcon(desktop.icons[n], whereIs(n), &faults);
            icon && isThisComputer(icon))
            thisComputerMade = true;
    const QString in = fileName.isEmpty() ? QString() : QStringLiteral("%1: ").arg(fileName);
    if (OnLogLine && faults.outOfBounds > IconFaultLog::OneByOne)
        OnLogLine(QStringLiteral("%1%2 more icons had a value out of their bounds; they were brought within them")
                      .arg(in)
                      .arg(faults.outOfBounds - IconFaultLog::OneByOne));
    if (OnLogLine && faults.modelsMissing > IconFaultLog::OneByOne)
        OnLogLine(QStringLiteral("%1%2 more model icons have no readable model file; cubes stand in for them")
                      .arg(in)
                      .arg(faults.modelsMissing - IconFaultLog::OneByOne));
    // The position goes to the This Computer the save reads it from (the first of that name, should
    // a damaged file hold two), so the next save writes what was read.
    if (engine::TGLBaseSceneObject* thisComputer = thisComputerMade ? FindObject(SceneName::ThisComputer) : nullptr)
        thisComputer->SetPosition(desktop.thisComputerPosition);
    noteTitlesMade();
    // Read once here, with the load, so that the first save after a click reads only what changed.
    currentIconRecords();
}

engine::TGLBaseSceneObject* DesktopScene::makeIcon(const DesktopIconRecord& r, const QString& where,
                                                   IconFaultLog* faults)
{
    // Without a tally every fault is logged; with one, only the first few of each kind.
    const auto logged = [faults](int IconFaultLog::*count) {
        return !faults || ++(faults->*count) <= IconFaultLog::OneByOne;
    };
    Titles.colour = r.colour;
    Titles.picture = r.picture;
    Titles.maxLength = r.maxTitle;
    const IconShape* shape = IconShapeByClass(r.className);
    if (shape && shape->code == ShapeCube && r.target == QLatin1String(ThisComputerHint)) {
        BuildThisComputer();
        return SceneRoot()->children().back(); // the one just made, whatever else bears its name
    }
    const int code = shape ? shape->code : ShapeModel;
    const QString modelSetting = ModelFile;
    if (code == ShapeModel)
        ModelFile = r.model; // a model icon brings its model file along
    ScopedTitleCut cut(Titles);
    engine::TGLBaseSceneObject* icon = CreateIcon(code, r.title, r.target, r.position, r.size);
    ModelFile = modelSetting;
    if (icon) {
        if (shape)
            shape->apply(icon, r);
        // A value no edit could give (a radius of 0 or 1e30, 10^9 slices) would leave an icon
        // nobody can see or point at, or cost more than the machine has.
        if (engine::BringWithinRanges(*icon) && OnLogLine && logged(&IconFaultLog::outOfBounds))
            OnLogLine(QStringLiteral("%1the icon \"%2\" had a value out of its bounds (a size, a count of "
                                     "slices or an angle); it was brought within them")
                          .arg(where, r.title));
        // An untitled icon given a colour, a picture or a length has a record (a colour change
        // makes one); without it here the next save would write them back as white and none.
        if (r.title.isEmpty() && (r.colour != clWhite || !r.picture.isEmpty() || r.maxTitle != -1))
            MakeTitleTexture(icon, r.title, r.picture);
        return icon;
    }
    if (shape && shape->code == ShapeModel) {
        icon = makeModelStandIn(r);
        if (icon && OnLogLine && logged(&IconFaultLog::modelsMissing))
            OnLogLine(QStringLiteral("%1the model file \"%2\" of the icon \"%3\" %4; a cube stands in for it "
                                     "until the file can be read")
                          .arg(where, r.model, r.title,
                               QFileInfo(r.model).isFile() ? QStringLiteral("cannot be read")
                                                           : QStringLiteral("is missing")));
    }
    return icon;
}

void DesktopScene::LoadDesktopFile(const QString& fileName, bool undoable)
{
    // Read and check the whole file before anything of the desktop in memory goes.
    const std::optional<QStringList> lines = ReadTextLines(fileName);
    if (!lines)
        throw FileFormatError(QStringLiteral("%1: the file cannot be read").arg(fileName));
    const DesktopFile loaded = ParseDesktopFile(*lines, fileName);
    if (!undoable) {
        ApplyDesktop(loaded, fileName);
        return;
    }
    DesktopStep step;
    step.what = QStringLiteral("Reset Desktop");
    step.wholeBefore = CurrentDesktop();
    {
        DesktopHistory::ApplyingScope keep(History); // the history stays
        ApplyDesktop(loaded, fileName);
    }
    step.wholeAfter = CurrentDesktop();
    History.Record(std::move(step));
}

QHash<const engine::TGLBaseSceneObject*, QString> DesktopScene::IconNamesWhenRead() const
{
    // As ApplyDesktop names them: every icon record in CurrentDesktop()'s order takes the next
    // name, but the This Computer cube, which is made under its own.
    QHash<const engine::TGLBaseSceneObject*, QString> names;
    int counter = 0;
    for (const engine::TGLBaseSceneObject* icon : SceneRoot()->children()) {
        if (!IsSavableObject(icon) || icon->Tag() != TagIcon)
            continue;
        const bool standIn = MissingModels.contains(icon->Name());
        if (!standIn && IconShapeOfObject(icon) && IconShapeOfObject(icon)->code == ShapeCube
            && icon->Hint() == QLatin1String(ThisComputerHint))
            continue;
        names.insert(icon, QStringLiteral("Icon%1").arg(++counter));
    }
    return names;
}

void DesktopScene::SaveDesktopFile(const QString& fileName) const
{
    WriteTextLines(fileName, FormatDesktopFile(CurrentDesktop()));
}

QList<std::pair<QString, QStringList>> DesktopScene::animationsAlongside(bool withAnimations) const
{
    // The animations name their icons by the icons' places in the working desktop: written with
    // it, they always match the "ld" the next start reads.
    if (!withAnimations || Animations.FileName().isEmpty())
        return {};
    return { { Animations.FileName(), Animations.FileLines() } };
}

void DesktopScene::SaveDesktopFiles(const QString& fileName, const QStringList& companion, bool withAnimations)
{
    m_writer->Write(fileName, CurrentDesktop(), companion, animationsAlongside(withAnimations));
}

void DesktopScene::SaveDesktopFilesInBackground(const QString& fileName, const QStringList& companion,
                                                bool withAnimations, QObject* context,
                                                std::function<void(const QString&)> failed)
{
    m_writer->WriteInBackground(fileName, CurrentDesktop(), companion, animationsAlongside(withAnimations), context,
                                std::move(failed));
}

// ---- Model icons whose model is missing ---------------------------------------------------------

QString DesktopScene::MissingModelNotice(const QString& name) const
{
    const auto standIn = MissingModels.constFind(name);
    if (standIn == MissingModels.constEnd())
        return QString();
    return QStringLiteral("%1 (model missing: %2)").arg(standIn->title, standIn->model);
}

engine::TGLBaseSceneObject* DesktopScene::makeModelStandIn(const DesktopIconRecord& record)
{
    // The model's size number is its mean extent: a cube of that side takes about its room.
    const float size = record.size > 0.f ? record.size : 0.4f;
    engine::TGLBaseSceneObject* standIn = CreateIcon(ShapeCube, QString(), record.target, record.position, size);
    if (!standIn)
        return nullptr;
    const QString name = standIn->Name();
    MissingModels.insert(name, record);
    drawStandInTitle(standIn);
    // The title record is the icon's own, whatever its face reads.
    Records.SetTitle(name, record.title);
    Records.SetModel(name, record.model);
    return standIn;
}

void DesktopScene::drawStandInTitle(engine::TGLBaseSceneObject* standIn)
{
    const DesktopIconRecord record = MissingModels.value(standIn->Name());
    Titles.colour = record.colour;
    ScopedTitleCut cut(Titles, false);
    MakeTitleTexture(standIn, QStringLiteral("Model missing"), record.picture);
}

// ---- Undo --------------------------------------------------------------------------------------

int DesktopScene::iconOrdinal(const engine::TGLBaseSceneObject* icon) const
{
    int ordinal = 0;
    for (const engine::TGLBaseSceneObject* child : SceneRoot()->children())
        if (IsSavableObject(child) && child->Tag() == TagIcon) {
            if (child == icon)
                return ordinal;
            ++ordinal;
        }
    return -1;
}

engine::TGLBaseSceneObject* DesktopScene::iconAt(int ordinal) const
{
    for (engine::TGLBaseSceneObject* child : SceneRoot()->children())
        if (IsSavableObject(child) && child->Tag() == TagIcon && ordinal-- == 0)
            return child;
    return nullptr;
}

std::vector<int> DesktopScene::iconOrdinals(const std::vector<engine::TGLBaseSceneObject*>& icons, int* count) const
{
    QHash<const engine::TGLBaseSceneObject*, int> ordinalOf;
    ordinalOf.reserve(qsizetype(icons.size()));
    for (const engine::TGLBaseSceneObject* icon : icons)
        ordinalOf.insert(icon, -1);
    int ordinal = 0;
    for (const engine::TGLBaseSceneObject* child : SceneRoot()->children())
        if (IsSavableObject(child) && child->Tag() == TagIcon) {
            if (const auto found = ordinalOf.find(child); found != ordinalOf.end())
                *found = ordinal;
            ++ordinal;
        }
    if (count)
        *count = ordinal;
    std::vector<int> ordinals;
    ordinals.reserve(icons.size());
    for (const engine::TGLBaseSceneObject* icon : icons)
        ordinals.push_back(ordinalOf.value(icon, -1));
    return ordinals;
}

void DesktopScene::DeleteIcon(engine::TGLBaseSceneObject* icon)
{
    if (!icon)
        return;
    DesktopStep step;
    step.what = QStringLiteral("Delete Icon");
    if (const int ordinal = iconOrdinal(icon); ordinal >= 0)
        step.removed << IconSlot { ordinal, iconRecord(icon) };
    icon->Free();
    History.Record(std::move(step));
}

void DesktopScene::ChangeIconTitle(engine::TGLBaseSceneObject* icon, const QString& newTitle, int maxLength,
                                   bool allIcons)
{
    if (!icon)
        return;
    const QString name = icon->Name();
    const QString title = OneLine(newTitle);
    // With "all icons" every icon's length changes: every icon is in the step, before and after.
    std::vector<engine::TGLBaseSceneObject*> changed;
    if (allIcons) {
        for (engine::TGLBaseSceneObject* child : SceneRoot()->children())
            if (child->Tag() == TagIcon)
                changed.push_back(child);
    } else {
        changed.push_back(icon);
    }
    DesktopStep step;
    step.what = QStringLiteral("Icon Title");
    step.replaces = true;
    const std::vector<int> ordinals = iconOrdinals(changed);
    for (size_t i = 0; i < changed.size(); ++i)
        if (ordinals[i] >= 0)
            step.removed << IconSlot { ordinals[i], iconRecord(changed[i]) };
    // An untitled icon has no record, and a record's lines are only ever replaced.
    if (!Records.Has(name)) {
        TitleRecord record;
        record.name = name;
        if (const auto* model = dynamic_cast<const engine::TGLFreeForm*>(icon))
            record.model = model->FileName();
        Records.Append(record);
    }
    // An icon whose model is missing writes back what it was loaded with: keep its new title there.
    if (const auto standIn = MissingModels.find(name); standIn != MissingModels.end()) {
        standIn->title = title;
        standIn->maxTitle = maxLength;
    }
    Titles.colour = Records.GetColour(name);
    Records.SetMaxTitle(name, maxLength);
    Records.SetTitle(name, title);
    if (allIcons) {
        for (engine::TGLBaseSceneObject* child : changed)
            Records.SetMaxTitle(child->Name(), maxLength);
        RefreshIconTitles();
    } else {
        RefreshIconTitle(icon);
    }
    for (size_t i = 0; i < changed.size(); ++i)
        if (ordinals[i] >= 0)
            step.added << IconSlot { ordinals[i], iconRecord(changed[i]) };
    History.Record(std::move(step));
}

void DesktopScene::BeginIconMove(const std::vector<engine::TGLBaseSceneObject*>& objects)
{
    m_moveStart.clear();
    m_moveIconCount = -1;
    if (objects.empty())
        return; // nothing held, nothing to walk for
    // One walk: a click among 100,000 icons begins and ends a drag, and each walk costs ms.
    const std::vector<int> ordinals = iconOrdinals(objects, &m_moveIconCount);
    for (size_t i = 0; i < objects.size(); ++i)
        if (ordinals[i] >= 0)
            m_moveStart.push_back({ ordinals[i], objects[i]->Position(), {} });
    std::sort(m_moveStart.begin(), m_moveStart.end(),
              [](const IconMove& a, const IconMove& b) { return a.ordinal < b.ordinal; });
    m_moveStart.erase(std::unique(m_moveStart.begin(), m_moveStart.end(),
                                  [](const IconMove& a, const IconMove& b) { return a.ordinal == b.ordinal; }),
                      m_moveStart.end());
}

void DesktopScene::EndIconMove()
{
    // Icons made or freed during the drag (a poll does not touch icons; a desktop loaded in a
    // nested event loop does): the places no longer name the same icons, and nothing is kept.
    const int countBefore = std::exchange(m_moveIconCount, -1);
    std::vector<IconMove> start = std::exchange(m_moveStart, {});
    if (start.empty())
        return; // no icon was held: no walk (a click on the floor among 100,000 icons)
    DesktopStep step;
    step.what = QStringLiteral("Move");
    // The moves are in ordinal order: one walk over the icons finds them all, and counts them.
    auto next = start.begin();
    int ordinal = 0;
    for (const engine::TGLBaseSceneObject* child : SceneRoot()->children()) {
        if (child->Tag() != TagIcon || !IsSavableObject(child))
            continue;
        if (next != start.end() && next->ordinal == ordinal) {
            if (child->Position() != next->before) {
                next->after = child->Position();
                step.moved << *next;
            }
            ++next;
        }
        ++ordinal;
    }
    if (ordinal == countBefore)
        History.Record(std::move(step));
}

engine::TGLBaseSceneObject* DesktopScene::remakeIcon(const DesktopIconRecord& record)
{
    // The style chosen for the next new icon stays as it was.
    const TColor colour = Titles.colour;
    const QString picture = Titles.picture;
    const int maxLength = Titles.maxLength;
    engine::TGLBaseSceneObject* icon = makeIcon(record, QString());
    Titles.colour = colour;
    Titles.picture = picture;
    Titles.maxLength = maxLength;
    if (icon && isThisComputer(icon)) {
        // Its record outlives it under its fixed name; the one made anew takes what it held.
        icon->SetPosition(record.position);
        const QString name = icon->Name();
        if (Records.Has(name)) {
            Records.SetTitle(name, record.title);
            Records.SetPicture(name, record.picture);
            Records.SetColour(name, record.colour);
            Records.SetMaxTitle(name, record.maxTitle);
        }
    }
    return icon;
}

std::vector<engine::TGLBaseSceneObject*> DesktopScene::remakeIcons(const QList<IconSlot>& places)
{
    std::vector<engine::TGLBaseSceneObject*> icons;
    icons.reserve(size_t(places.size()));
    for (const IconSlot& place : places)
        icons.push_back(remakeIcon(place.record));
    return icons;
}

void DesktopScene::placeIcons(const QList<IconSlot>& places, const std::vector<engine::TGLBaseSceneObject*>& icons)
{
    if (places.isEmpty())
        return;
    // Made last, in the places' order; one walk puts each before the icon that holds its place,
    // so bringing back a thousand icons costs one pass, not a thousand.
    QSet<const engine::TGLBaseSceneObject*> made;
    for (const engine::TGLBaseSceneObject* icon : icons)
        if (icon)
            made.insert(icon);
    std::vector<engine::TGLBaseSceneObject*> order;
    order.reserve(SceneRoot()->children().size());
    qsizetype next = 0;
    int ordinal = 0;
    const auto placeDue = [&] {
        for (; next < places.size() && places[next].ordinal <= ordinal; ++next)
            if (icons[size_t(next)]) {
                order.push_back(icons[size_t(next)]);
                ++ordinal;
            }
    };
    for (engine::TGLBaseSceneObject* child : SceneRoot()->children()) {
        if (made.contains(child))
            continue;
        if (IsSavableObject(child) && child->Tag() == TagIcon) {
            placeDue();
            ++ordinal;
        }
        order.push_back(child);
    }
    for (; next < places.size(); ++next)
        if (icons[size_t(next)])
            order.push_back(icons[size_t(next)]);
    SceneRoot()->SetChildOrder(order);
}

void DesktopScene::applyStep(const DesktopStep& step, bool forward)
{
    DesktopHistory::ApplyingScope applying(History);
    if (step.wholeBefore && step.wholeAfter) {
        ApplyDesktop(forward ? *step.wholeAfter : *step.wholeBefore);
        return;
    }
    const QList<IconSlot>& going = forward ? step.removed : step.added;
    const QList<IconSlot>& coming = forward ? step.added : step.removed;
    const TColor colour = forward ? step.thisComputerColourAfter : step.thisComputerColourBefore;
    if (colour != -1)
        ThisComputerColour = colour;
    // The icons that go, found in one walk (their ordinals ascend; those made just now are last).
    const std::vector<engine::TGLBaseSceneObject*> before = SceneRoot()->children();
    const std::vector<engine::TGLBaseSceneObject*> made = remakeIcons(coming);
    std::vector<engine::TGLBaseSceneObject*> freed;
    freed.reserve(size_t(going.size()));
    qsizetype next = 0;
    int ordinal = 0;
    for (engine::TGLBaseSceneObject* child : before) {
        if (next == going.size())
            break;
        if (!IsSavableObject(child) || child->Tag() != TagIcon)
            continue;
        if (going[next].ordinal == ordinal) {
            freed.push_back(child);
            ++next;
        }
        ++ordinal;
    }
    // An icon that only changed (a shape, a colour, a title) keeps its animations in the one
    // made anew.
    if (step.replaces && freed.size() == made.size())
        for (size_t n = 0; n < freed.size(); ++n)
            if (made[n])
                Animations.MoveToObject(freed[n], *made[n]);
    for (auto it = freed.rbegin(); it != freed.rend(); ++it)
        (*it)->Free();
    placeIcons(coming, made);
    // The moves are in ordinal order: one walk over the icons finds them all.
    auto move = step.moved.cbegin();
    int place = 0;
    for (engine::TGLBaseSceneObject* child : SceneRoot()->children()) {
        if (move == step.moved.cend())
            break;
        if (!IsSavableObject(child) || child->Tag() != TagIcon)
            continue;
        if (move->ordinal == place) {
            child->SetPosition(forward ? move->after : move->before);
            ++move;
        }
        ++place;
    }
}

bool DesktopScene::Undo()
{
    const DesktopStep* step = History.ToUndo();
    if (!step)
        return false;
    applyStep(*step, false);
    History.Undone();
    return true;
}

bool DesktopScene::Redo()
{
    const DesktopStep* step = History.ToRedo();
    if (!step)
        return false;
    applyStep(*step, true);
    History.Redone();
    return true;
}
