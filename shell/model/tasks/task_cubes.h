#pragma once
// Task cubes: one titled bar per task-list window, stacked at the far edge of the floor, and the
// turning OtherProcesses cube beside the floor. Also the layout that follows the floor's width
// and height fields.
//
// Layout, with the floor "app_floor" (a plane pitched flat, x, z its centre, width along x,
// height along z):
//   task cube k (0-based): width W (the panel width), height 0.5, depth 0.4, at x 0,
//     y 0.55 (k + 1) - 0.25 (0.05 apart, the first 0.05 above the floor),
//     z floor z - floor height / 2 + 0.2 (its back face on the floor's far edge);
//   OtherProcesses: 0.4 each way, pitch 45, roll 45, at x floor width / 2 + floor x + 0.6, y 0.4,
//     and the task cubes' z.
// Without a floor the first built one stands in: width W, height 8.8, centre (0, -(W / 2) - 0.8).
// That one stack holds up to TaskCubesPerStack cubes, as many as the default view shows; more
// stand in up to MaxTaskCubeStacks stacks side by side (TaskCubeSlotOf), so no cube leaves the
// view and none is hidden behind another.
#include "common/colors.h"
#include "shell/model/scene/scene_names.h"
#include "shell/model/scene/title_records.h"
#include "shell/model/scene/titles.h"
#include "shell/model/tasks/running_programs.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace engine {
class TGLBaseSceneObject;
class TGLCube;
class TGLScene;
} // namespace engine
class DesktopScene;

inline constexpr const char* TaskCubePrefix = "process";

inline constexpr int TaskCubesPerStack = 12;
inline constexpr int MaxTaskCubeStacks = 4;

// Where task cube index (0-based, topmost window first) of count stands: its centre's x and y,
// its width and height. Up to TaskCubesPerStack cubes: one stack of width W, cube k at
// y 0.55 (k + 1) - 0.25, height 0.5. More: as few stacks (at most MaxTaskCubeStacks) as hold
// them, 0.1 apart across W, filled one after the other bottom up; when a stack must hold more
// than TaskCubesPerStack, every height and step shrinks by the same factor to keep its top there.
struct TaskCubeSlot {
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;
    int stacks = 1;
};
TaskCubeSlot TaskCubeSlotOf(int index, int count, float panelWidth);

// The titles the task cubes show for captions in a layout of stacks. One stack, and captions
// whose cut (14 characters and "...") still tells them apart: the captions as they are, to be
// cut by the title style. Otherwise each caption of more than the stack's length keeps its
// beginning and its end around "..." (the end is where "Document 1" and "Document 2" differ),
// shorter the narrower the stacks. Returns the texts and the length each was cut to (0: not cut
// here).
struct TaskCubeTitles {
    QStringList texts;
    bool cutHere = false;
};
TaskCubeTitles TaskCubeTitlesOf(const QStringList& captions, int stacks);

// The floor as the layout reads it.
struct FloorPlace {
    float x = 0.f;
    float z = 0.f;
    float width = 7.f;
    float height = 8.8f;
};
// The floor "app_floor" among root's children, or the first-built floor for panel width W.
FloorPlace FloorOf(const engine::TGLBaseSceneObject* root, float panelWidth);

// The task cubes and the OtherProcesses cube of one scene. Built on the desktop model's shared
// state: the title style (changed during a call and put back), the title records (every title
// appends one) and the fixed-object names (every task cube is added).
class TaskCubes {
public:
    // Keeps references to the desktop model's shared state.
    TaskCubes(TitleStyle& titles, ObjectRecords& records, QStringList& fixedObjects);

    // Frees every task cube, then makes one per task under root, titled with its caption on the
    // task cube colour (cut to 14 characters with "..." from 14 on), named "process" + the next
    // object number, holding its task's window (WindowOfTaskCube); then keeps the effects last.
    void BuildTaskCubes(engine::TGLBaseSceneObject* root, const TaskEntries& tasks, float panelWidth,
                        TColor cubeColour);
    // Frees every child of root with the task cube tag.
    void ClearTaskCubes(engine::TGLBaseSceneObject* root);
    // Gives each task cube whose window has another caption in fresh than in known that caption,
    // titled anew (cut to 19 characters, no "...") with the material kept. Cubes are matched to
    // windows by id, so repeated titles never move a title to another program's cube.
    void RetitleTaskCubes(engine::TGLBaseSceneObject* root, const TaskEntries& fresh, const TaskEntries& known,
                          float panelWidth);
    // Frees and makes again the OtherProcesses cube, with the kept 64 x 64 picture filled with
    // the colour and a black circle. Returns the new cube (null without a root).
    engine::TGLCube* BuildOtherProcesses(engine::TGLBaseSceneObject* root, TColor colour, float panelWidth);
    // The picture kept for the OtherProcesses cube (null before the first build).
    const QImage& OtherProcessesPicture() const { return m_otherProcessesPicture; }

private:
    TitleStyle& m_titles;
    ObjectRecords& m_records;
    QStringList& m_fixedObjects;
    QImage m_otherProcessesPicture;
};

