/*
 * Holds the 3D desktop: builds its camera, light, panel, floor and icons, and turns the icons into
 * a DesktopFile and back. An icon is a child of the root tagged TagIcon, with its target in the
 * hint; its title, colour, picture and title length lie in Records under the object's name. Titles
 * is shared drawing state that callers fill before MakeTitleTexture or CreateIcon reads it. A
 * model icon that cannot be made becomes a cube whose record waits in MissingModels. Freed objects
 * are reported to forget, which drops what still refers to them.
 */
#include "shell/scene/desktop_scene.h"

#include "common/atomic_file.h"
#include "common/errors.h"
#include "engine/camera.h"
#include "engine/freeform.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/scene/icon_shapes.h"
#include "shell/scene/icons.h"

#include <QFileInfo>
#include <QMatrix4x4>
#include <algorithm>
#include <cmath>
#include <QObject>

namespace {

const engine::TGLColor white { 1.f, 1.f, 1.f, 1.f };
const engine::TGLColor black { 0.f, 0.f, 0.f, 1.f };

// Both faces are set, so the glow shows from either side. The diffuse colour and the texture are
// untouched, and black emission brings back the plain look.
void setEmission(engine::TGLBaseSceneObject* object, const engine::TGLColor& colour)
{
    object->Material().FrontProperties().SetEmission(colour);
    object->Material().BackProperties().SetEmission(colour);
}

// The hint decides, not the object's name, so the cube is recognised by the same text that is
// saved as its target.
bool isThisComputer(const engine::TGLBaseSceneObject* object)
{
    return object->Hint() == QLatin1String(ThisComputerHint);
}

} // namespace

DesktopScene::DesktopScene(QString userFolder)
    : GLD(new engine::TGLScene()), m_userFolder(std::move(userFolder))
{
    // Icons are freed from several methods here and may go with their parents, so the clean-up
    // hangs on the scene's signal and not on each caller. The lambda holds this, which is why the
    // connection is kept for the destructor.
    m_freed = QObject::connect(GLD, &engine::TGLScene::objectFreed,
                               [this](engine::TGLBaseSceneObject* object) { forget(object); });
}

DesktopScene::~DesktopScene()
{
    // Cut the connection before the scene goes; otherwise objects freed along with it would still
    // reach forget and OnObjectFreed while this desktop is being destroyed.
    QObject::disconnect(m_freed);
    delete GLD;
}

engine::TGLBaseSceneObject* DesktopScene::SceneRoot() const { return GLD->root(); }

engine::TGLBaseSceneObject* DesktopScene::FindObject(const QString& name) const
{
    return GLD->FindSceneObject(name);
}

void DesktopScene::forget(engine::TGLBaseSceneObject* object)
{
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
    // The outside handler comes last, when the members here no longer point to the object.
    if (OnObjectFreed)
        OnObjectFreed(object);
}

// Drops the two pointers and frees nothing; the objects stay in the scene.
void DesktopScene::ForgetPointerObjects()
{
    HoverObject = nullptr;
    MenuObject = nullptr;
}

// ---- The fixed scene ---------------------------------------------------------------------------

