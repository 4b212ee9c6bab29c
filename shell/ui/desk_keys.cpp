/*
 * Turns a key press into at most one desk command and tracks three held keys beside it. The held
 * flags are updated first, whatever has the focus; the command is then dropped if the desk lacks
 * the keyboard. Moves, opening and the menu go through the keyboard model and its result to the
 * port's apply, the rest straight to port functions, and unset ones are skipped.
 */
#include "shell/ui/desk_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

DeskKeys::DeskKeys(DesktopScene& scene, DeskKeysPort port) : m_keyboard(scene), m_port(std::move(port)) {}

bool DeskKeys::DeskHasKeyboard() const
{
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return false;
    // No focus at all counts as the desk; a focused widget counts only if the port lists it.
    QWidget* focus = QApplication::focusWidget();
    return !focus || (m_port.deskWidgets && m_port.deskWidgets().contains(focus));
}

bool DeskKeys::KeyPress(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // The input buttons follow the keys as long as they are held (Ctrl+Z is undo, not a button).
    if (!event.isAutoRepeat() && !modifiers.testFlag(Qt::ControlModifier)) {
        if (event.key() == Qt::Key_Z)
            m_z = true;
        else if (event.key() == Qt::Key_X)
            m_x = true;
        else if (event.key() == Qt::Key_Space)
            m_space = true;
    }
    const DeskCommand command = DeskCommandFor(event.key(), modifiers);
    if (command == DeskCommand::None || !DeskHasKeyboard())
        return false;
    const auto apply = [this](const PointerResult& result) {
        if (m_port.apply)
            m_port.apply(result);
    };
    const auto run = [](const std::function<void()>& command) {
        if (command)
            command();
    };
    switch (command) {
    case DeskCommand::MoveLeft: apply(m_keyboard.Move(DeskDirection::Left)); break;
    case DeskCommand::MoveRight: apply(m_keyboard.Move(DeskDirection::Right)); break;
    case DeskCommand::MoveUp: apply(m_keyboard.Move(DeskDirection::Up)); break;
    case DeskCommand::MoveDown: apply(m_keyboard.Move(DeskDirection::Down)); break;
    case DeskCommand::Open:
        // Held down, Return would open the file again and again.
        if (!event.isAutoRepeat())
            apply(m_keyboard.Open());
        break;
    case DeskCommand::Delete:
        // With nothing deletable, or on a repeat, the key does nothing but is still reported as
        // handled.
        if (m_keyboard.Deletable() && !event.isAutoRepeat()) {
            apply(m_keyboard.Highlight(m_keyboard.Deletable())); // the menu's command acts on it
            run(m_port.deleteIcon);
        }
        break;
    case DeskCommand::Rename:
        if (engine::TGLBaseSceneObject* icon = m_keyboard.Highlighted()) {
            apply(m_keyboard.Highlight(icon));
            run(m_port.renameIcon);
        }
        break;
    case DeskCommand::Menu: apply(m_keyboard.Menu(m_port.viewSize ? m_port.viewSize() : QSize())); break;
    case DeskCommand::SelectAll: run(m_port.selectAll); break;
    case DeskCommand::Undo: run(m_port.undo); break;
    case DeskCommand::Redo: run(m_port.redo); break;
    case DeskCommand::None: break;
    }
    return true;
}

void DeskKeys::KeyRelease(const QKeyEvent& event)
{
    // Auto-repeat may send releases while the key is still down; they must not clear the flag.
    if (event.isAutoRepeat())
        return;
    // Ctrl is not looked at here, so a key pressed plain and released with Ctrl down is still let
    // go.
    if (event.key() == Qt::Key_Z)
        m_z = false;
    else if (event.key() == Qt::Key_X)
        m_x = false;
    else if (event.key() == Qt::Key_Space)
        m_space = false;
}
