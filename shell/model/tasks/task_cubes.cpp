/*
 * Keeps the cubes on the desktop floor in step with the task list and leads from a clicked cube
 * back to its window. Task cubes are children of the root marked by TagTaskCube, with the window
 * id in UserData and the caption in Hint; look-ups go from cube to id to list index and on to the
 * window commands. Positions come from the cube's index, the count, the panel width and the floor,
 * so building and laying out again agree, and a resized floor must be set before anything standing
 * on it is placed. The TitleStyle is shared with other titles, so it is changed around each
 * rendering and then set back to fixed values.
 */
#include "shell/model/tasks/task_cubes.h"

#include "common/number_text.h"
#include "engine/scene.h"
#include "engine/sceneobject.h"
#include "engine/shapes.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/scene_names.h"
#include "shell/model/scene/start_panel.h"

#include <QPainter>
#include <QSet>
#include <algorithm>

namespace {

constexpr float TaskCubeHeight = 0.5f;
// TaskCubeStacksBox works with the same depth under the name CubeDepth. Change both together, or
// the cameras aim at a box that no longer fits the cubes.
constexpr float TaskCubeDepth = 0.4f;
constexpr float OtherProcessesSize = 0.4f;

// Puts the title style back however the rendering ends, so the next title is not cut by ours.
struct TitleStyleRestore {
    TitleStyle& style;
    // The colour is not among the saved fields, so a colour set by BuildTaskCubes outlasts this
    // object.
    bool ellipsis, cut, keepMaterial;
    int maxLength;
    explicit TitleStyleRestore(TitleStyle& s)
        : style(s), ellipsis(s.ellipsis), cut(s.cut), keepMaterial(s.keepMaterial), maxLength(s.maxLength)
    {}
    ~TitleStyleRestore()
    {
        style.ellipsis = ellipsis;
        style.cut = cut;
        style.keepMaterial = keepMaterial;
        style.maxLength = maxLength;
    }
};

engine::TGLBaseSceneObject* otherProcessesOf(const engine::TGLBaseSceneObject* root)
{
    return root ? root->FindChild(SceneName::OtherProcesses, true) : nullptr;
}

float taskCubeZ(const FloorPlace& floor)
{
    // Half the depth is added so that the cube's back face lies on the floor's far edge. For a
    // floor at z -2.8 with height 8.8 the edge is at -7.2 and the cube's centre at -7.0.
    return floor.z - floor.height / 2.f + TaskCubeDepth / 2.f;
}

// The root must not be null; callers test it. The order of the children is kept, and
// LayTaskCubesOut uses a cube's position in this list as its slot index.
std::vector<engine::TGLCube*> taskCubesOf(const engine::TGLBaseSceneObject* root)
{
    std::vector<engine::TGLCube*> cubes;
    for (engine::TGLBaseSceneObject* child : root->children())
        if (auto* cube = dynamic_cast<engine::TGLCube*>(child); cube && cube->Tag() == TagTaskCube)
            cubes.push_back(cube);
    return cubes;
}

// The title style's cut of a task cube caption: 14 characters and "...".
constexpr int TaskTitleLength = 15;

// How many characters a stack's titles keep: fewer the narrower the stacks.
int stackTitleLength(int stacks)
{
    // Two stacks keep 13 characters, three keep 11, four keep 9, and from five on it stays at 7.
    return stacks <= 1 ? TaskTitleLength : std::max(7, TaskTitleLength + 2 - 2 * stacks);
}

QString cutAroundTheMiddle(const QString& caption, int length)
{
    if (caption.size() <= length)
        return caption;
    const int kept = length - 1;
    // Keeping the tail as well lets captions that differ only at their end stay apart. Length 13
    // keeps 12 characters, 6 from each end, and the dots make 15. When the kept number is odd, the
    // head gets the extra one.
    const int head = (kept + 1) / 2;
    return caption.left(head) + QLatin1String("...") + caption.right(kept - head);
}

} // namespace

