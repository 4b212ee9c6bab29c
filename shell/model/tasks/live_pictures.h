#pragma once
// Live window pictures on the task cubes: each task cube on screen shows a picture of its
// program's window at the right end of its faces, beside its title, which keeps its rules and its
// look; a minimised window shows its last picture greyed. The pictures come from the window
// system (platform::WindowSystem's picture contract), copied only for windows whose cubes are
// in view, at most MinimumIntervalMs apart per window; a timer runs only while a change waits for
// its turn, so a desktop at rest costs nothing.
//
// Where a cube has no picture (switched off, refused, or none taken yet) its program's icon
// (ProgramIcons) takes the picture's place; read when the cubes are built, kept per window.
//
// The faces are set through the cubes' texture, so the scene's partial redraw sees the change
// like any title change. Switched off, every cube gets back the very title image it had, or
// that title beside its program's icon.
#include "platform/window_system.h"
#include "shell/model/tasks/program_icons.h"
#include "shell/model/tasks/running_programs.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QTimer>
#include <functional>

namespace engine {
class TGLBaseSceneObject;
class TGLCamera;
} // namespace engine

// The face of a task cube with a window picture: the title image stretched over the face's left
// part as it would be over the whole face, the picture in its own proportion at the face's full
// height at the right end (at most a third of the face), greyed when greyed is set. faceAspect is
// the face's width over its height; the face has square texels, 64 high, at most 1024 wide.
QImage ComposeLiveFace(const QImage& title, const QImage& picture, float faceAspect, bool greyed);
// The face of a task cube whose window has no picture but a program icon: the title stretched over
// the left part as ComposeLiveFace stretches it, and at the right end a square of the face's full
// height (at most a third of the face) on the title's own background, the icon in it with a small
// margin, in its proportion. faceAspect as for ComposeLiveFace.
QImage ComposeIconFace(const QImage& title, const QImage& icon, float faceAspect);
// A picture as a minimised window shows it: grey, lighter and flatter.
QImage GreyedPicture(const QImage& picture);
// Whether any part of an object's extent box can be seen in a view of this size (an object
// reaching behind the eye counts as seen; a hidden one does not).
bool ObjectInView(const engine::TGLCamera& camera, QSize view, const engine::TGLBaseSceneObject& object);

// What the live pictures ask of the shell.
struct LivePicturesPort {
    // Whether a task cube is on screen now.
    std::function<bool(const engine::TGLBaseSceneObject* cube)> cubeInView;
    // Told after a window's picture was taken anew (a preview of it follows).
    std::function<void(platform::WindowId window)> pictureUpdated;
};

class LiveWindowPictures {
public:
    // At most four copies a second per window.
    static constexpr int MinimumIntervalMs = 250;
    // Pictures are kept at most this large (in proportion): enough for a face and the preview.
    static constexpr QSize PictureSize { 256, 256 };

    // Works on the task cubes among root's children and finds their windows in tasks (by
    // caption, as the cube commands do); nothing is watched before the first Sync.
    LiveWindowPictures(platform::WindowSystem& windows, const TaskList& tasks, engine::TGLBaseSceneObject* root,
                       LivePicturesPort port);
    // Stops every watch; the faces stay as they are (the scene goes with the shell).
    ~LiveWindowPictures();
    LiveWindowPictures(const LiveWindowPictures&) = delete;
    LiveWindowPictures& operator=(const LiveWindowPictures&) = delete;

    // On: pictures are watched from the next Sync (made at once). Off: every watch ends, every
    // picture is freed and every cube gets back its plain title image.
    void SetEnabled(bool on);
    bool Enabled() const { return m_enabled; }

    // Watches the windows of the task cubes in view and stops watching all others (a closed
    // window's picture and icon are freed here); new or retitled cubes of watched windows get
    // their picture, and cubes without one their program's icon (read for new cubes only). Call
    // after the cubes were built or retitled and after the camera moved.
    void Sync();

    // The last picture of a watched window (null when there is none), and whether the window
    // was minimised when it was last looked at.
    QImage Picture(platform::WindowId window) const;
    bool Minimised(platform::WindowId window) const;
    // The windows watched now.
    QList<platform::WindowId> Watched() const { return m_live.keys(); }
    // The window a task cube was made for while it is listed (0 otherwise), without changing the
    // current item: windows of one caption each show their own picture.
    platform::WindowId WindowOf(const engine::TGLBaseSceneObject* cube) const;
    // Whether a change waits for its turn (the throttle's timer is running).
    bool ChangePending() const { return m_timer.isActive(); }
    // The least time between two copies of one window's picture (tests shorten it).
    void SetMinimumInterval(int ms) { m_interval = ms; }
    // The program icons the cubes show where they have no picture.
    ProgramIcons& Icons() { return m_icons; }

private:
    struct Live {
        QImage picture;
        bool minimised = false;
        bool due = false;      // changed, waiting for its turn
        qint64 lastTaken = -1; // on m_clock, ms; -1 never
    };
    struct Face {
        QImage title;        // the cube's own title image
        qint64 shownKey = 0; // cache key of the face image the texture holds
        platform::WindowId window = 0;
    };

    void changed(platform::WindowId window);
    void update(platform::WindowId window);
    void runDue();
    void showOn(engine::TGLBaseSceneObject* cube, platform::WindowId window);
    QImage iconOf(const engine::TGLBaseSceneObject* cube, platform::WindowId window);
    void restore(engine::TGLBaseSceneObject* cube);
    engine::TGLBaseSceneObject* cubeBySerial(quint64 serial) const;
    void unwatchAll();

    platform::WindowSystem& m_windows;
    const TaskList& m_tasks;
    engine::TGLBaseSceneObject* m_root;
    LivePicturesPort m_port;
    bool m_enabled = true;
    int m_interval = MinimumIntervalMs;
    QHash<platform::WindowId, Live> m_live;
    QSet<platform::WindowId> m_refused; // refused a watch; asked again once no cube shows it
    QHash<quint64, Face> m_faces;       // by the cube's serial
    ProgramIcons m_icons;
    QTimer m_timer; // single shot, only while a change is due
    QElapsedTimer m_clock;
};
