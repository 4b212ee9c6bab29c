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
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

// The geometry of a widget in its parent's coordinates.
QRect placeOf(const QWidget* widget)
{
    return widget->geometry();
}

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

// A label with words in it: "*" or a bare number is a value shown, not a caption.
bool hasWords(const QString& text)
{
    for (QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

bool usableLabel(QLabel* label, QWidget* control)
{
    return label != control && hasWords(label->text()) && label->pixmap().isNull()
           && (!label->buddy() || label->buddy() == control) && !dynamic_cast<TImage*>(label);
}

// The nearest label among the control's siblings that `fits` (given the label's place, the
// control's), by the distance it gives (negative: does not fit).
template<class Fits>
QLabel* nearestLabel(QWidget* control, Fits fits)
{
    QWidget* parent = control->parentWidget();
    if (!parent)
        return nullptr;
    QLabel* best = nullptr;
    int bestDistance = 0;
    for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!usableLabel(label, control))
            continue;
        const int distance = fits(label, placeOf(label), placeOf(control));
        if (distance >= 0 && (!best || distance < bestDistance)) {
            best = label;
            bestDistance = distance;
        }
    }
    return best;
}

// The label left of the control on its row.
QLabel* labelLeft(QWidget* control)
{
    return nearestLabel(
        control, [](QLabel*, const QRect& l, const QRect& c) { return leftOnRow(l, c) ? c.left() - l.right() : -1; });
}

// The label just above the control over its left part, unless it is another control's.
QLabel* labelJustAbove(QWidget* control)
{
    return nearestLabel(control, [control](QLabel* label, const QRect& l, const QRect& c) {
        const bool above = l.bottom() <= c.top() + 4 && c.top() - l.bottom() <= 24 && l.left() < c.right()
                           && l.right() > c.left() && std::abs(l.left() - c.left()) <= 40;
        return above && !labelsAnotherControl(label, control) ? c.top() - l.bottom() : -1;
    });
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
    for (QWidget *inner = control, *outer = control->parentWidget(); outer;
         inner = outer, outer = outer->parentWidget()) {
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

// A caption as it is said: no mnemonic marks, no closing colon or dot leaders.
QString spokenCaption(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    text = text.simplified();
    while (text.endsWith(u':') || text.endsWith(u'.'))
        text = text.chopped(1).trimmed();
    return text;
}

// The control has a name of its own: one set, a label paired with it, or a button's text. The
// names Qt falls back to otherwise (the group box's title for each field in it, a combo box's
// current item) do not count: they do not say what the control is for.
bool hasOwnName(QWidget* control)
{
    if (!control->accessibleName().trimmed().isEmpty())
        return true;
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return !button->text().trimmed().isEmpty() || !AccessibleNameOf(control).isEmpty();
    if (QWidget* parent = control->parentWidget())
        for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == control && !label->text().trimmed().isEmpty())
                return true;
    return false;
}

void nameControl(QWidget* control)
{
    if (hasOwnName(control))
        return;
    // A field inside a composite (the file name edit) is known by the label beside the composite.
    QWidget* placed = control;
    if (QWidget* parent = control->parentWidget();
        parent && !parent->isWindow() && !IsAccessibleControl(parent) && dynamic_cast<TFilenameEdit*>(parent))
        placed = parent;
    // The line of an editable combo box is known by the box's name.
    if (auto* combo = qobject_cast<QComboBox*>(control->parentWidget())) {
        control->setAccessibleName(AccessibleNameOf(combo));
        return;
    }
    // A picture is known by what its tooltip says it shows, before any caption near it.
    if (dynamic_cast<TImage*>(control))
        if (const QString hint = hintedName(control); !hint.isEmpty()) {
            control->setAccessibleName(hint);
            return;
        }
    // Beside it on its row, a caption; above it, a caption or an explanation of what comes before,
    // so the control's own tooltip goes first there.
    QLabel* label = labelLeft(placed);
    if (!label && hintedName(control).isEmpty()) {
        label = labelJustAbove(placed);
        if (!label)
            label = headingAbove(placed);
    }
    if (label) {
        // Paired, the label is the control's label for the screen reader too, and the name
        // follows its caption. Otherwise, or with dot leaders ("Height......"), the caption is
        // given as it is said.
        const bool paired = placed == control && !label->text().contains(u'&') && label->textFormat() != Qt::RichText;
        if (paired)
            label->setBuddy(control);
        // Qt reads a buddy's caption for fields and buttons, not for lists (nor, on Linux, for
        // combo boxes, which it names by their item and labels by the relation).
        const bool readsCaption = AccessibleNameOf(control) == label->text().trimmed();
        if (!paired || !readsCaption || label->text().contains(QLatin1String("...")))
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
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget)
        || qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QAbstractSlider*>(widget))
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