void DesktopScene::BuildCameraAndLight()
{
    // An unseen point for the camera to look at. It is made before the camera, which takes it as
    // its target below, and its position is saved with the desktop beside the camera's own.
    CameraTarget = SceneRoot()->AddNewChild<engine::TGLDummyCube>();
    CameraTarget->SetName(QStringLiteral("CameraTarget"));
    CameraTarget->SetPosition(-0.0426f, 0.f, -6.9302f);
    CameraTarget->SetCubeSize(1.f);
    CameraTarget->SetVisible(false);

    ScnCamera = GLD->cameras()->AddNewChild<engine::TGLCamera>();
    ScnCamera->SetName(QStringLiteral("ScnCamera"));
    ScnCamera->SetCameraStyle(engine::csPerspective);
    ScnCamera->SetFocalLength(120.f);
    ScnCamera->SetNearPlaneBias(1.f);
    ScnCamera->SetPosition(-0.1211f, 3.6882f, 3.8533f);
    ScnCamera->SetSceneScale(1.f);
    ScnCamera->SetTargetObject(CameraTarget);

    ScnLight = SceneRoot()->AddNewChild<engine::TGLLightSource>();
    ScnLight->SetName(QStringLiteral("ScnLight"));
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

    // The panel, the floor and the This Computer cube take their sizes and places from these
    // values, so this method has to run before the methods that build them.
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

// Returns an empty text when the records were taken over, and also when the file could not be
// read, which counts as having no records yet. A fault in the lines leaves them unused and gives a
// message for the user. FixedObjects is emptied as well, so this must come before BuildStartPanel
// and BuildFloor, which add their names to it.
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

void DesktopScene::SaveTitleRecords() const { Records.SaveToFile(m_userFolder + QLatin1String("stcEng.dll")); }

void DesktopScene::MakeTitleTexture(engine::TGLBaseSceneObject* object, const QString& title, const QString& picture)
{
    ::MakeTitleTexture(object, title, picture, Titles, Records, PanelWidth);
}

void DesktopScene::BuildStartPanel()
{
    auto* panel = SceneRoot()->AddNewChild<engine::TGLCube>();
    panel->SetName(QStringLiteral("SPanel"));
    panel->SetWidth(PanelWidth - PanelWidth / 7.f);
    panel->SetHeight(PanelHeight);
    panel->SetDepth(PanelDepth);
    panel->SetPosition(PanelWidth / 14.f, 0.1f, 0.f);
    panel->Material().FrontProperties().SetDiffuse({ 0.f, 0.f, 0.f, 1.f });
    panel->SetVisible(true);
    FixedObjects << panel->Name();

    auto* button = panel->AddNewChild<engine::TGLCube>();
    button->SetName(QStringLiteral("SButton"));
    button->SetWidth(PanelWidth / 7.f);
    button->SetHeight(PanelHeight);
    button->SetDepth(PanelDepth);
    button->SetPosition(-PanelWidth / 2.f, 0.f, 0.f);
    Titles.colour = QColorToColor(QColor(196, 255, 255));
    MakeTitleTexture(button, QStringLiteral("Start"), QString());
    FixedObjects << button->Name();
    // Comes last because it looks both cubes up by name; without them, or without a camera, it
    // does nothing.
    KeepStartPanelInView();
}

// Finds how wide and how high the view must at least be to hold the panel and the button, from the
// camera's place at the time of the call. Each corner is taken into camera space, where the ratio
// of its sideways distance to its depth is the tangent of the angle to it. A corner seen at x -2
// and z -4 gives 0.5, and if that is the largest, the camera gets 0.515 as its horizontal minimum.
void DesktopScene::KeepStartPanelInView()
{
    auto* panel = dynamic_cast<engine::TGLCube*>(FindObject(QStringLiteral("SPanel")));
    auto* button = dynamic_cast<engine::TGLCube*>(FindObject(QStringLiteral("SButton")));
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
                    // The height runs from the floor to PanelFullHeight, not over the cube's own
                    // height, so room is kept for more than the flat panel: 0.8 and not 0.2 with
                    // the initial sizes.
                    const QVector3D corner(centre.x() + dx * cube->Width(), y, centre.z() + dz * cube->Depth());
                    const QVector3D seen = view.map(corner);
                    // The camera looks along negative z. A corner beside or behind it would divide
                    // by nearly zero or give a ratio of the wrong sign, so it is left out.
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
    floor->SetName(QStringLiteral("app_floor"));
    floor->SetWidth(PanelWidth);
    floor->SetHeight(8.8f);
    // With the initial sizes the centre lies at -3.5 - 0.8 = -4.3. ArrangeIcons starts its grid
    // from this position and the floor's size, so a change here moves the icons too.
    floor->SetPosition(0.f, 0.f, -(floor->Width() / 2.f) - PanelDepth);
    // The plane is made upright; the quarter turn lays it flat, so that its height runs along z.
    floor->SetPitchAngle(90.f);
    floor->SetVisible(true);
    floor->Material().SetFaceCulling(engine::fcNoCull);
    Titles.colour = clTeal;
    MakeTitleTexture(floor, QString(), QString());
    FixedObjects << floor->Name();
}

// ApplyDesktop calls this for the cube's record, after setting ThisComputerColour and before
// giving the cube its saved position. The name is fixed, so the cube takes no number from
// IconCounter.
void DesktopScene::BuildThisComputer()
{
    auto* cube = SceneRoot()->AddNewChild<engine::TGLCube>();
    cube->SetName(QStringLiteral("ThisComp"));
    cube->SetVisible(true);
    cube->SetWidth(1.5f);
    cube->SetHeight(0.5f);
    cube->SetDepth(0.5f);
    float floorHeight = 8.8f;
    if (auto* floor = dynamic_cast<engine::TGLPlane*>(FindObject(QStringLiteral("app_floor"))))
        floorHeight = floor->Height();
    // With a PanelWidth of 7 and a floor of 8.8 this is x -2.65, y 0.25 and z -7.6. The cube is
    // 1.5 wide and 0.5 high, so its left side is 0.1 inside the floor's edge and it stands on y 0.
    cube->SetPosition(-PanelWidth / 2.f + 0.75f + 0.1f, 0.25f, 1.2f - floorHeight);
    cube->SetTag(TagIcon);
    cube->SetHint(QLatin1String(ThisComputerHint));
    // A negative colour means none was chosen. The default is stored and not just drawn, so that
    // CurrentDesktop saves the colour that is seen.
    if (ThisComputerColour <= -1)
        ThisComputerColour = clRed;
    Titles.colour = ThisComputerColour;
    MakeTitleTexture(cube, QStringLiteral("This Computer"), QString());
    // The colour is shared with whatever is drawn next, so it goes back to white here.
    Titles.colour = clWhite;
}

void DesktopScene::SkyDomeFirst()
{
    engine::TGLBaseSceneObject* sky = FindObject(QStringLiteral("SkyEffect"));
    if (!sky || sky->Parent() != SceneRoot())
        return;
    // As many steps as there are children bring the sky to the front of the order from any place
    // in it, without having to know its index.
    for (int i = 0; i < SceneRoot()->Count(); ++i)
        sky->MoveUp();
}

// ---- Icons -------------------------------------------------------------------------------------

QString DesktopScene::NextIconName()
{
    // The counter is raised first and is not lowered when an icon is freed, so in ChangeIconShape
    // the old icon and its replacement have different names, and different records, while both
    // exist.
    ++IconCounter;
    return QStringLiteral("Icon%1").arg(IconCounter);
}

// The common way to an icon, whether new, reshaped or read from a file. Colour, picture and title
// length are not parameters: the caller sets them in Titles first, and ModelFile too for a model.
// Null comes back for a target with a line break, an unknown shape code, or a shape that cannot be
// made; no name has been used up by then.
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
    // The name has to be set before the title is drawn, as the records below are kept under it.
    object->SetName(NextIconName());
    object->SetPosition(position);
    object->SetVisible(true);
    object->SetHint(file);
    object->SetTag(TagIcon);
    // An empty title leaves the icon without a texture and without a record. ApplyDesktop and
    // makeModelStandIn count on this and draw the face themselves where it is needed.
    if (!title.isEmpty()) {
        MakeTitleTexture(object, OneLine(title), Titles.picture);
        if (shapeCode == ShapeModel)
            Records.SetModel(object->Name(), ModelFile);
    }
    return object;
}

