#pragma once
// Walks a window as a screen reader does, through Qt's accessibility interfaces, and lists the
// controls it shows without a name a user could be told.
#include "toolkit/accessible_names.h"
#include "toolkit/form.h"

#include <QAccessible>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>
#include <cstdio>

// Roles of things a user operates or reads as one; each needs a name.
inline bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::Graphic:
    case QAccessible::Window:
    case QAccessible::Dialog: return true;
    default: return false;
    }
}

// "window: class 'objectName' (role)" for every shown control below `node` without a name, or
// named only by its stored component name. HV_LIST_NAMES=1 prints every control's name.
inline void collectUnnamed(QAccessibleInterface* node, const QString& window, QStringList& unnamed, int depth = 0)
{
    if (!node || !node->isValid() || node->state().invisible || depth > 40)
        return;
    auto* widget = qobject_cast<QWidget*>(node->object());
    const bool control = isControlRole(node->role()) || (widget && IsAccessibleControl(widget));
    const QString name = node->text(QAccessible::Name).trimmed();
    if (qEnvironmentVariableIsSet("HV_LIST_NAMES") && control)
        std::fprintf(stderr, "%s: %s '%s' -> '%s'\n", qPrintable(window),
                     node->object() ? node->object()->metaObject()->className() : "-",
                     node->object() ? qPrintable(node->object()->objectName()) : "",
                     qPrintable(name + " [" + (widget ? widget->accessibleName() : QString()) + "]"));
    // A stored component name ("CheckBox23") says nothing to the user. On Linux Qt names a combo
    // box by its current item and tells what it is for by its label (the Label relation).
    bool unspoken = name.isEmpty() || (node->object() && name == node->object()->objectName());
    if (node->role() == QAccessible::ComboBox)
        unspoken = node->relations(QAccessible::Label).isEmpty() && (!widget || widget->accessibleName().isEmpty());
    if (control && unspoken)
        unnamed << QStringLiteral("%1: %2 '%3' (role %4)")
                       .arg(window, QLatin1String(node->object() ? node->object()->metaObject()->className() : "?"),
                            node->object() ? node->object()->objectName() : QString())
                       .arg(int(node->role()));
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), window, unnamed, depth + 1);
}

// The shown controls of a window (a Form: its Name leads each line) that have no name.
inline QStringList unnamedControls(QWidget* window)
{
    QStringList unnamed;
    auto* form = dynamic_cast<Form*>(window);
    const QString name = form ? form->Name : window->objectName();
    collectUnnamed(QAccessible::queryAccessibleInterface(window), name.isEmpty() ? window->windowTitle() : name,
                   unnamed);
    return unnamed;
}

// Brings the page holding `widget` to the front in every stack of pages (notebook, tabs) it lies in.
inline void bringPageForward(QWidget* widget)
{
    for (QWidget *child = widget, *parent = widget->parentWidget(); parent && !child->isWindow();
         child = parent, parent = parent->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(parent);
        if (!stack || stack->indexOf(child) < 0)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentIndex(stack->indexOf(child));
        else
            stack->setCurrentIndex(stack->indexOf(child));
    }
}

// unnamedControls on every page of the window's notebooks and tabs, each page brought forward in
// turn; the page in front at the start is put back.
inline QStringList unnamedControlsOnEveryPage(QWidget* window)
{
    QStringList unnamed = unnamedControls(window);
    for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
        if (stack->window() != window)
            continue;
        QWidget* front = stack->currentWidget();
        for (int i = 0; i < stack->count(); ++i) {
            bringPageForward(stack->widget(i));
            unnamed << unnamedControls(window);
        }
        if (front)
            bringPageForward(front);
    }
    unnamed.removeDuplicates();
    return unnamed;
}
