#include "toolkit/accessible_names.h"

#include "toolkit/components.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>

namespace {

// The geometry of a widget in its parent's coordinates.
QRect placeOf(const QWidget* widget) { return widget->geometry(); }

// The label l sits on the row of control c, left of it.
bool leftOnRow(const QRect& l, const QRect& c)
{
    return l.top() < c.bottom() && l.bottom() > c.top()
        && std::abs(l.center().y() - c.center().y()) <= std::max(c.height(), l.height()) / 2 + 4
        && l.right() <= c.left() + 4 && c.left() - l.right() <= 160;
}

// The label names another control of its parent: it sits left of it on its row.
bool labelsAnotherControl(QLabel* label, QWidget* control)
{
    for (QWidget* sibling : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (sibling != control && IsAccessibleControl(sibling) && leftOnRow(placeOf(label), placeOf(sibling)))
            return true;
    return false;
}

bool usableLabel(QLabel* label, QWidget* control)
{
    return label != control && !label->text().trimmed().isEmpty() && label->pixmap().isNull()
        && (!label->buddy() || label->buddy() == control) && !dynamic_cast<TImage*>(label);
}

// The nearest label beside `control` among its siblings: one ending left of it on its row, or one
// just above it over its left part. Labels paired with another widget do not count.
QLabel* labelBeside(QWidget* control)
{
    QWidget* parent = control->parentWidget();
    if (!parent)
        return nullptr;
    const QRect c = placeOf(control);
    QLabel* best = nullptr;
    int bestDistance = 0;
    for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!usableLabel(label, control))
            continue;
        const QRect l = placeOf(label);
        int distance = -1;
        if (leftOnRow(l, c))
            distance = c.left() - l.right();
        else if (l.bottom() <= c.top() + 4 && c.top() - l.bottom() <= 24 && l.left() < c.right()
                 && l.right() > c.left() && std::abs(l.left() - c.left()) <= 40 && !labelsAnotherControl(label, control))
            distance = c.top() - l.bottom();
        if (distance >= 0 && (!best || distance < bestDistance)) {
            best = label;
            bestDistance = distance;
        }
    }
    return best;
}

// A label heading `control` from further up (a list under its caption and a tool bar): the
// nearest one above it over its width with no other control of the same parent in between.
QLabel* headingAbove(QWidget* control)
{
    QWidget* parent = control->parentWidget();
    if (!parent)
        return nullptr;
    const QRect c = placeOf(control);
    QLabel* best = nullptr;
    for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QRect l = placeOf(label);
        if (!usableLabel(label, control) || l.bottom() > c.top() + 4 || l.left() >= c.right() || l.right() <= c.left()
            || labelsAnotherControl(label, control))
            continue;
        if (best && placeOf(best).bottom() >= l.bottom())
            continue;
        bool blocked = false;
        for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect between = placeOf(sibling);
            blocked = blocked
                || (sibling != control && IsAccessibleControl(sibling) && between.top() >= l.bottom()
                    && between.bottom() <= c.top() && between.left() < c.right() && between.right() > c.left());
        }
        if (!blocked)
            best = label;
    }
    return best;
}

// What frames the control for a sighted user when nothing beside it names it: the group box it
// lies in, the tab of the page it lies on, or the title of its window.
QString framingName(QWidget* control)
{
    for (QWidget* inner = control, *outer = control->parentWidget(); outer; inner = outer, outer = outer->parentWidget()) {
        if (auto* group = qobject_cast<QGroupBox*>(outer); group && !group->title().trimmed().isEmpty())
            return group->title();
        if (auto* pages = qobject_cast<QStackedWidget*>(outer))
            if (auto* tabs = qobject_cast<QTabWidget*>(pages->parentWidget()); tabs && tabs->indexOf(inner) >= 0)
                return tabs->tabText(tabs->indexOf(inner));
        if (outer->isWindow())
            return outer->windowTitle();
    }
    return {};
}

// A name from the control's own hints, empty when it has none.
QString hintedName(QWidget* control)
{
    if (!control->toolTip().trimmed().isEmpty())
        return control->toolTip().trimmed();
    if (!control->statusTip().trimmed().isEmpty())
        return control->statusTip().trimmed();
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && !edit->placeholderText().isEmpty())
        return edit->placeholderText();
    if (auto* panel = dynamic_cast<TPanel*>(control); panel && !panel->Caption().isEmpty())
        return panel->Caption();
    return {};
}

// A caption as it reads: no mnemonic marks, no closing colon.
QString spokenCaption(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    text = text.simplified();
    while (text.endsWith(u':'))
        text = text.chopped(1).trimmed();
    return text;
}

// The control has a name of its own: set, from its text or from a label paired with it. Qt names
// an unlabelled control in a group box after the box, which would give every field of the box
// one name; that does not count.
bool hasOwnName(QWidget* control)
{
    const QString name = AccessibleNameOf(control);
    if (name.isEmpty())
        return false;
    auto* group = qobject_cast<QGroupBox*>(control->parentWidget());
    return !group || !control->accessibleName().isEmpty() || name != group->title().trimmed();
}

void nameControl(QWidget* control)
{
    if (hasOwnName(control))
        return;
    // A field inside a composite (the file name edit) is known by the label beside the composite.
    QWidget* placed = control;
    if (QWidget* parent = control->parentWidget(); parent && !parent->isWindow() && !IsAccessibleControl(parent)
        && dynamic_cast<TFilenameEdit*>(parent))
        placed = parent;
    // The line of an editable combo box is known by the box's name.
    if (auto* combo = qobject_cast<QComboBox*>(control->parentWidget())) {
        control->setAccessibleName(AccessibleNameOf(combo));
        return;
    }
    QLabel* label = labelBeside(placed);
    if (!label)
        label = headingAbove(placed);
    if (label) {
        if (placed == control && !label->text().contains(u'&') && label->textFormat() != Qt::RichText) {
            label->setBuddy(control);
            if (hasOwnName(control))
                return;
        }
        control->setAccessibleName(spokenCaption(label->text()));
        return;
    }
    if (const QString hint = hintedName(control); !hint.isEmpty())
        control->setAccessibleName(hint);
    else
        control->setAccessibleName(spokenCaption(framingName(placed)));
}

} // namespace

QString AccessibleNameOf(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
}

bool IsAccessibleControl(QWidget* widget)
{
    if (qobject_cast<QScrollBar*>(widget))
        return false; // the scroll bars of lists and fields: named by Qt after their direction
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget)
        || qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
        || qobject_cast<QAbstractSlider*>(widget))
        return true;
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        return !qobject_cast<QComboBox*>(view->parentWidget()); // a combo box's drop-down is part of it
    if (qobject_cast<QAbstractScrollArea*>(widget) && widget->focusPolicy() != Qt::NoFocus)
        return true; // memos and text views
    if (dynamic_cast<TImage*>(widget))
        return true;
    if (auto* panel = dynamic_cast<TPanel*>(widget)) // a swatch that opens a colour dialog, not a bar of buttons
        return panel->OnClick && panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
    return false;
}

void NameControlsForAccessibility(QWidget* window)
{
    if (!window)
        return;
    // Combo boxes before their lines, which take the box's name.
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        if (IsAccessibleControl(widget) && !qobject_cast<QComboBox*>(widget->parentWidget()))
            nameControl(widget);
    for (QWidget* widget : widgets)
        if (IsAccessibleControl(widget) && qobject_cast<QComboBox*>(widget->parentWidget()))
            nameControl(widget);
}
