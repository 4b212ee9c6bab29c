#pragma once
// DeskKeys: the main window's keys, taken here before the window's own (Esc, F9 to F12). It
// keeps which of Z, X and Space are held (the input buttons) and turns the desk's keys into the
// model's keyboard moves (scene/desk_keyboard.h) and the icon commands, but only while the desk
// itself has the keyboard: never while a menu, a dialog or an editor field has it.
#include "shell/model/scene/desk_keyboard.h"

#include <QSize>
#include <functional>

class QKeyEvent;
class QWidget;

// What the keys ask of the main window.
struct DeskKeysPort {
    // The view's size in pixels.
    std::function<QSize()> viewSize;
    // Carries out what the keyboard answered, as for the pointer.
    std::function<void(const PointerResult&)> apply;
    // The icon menu's commands on its menu object: "Delete Icon(s)", "Icon Title...".
    std::function<void()> deleteIcon;
    std::function<void()> renameIcon;
    // "Select All Icons" of the desktop menu.
    std::function<void()> selectAll;
    // The last icon change undone, the last undone one done again.
    std::function<void()> undo;
    std::function<void()> redo;
    // The widgets that are the desk: the window and its views. The keys act only while one of
    // them (or none) has the focus.
    std::function<QList<QWidget*>()> deskWidgets;
};

class DeskKeys {
public:
    DeskKeys(DesktopScene& scene, DeskKeysPort port);

    // A key pressed in the window: true when it was a key of the desk and is done with.
    bool KeyPress(const QKeyEvent& event);
    void KeyRelease(const QKeyEvent& event);
    // The input buttons' keys, held as the window's key events tell.
    bool HeldZ() const { return m_z; }
    bool HeldX() const { return m_x; }
    bool HeldSpace() const { return m_space; }
    // An object the scene freed: true when the title strip named it through the keys.
    bool ForgetObject(const engine::TGLBaseSceneObject* object) { return m_keyboard.ForgetObject(object); }
    // The desk has the keyboard: no menu or modal dialog is open and no other widget of the
    // window (an edit field of a panel) has the focus.
    bool DeskHasKeyboard() const;

private:
    DeskKeyboard m_keyboard;
    DeskKeysPort m_port;
    bool m_z = false, m_x = false, m_space = false;
};
