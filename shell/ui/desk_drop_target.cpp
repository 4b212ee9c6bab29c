/*
 * Handles drags in both directions from one event filter on the 3D view. A drop carrying a
 * uri-list is accepted at once and worked through on a later turn of the event loop, where the
 * icon under the point decides between a folder and the floor. A left press on an icon with a
 * usable target records names and positions; moving past the edge with the button held puts the
 * icons back and starts an outgoing drag. Between events objects are remembered by name and looked
 * up again, so one that has gone meanwhile is skipped.
 */
#include "shell/ui/desk_drop_target.h"

#include "common/atomic_file.h"
#include "common/byte_text.h"
#include "engine/material.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "shell/model/scene/desk_drops.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/icons.h"
#include "shell/model/scene/scene_names.h"
#include "shell/model/scene/titles.h"
#include "shell/model/tasks/task_cubes.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace {

const QString uriListType = QStringLiteral("text/uri-list");
constexpr float droppedIconSize = 0.4f;
constexpr int droppedTitleLength = 5;

// The uri-list line of an icon's target: a file URL of the name's bytes, or the address as it is.
QByteArray uriOfTarget(const QString& target)
{
    const QString path = TargetPath(target);
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return BytesFromText(path);
    // An empty result means the target cannot leave the desk: pressed() does not arm a drag for it
    // and dragOut() leaves it out of the list.
    if (!path.startsWith(u'/'))
        return {};
    return "file://" + FileNameBytes(path).toPercentEncoding("/");
}

} // namespace

DeskDropTarget::DeskDropTarget(engine::TGLSceneViewer& view, DesktopScene& model, QWidget* parent,
                               std::function<TColor()> iconColour)
    : QObject(parent), m_view(view), m_model(model), m_parent(parent), m_iconColour(std::move(iconColour))
{
    // The view's native window takes no input: drops, like the pointer, arrive at the view widget.
    m_view.setAcceptDrops(true);
    m_view.installEventFilter(this);
}

// Returning true keeps an event from the view. Presses, releases and moves inside the view return
// false, so the pointer's normal handling still sees them.
bool DeskDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_view)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt's drag enter and drag move events both derive from QDropEvent, so one cast serves the
        // two.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!drag->mimeData()->hasFormat(uriListType))
            return false;
        showDropFolder(drag->position().toPoint());
        // Whatever the source offers, the desk only takes a copy: a move would take the file away
        // from under the icon made for it.
        drag->setDropAction(Qt::CopyAction);
        // Qt sends the later moves and the drop only to a widget that accepted the drag's entry.
        drag->accept();
        return true;
    }
    case QEvent::DragLeave: showDropFolder(std::nullopt); return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // No leave event follows a drop, so the folder lit during the drag is darkened here.
        showDropFolder(std::nullopt);
        if (!drop->mimeData()->hasFormat(uriListType))
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Asked after the drop is done: the source waits for its answer while a dialog is open.
        const QByteArray uriList = drop->mimeData()->data(uriListType);
        // The list and the point are copied out because the event and its data do not outlive this
        // call. With this object as the timer's context, the call is dropped if the object is
        // destroyed first.
        const QPoint at = drop->position().toPoint();
        QTimer::singleShot(0, this, [this, uriList, at] { dropped(uriList, at); });
        return true;
    }
    case QEvent::MouseButtonPress: pressed(*static_cast<QMouseEvent*>(event)); return false;
    case QEvent::MouseButtonRelease: m_pressedIcon.clear(); return false;
    case QEvent::MouseMove: {
        // In a view 800 pixels wide, x from 1 to 798 is inside; 0 and 799 already start the drag.
        const auto* move = static_cast<QMouseEvent*>(event);
        // The outermost pixels count as past the edge: a full-screen view's sides are the screen's,
        // which the pointer cannot pass.
        if (m_pressedIcon.isEmpty() || !move->buttons().testFlag(Qt::LeftButton)
            || m_view.rect().adjusted(1, 1, -1, -1).contains(move->position().toPoint()))
            return false;
        dragOut(*move);
        return true;
    }
    default: return false;
    }
}

