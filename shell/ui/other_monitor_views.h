#pragma once
// The views on the monitors besides the primary one. The desktop window covers the whole root and
// its main view takes the primary monitor (screen_layout.h); each other monitor gets a scene view
// of its own over that monitor's part of the window, through a camera of its own that keeps the
// task cube stacks filling it. Never one picture stretched across a seam, so no cube is cut by
// one. A click on a task cube there is handed on (it switches to that program, as on the main
// view); everything else on those views only shows.
//
// With a single monitor nothing is made and nothing is listened to. The views draw only when the
// scene changes, as the main view does; a camera moving changes only its own view's frame.
#include "engine/scenebuffer.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVector3D>
#include <functional>

class QWidget;

namespace engine {
class TGLBaseSceneObject;
class TGLCamera;
class TGLScene;
class TGLSceneViewer;
} // namespace engine

namespace platform {
class WindowSystem;
}

class OtherMonitorViews : public QObject {
    Q_OBJECT
public:
    // What the views need of the desktop: the scene and the object the task cubes stand under,
    // the main view (its drawing settings are copied), and what a click on an object does.
    struct Port {
        engine::TGLScene* scene = nullptr;
        std::function<engine::TGLBaseSceneObject*()> cubesRoot;
        engine::TGLSceneViewer* mainView = nullptr;
        std::function<void(engine::TGLBaseSceneObject* clicked)> clicked;
    };
    // Child of window (whose geometry it follows); makes nothing until Refit().
    OtherMonitorViews(QWidget* window, platform::WindowSystem& windows, Port port);
    // Frees the cameras it made, unless the scene has gone first (it frees them then).
    ~OtherMonitorViews() override;

    // Makes, places and frees views so that each monitor besides the primary one has one over its
    // part of the window; call when the monitors change (the window's moves are followed here).
    void Refit();
    // The views now shown, in the order OtherMonitorAreas lists the monitors.
    int Count() const { return int(m_views.size()); }
    engine::TGLSceneViewer* View(int index) const;
    engine::TGLCamera* CameraOf(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        QPointer<engine::TGLSceneViewer> viewer;
        engine::TGLCamera* camera = nullptr;
        engine::TGLBaseSceneObject* target = nullptr; // what the camera looks at: the stacks' centre
        QPoint pressed;
    };
    void add();
    void removeLast();
    void aim(Shown& view);
    void aimAll();
    // Whether the scene changed since the last look in a way that may move the stacks' box: its
    // shape, a task cube, the floor, or where the turning cube stands (its turn does not count).
    // Looks only at the objects that changed, so a desktop of many icons costs nothing per frame.
    bool stacksMayHaveMoved();

    QWidget* m_window;
    platform::WindowSystem& m_windows;
    Port m_port;
    QPointer<engine::TGLScene> m_scene;
    QList<Shown> m_views;
    QMetaObject::Connection m_sceneChanged;
    QMetaObject::Connection m_objectFreed;
    uint64_t m_seenStructure = ~uint64_t(0);
    uint64_t m_seenMark = 0;
    QVector3D m_turningCubeAt;
};