// Puts a cube with sides of 0.4 above the floor's centre, or above the origin when there is no
// floor. Each call uses the same spot, so icons made one after another overlap until they are
// moved. The picture is whatever Titles.picture holds at the time, and the colour stays in Titles
// afterwards.
engine::TGLBaseSceneObject* DesktopScene::CreateNewIcon(const QString& title, const QString& file, TColor colour)
{
    engine::TGLBaseSceneObject* floor = FindObject(QStringLiteral("app_floor"));
    const QVector3D position = floor ? QVector3D(floor->Position().x(), 0.4f, floor->Position().z())
                                     : QVector3D(0.f, 0.4f, 0.f);
    Titles.colour = colour;
    ScopedTitleCut cut(Titles, true, 5);
    return CreateIcon(ShapeCube, title, file, position, 0.4f);
}

// Draws the face again from the icon's record. The shared Titles.colour is set to this icon's
// colour and not put back, so code that draws afterwards must set its own.
void DesktopScene::RefreshIconTitle(engine::TGLBaseSceneObject* object)
{
    if (!object || object->Tag() != TagIcon)
        return;
    const QString name = object->Name();
    if (MissingModels.contains(name)) {
        drawStandInTitle(object);
        return;
    }
    Titles.colour = Records.GetColour(name);
    Titles.maxLength = Records.GetMaxTitle(name);
    // Titles are cut to their length except on This Computer, whose wide cube shows the whole
    // text.
    ScopedTitleCut cut(Titles, !isThisComputer(object));
    MakeTitleTexture(object, Records.GetTitle(name), Records.GetPicture(name));
}