TaskCubeSlot TaskCubeSlotOf(int index, int count, float panelWidth)
{
    TaskCubeSlot slot;
    // Division rounded up: a stack is added as soon as the ones before it are full, up to
    // MaxTaskCubeStacks. The lower bound of 1 covers a count of 0 and keeps the divisors below
    // from being zero.
    slot.stacks = std::clamp((count + TaskCubesPerStack - 1) / TaskCubesPerStack, 1, MaxTaskCubeStacks);
    // Rounded up too, so earlier stacks fill first: 7 cubes in 2 stacks give 4 and 3, and index 4
    // becomes row 0 of the second stack.
    const int perStack = (count + slot.stacks - 1) / slot.stacks;
    // Shrinking starts only when the largest number of stacks is in use and still too small. The
    // top of a full stack then stays at 0.55 * TaskCubesPerStack, however many cubes it holds.
    const float scale = perStack > TaskCubesPerStack ? float(TaskCubesPerStack) / float(perStack) : 1.f;
    // With no cubes perStack is 0, but then there is one stack and the division is skipped.
    const int stack = slot.stacks == 1 ? 0 : index / perStack;
    const int row = slot.stacks == 1 ? index : index % perStack;
    constexpr float gap = 0.1f;
    slot.width = slot.stacks == 1 ? panelWidth : (panelWidth - gap * float(slot.stacks - 1)) / float(slot.stacks);
    // The stacks and their gaps fill the panel's width, centred on x 0. A panel 4 wide with two
    // stacks gives cubes 1.95 wide at x -1.025 and 1.025.
    slot.x = slot.stacks == 1 ? 0.f : -panelWidth / 2.f + slot.width / 2.f + float(stack) * (slot.width + gap);
    slot.height = TaskCubeHeight * scale;
    // At full scale the rows stand at 0.30, 0.85, 1.40 and so on. With cubes 0.5 high this leaves
    // 0.05 below the first and between neighbours.
    slot.y = (0.55f * float(row + 1) - 0.25f) * scale;
    return slot;
}

TaskCubeTitles TaskCubeTitlesOf(const QStringList& captions, int stacks)
{
    TaskCubeTitles titles;
    if (stacks <= 1) {
        // Equal captions stay equal whatever is cut; only different captions that read alike count.
        QSet<QString> cuts;
        for (const QString& caption : captions)
            cuts.insert(caption.size() > TaskTitleLength ? caption.left(TaskTitleLength - 1) : caption);
        // Fewer cut texts than different captions means that two of them would read alike.
        // "Quarterly report A" and "Quarterly report B" both cut to "Quarterly repo", so whole
        // captions are not handed on and the cut is made below.
        if (cuts.size() == QSet<QString>(captions.begin(), captions.end()).size()) {
            titles.texts = captions;
            return titles;
        }
    }
    // Tells BuildTaskCubes that the texts are already cut. The pair above becomes "Quarter...eport
    // A" and "Quarter...eport B".
    titles.cutHere = true;
    for (const QString& caption : captions)
        titles.texts << cutAroundTheMiddle(caption, stackTitleLength(stacks));
    return titles;
}

void LayTaskCubesOut(engine::TGLBaseSceneObject* root, float panelWidth)
{
    if (!root)
        return;
    const FloorPlace floor = FloorOf(root, panelWidth);
    const std::vector<engine::TGLCube*> cubes = taskCubesOf(root);
    // Counted from the cubes in the scene, not from the task list, so the layout can be redone
    // without the list at hand.
    const int count = int(cubes.size());
    for (int k = 0; k < count; ++k) {
        const TaskCubeSlot slot = TaskCubeSlotOf(k, count, panelWidth);
        cubes[k]->SetWidth(slot.width);
        cubes[k]->SetHeight(slot.height);
        cubes[k]->SetPosition(slot.x, slot.y, taskCubeZ(floor));
    }
}

FloorPlace FloorOf(const engine::TGLBaseSceneObject* root, float panelWidth)
{
    const auto* floor = root ? dynamic_cast<const engine::TGLPlane*>(root->FindChild(SceneName::Floor, true)) : nullptr;
    if (!floor)
        return { 0.f, -(panelWidth / 2.f) - 0.8f, panelWidth, 8.8f };
    return { floor->Position().x(), floor->Position().z(), floor->Width(), floor->Height() };
}