// An icon keeps its target in Hint(). Anything picked that is not an icon of a folder gives null,
// which sends a drop there to the floor.
engine::TGLBaseSceneObject* DeskDropTarget::folderIconAt(QPoint at) const
{
    engine::TGLBaseSceneObject* picked = m_view.GetPickedObject(at.x(), at.y());
    if (picked && picked->Tag() == TagIcon && picked->Hint() != QLatin1String(ThisComputerHint)
        && IsFolderTarget(TargetPath(picked->Hint())))
        return picked;
    return nullptr;
}

void DeskDropTarget::showDropFolder(std::optional<QPoint> at)
{
    engine::TGLBaseSceneObject* folder = at ? folderIconAt(*at) : nullptr;
    const QString name = folder ? folder->Name() : QString();
    // Drag moves come in a stream; while the folder stays the same, neither materials nor the view
    // are touched. No folder gives an empty name, which also matches the state where nothing is
    // lit.
    if (name == m_litFolder)
        return;
    // The folder that would take the drop is lit as the pointer lights what it is over.
    engine::TGLBaseSceneObject* old = m_litFolder.isEmpty() ? nullptr : m_model.FindObject(m_litFolder);
    // The old icon may have left the scene, and a selected one keeps its emission so that it does
    // not look deselected.
    if (old && !m_model.IsSelected(old))
        old->Material().FrontProperties().SetEmission({ 0.f, 0.f, 0.f, 1.f });
    if (folder)
        folder->Material().FrontProperties().SetEmission({ 1.f, 1.f, 1.f, 1.f });
    m_litFolder = name;
    m_view.Invalidate();
}

void DeskDropTarget::dropped(const QByteArray& uriList, QPoint at)
{
    // The point is picked again, since showDropFolder() has already cleared the lit folder by the
    // time this runs.
    if (const engine::TGLBaseSceneObject* folder = folderIconAt(at))
        offerToFolder(uriList, TargetPath(folder->Hint()));
    else
        dropOnFloor(uriList, at);
}

void DeskDropTarget::dropOnFloor(const QByteArray& uriList, QPoint at)
{
    // Not const: icons that cannot be created are added to the refusals the reading already holds,
    // and all are told together at the end.
    DropReading reading = ReadUriList(uriList);
    DropFloor floor;
    float floorY = 0.f;
    // Without a plane of that name the defaults of DropFloor and a floor height of 0 stand. The
    // plane's height is used as the floor's depth, as y is the vertical axis here.
    if (auto* plane = dynamic_cast<engine::TGLPlane*>(m_model.FindObject(SceneName::Floor))) {
        floor.width = plane->Width();
        floor.depth = plane->Height();
        floor.centre = plane->Position();
        floorY = plane->Position().y();
    }
    // Without a point on the floor's level there is no place for any icon, so the whole drop ends
    // here.
    const std::optional<QVector3D> point = m_view.PixelToPlanePoint(at.x(), at.y(), floorY);
    if (!point) {
        tell(QStringLiteral("Nothing was put on the desk: drop onto the floor."), {});
        return;
    }
    // Each icon contributes both its hint as stored and the path taken from it, so the plan can
    // compare a dropped item with either form.
    QSet<QString> targets;
    for (const engine::TGLBaseSceneObject* object : m_model.SceneRoot()->children())
        if (object->Tag() == TagIcon)
            targets << object->Hint() << TargetPath(object->Hint());
    // Asked once, so all icons of one drop share a title colour; white when no callback was given.
    const TColor colour = m_iconColour ? m_iconColour() : clWhite;
    for (const DropIcon& icon : PlanFloorDrop(reading.items, targets, *point, floor)) {
        m_model.Titles.colour = colour;
        ScopedTitleCut cut(m_model.Titles, true, droppedTitleLength);
        // One failure does not stop the others. The title cut above lives for a single pass of the
        // loop and so covers just this icon.
        if (!m_model.CreateIcon(ShapeCube, icon.title, icon.target, icon.position, droppedIconSize))
            reading.refused << QStringLiteral("%1: no icon can be made of it").arg(OneLine(icon.target));
    }
    KeepEffectsLast(m_model.SceneRoot());
    m_view.Invalidate();
    if (!reading.refused.isEmpty())
        tell(QStringLiteral("Some of what was dropped did not become an icon:"), reading.refused);
}

