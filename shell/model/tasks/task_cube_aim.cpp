#include "shell/model/tasks/task_cube_aim.h"

#include "engine/sceneobject.h"
#include "engine/shapes.h"
#include "shell/model/scene/titles.h"

#include <algorithm>
#include <array>

namespace {

constexpr float CubeDepth = 0.4f; // as LayTaskCubesOut makes them

std::array<QVector3D, 8> cornersOf(const AimBox& box)
{
    std::array<QVector3D, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[i] = { (i & 1) ? box.max.x() : box.min.x(), (i & 2) ? box.max.y() : box.min.y(),
                       (i & 4) ? box.max.z() : box.min.z() };
    return corners;
}

void grow(AimBox& box, bool& empty, const QVector3D& low, const QVector3D& high)
{
    if (empty) {
        box = { low, high };
        empty = false;
        return;
    }
    box.min = QVector3D(std::min(box.min.x(), low.x()), std::min(box.min.y(), low.y()), std::min(box.min.z(), low.z()));
    box.max = QVector3D(std::max(box.max.x(), high.x()), std::max(box.max.y(), high.y()),
                        std::max(box.max.z(), high.z()));
}

} // namespace

AimBox TaskCubeStacksBox(int count, float panelWidth, const FloorPlace& floor)
{
    const int n = std::max(count, 1);
    const float farEdge = floor.z - floor.height / 2.f;
    AimBox box;
    bool empty = true;
    for (int k = 0; k < n; ++k) {
        const TaskCubeSlot slot = TaskCubeSlotOf(k, n, panelWidth);
        grow(box, empty, { slot.x - slot.width / 2.f, slot.y - slot.height / 2.f, farEdge },
             { slot.x + slot.width / 2.f, slot.y + slot.height / 2.f, farEdge + CubeDepth });
    }
    return box;
}

AimBox TaskCubesBoxIn(const engine::TGLBaseSceneObject* root)
{
    AimBox box;
    bool empty = true;
    const engine::TGLCube* others = nullptr;
    if (root)
        for (const engine::TGLBaseSceneObject* child : root->children()) {
            // The tag first: this runs at each scene change while another monitor shows, so
            // the many icons cost one comparison each.
            const int tag = child->Tag();
            if (tag != TagTaskCube && tag != TagOtherProcesses)
                continue;
            const auto* cube = dynamic_cast<const engine::TGLCube*>(child);
            if (cube && tag == TagOtherProcesses)
                others = cube;
            if (!cube || tag != TagTaskCube)
                continue;
            const QVector3D centre = cube->AbsolutePosition();
            const QVector3D half(cube->Width() / 2.f, cube->Height() / 2.f, cube->Depth() / 2.f);
            grow(box, empty, centre - half, centre + half);
        }
    if (empty) {
        const FloorPlace floor = FloorOf(root, FloorPlace().width);
        box = TaskCubeStacksBox(1, floor.width, floor);
        empty = false;
    }
    // The turning cube of the other processes stands beside the stacks: whole, not cut by the
    // view's edge. It turns, so its extent is its half diagonal every way.
    if (others) {
        const float reach = QVector3D(others->Width(), others->Height(), others->Depth()).length() / 2.f;
        const QVector3D centre = others->AbsolutePosition();
        grow(box, empty, centre - QVector3D(reach, reach, reach), centre + QVector3D(reach, reach, reach));
    }
    return box;
}

QVector3D TaskCubeSightLine()
{
    return QVector3D(0.f, -0.5f, -1.f).normalized();
}

QVector3D AimEyeAt(const AimBox& box, QVector3D direction, float tanHalfWidth, float tanHalfHeight, float margin)
{
    const QVector3D forward = direction.lengthSquared() > 1e-12f ? direction.normalized() : QVector3D(0, 0, -1);
    // The camera's own axes as TGLCamera makes them when looking along forward with world up.
    QVector3D right = QVector3D::crossProduct(forward, QVector3D(0, 1, 0));
    if (right.lengthSquared() < 1e-8f)
        right = QVector3D(1, 0, 0);
    right.normalize();
    const QVector3D up = QVector3D::crossProduct(right, forward).normalized();
    const float keep = std::clamp(1.f - margin, 0.1f, 1.f);
    const float tanX = (tanHalfWidth > 0.f ? tanHalfWidth : 1.f) * keep;
    const float tanY = (tanHalfHeight > 0.f ? tanHalfHeight : 1.f) * keep;
    const QVector3D centre = (box.min + box.max) / 2.f;
    // A corner at offset o from the centre, the eye d back along forward: depth d + o.forward,
    // sideways o.right, so it is in the field when |o.right| <= tanX (d + o.forward), and so on.
    float distance = 0.f;
    for (const QVector3D& corner : cornersOf(box)) {
        const QVector3D o = corner - centre;
        const float along = QVector3D::dotProduct(o, forward);
        distance = std::max(distance, std::abs(QVector3D::dotProduct(o, right)) / tanX - along);
        distance = std::max(distance, std::abs(QVector3D::dotProduct(o, up)) / tanY - along);
    }
    // Never inside the box, whatever the field.
    distance = std::max(distance, (box.max - box.min).length() / 2.f + 0.1f);
    return centre - forward * distance;
}
