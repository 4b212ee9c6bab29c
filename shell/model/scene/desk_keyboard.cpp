/*
 * Turns key presses into commands and carries out those that concern the highlighted icon. Move
 * flattens the icons' positions onto the floor, lets NearestPlace or NearestInDirection choose an
 * index among them, and passes that icon to Highlight. Highlight writes the scene's HoverObject
 * and MenuObject, and Open, Menu and Deletable start from the same HoverObject through
 * Highlighted. The highlight itself is therefore kept in the scene, and the only state kept here
 * is the icon last titled by the keys.
 */
#include "shell/model/scene/desk_keyboard.h"

#include "engine/camera.h"
#include "engine/scene.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icons.h"
#include "shell/model/scene/titles.h"

#include <cmath>

namespace {

const engine::TGLColor white { 1.f, 1.f, 1.f, 1.f };
const engine::TGLColor black { 0.f, 0.f, 0.f, 1.f };

// Drops the height, so a tall icon and a flat one compare by where they stand. The result's y
// holds the scene's z.
QVector2D onFloor(const QVector3D& v)
{
    return { v.x(), v.z() };
}

// The icons come in the order of the root's children, which is the index order that settles ties
// and stacked icons.
std::vector<engine::TGLBaseSceneObject*> desktopIcons(const DesktopScene& scene)
{
    std::vector<engine::TGLBaseSceneObject*> icons;
    for (engine::TGLBaseSceneObject* child : scene.SceneRoot()->children())
        if (child->Tag() == TagIcon)
            icons.push_back(child);
    return icons;
}

} // namespace

DeskCommand DeskCommandFor(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::MetaModifier);
    if (alt)
        return DeskCommand::None; // Alt and the logo key belong to the window manager
    // With Ctrl held every key is settled in this switch, so Ctrl+Left gives None instead of
    // reaching the arrows below.
    if (ctrl) {
        switch (key) {
        case Qt::Key_A: return shift ? DeskCommand::None : DeskCommand::SelectAll;
        case Qt::Key_Z: return shift ? DeskCommand::Redo : DeskCommand::Undo;
        case Qt::Key_Y: return shift ? DeskCommand::None : DeskCommand::Redo;
        default: return DeskCommand::None;
        }
    }
    switch (key) {
    case Qt::Key_Left: return DeskCommand::MoveLeft;
    case Qt::Key_Right: return DeskCommand::MoveRight;
    case Qt::Key_Up: return DeskCommand::MoveUp;
    case Qt::Key_Down: return DeskCommand::MoveDown;
    case Qt::Key_Return:
    case Qt::Key_Enter: return DeskCommand::Open;
    case Qt::Key_Delete: return shift ? DeskCommand::None : DeskCommand::Delete;
    case Qt::Key_F2: return shift ? DeskCommand::None : DeskCommand::Rename;
    case Qt::Key_Menu: return DeskCommand::Menu;
    case Qt::Key_F10: return shift ? DeskCommand::Menu : DeskCommand::None; // F10 alone shows the taskbar
    default: return DeskCommand::None;
    }
}

