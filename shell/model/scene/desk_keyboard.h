#pragma once
// DeskKeyboard: the keyboard on the desk. The arrow keys move a highlight from icon to icon, the
// nearest in that direction on the floor as the camera sees it; the highlighted icon is the
// model's HoverObject and MenuObject, lit and titled as the pointer lights and titles the icon
// under it, so the pointer and the keys take over from each other where the other left off.
// What the window does next (the title strip, a menu, an opening) comes back as a PointerResult.
// It needs no widget; which key means what is DeskCommandFor.
#include "shell/model/scene/pointer_input.h"

#include <QVector2D>
#include <vector>

class DesktopScene;

enum class DeskDirection { Left, Right, Up, Down };

// What a key pressed on the desk asks for.
enum class DeskCommand {
    None,
    MoveLeft,
    MoveRight,
    MoveUp,
    MoveDown,
    Open,
    Delete,
    Rename,
    Menu,
    SelectAll,
    Undo,
    Redo
};

// The command of a key with its modifiers: the arrows (no Ctrl or Alt), Return and Enter, Delete,
// F2, the Menu key or Shift+F10, Ctrl+A, Ctrl+Z, Ctrl+Shift+Z (and Ctrl+Y); None for any other.
DeskCommand DeskCommandFor(int key, Qt::KeyboardModifiers modifiers);

// The place nearest to places[from] in a direction, seen on the floor along right (the view's
// right) and forward (away from the eye, "up" on the screen), both unit vectors of the floor.
// A place counts when it lies ahead in that direction within 45 degrees to either side (the
// nearest of those wins, the one more in line on a tie, then the earlier); when none does, the
// one ahead least off the line (ahead + 2 x aside) does. Places on the very spot of places[from]
// come first, in index order (right and down the next, left and up the previous), so icons
// stacked on one spot are each reached. -1 when nothing lies ahead at all.
int NearestInDirection(const std::vector<QVector2D>& places, int from, DeskDirection direction, QVector2D right,
                       QVector2D forward);

// The place nearest to point (the earlier on a tie), -1 for no places.
int NearestPlace(const std::vector<QVector2D>& places, QVector2D point);

class DeskKeyboard {
public:
    explicit DeskKeyboard(DesktopScene& scene);

    // The highlighted icon: HoverObject when it is an icon, else null.
    engine::TGLBaseSceneObject* Highlighted() const;
    // Moves the highlight to the nearest icon in the direction; without a highlight, the icon
    // nearest to the camera's target lights first. Nothing changes when no icon lies that way.
    PointerResult Move(DeskDirection direction);
    // Lights an icon as the pointer does and makes it the menu object; its title shows.
    PointerResult Highlight(engine::TGLBaseSceneObject* icon);
    // Return: the highlighted icon's target to open, or for This Computer a new browser.
    PointerResult Open() const;
    // The Menu key: the highlighted icon's menu at its place in the view; the desktop menu in
    // the middle of the view without one.
    PointerResult Menu(QSize viewSize);
    // The highlighted icon when it may be deleted: not This Computer, whose menu disables that.
    engine::TGLBaseSceneObject* Deletable() const;

    // An object the scene freed: true when the title strip named it through the keys.
    bool ForgetObject(const engine::TGLBaseSceneObject* object);

private:
    DesktopScene& m_scene;
    const engine::TGLBaseSceneObject* m_titleObject = nullptr;
};