void DesktopScene::RefreshIconTitles()
{
    // A copy: rendering titles does not change the tree, but stay safe against handlers that do.
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (engine::TGLBaseSceneObject* child : children)
        if (child->Tag() == TagIcon)
            RefreshIconTitle(child);
}

// A shape cannot be changed in place, so a new icon is made with the old one's data and the old
// one is freed last. On success the caller's pointer is dead and the icon has a new name; the old
// name leaves Selection by way of forget. False means that nothing was replaced.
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
    // Put back before the result is checked, so a failed change leaves the settings for the next
    // new icon as they were too.
    Titles.colour = nextColour;
    Titles.picture = nextPicture;
    if (!made)
        return false; // the new shape could not be made (no model): keep the icon as it is
    // Must come before Free, which leads through forget to Animations.ObjectFreed and would drop
    // the animations instead of handing them on.
    Animations.MoveToObject(object, *made);
    object->Free();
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
        // A size of 0.4 gives a box reaching 0.2 to each side of the position.
        const float half = IconSize(icon) / 2.f;
        box.add(icon->Position() - QVector3D(half, half, half));
        box.add(icon->Position() + QVector3D(half, half, half));
        return box;
    }
    const QMatrix4x4 matrix = icon->LocalMatrix();
    // All eight corners are needed, because after a turn any of them may be the outermost. A
    // square with sides of 2 turned by 45 degrees is about 2.83 wide, yet two of its opposite
    // corners then share the same x and would give a width of 0.
    for (int corner = 0; corner < 8; ++corner)
        box.add(matrix.map(local.corner(corner)));
    return box;
}

} // namespace

// Works in three passes: measure the icons, give each an x and a row, then place the rows in z
// once their depths are known. The order is that of the root's children, and heights are kept.
// This Computer stays where it is, and without a floor nothing moves.
void DesktopScene::ArrangeIcons()
{
    auto* floor = dynamic_cast<engine::TGLPlane*>(FindObject(QStringLiteral("app_floor")));
    engine::TGLBaseSceneObject* thisComputer = FindObject(QStringLiteral("ThisComp"));
    if (!floor)
        return;
    // The first centre lies on the floor's left edge, at -3.5 for a floor 7 wide around x 0. With
    // the initial sizes and This Computer where it is built, z0 is -4.3 - 8.8 - 0.8 + 7.6 + 0.2 =
    // -6.1.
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
        // The offset matters for shapes whose origin is not in the middle of their box: cells are
        // laid out by box centres, while SetPosition wants the origin.
        cells.push_back({ icon, icon->Position() - box.center(), box.size().x() + gap, box.size().z() + gap, 0.f, 0 });
    }
    std::vector<float> rowDepths;
    for (size_t i = 0; i < cells.size(); ++i) {
        Cell& cell = cells[i];
        if (i == 0) {
            cell.x = x0;
        } else {
            const Cell& before = cells[i - 1];
            // Neighbouring centres are half of each cell's width apart. Plain cubes of 0.4 have
            // cells of 0.6 and stand at -3.5, -2.9 and so on to 3.1; the thirteenth would be at
            // 3.7, beyond 3.5, and opens a new row. Next to a cell of 1.2 the step would be 0.9.
            // The first icon of a row is placed without this test, so a very wide one cannot wrap
            // forever.
            cell.x = before.x + (before.width + cell.width) / 2.f;
            cell.row = before.row;
            if (cell.x > right) {
                cell.x = x0;
                ++cell.row;
            }
        }
        // The row number grows by at most one from cell to cell, so a single new entry is enough
        // to keep the index below valid.
        if (size_t(cell.row) == rowDepths.size())
            rowDepths.push_back(0.f);
        rowDepths[size_t(cell.row)] = std::max(rowDepths[size_t(cell.row)], cell.depth);
    }
    std::vector<float> rowZ(rowDepths.size(), z0);
    // Half of both depths keeps the deepest icons of two rows apart. Rows of 0.6 starting at -6.1
    // go on at -5.5 and -4.9, towards the start panel.
    for (size_t r = 1; r < rowZ.size(); ++r)
        rowZ[r] = rowZ[r - 1] + (rowDepths[r - 1] + rowDepths[r]) / 2.f;
    for (const Cell& cell : cells)
        cell.icon->SetPosition(cell.x + cell.offset.x(), cell.icon->Position().y(),
                               rowZ[size_t(cell.row)] + cell.offset.z());
}

