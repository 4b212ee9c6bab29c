#pragma once
// PropertyGrid: lists the published properties of one scene object by name with their
// values (shell/model/editors/object_properties.h), under a category row named after the object, and
// sets a value the user edits on the object at once. A value that does not fit is refused with a
// message naming the property and the value, and the row shows the object's value again. When the
// scene frees the object, the grid lets go of it and empties.
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <functional>

namespace engine {
class TGLBaseSceneObject;
class TGLScene;
} // namespace engine

class PropertyGrid : public QTreeWidget {
public:
    // scene: the scene whose freed objects the grid lets go of.
    PropertyGrid(engine::TGLScene* scene, QWidget* parent);

    // Shows the object's properties as they are now (not refreshed when the object changes
    // elsewhere); null empties the grid.
    void ShowObject(engine::TGLBaseSceneObject* object);
    engine::TGLBaseSceneObject* Object() const { return m_object; }

    // The names and shown values of the listed properties, in order.
    QStringList PropertyNames() const;
    QString ShownValue(const QString& name) const;
    // Sets a property as an edit of its row does: true when the object took it; otherwise the
    // refusal is shown (Refused) and the row shows the object's value again.
    bool EditProperty(const QString& name, const QString& text);

    // Shows a refusal; a message box unless replaced (tests record the messages).
    std::function<void(const QString& message)> Refused;

private:
    QTreeWidgetItem* rowOf(const QString& name) const;
    void refreshValues();
    void itemEdited(QTreeWidgetItem* item, int column);

    engine::TGLBaseSceneObject* m_object = nullptr;
    QTreeWidgetItem* m_category = nullptr;
    bool m_filling = false;
};