// The first cube among root's own children whose Hint is exactly caption (letter case counts),
// whatever its tag; or null.
engine::TGLCube* FindCubeByTarget(const engine::TGLBaseSceneObject* root, const QString& caption);
// The window a task cube was made for; 0 for no object or another kind of object.
platform::WindowId WindowOfTaskCube(const engine::TGLBaseSceneObject* object);
// The task-list index of a task cube's own window (by id, never by caption: another program can
// copy a title); -1 for no object, another tag, or a window no longer listed.
int TaskIndexOf(const engine::TGLBaseSceneObject* object, const TaskList& tasks);
// The window of a task cube (0 when TaskIndexOf finds none); its item becomes the current one.
platform::WindowId TaskWindowOf(const engine::TGLBaseSceneObject* object, TaskList& tasks);
// "Terminate Process" of a task cube: asks confirm, then ends the program of the cube's window if
// it is still the window listed. False when there was nothing to end, the user declined, or the
// platform refused (the shell's own process).
bool TerminateProcessOfCube(const engine::TGLBaseSceneObject* object, RunningPrograms& programs,
                            const std::function<bool(const QString& question)>& confirm);

// A click on a task cube: its window is minimised, restored and shown normally; nothing for a
// cube whose window is not listed.
void SwitchToTaskCube(const engine::TGLBaseSceneObject* object, TaskList& tasks, platform::WindowSystem& windows);
// Switches to the windows of the named task cubes in order (repeats too), then activates the last
// one, which has the keyboard; names without an object under root, or without a listed window,
// are passed over.
void SwitchToListed(const engine::TGLBaseSceneObject* root, const QStringList& switchList, TaskList& tasks,
                    platform::WindowSystem& windows);

// Moves the fire ring (tag TagFirePit) to the end of root's children, so it is drawn last.
void KeepEffectsLast(engine::TGLBaseSceneObject* root);

// Turns the OtherProcesses cube by degrees; past 360 its turn angle starts again at 0.
void SpinOtherProcesses(engine::TGLBaseSceneObject* root, float degrees = 0.9f);

// Spins the OtherProcesses cube at the speed it had on the system the shell was made for
// (0.9 degrees a tick of a 64 Hz system timer, 57.6 degrees a second), whatever the timer's rate.
// The cube is held, not looked up by name at each tick: a search over the desktop's icons 60
// times a second made the cost at rest grow with the icon count.
class OtherProcessesSpinner {
public:
    static constexpr double DegreesPerSecond = 0.9 * 64.0;
    // Spins nothing until told which cube; lets go of it when the scene frees it.
    explicit OtherProcessesSpinner(engine::TGLScene& scene);
    ~OtherProcessesSpinner();
    OtherProcessesSpinner(const OtherProcessesSpinner&) = delete;
    OtherProcessesSpinner& operator=(const OtherProcessesSpinner&) = delete;
    // The cube to spin from now on (null: none).
    void Follow(engine::TGLBaseSceneObject* cube);
    engine::TGLBaseSceneObject* Cube() const { return m_cube; }
    // Turns the cube by the time since the last call (at most a quarter second's worth, so a
    // stalled shell does not jump); the first call starts the clock and turns 0.9 degrees.
    // A still spinner turns nothing.
    void Tick();

    // Told once the shell is up: from then on the ticks are wanted while there is a cube to turn.
    void Start();
    // Reduced motion: the cube stands where it is, and no ticks are wanted.
    void SetStill(bool still);
    bool Still() const { return m_still; }
    // Whether the ticks are wanted: started, not still, and a cube held. OnRunning is told each
    // change of it, so the timer driving Tick runs only while the cube turns.
    bool Running() const { return m_started && !m_still && m_cube; }
    std::function<void(bool running)> OnRunning;

private:
    void updateRunning();

    engine::TGLBaseSceneObject* m_cube = nullptr;
    bool m_started = false;
    bool m_still = false;
    bool m_running = false;
    QMetaObject::Connection m_freed;
    QElapsedTimer m_clock;
};

// Places every task cube under root by TaskCubeSlotOf, on the floor's far edge.
void LayTaskCubesOut(engine::TGLBaseSceneObject* root, float panelWidth);

// A new floor width (the settings panel's field): floor width and W := width; task cubes laid out
// across it; the start panel and its button laid out again (start_panel.h); OtherProcesses
// placed beside the floor.
void SetFloorWidth(engine::TGLBaseSceneObject* root, float width, float& panelWidth);
// A new floor height: floor height := height (its centre stays); task cubes, the start panel and
// OtherProcesses moved to the floor's new edges.
void SetFloorHeight(engine::TGLBaseSceneObject* root, float height, float panelWidth);
// The same on the desktop (its W is PanelWidth), whose camera then widens as far as the start
// panel needs to stay in view (DesktopScene::KeepStartPanelInView). Every floor change goes here.
void SetFloorWidth(DesktopScene& desktop, float width);
void SetFloorHeight(DesktopScene& desktop, float height);
// Places OtherProcesses beside the floor (nothing when it does not exist).
void PlaceOtherProcesses(engine::TGLBaseSceneObject* root, float panelWidth);