void DesktopScene::SelectAllIcons()
{
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->Tag() == TagIcon && !isThisComputer(*it))
            Selection << (*it)->Name();
    // Icons that were selected before the call are added a second time above. The first entry of
    // each name stays, so they keep their place in the list.
    Selection.removeDuplicates();
    HighlightSelection();
}

void DesktopScene::DeleteAllIcons()
{
    // A copy is walked because Free takes the icon out of the root's own list. Selection and
    // MissingModels are cleaned by forget as each one goes.
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->Tag() == TagIcon && !isThisComputer(*it))
            (*it)->Free();
}

// Unlike DeleteAllIcons this takes This Computer too, since ApplyDesktop builds it anew from its
// record in the file.
void DesktopScene::ClearDesktopIcons()
{
    const std::vector<engine::TGLBaseSceneObject*> children = SceneRoot()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->Tag() == TagIcon)
            (*it)->Free();
}

// A colour takes the place of a picture, so the picture is cleared in the record and the face is
// drawn without one.
void DesktopScene::ChangeIconColour(engine::TGLBaseSceneObject* icon, TColor colour)
{
    if (!icon)
        return;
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
    // This Computer's colour is also a field of its own in the desktop file, and BuildThisComputer
    // draws from it.
    if (isThisComputer(icon))
        ThisComputerColour = colour;
    ScopedTitleCut cut(Titles, isThisComputer(icon) ? Titles.cut : true, Records.GetMaxTitle(icon->Name()));
    Records.SetPicture(icon->Name(), QString());
    MakeTitleTexture(icon, title, QString());
}

// Only the record changes before the redraw, which reads the picture back from it; the icon's
// colour stays stored. The redraw goes over the faces of all icons, not just this one.
void DesktopScene::ChangeIconPicture(engine::TGLBaseSceneObject* icon, const QString& pictureFile)
{
    if (!icon)
        return;
    if (const auto standIn = MissingModels.find(icon->Name()); standIn != MissingModels.end())
        standIn->picture = pictureFile;
    Records.SetPicture(icon->Name(), pictureFile);
    RefreshIconTitles();
}

// ---- Selection and lighting --------------------------------------------------------------------

bool DesktopScene::IsSelected(const engine::TGLBaseSceneObject* object) const
{
    return object && Selection.contains(object->Name(), Qt::CaseInsensitive);
}

void DesktopScene::HighlightSelection()
{
    // Selection holds names and not pointers, so a name whose object cannot be found is passed
    // over.
    for (const QString& name : Selection)
        if (engine::TGLBaseSceneObject* object = FindObject(name))
            setEmission(object, white);
}

// Goes by the names in Selection, so it must be called before the list is changed; an icon taken
// off first would stay lit.
void DesktopScene::UnhighlightSelection()
{
    for (const QString& name : Selection)
        if (engine::TGLBaseSceneObject* object = FindObject(name))
            setEmission(object, black);
}

// Selected icons are passed over, so that moving the pointer away does not put out their
// highlight.
void DesktopScene::ClearHoverHighlights()
{
    for (engine::TGLBaseSceneObject* child : SceneRoot()->children())
        if ((child->Tag() == TagIcon || child->Tag() == TagTaskCube) && !IsSelected(child))
            child->Material().FrontProperties().SetEmission(black);
}