int NearestInDirection(const std::vector<QVector2D>& places, int from, DeskDirection direction, QVector2D right,
                       QVector2D forward)
{
    // The sign is tested before the cast, and an empty list ends here too, so places[from] below
    // is always a valid index.
    if (from < 0 || size_t(from) >= places.size())
        return -1;
    // Only the size of the sideways part is used later, so aside needs no sign: Left and Right
    // both take forward.
    QVector2D ahead = forward, aside = right;
    switch (direction) {
    case DeskDirection::Up: break;
    case DeskDirection::Down: ahead = -forward; break;
    case DeskDirection::Right: ahead = right, aside = forward; break;
    case DeskDirection::Left: ahead = -right, aside = forward; break;
    }
    constexpr float epsilon = 1e-4f; // places closer than this along the line count as level
    // Icons standing on one spot (new icons all start at the floor's centre) are reached one by
    // one in their drawing order: right and down go to the next, left and up to the previous.
    const bool onward = direction == DeskDirection::Right || direction == DeskDirection::Down;
    int stacked = -1;
    // Going onward the first match is kept; going back each later match replaces the one before.
    // With places 0 to 3 on one spot and from = 2, Right gives 3 and Left gives 1.
    for (size_t i = 0; i < places.size(); ++i)
        if ((places[i] - places[size_t(from)]).length() <= epsilon && (onward ? int(i) > from : int(i) < from)
            && (stacked < 0 || !onward))
            stacked = int(i);
    if (stacked >= 0)
        return stacked;
    int inCone = -1, offLine = -1;
    float coneDistance = 0, coneAside = 0, offScore = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        if (int(i) == from)
            continue;
        const QVector2D d = places[i] - places[size_t(from)];
        const float along = QVector2D::dotProduct(d, ahead);
        const float across = std::abs(QVector2D::dotProduct(d, aside));
        // Written as a negation so that a NaN distance is skipped as well.
        if (!(along > epsilon))
            continue;
        // Sideways no more than ahead is the 45 degree limit. A place 2 ahead and 1 aside is
        // inside; one 1 ahead and 2 aside is outside and scores 1 + 2 x 2 = 5.
        if (across <= along) {
            const float distance = d.length();
            // Distances within epsilon count as a tie, so rounding does not decide between icons
            // on an even grid; then the smaller sideways part wins.
            if (inCone < 0 || distance < coneDistance - epsilon
                || (distance < coneDistance + epsilon && across < coneAside - epsilon)) {
                inCone = int(i);
                coneDistance = distance;
                coneAside = across;
            }
        } else if (const float score = along + 2 * across; offLine < 0 || score < offScore - epsilon) {
            offLine = int(i);
            offScore = score;
        }
    }
    // Any place inside the limit beats all those outside it, even when one outside is much nearer.
    return inCone >= 0 ? inCone : offLine;
}