// ---- TaskCubes -------------------------------------------------------------------------------

TaskCubes::TaskCubes(TitleStyle& titles, ObjectRecords& records, QStringList& fixedObjects)
    : m_titles(titles), m_records(records), m_fixedObjects(fixedObjects)
{}

void TaskCubes::ClearTaskCubes(engine::TGLBaseSceneObject* root)
{
    if (!root)
        return;
    // Collected first, so that freeing a cube cannot disturb the walk over the root's children.
    std::vector<engine::TGLBaseSceneObject*> cubes;
    for (engine::TGLBaseSceneObject* child : root->children())
        if (child->Tag() == TagTaskCube)
            cubes.push_back(child);
    for (engine::TGLBaseSceneObject* cube : cubes)
        cube->Free();
}

void TaskCubes::BuildTaskCubes(engine::TGLBaseSceneObject* root, const TaskEntries& tasks, float panelWidth,
                               TColor cubeColour)
{
    if (!root)
        return;
    ClearTaskCubes(root);
    const FloorPlace floor = FloorOf(root, panelWidth);
    if (!tasks.isEmpty())
        m_titles.colour = cubeColour; // each cube sets it; it stays the task cube colour after the build
    QStringList captions;
    for (const TaskEntry& task : tasks)
        captions << task.caption;
    const int count = int(tasks.size());
    // The number of stacks depends on the count alone, so slot 0 can answer for all cubes.
    const TaskCubeTitles titles = TaskCubeTitlesOf(captions, TaskCubeSlotOf(0, count, panelWidth).stacks);
    for (int k = 0; k < count; ++k) {
        const TaskCubeSlot slot = TaskCubeSlotOf(k, count, panelWidth);
        auto* cube = root->AddNewChild<engine::TGLCube>();
        cube->SetName(NextObjectName(QLatin1String(TaskCubePrefix)));
        cube->SetWidth(slot.width);
        cube->SetHeight(slot.height);
        cube->SetDepth(TaskCubeDepth);
        cube->SetPosition(slot.x, slot.y, taskCubeZ(floor));
        cube->SetTag(TagTaskCube);
        cube->SetHint(tasks[k].caption);
        // The id ties the cube to its window. The caption in Hint could not, since several windows
        // may share one.
        cube->SetUserData(tasks[k].window);
        {
            TitleStyleRestore restore(m_titles);
            // Texts already cut must not be cut a second time by the style, which would remove the
            // tail that tells them apart.
            m_titles.ellipsis = !titles.cutHere;
            m_titles.cut = !titles.cutHere;
            m_titles.maxLength = 15;
            // The title is padded to the cube's own width, so narrow stacks keep the letters' shape.
            MakeTitleTexture(cube, titles.texts[k], QString(), m_titles, m_records, slot.width);
        }
        // These values replace the ones just restored, so after a build with tasks the shared
        // style has no cut, no ellipsis and a length of 5, whatever it held before.
        m_titles.ellipsis = false;
        m_titles.maxLength = 5;
        m_titles.cut = false;
        m_fixedObjects << cube->Name();
    }
    // The new cubes have joined the child list, so the TagFirePit child has to be moved behind
    // them again.
    KeepEffectsLast(root);
}

void TaskCubes::RetitleTaskCubes(engine::TGLBaseSceneObject* root, const TaskEntries& fresh, const TaskEntries& known,
                                 float panelWidth)
{
    if (!root)
        return;
    const std::vector<engine::TGLCube*> cubes = taskCubesOf(root);
    for (engine::TGLCube* cube : cubes) {
        const platform::WindowId window = WindowOfTaskCube(cube);
        // Matched by window id, because a caption may belong to several windows.
        const int now = IndexOfWindow(fresh, window);
        const int before = IndexOfWindow(known, window);
        // A cube whose window has gone is left alone. The comparison is exact, so once a tick does
        // retitle, a change of letter case is taken over too. A window not found in known is
        // retitled regardless.
        if (now < 0 || (before >= 0 && known[before].caption == fresh[now].caption))
            continue;
        // As the task list keeps it, which the cube's Hint is read against.
        const QString caption = fresh[now].caption.left(TaskCaptionLimit);
        cube->SetHint(caption);
        // Taken from the cubes standing in the scene, so the title length suits the stacks as they
        // are laid out now.
        const int stacks = TaskCubeSlotOf(0, int(cubes.size()), panelWidth).stacks;
        {
            TitleStyleRestore restore(m_titles);
            m_titles.keepMaterial = true;
            // In a single stack the style shortens the whole caption; with more stacks the text
            // arrives already cut around the middle.
            m_titles.cut = stacks == 1;
            m_titles.ellipsis = false;
            m_titles.maxLength = 20;
            MakeTitleTexture(cube, stacks == 1 ? caption : cutAroundTheMiddle(caption, stackTitleLength(stacks)),
                             QString(), m_titles, m_records, cube->Width());
        }
        m_titles.keepMaterial = false;
        m_titles.cut = false;
        m_titles.maxLength = 5;
    }
}

