#pragma once
// The main window's hidden command line (Panel10 with its label and edit field) and the "Scene
// Tree" windows it opens. Enter runs the field's text as one of four exact commands (see
// command_line_rules.h) and empties the field; any other text does nothing.
#include "toolkit/components.h"
#include "toolkit/form.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class DesktopScene;
class QTreeWidget;
namespace engine {
class TGLScene;
}

// A "Scene Tree" window: the scene's objects as a tree (a snapshot), and a click on a node shows
// the class of the object it names. It is freed when the user closes it.
class SceneTreeWindow : public Form {
public:
    // owner: the window it stays with (the main window); null for a window of its own.
    SceneTreeWindow(const engine::TGLScene& scene, QWidget* owner);
    // The tree view named "tree", filling the window.
    QTreeWidget* Tree() const { return m_tree; }
    // Shows the class name of the object the selected node names; nothing without a selected
    // node or for a node that names no object ("Objects").
    void ShowSelectedClass();
    // Shows a text; a message box unless replaced (tests record the texts).
    std::function<void(const QString& text)> ShowMessage;

private:
    const engine::TGLScene& m_scene;
    QTreeWidget* m_tree;
};

class CommandLine : public QObject {
    Q_OBJECT

public:
    // Lays out panel (the main window's Panel10) as the command line and adds its label Label17
    // and edit field Edit4 as components of form, in that order. Scene trees stay with form.
    CommandLine(Form& form, TPanel* panel, DesktopScene& model);

    // Enter in Edit4: runs its text, then empties it.
    void Edit4KeyPress();
    // Carries out the command a text names; other texts change nothing.
    void RunCommand(const QString& text);
    // Opens a further "Scene Tree" window and returns it.
    SceneTreeWindow* ShowSceneTree();
    // The most recently opened "Scene Tree" window, while it is open.
    SceneTreeWindow* LastSceneTree() const { return m_lastTree; }

    TLabel* Label17 = nullptr;
    TEdit* Edit4 = nullptr;

private:
    Form& m_form;
    TPanel* m_panel;
    DesktopScene& m_model;
    QPointer<SceneTreeWindow> m_lastTree;
};