int NearestPlace(const std::vector<QVector2D>& places, QVector2D point)
{
    int best = -1;
    float bestDistance = 0;
    // Squared lengths rank the places just as lengths would, without the root.
    for (size_t i = 0; i < places.size(); ++i)
        if (const float distance = (places[i] - point).lengthSquared(); best < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    return best;
}

DeskKeyboard::DeskKeyboard(DesktopScene& scene) : m_scene(scene) {}

engine::TGLBaseSceneObject* DeskKeyboard::Highlighted() const
{
    // HoverObject is not bound to be an icon, hence the test of its tag.
    engine::TGLBaseSceneObject* hover = m_scene.HoverObject;
    return hover && hover->Tag() == TagIcon ? hover : nullptr;
}

PointerResult DeskKeyboard::Move(DeskDirection direction)
{
    // icons and places share their indexes, so an index found in places picks the icon directly.
    const std::vector<engine::TGLBaseSceneObject*> icons = desktopIcons(m_scene);
    std::vector<QVector2D> places;
    places.reserve(icons.size());
    for (engine::TGLBaseSceneObject* icon : icons)
        places.push_back(onFloor(icon->AbsolutePosition()));
    engine::TGLBaseSceneObject* current = Highlighted();
    int next = -1;
    if (!current) {
        // Without a camera the search starts from the scene's origin.
        const QVector3D centre = m_scene.ScnCamera ? m_scene.ScnCamera->TargetPoint() : QVector3D();
        next = NearestPlace(places, onFloor(centre));
    } else if (m_scene.ScnCamera) {
        const QVector3D right = m_scene.ScnCamera->ScreenDeltaToVectorXZ(1, 0, 1);
        const QVector3D forward = m_scene.ScnCamera->ScreenDeltaToVectorXZ(0, 1, 1);
        // A hovered icon that is not among the root's children, or a view that gives no direction
        // to the right, leaves next at -1.
        const auto from = std::find(icons.begin(), icons.end(), current);
        if (from != icons.end() && !right.isNull())
            next = NearestInDirection(places, int(from - icons.begin()), direction, onFloor(right), onFloor(forward));
    }
    // This also covers a desktop without icons, before icons is indexed.
    if (next < 0)
        return {};
    return Highlight(icons[size_t(next)]);
}

PointerResult DeskKeyboard::Highlight(engine::TGLBaseSceneObject* icon)
{
    PointerResult result;
    if (!icon || icon->Tag() != TagIcon)
        return result;
    DesktopScene& s = m_scene;
    // The old icon must go dark before HoverObject is overwritten. A selected one stays lit,
    // because its light also shows the selection.
    if (s.HoverObject && s.HoverObject != icon && !s.IsSelected(s.HoverObject))
        s.HoverObject->Material().FrontProperties().SetEmission(black);
    s.HoverObject = icon;
    s.MenuObject = icon;
    if (!s.IsSelected(icon))
        icon->Material().FrontProperties().SetEmission(white);
    result.title = PointerResult::Title::Show;
    result.titleText = s.Records.GetTitle(icon->Name());
    // For an icon whose model is missing, the notice takes the place of the plain title.
    if (const QString notice = s.MissingModelNotice(icon->Name()); !notice.isEmpty())
        result.titleText = notice;
    result.iconEntriesEnabled = icon->Hint() != QLatin1String(ThisComputerHint);
    if (*result.iconEntriesEnabled) {
        result.preview = PointerResult::Preview::Show;
        result.previewFile = TargetPath(icon->Hint());
    } else {
        result.preview = PointerResult::Preview::Hide;
    }
    // Kept only to be compared in ForgetObject; it is not followed as a pointer.
    m_titleObject = icon;
    return result;
}

// Only reports what to open; without a highlighted icon the result stays empty.
PointerResult DeskKeyboard::Open() const
{
    PointerResult result;
    const engine::TGLBaseSceneObject* icon = Highlighted();
    if (!icon)
        return result;
    if (icon->Hint() != QLatin1String(ThisComputerHint))
        result.openTarget = TargetPath(icon->Hint());
    else
        result.openThisComputer = true;
    return result;
}

PointerResult DeskKeyboard::Menu(QSize viewSize)
{
    PointerResult result;
    engine::TGLBaseSceneObject* icon = Highlighted();
    result.popupAt = QPoint(viewSize.width() / 2, viewSize.height() / 2);
    if (!icon) {
        result.popup = PointerMenu::Desktop;
        return result;
    }
    // The menu acts on the icon it opens for, and its entries follow that icon.
    result = Highlight(icon);
    result.popup = PointerMenu::Icon;
    // Highlight's result replaced the whole of the earlier one, so the middle is set again as the
    // fallback. In a view of 800 x 600, an icon that projects to (900, 100) is outside, and its
    // menu opens at (400, 300).
    result.popupAt = QPoint(viewSize.width() / 2, viewSize.height() / 2);
    if (m_scene.ScnCamera)
        if (const auto at = m_scene.ScnCamera->WorldToScreen(viewSize, icon->AbsolutePosition()))
            if (QRect(QPoint(), viewSize).contains(at->toPoint()))
                result.popupAt = at->toPoint();
    return result;
}

engine::TGLBaseSceneObject* DeskKeyboard::Deletable() const
{
    engine::TGLBaseSceneObject* icon = Highlighted();
    return icon && icon->Hint() != QLatin1String(ThisComputerHint) ? icon : nullptr;
}

bool DeskKeyboard::ForgetObject(const engine::TGLBaseSceneObject* object)
{
    if (object != m_titleObject)
        return false;
    // Cleared so that a later object at the same address is not taken for this one.
    m_titleObject = nullptr;
    return true;
}