engine::TGLCube* TaskCubes::BuildOtherProcesses(engine::TGLBaseSceneObject* root, TColor colour, float panelWidth)
{
    if (!root)
        return nullptr;
    // Keeps a single cube under this name. A spinner following the old one drops it when the scene
    // reports it freed, so the cube returned here must be given to Follow for the spin to go on.
    if (engine::TGLBaseSceneObject* old = otherProcessesOf(root))
        old->Free();

    auto* cube = root->AddNewChild<engine::TGLCube>();
    cube->SetName(SceneName::OtherProcesses);
    cube->SetTag(TagOtherProcesses);
    cube->SetWidth(OtherProcessesSize);
    cube->SetHeight(OtherProcessesSize);
    cube->SetDepth(OtherProcessesSize);
    cube->SetPitchAngle(45.f);
    cube->SetRollAngle(45.f);
    cube->SetVisible(true);
    // Comes after the sizes are set, because the placement is worked out from the cube's width and
    // height.
    PlaceOtherProcesses(root, panelWidth);

    if (m_otherProcessesPicture.isNull())
        m_otherProcessesPicture = QImage(64, 64, QImage::Format_RGB32);
    m_otherProcessesPicture.fill(ColorToQColor(colour));
    {
        // The block ends the painter before the picture is handed to the texture.
        QPainter painter(&m_otherProcessesPicture);
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(QPoint(9, 9), QPoint(54, 54))); // the box from (9, 9) to (55, 55)
    }
    engine::TGLTexture& texture = cube->Material().Texture();
    texture.SetTextureMode(engine::tmModulate);
    texture.SetImage(m_otherProcessesPicture);
    texture.SetEnabled(true);
    return cube;
}

// ---- Look-ups --------------------------------------------------------------------------------

engine::TGLCube* FindCubeByTarget(const engine::TGLBaseSceneObject* root, const QString& caption)
{
    if (!root)
        return nullptr;
    // The match is exact, and the first child wins when several cubes carry the same caption. To
    // reach one particular window, go by WindowOfTaskCube instead.
    for (engine::TGLBaseSceneObject* child : root->children())
        if (auto* cube = dynamic_cast<engine::TGLCube*>(child); cube && cube->Hint() == caption)
            return cube;
    return nullptr;
}

platform::WindowId WindowOfTaskCube(const engine::TGLBaseSceneObject* object)
{
    if (!object || object->Tag() != TagTaskCube)
        return 0;
    return platform::WindowId(object->UserData());
}

int TaskIndexOf(const engine::TGLBaseSceneObject* object, const TaskList& tasks)
{
    // A null object or one that is no task cube yields window 0, which IndexOfWindow answers with
    // -1, so callers need no test of their own.
    return IndexOfWindow(tasks.Items(), WindowOfTaskCube(object));
}

platform::WindowId TaskWindowOf(const engine::TGLBaseSceneObject* object, TaskList& tasks)
{
    const int index = TaskIndexOf(object, tasks);
    // When the window is not listed, the current item stays as it was.
    if (index < 0)
        return 0;
    tasks.SetItemIndex(index);
    return tasks.WindowAt(index);
}