// Copy or move is asked once for all items, then each name clash is asked about separately.
// Refusals and failures gather in one list that is shown at the end; cancelling the first question
// returns before that, so nothing is told.
void DeskDropTarget::offerToFolder(const QByteArray& uriList, const QString& folder)
{
    const DropReading reading = ReadUriList(uriList);
    const FolderOffer offer = PlanFolderDrop(reading.items, folder);
    QStringList problems = reading.refused + offer.refused;
    if (!offer.transfers.isEmpty()) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("Halvorn 3D"),
                        offer.transfers.size() == 1
                            ? QStringLiteral("Copy or move \"%1\" into the folder \"%2\"?")
                                  .arg(OneLine(offer.transfers.front().source), OneLine(folder))
                            : QStringLiteral("Copy or move these %1 items into the folder \"%2\"?")
                                  .arg(offer.transfers.size())
                                  .arg(OneLine(folder)),
                        QMessageBox::NoButton, m_parent);
        QPushButton* copy = ask.addButton(QStringLiteral("&Copy"), QMessageBox::AcceptRole);
        QPushButton* move = ask.addButton(QStringLiteral("&Move"), QMessageBox::AcceptRole);
        QPushButton* cancel = ask.addButton(QMessageBox::Cancel);
        // Return copies, the choice that leaves the sources in place; Escape or closing the box
        // cancels.
        ask.setDefaultButton(copy);
        ask.setEscapeButton(cancel);
        ask.exec();
        if (ask.clickedButton() != copy && ask.clickedButton() != move)
            return;
        const TransferMode mode = ask.clickedButton() == move ? TransferMode::Move : TransferMode::Copy;
        for (const FolderTransfer& transfer : offer.transfers) {
            // A copy of the planned name, because Keep Both changes it for this item alone.
            QString destination = transfer.destination;
            bool replace = false;
            if (transfer.exists) {
                QMessageBox clash(QMessageBox::Question, QStringLiteral("Halvorn 3D"),
                                  QStringLiteral("\"%1\" is in the folder \"%2\" already.")
                                      .arg(OneLine(destination.section(u'/', -1)), OneLine(folder)),
                                  QMessageBox::NoButton, m_parent);
                // The button is missing when the plan says the existing entry cannot be replaced.
                // The null test further down is needed because clickedButton() can be null too,
                // and two nulls would compare as a click on Replace.
                QPushButton* replacing = transfer.replaceable
                                             ? clash.addButton(QStringLiteral("&Replace"), QMessageBox::DestructiveRole)
                                             : nullptr;
                QPushButton* both = clash.addButton(QStringLiteral("&Keep Both"), QMessageBox::AcceptRole);
                QPushButton* skip = clash.addButton(QStringLiteral("&Skip"), QMessageBox::RejectRole);
                // Both Return and Escape skip, so replacing takes a deliberate choice.
                clash.setDefaultButton(skip);
                clash.setEscapeButton(skip);
                clash.exec();
                if (clash.clickedButton() == both)
                    destination = NextFreeName(destination);
                else if (replacing && clash.clickedButton() == replacing)
                    replace = true;
                else
                    continue;
            }
            // An empty text means success. After a failure the loop goes on with the next item,
            // and icons of the failed one keep their old target.
            if (const QString failure = TransferIntoFolder(transfer.source, destination, mode, replace);
                !failure.isEmpty()) {
                problems << failure;
                continue;
            }
            // Icons of a moved file follow it.
            if (mode == TransferMode::Move)
                for (engine::TGLBaseSceneObject* object : m_model.SceneRoot()->children())
                    if (object->Tag() == TagIcon && TargetPath(object->Hint()) == transfer.source)
                        object->SetHint(destination);
        }
    }
    if (!problems.isEmpty())
        tell(QStringLiteral("Not everything dropped went into the folder \"%1\":").arg(OneLine(folder)), problems);
}

