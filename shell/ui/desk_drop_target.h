#pragma once
// The 3D view's side of drag and drop with other programs. Files and addresses dropped on the
// floor become icons where they land; dropped on a folder's icon they are offered to that folder
// (copy or move asked, a name there already asked about); an icon dragged past the view's edge
// leaves the shell as a drag of its file, which a file manager takes as a copy. The rules are
// the model's (shell/model/scene/desk_drops.h); this class only reads the events, asks the user and
// carries the answers out.
#include "common/colors.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector3D>
#include <functional>
#include <optional>

class DesktopScene;
class QDropEvent;
class QMouseEvent;
class QWidget;
namespace engine {
class TGLBaseSceneObject;
class TGLSceneViewer;
} // namespace engine

class DeskDropTarget : public QObject {
public:
    // Takes the view's drag, drop and pointer events (as its event filter) from now on; lives as
    // long as parent. iconColour gives the title colour of new icons (the new-icon page's).
    DeskDropTarget(engine::TGLSceneViewer& view, DesktopScene& model, QWidget* parent,
                   std::function<TColor()> iconColour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The icon under the point whose target is a folder, or null.
    engine::TGLBaseSceneObject* folderIconAt(QPoint at) const;
    // Lights the folder's icon that a drop at the point would go to (none: nothing lit).
    void showDropFolder(std::optional<QPoint> at);
    void dropped(const QByteArray& uriList, QPoint at);
    void dropOnFloor(const QByteArray& uriList, QPoint at);
    void offerToFolder(const QByteArray& uriList, const QString& folder);
    void pressed(const QMouseEvent& event);
    // The pressed icon (and the selection with it) leaves the view: its files go out as a drag.
    void dragOut(const QMouseEvent& event);
    void tell(const QString& text, const QStringList& details);

    engine::TGLSceneViewer& m_view;
    DesktopScene& m_model;
    QWidget* m_parent;
    std::function<TColor()> m_iconColour;
    QString m_pressedIcon;                   // the icon the left button went down on, by name
    QHash<QString, QVector3D> m_pressPlaces; // it and the selection, where they stood then
    QString m_litFolder;                     // the folder's icon lit under a drag, by name
};