bool TerminateProcessOfCube(const engine::TGLBaseSceneObject* object, RunningPrograms& programs,
                            const std::function<bool(const QString& question)>& confirm)
{
    const int index = TaskIndexOf(object, programs.Tasks());
    if (index < 0)
        return false;
    // The item becomes current before the question is asked and remains so if the user declines.
    programs.Tasks().SetItemIndex(index);
    const QString question = QStringLiteral("Really terminate \"%1\" ? ").arg(programs.Tasks().Items()[index].caption);
    // Without a confirm handler the answer counts as no, so no program is ended unasked.
    if (!confirm || !confirm(question))
        return false;
    return programs.EndProgramOfTask(index) != platform::EndResult::Error;
}

void SwitchToTaskCube(const engine::TGLBaseSceneObject* object, TaskList& tasks, platform::WindowSystem& windows)
{
    if (!object)
        return;
    // An object without a listed window gives 0, which SwitchToWindow ignores.
    SwitchToWindow(windows, TaskWindowOf(object, tasks));
}

void SwitchToListed(const engine::TGLBaseSceneObject* root, const QStringList& switchList, TaskList& tasks,
                    platform::WindowSystem& windows)
{
    if (!root)
        return;
    platform::WindowId last = 0;
    for (const QString& name : switchList) {
        // Names that no longer belong to an object are skipped. Objects that are no task cubes
        // give window 0 and do not change last.
        if (const engine::TGLBaseSceneObject* object = root->FindChild(name)) {
            const platform::WindowId window = TaskWindowOf(object, tasks);
            SwitchToWindow(windows, window);
            if (window != 0)
                last = window;
        }
    }
    // The last one is on top: the keyboard goes with it, not with the first brought back.
    if (last != 0)
        windows.activate(last);
}

// ---- Effects, spin and floor layout ------------------------------------------------------------

void KeepEffectsLast(engine::TGLBaseSceneObject* root)
{
    if (!root)
        return;
    for (engine::TGLBaseSceneObject* child : root->children()) {
        if (child->Tag() == TagFirePit) {
            child->MoveLast();
            // MoveLast reorders the list being walked, so the loop must not go on after it. Only
            // the first child with this tag is moved.
            return;
        }
    }
}

namespace {
void spin(engine::TGLBaseSceneObject* cube, float degrees)
{
    if (!cube)
        return;
    float turn = cube->TurnAngle() + degrees;
    // Past a full turn the angle starts again at 0 and the excess is dropped: 359.5 plus 0.9 gives
    // 0, not 0.4. Exactly 360 is kept until the next step.
    if (turn > 360.f)
        turn = 0.f;
    cube->SetTurnAngle(turn);
}
} // namespace

void SpinOtherProcesses(engine::TGLBaseSceneObject* root, float degrees)
{
    spin(otherProcessesOf(root), degrees);
}

OtherProcessesSpinner::OtherProcessesSpinner(engine::TGLScene& scene)
{
    // The lambda holds this and has no context object that would end the connection, so the
    // destructor disconnects it. The freed object is compared by address and never read.
    m_freed = QObject::connect(&scene, &engine::TGLScene::objectFreed, [this](engine::TGLBaseSceneObject* object) {
        if (object == m_cube) {
            m_cube = nullptr;
            updateRunning();
        }
    });
}

void OtherProcessesSpinner::Follow(engine::TGLBaseSceneObject* cube)
{
    m_cube = cube;
    updateRunning();
}

void OtherProcessesSpinner::Start()
{
    m_started = true;
    updateRunning();
}

void OtherProcessesSpinner::SetStill(bool still)
{
    m_still = still;
    updateRunning();
}

void OtherProcessesSpinner::updateRunning()
{
    // Follow, Start, SetStill and the freed handler all end here, so OnRunning hears of a change
    // once and not at each call.
    if (Running() == m_running)
        return;
    // Stored before the handler is called, so a handler that calls back into the spinner meets the
    // new state and is not told twice.
    m_running = Running();
    // A spin that resumes starts from its own first step, not from the time it stood still.
    m_clock.invalidate();
    if (OnRunning)
        OnRunning(m_running);
}

OtherProcessesSpinner::~OtherProcessesSpinner()
{
    QObject::disconnect(m_freed);
}

