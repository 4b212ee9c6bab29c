#pragma once
// The larger live picture of a program's window: shown beside the title strip once the pointer
// has rested half a second on the program's task cube, following the window as it changes, and
// gone when the pointer leaves the cube or the view. The pictures come from LiveWindowPictures.
#include "platform/window_system.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <functional>

class LiveWindowPictures;
class QTimer;
class QWidget;
namespace engine {
class TGLBaseSceneObject;
}

// The preview: shown after the pointer rests this long on a task cube, this large.
inline constexpr int LivePreviewDelayMs = 500;
inline constexpr QSize LivePreviewSize { 185, 153 };
inline constexpr int LivePreviewMargin = 4;

// What the preview asks of the window it lies over.
struct LivePreviewPort {
    // The object under the pointer, or none.
    std::function<const engine::TGLBaseSceneObject*()> hovered;
    // Whether the pointer is over the 3D view.
    std::function<bool()> pointerInView;
    // Where the panel's top right corner goes, in the window's coordinates.
    std::function<QPoint()> topRight;
};

class LivePreview : public QObject {
public:
    // The panel is a native child of window (it lies over the native 3D view), hidden at first.
    LivePreview(QWidget* window, LiveWindowPictures& pictures, LivePreviewPort port);

    // After each pointer move: resting on a task cube with a window starts the half second;
    // anything else hides the preview.
    void PointerMoved();
    // The pointer left the view: the preview goes.
    void PointerLeft();
    // Hides the panel and forgets the cube.
    void Hide();
    // A window's picture changed: the panel follows when it shows that window.
    void PictureUpdated(platform::WindowId window);
    QWidget* Panel() const { return m_panel; }

private:
    void show();

    LiveWindowPictures& m_pictures;
    LivePreviewPort m_port;
    QWidget* m_panel;
    QTimer* m_delay;                 // single shot, started by a move onto a task cube
    quint64 m_cubeSerial = 0;        // the task cube the pointer rests on
    platform::WindowId m_window = 0; // the window the panel shows
};
