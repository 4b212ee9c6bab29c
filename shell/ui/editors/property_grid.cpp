/*
 * Shows one scene object's properties as rows under a category row and writes an edited value back
 * to the object. A cell edit arrives through itemChanged in itemEdited and goes on to
 * EditProperty, which sets the value and rereads the rows from the object before it reports a
 * refusal. Filling the rows raises the same signal, so ShowObject and refreshValues hold m_filling
 * meanwhile. m_category is null while no object is shown, and the loops over the rows test for
 * that.
 */
#include "shell/ui/editors/property_grid.h"

#include "engine/scene.h"
#include "shell/model/editors/object_properties.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QStyledItemDelegate>

namespace {

enum { NameColumn = 0, ValueColumn = 1 };

// Only values are edited, never the names.
class ValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The editable flag belongs to a whole row, so the name cell would open an editor too;
    // returning null makes the view open none.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return index.column() == ValueColumn ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
    }
};

} // namespace

PropertyGrid::PropertyGrid(engine::TGLScene* scene, QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("JVInspector1"));
    setColumnCount(2);
    setHeaderLabels({ QStringLiteral("Property"), QStringLiteral("Value") });
    header()->resizeSection(NameColumn, 125);
    header()->setStretchLastSection(true);
    setRootIsDecorated(true);
    setAlternatingRowColors(true);
    setItemDelegate(new ValueDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    Refused = [this](const QString& message) { QMessageBox::warning(this, QStringLiteral("Halvorn 3D"), message); };
    connect(this, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { itemEdited(item, column); });
    // Without a scene nothing reports a freed object here, so the caller must then call
    // ShowObject(nullptr) before the object goes.
    if (scene)
        connect(scene, &engine::TGLScene::objectFreed, this, [this](engine::TGLBaseSceneObject* object) {
            if (object == m_object)
                ShowObject(nullptr);
        });
}

void PropertyGrid::ShowObject(engine::TGLBaseSceneObject* object)
{
    m_filling = true;
    clear();
    // clear() has just deleted the category row, so the pointer to it must go as well.
    m_category = nullptr;
    m_object = object;
    if (object) {
        m_category = new QTreeWidgetItem(this, { object->Name() });
        m_category->setFirstColumnSpanned(true);
        QFont bold = m_category->font(NameColumn);
        bold.setBold(true);
        m_category->setFont(NameColumn, bold);
        for (const ObjectProperty& property : EditableProperties(*object)) {
            auto* row = new QTreeWidgetItem(m_category, { property.name, property.value });
            if (property.editable)
                row->setFlags(row->flags() | Qt::ItemIsEditable);
            else
                row->setForeground(ValueColumn, palette().brush(QPalette::Disabled, QPalette::Text));
        }
        m_category->setExpanded(true);
    }
    m_filling = false;
}

QStringList PropertyGrid::PropertyNames() const
{
    QStringList names;
    for (int i = 0; m_category && i < m_category->childCount(); ++i)
        names << m_category->child(i)->text(NameColumn);
    return names;
}

// An unknown name and a property with an empty value both give an empty string.
QString PropertyGrid::ShownValue(const QString& name) const
{
    const QTreeWidgetItem* row = rowOf(name);
    return row ? row->text(ValueColumn) : QString();
}

QTreeWidgetItem* PropertyGrid::rowOf(const QString& name) const
{
    for (int i = 0; m_category && i < m_category->childCount(); ++i)
        if (m_category->child(i)->text(NameColumn) == name)
            return m_category->child(i);
    return nullptr;
}

// Without m_filling, setText would come back through itemEdited as a new edit, and from there
// through EditProperty to this method again.
void PropertyGrid::refreshValues()
{
    if (!m_object)
        return;
    m_filling = true;
    // A setter may keep a value in its own range, and one property may change another.
    for (int i = 0; m_category && i < m_category->childCount(); ++i) {
        QTreeWidgetItem* row = m_category->child(i);
        row->setText(ValueColumn, PropertyText(*m_object, row->text(NameColumn)));
    }
    m_filling = false;
}

bool PropertyGrid::EditProperty(const QString& name, const QString& text)
{
    if (!m_object || !rowOf(name))
        return false;
    const std::optional<QString> refusal = SetPropertyText(*m_object, name, text);
    // The rows first: the message runs the event loop, in which the object may go.
    refreshValues();
    if (refusal && Refused)
        Refused(*refusal);
    return !refusal;
}

// Passes on a change to the value cell of a property row, made outside a filling. The category row
// has no parent item and is dropped. text() returns copies, so refreshValues can rewrite the row
// while EditProperty still uses them.
void PropertyGrid::itemEdited(QTreeWidgetItem* item, int column)
{
    if (m_filling || column != ValueColumn || !item || item->parent() != m_category)
        return;
    EditProperty(item->text(NameColumn), item->text(ValueColumn));
}