// ---- The desktop file --------------------------------------------------------------------------

DesktopFile DesktopScene::CurrentDesktop() const
{
    // Takes the icons in the order of the root's children, which becomes their order in the file
    // and again on the desktop when it is read. A camera or target that is gone leaves the default
    // position of DesktopFile.
    DesktopFile desktop;
    if (ScnCamera)
        desktop.cameraPosition = ScnCamera->Position();
    if (CameraTarget)
        desktop.targetPosition = CameraTarget->Position();
    desktop.thisComputerColour = ThisComputerColour;
    desktop.otherProcessesColour = OtherProcessesColour;
    if (auto* thisComputer = FindObject(QStringLiteral("ThisComp")))
        desktop.thisComputerPosition = thisComputer->Position();
    for (const engine::TGLBaseSceneObject* icon : SceneRoot()->children()) {
        if (!IsSavableObject(icon) || icon->Tag() != TagIcon)
            continue;
        const QString name = icon->Name();
        if (const auto standIn = MissingModels.constFind(name); standIn != MissingModels.constEnd()) {
            DesktopIconRecord r = *standIn;
            r.position = icon->Position();
            desktop.icons << r;
            continue;
        }
        DesktopIconRecord r;
        r.className = QLatin1String(icon->ClassName());
        r.position = icon->Position();
        r.target = icon->Hint();
        r.title = Records.GetTitle(name);
        r.size = IconSize(icon);
        r.picture = Records.GetPicture(name);
        r.colour = Records.GetColour(name);
        r.maxTitle = Records.GetMaxTitle(name);
        // Values particular to a shape are added by its own reader, the counterpart of the apply
        // call in ApplyDesktop.
        const IconShape* shape = IconShapeOfObject(icon);
        if (shape)
            shape->read(icon, r);
        if (!shape || shape->code == ShapeModel)
            r.model = Records.GetModel(name);
        // An untitled model icon has no record: its model is the one it was made from.
        if (r.model.isEmpty())
            if (const auto* model = dynamic_cast<const engine::TGLFreeForm*>(icon))
                r.model = model->FileName();
        desktop.icons << r;
    }
    return desktop;
}