void OtherProcessesSpinner::Tick()
{
    if (m_still)
        return;
    // The first step after a start or a pause has no elapsed time to go by and uses this fixed
    // angle.
    double degrees = 0.9;
    if (m_clock.isValid()) {
        // restart() returns the milliseconds since the last tick and begins the next measurement.
        // The cap keeps the cube from jumping after a stall: a gap of 2 seconds turns it as far as
        // 0.25 seconds would. Two ticks within one millisecond give 0 degrees and leave the scene
        // unchanged.
        const double seconds = std::min(double(m_clock.restart()) / 1000.0, 0.25);
        degrees = DegreesPerSecond * seconds;
    } else {
        m_clock.start();
    }
    // The scene's change signal makes the viewer schedule one repaint; ticks between two frames
    // only move the angle.
    if (degrees > 0.0)
        spin(m_cube, float(degrees));
}

void PlaceOtherProcesses(engine::TGLBaseSceneObject* root, float panelWidth)
{
    auto* cube = dynamic_cast<engine::TGLCube*>(otherProcessesOf(root));
    if (!cube)
        return;
    const FloorPlace floor = FloorOf(root, panelWidth);
    // Stands right of the floor near its far edge. For a floor 4 wide at x 0 and z -2.8, 8.8 high,
    // the cube of size 0.4 lands at x 2.6, y 0.4, z -7.0.
    cube->SetPosition(floor.width / 2.f + floor.x + cube->Width() + 0.2f, cube->Height() / 2.f + 0.2f,
                      floor.z - floor.height / 2.f + 0.2f);
}

void SetFloorWidth(engine::TGLBaseSceneObject* root, float width, float& panelWidth)
{
    if (!root)
        return;
    auto* floor = dynamic_cast<engine::TGLPlane*>(root->FindChild(SceneName::Floor, true));
    if (floor) {
        floor->SetWidth(width);
        // Read back from the floor, so the caller's panelWidth and the layout below use the width
        // the floor really has.
        panelWidth = floor->Width();
    } else {
        panelWidth = width;
    }
    // Follows the change of the floor, because this layout and PlaceOtherProcesses both read the
    // floor's place anew.
    LayTaskCubesOut(root, panelWidth);
    if (auto* panel = dynamic_cast<engine::TGLCube*>(root->FindChild(SceneName::StartPanel, true)))
        LayStartPanelOut(panel, dynamic_cast<engine::TGLCube*>(panel->FindChild(SceneName::StartButton, true)),
                         panelWidth);
    PlaceOtherProcesses(root, panelWidth);
}

void SetFloorHeight(engine::TGLBaseSceneObject* root, float height, float panelWidth)
{
    if (!root)
        return;
    if (auto* floor = dynamic_cast<engine::TGLPlane*>(root->FindChild(SceneName::Floor, true)))
        floor->SetHeight(height);
    // Read after the new height is set. The floor's centre stays, so both edges move: at z -2.8,
    // going from 8.8 to 10 shifts the far edge from -7.2 to -7.8 and the near one from 1.6 to 2.2.
    const FloorPlace floor = FloorOf(root, panelWidth);
    LayTaskCubesOut(root, panelWidth);
    // Only the panel's z changes, which puts its front face on the near edge; its width does not
    // depend on the floor's height.
    if (auto* panel = dynamic_cast<engine::TGLCube*>(root->FindChild(SceneName::StartPanel, true)))
        panel->SetPosition(panel->Position().x(), panel->Position().y(),
                           floor.height / 2.f + floor.z - panel->Depth() / 2.f);
    PlaceOtherProcesses(root, panelWidth);
}

void SetFloorWidth(DesktopScene& desktop, float width)
{
    // PanelWidth is passed by reference and holds the new width by the time the view is adjusted.
    SetFloorWidth(desktop.SceneRoot(), width, desktop.PanelWidth);
    desktop.KeepStartPanelInView(); // a wider panel needs a wider view
}

void SetFloorHeight(DesktopScene& desktop, float height)
{
    SetFloorHeight(desktop.SceneRoot(), height, desktop.PanelWidth);
    desktop.KeepStartPanelInView(); // the panel moves with the floor's near edge
}