void DeskDropTarget::pressed(const QMouseEvent& event)
{
    // Every press starts from nothing, so a press with another button or a modifier also disarms
    // an earlier one.
    m_pressedIcon.clear();
    m_pressPlaces.clear();
    if (event.button() != Qt::LeftButton || event.modifiers() != Qt::NoModifier)
        return;
    const QPoint at = event.position().toPoint();
    engine::TGLBaseSceneObject* picked = m_view.GetPickedObject(at.x(), at.y());
    if (!picked || picked->Tag() != TagIcon || uriOfTarget(picked->Hint()).isEmpty())
        return;
    m_pressedIcon = picked->Name();
    // The positions are kept because the icons may be moved on the way to the edge. A pressed icon
    // that is also selected is stored twice under the same key, which does no harm.
    m_pressPlaces.insert(picked->Name(), picked->Position());
    for (const QString& name : m_model.Selection)
        if (const engine::TGLBaseSceneObject* object = m_model.FindObject(name))
            m_pressPlaces.insert(name, object->Position());
}

void DeskDropTarget::dragOut(const QMouseEvent& event)
{
    // Emptying the name here allows one drag per press: further moves find nothing armed.
    const QString pressed = std::exchange(m_pressedIcon, {});
    // The icons go back where they were: dragging out hands over their files, not the icons.
    for (auto it = m_pressPlaces.cbegin(); it != m_pressPlaces.cend(); ++it)
        if (engine::TGLBaseSceneObject* object = m_model.FindObject(it.key()))
            object->SetPosition(it.value());
    // Pressing A while B and C are selected drags A alone; pressing A while A and B are selected
    // drags both.
    QStringList names { pressed };
    if (m_model.Selection.contains(pressed))
        names = m_model.Selection;
    // Each entry ends in CR LF, as the uri-list format requires. Selected icons without a usable
    // target are passed over.
    QByteArray uris;
    for (const QString& name : names)
        if (const engine::TGLBaseSceneObject* object = m_model.FindObject(name))
            if (const QByteArray uri = uriOfTarget(object->Hint()); !uri.isEmpty())
                uris += uri + "\r\n";
    m_view.Invalidate();
    if (!uris.isEmpty()) {
        auto* data = new QMimeData;
        data->setData(uriListType, uris);
        // On the heap and never deleted here: the target reads the data after exec() returns, and
        // Qt frees the drag when the transfer is over.
        auto* drag = new QDrag(&m_view);
        drag->setMimeData(data);
        // exec() returns when the drag has ended. Move is not among the offered actions, so the
        // target is not asked to take the file away.
        drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
    }
    // The pointer is elsewhere now: what it lit goes dark, as when it leaves the view.
    m_model.ClearHoverHighlights();
    m_view.Invalidate();
    // The drag took the release: the pointer's own press ends here, outside the view, so that it
    // counts as no click.
    const QPointF outside = event.position();
    // sendEvent() delivers before it returns, so the event can live on the stack. It passes
    // through this filter as well, which lets it go on to the view.
    QMouseEvent release(QEvent::MouseButtonRelease, outside, m_view.mapToGlobal(outside), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&m_view, &release);
}

// Blocks until the user closes the box; the details appear one to a line below the text.
void DeskDropTarget::tell(const QString& text, const QStringList& details)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Halvorn 3D"), text, QMessageBox::Ok, m_parent);
    if (!details.isEmpty())
        box.setInformativeText(details.join(QLatin1Char('\n')));
    box.exec();
}