// Gives a number to compare with an earlier one, so that a change can be noticed without building
// and formatting the whole desktop. It has no meaning beyond being the same or different.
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
    // The step through 32 bits keeps a negative colour from filling the upper half with ones: -1
    // is mixed as 4294967295.
    mix(uint64_t(uint32_t(ThisComputerColour)));
    mix(uint64_t(uint32_t(OtherProcessesColour)));
    mix(uint64_t(MissingModels.size()));
    for (const engine::TGLBaseSceneObject* object :
         { static_cast<const engine::TGLBaseSceneObject*>(ScnCamera), static_cast<const engine::TGLBaseSceneObject*>(CameraTarget) }) {
        // A missing camera or target still adds two numbers, so its loss changes the result and
        // the sequence keeps its layout.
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

// Replaces the desktop in memory and does not turn back, so the data must have been checked
// beforehand. Records and icons go first, and then each icon record is made through CreateIcon,
// with Titles and ModelFile set to its values.
void DesktopScene::ApplyDesktop(const DesktopFile& desktop, const QString& fileName)
{
    ForgetPointerObjects();
    Records.Clear();
    ClearDesktopIcons();
    if (ScnCamera)
        ScnCamera->SetPosition(desktop.cameraPosition);
    if (CameraTarget)
        CameraTarget->SetPosition(desktop.targetPosition);
    ThisComputerColour = desktop.thisComputerColour;
    OtherProcessesColour = desktop.otherProcessesColour;

    // Model records overwrite ModelFile in the loop; the user's own setting is put back after it.
    const QString modelSetting = ModelFile;
    engine::TGLBaseSceneObject* thisComputer = nullptr;
    // Where a record starts, for messages about it: "file, line N: ".
    const auto whereIs = [&](qsizetype n) {
        return fileName.isEmpty() || n >= desktop.iconLines.size()
            ? QString()
            : QStringLiteral("%1, line %2: ").arg(fileName).arg(desktop.iconLines[n] + 1);
    };
    for (qsizetype n = 0; n < desktop.icons.size(); ++n) {
        const DesktopIconRecord& r = desktop.icons[n];
        Titles.colour = r.colour;
        Titles.picture = r.picture;
        Titles.maxLength = r.maxTitle;
        const IconShape* shape = IconShapeByClass(r.className);
        // This Computer is saved among the icons but is not made by CreateIcon. Its position comes
        // from a field of its own after the loop, as building it puts it at the standard place.
        if (shape && shape->code == ShapeCube && r.target == QLatin1String(ThisComputerHint)) {
            BuildThisComputer();
            thisComputer = FindObject(QStringLiteral("ThisComp"));
            continue;
        }
        // A class name without a known shape is tried as a model made from r.model; there are then
        // no values of a shape to apply.
        const int code = shape ? shape->code : ShapeModel;
        if (code == ShapeModel)
            ModelFile = r.model; // a model icon brings its model file along
        ScopedTitleCut cut(Titles);
        if (engine::TGLBaseSceneObject* icon = CreateIcon(code, r.title, r.target, r.position, r.size)) {
            // The shape's values go in before the range check, because they are what it has to
            // look at. The check is the first part of its condition, so values are corrected even
            // when nobody listens for log lines.
            if (shape)
                shape->apply(icon, r);
            // A value no edit could give (a radius of 0 or 1e30, 10^9 slices) would leave an icon
            // nobody can see or point at, or cost more than the machine has.
            if (engine::BringWithinRanges(*icon) && OnLogLine)
                OnLogLine(QStringLiteral("%1the icon \"%2\" had a value out of its bounds (a size, a count of "
                                         "slices or an angle); it was brought within them")
                              .arg(whereIs(n), r.title));
            // An untitled icon given a colour, a picture or a length has a record (a colour change
            // makes one); without it here the next save would write them back as white and none.
            if (r.title.isEmpty() && (r.colour != clWhite || !r.picture.isEmpty() || r.maxTitle != -1))
                MakeTitleTexture(icon, r.title, r.picture);
        } else if (shape && shape->code == ShapeModel && makeModelStandIn(r) && OnLogLine) {
            OnLogLine(QStringLiteral("%1the model file \"%2\" of the icon \"%3\" %4; a cube stands in for it "
                                     "until the file can be read")
                          .arg(whereIs(n), r.model, r.title,
                               QFileInfo(r.model).isFile() ? QStringLiteral("cannot be read")
                                                           : QStringLiteral("is missing")));
        }
    }
    ModelFile = modelSetting;
    if (thisComputer)
        thisComputer->SetPosition(desktop.thisComputerPosition);
}

void DesktopScene::LoadDesktopFile(const QString& fileName)
{
    // Read and check the whole file before anything of the desktop in memory goes.
    const std::optional<QStringList> lines = ReadTextLines(fileName);
    if (!lines)
        throw FileFormatError(QStringLiteral("%1: the file cannot be read").arg(fileName));
    ApplyDesktop(ParseDesktopFile(*lines, fileName), fileName);
}

// Foretells the names a saved desktop will have when it is read with the counter at 0. If the
// icons are now Icon7 and Icon9, in that order, they map to Icon1 and Icon2. It must pass over and
// count the same icons as CurrentDesktop and ApplyDesktop, so a change to one of them belongs in
// all three.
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
    // The title is left empty on purpose, so that CreateIcon does not draw the real one on the
    // cube.
    engine::TGLBaseSceneObject* standIn = CreateIcon(ShapeCube, QString(), record.target, record.position, size);
    if (!standIn)
        return nullptr;
    const QString name = standIn->Name();
    // Has to come before the drawing, which takes its colour and picture from this entry. The real
    // title and model are written after the drawing, so they are what the title record ends up
    // with.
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
    // Cutting is off because the notice has 13 characters and a title length such as 5 would leave
    // it unreadable.
    ScopedTitleCut cut(Titles, false);
    MakeTitleTexture(standIn, QStringLiteral("Model missing"), record.picture);
}
