#pragma once
// Where a camera of a monitor besides the primary one stands so that the task cube stacks fill
// its view: the stacks' box (from the layout, or from the cubes in a scene), then the eye on a
// fixed line of sight far enough back that every corner of the box lies inside the field, with a
// margin. Pure maths: no GL, no widgets.
#include "shell/model/tasks/task_cubes.h"

#include <QVector3D>

namespace engine {
class TGLBaseSceneObject;
}

// A box in world coordinates.
struct AimBox {
    QVector3D min;
    QVector3D max;
    bool operator==(const AimBox&) const = default;
};

// The box around every task cube TaskCubeSlotOf places for count windows (the place of one cube
// when count < 1) on the floor's far edge, as LayTaskCubesOut lays them out.
AimBox TaskCubeStacksBox(int count, float panelWidth, const FloorPlace& floor);

// The box around the task cubes among root's children (tag TagTaskCube), from where they stand
// and their sizes (the place of one cube at the floor's far edge when there is none), and around
// the OtherProcesses cube beside them (tag TagOtherProcesses), whichever way it turns.
AimBox TaskCubesBoxIn(const engine::TGLBaseSceneObject* root);

// The line of sight the other monitors' cameras look along: towards the far edge, down enough to
// see over the icons standing in front of the stacks.
QVector3D TaskCubeSightLine();

// The eye from which, looking along direction (any length), every corner of box lies within the
// field of a perspective view whose half field has the tangents tanHalfWidth and tanHalfHeight,
// with margin (a share of each half field) left free: the nearest such eye on the line through
// the box's centre. Tangents <= 0 are taken as 1.
QVector3D AimEyeAt(const AimBox& box, QVector3D direction, float tanHalfWidth, float tanHalfHeight,
                   float margin = 0.06f);
