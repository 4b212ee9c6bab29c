#include "shell/ui/other_monitor_views.h"

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "platform/window_system.h"
#include "shell/model/scene/scene_names.h"
#include "shell/model/scene/titles.h"
#include "shell/model/screen_layout.h"
#include "shell/model/tasks/task_cube_aim.h"
#include "shell/ui/frame_tally.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

OtherMonitorViews::OtherMonitorViews(QWidget* window, platform::WindowSystem& windows, Port port)
    : QObject(window), m_window(window), m_windows(windows), m_port(std::move(port)), m_scene(m_port.scene)
{
    m_window->installEventFilter(this);
}

OtherMonitorViews::~OtherMonitorViews()
{
    while (!m_views.isEmpty())
        removeLast();
}

engine::TGLSceneViewer* OtherMonitorViews::View(int index) const
{
    return index >= 0 && index < m_views.size() ? m_views[index].viewer.data() : nullptr;
}

engine::TGLCamera* OtherMonitorViews::CameraOf(int index) const
{
    return index >= 0 && index < m_views.size() ? m_views[index].camera : nullptr;
}

bool OtherMonitorViews::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        Refit();
    return QObject::eventFilter(watched, event);
}

void OtherMonitorViews::Refit()
{
    if (!m_scene)
        return;
    const qreal ratio = m_window->devicePixelRatioF();
    const QRect window = m_window->geometry();
    QList<QRect> areas;
    // Only the monitors' parts the window covers (a framed window may cover one in part or not).
    for (const QRect& area : OtherMonitorAreas(m_windows.monitors(), m_windows.screenSize(), ratio)) {
        const QRect inside = area.intersected(window);
        if (!inside.isEmpty())
            areas << inside.translated(-window.topLeft());
    }
    while (m_views.size() > areas.size())
        removeLast();
    while (m_views.size() < areas.size())
        add();
    for (int i = 0; i < areas.size(); ++i) {
        engine::TGLSceneViewer* viewer = m_views[i].viewer;
        if (!viewer)
            continue;
        if (m_port.mainView)
            viewer->Buffer() = m_port.mainView->Buffer();
        viewer->setGeometry(areas[i]);
        viewer->show();
        aim(m_views[i]);
        viewer->Invalidate();
    }
    if (m_views.isEmpty()) {
        disconnect(m_sceneChanged);
        disconnect(m_objectFreed);
        m_sceneChanged = m_objectFreed = {};
    } else if (!m_sceneChanged) {
        // The cubes come and go with the programs: each scene change may move the stacks' box.
        m_sceneChanged = connect(m_scene.data(), &engine::TGLScene::changed, this, [this] {
            if (stacksMayHaveMoved())
                aimAll();
        });
        m_objectFreed = connect(m_scene.data(), &engine::TGLScene::objectFreed, this,
                                [this](engine::TGLBaseSceneObject* object) {
                                    for (Shown& view : m_views) {
                                        if (view.target == object)
                                            view.target = nullptr;
                                        if (view.camera == object) {
                                            view.camera = nullptr;
                                            if (view.viewer)
                                                view.viewer->SetCamera(nullptr);
                                        }
                                    }
                                });
    }
}

void OtherMonitorViews::add()
{
    Shown view;
    view.camera = m_scene->cameras()->AddNewChild<engine::TGLCamera>();
    view.camera->SetName(QStringLiteral("MonitorCamera%1").arg(m_views.size() + 1));
    view.camera->SetCameraStyle(engine::csPerspective);
    view.camera->SetFocalLength(120.f);
    view.camera->SetDepthOfView(100.f);
    // Looking at a target keeps the horizon level (see TGLCamera::upHint); it lies beside the
    // cameras, not among the desktop's objects, and is never drawn.
    view.target = m_scene->cameras()->AddNewChild<engine::TGLDummyCube>();
    view.target->SetName(QStringLiteral("MonitorCameraTarget%1").arg(m_views.size() + 1));
    view.target->SetVisible(false);
    view.camera->SetTargetObject(view.target);
    auto* viewer = new engine::TGLSceneViewer(m_window);
    viewer->setObjectName(QStringLiteral("MonitorView%1").arg(m_views.size() + 1));
    viewer->setAccessibleName(tr("Task cubes on monitor %1").arg(m_views.size() + 2));
    viewer->SetScene(m_scene);
    viewer->SetCamera(view.camera);
    view.viewer = viewer;
    TallyFramesWhenAsked({ viewer }); // the benchmarks count its frames with the main view's
    const int index = int(m_views.size());
    viewer->OnMouseDown = [this, index](QMouseEvent* event) {
        if (index < m_views.size())
            m_views[index].pressed = event->position().toPoint();
    };
    viewer->OnClick = [this, index] {
        if (index >= m_views.size() || !m_views[index].viewer || !m_port.clicked)
            return;
        const QPoint at = m_views[index].pressed;
        if (engine::TGLBaseSceneObject* object = m_views[index].viewer->GetPickedObject(at.x(), at.y()))
            m_port.clicked(object);
    };
    m_views << view;
}

void OtherMonitorViews::removeLast()
{
    Shown view = m_views.takeLast();
    delete view.viewer.data();
    if (m_scene && view.camera)
        view.camera->Free();
    if (m_scene && view.target)
        view.target->Free();
}

void OtherMonitorViews::aim(Shown& view)
{
    if (!view.camera || !view.viewer || view.viewer->width() <= 0 || view.viewer->height() <= 0)
        return;
    const engine::TGLBaseSceneObject* root = m_port.cubesRoot ? m_port.cubesRoot() : nullptr;
    const QMatrix4x4 projection = view.camera->ProjectionMatrix(view.viewer->size());
    const QVector3D direction = TaskCubeSightLine();
    const AimBox box = TaskCubesBoxIn(root);
    if (root)
        for (const engine::TGLBaseSceneObject* child : root->children())
            if (child->Tag() == TagOtherProcesses)
                m_turningCubeAt = child->AbsolutePosition();
    const QVector3D eye = AimEyeAt(box, direction, 1.f / projection(0, 0), 1.f / projection(1, 1));
    const QVector3D centre = (box.min + box.max) / 2.f;
    // Set only when moved: each set is a scene change, which comes back here.
    if (view.target && (view.target->Position() - centre).lengthSquared() > 1e-10f)
        view.target->SetPosition(centre);
    if ((view.camera->Position() - eye).lengthSquared() > 1e-10f)
        view.camera->SetPosition(eye);
}

bool OtherMonitorViews::stacksMayHaveMoved()
{
    if (!m_scene)
        return false;
    const engine::TGLScene& scene = *m_scene;
    std::vector<engine::TGLBaseSceneObject*> changed;
    bool moved = scene.StructureChanges() != m_seenStructure || !scene.ChangedSince(m_seenMark, changed);
    for (const engine::TGLBaseSceneObject* object : changed) {
        if (moved)
            break;
        if (object->Tag() == TagTaskCube || object->Name() == SceneName::Floor)
            moved = true;
        else if (object->Tag() == TagOtherProcesses && object->AbsolutePosition() != m_turningCubeAt)
            moved = true;
    }
    m_seenStructure = scene.StructureChanges();
    m_seenMark = scene.ChangeMark();
    return moved;
}

void OtherMonitorViews::aimAll()
{
    for (Shown& view : m_views)
        aim(view);
}
