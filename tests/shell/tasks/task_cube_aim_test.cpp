// The camera of a monitor besides the primary one: wherever the layout puts the task cube stacks
// (1 to 40 windows, one to four stacks), every corner of every cube lies inside that camera's
// view, checked through the engine's own camera, and the stacks fill the view rather than a
// corner of it.
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/model/scene/titles.h"
#include "shell/model/tasks/task_cube_aim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Every corner of box as the camera shows it in a view of that size, or false when one is behind.
bool cornersOnScreen(const engine::TGLCamera& camera, QSize view, const AimBox& box, QRectF& reach)
{
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (int i = 0; i < 8; ++i) {
        const QVector3D corner((i & 1) ? box.max.x() : box.min.x(), (i & 2) ? box.max.y() : box.min.y(),
                               (i & 4) ? box.max.z() : box.min.z());
        const std::optional<QPointF> at = camera.WorldToScreen(view, corner);
        if (!at)
            return false;
        left = std::min(left, at->x());
        right = std::max(right, at->x());
        top = std::min(top, at->y());
        bottom = std::max(bottom, at->y());
    }
    reach = QRectF(QPointF(left, top), QPointF(right, bottom));
    return true;
}

} // namespace

TEST(TaskCubeAim, EveryStackIsInTheOtherMonitorsViewFor1To40Windows)
{
    engine::TGLScene scene;
    auto* target = scene.cameras()->AddNewChild<engine::TGLDummyCube>();
    auto* camera = scene.cameras()->AddNewChild<engine::TGLCamera>();
    camera->SetFocalLength(120.f);
    camera->SetTargetObject(target);
    const FloorPlace floor; // the default floor, 7 x 8.8
    // 5:4, 16:9, 21:9 and a monitor turned upright.
    for (const QSize view : { QSize(1280, 1024), QSize(1920, 1080), QSize(2560, 1080), QSize(1080, 1920) })
        for (int count = 1; count <= 40; ++count) {
            SCOPED_TRACE(testing::Message() << count << " windows on " << view.width() << "x" << view.height());
            const AimBox all = TaskCubeStacksBox(count, 7.f, floor);
            const QMatrix4x4 projection = camera->ProjectionMatrix(view);
            target->SetPosition((all.min + all.max) / 2.f);
            camera->SetPosition(AimEyeAt(all, TaskCubeSightLine(), 1.f / projection(0, 0), 1.f / projection(1, 1)));
            // Each cube on its own (its stack's corners among them) lies within the view.
            for (int k = 0; k < count; ++k) {
                const TaskCubeSlot slot = TaskCubeSlotOf(k, count, 7.f);
                const float z = floor.z - floor.height / 2.f;
                const AimBox cube { { slot.x - slot.width / 2.f, slot.y - slot.height / 2.f, z },
                                    { slot.x + slot.width / 2.f, slot.y + slot.height / 2.f, z + 0.4f } };
                QRectF reach;
                ASSERT_TRUE(cornersOnScreen(*camera, view, cube, reach)) << "cube " << k << " behind the eye";
                EXPECT_TRUE(QRectF(0, 0, view.width(), view.height()).contains(reach))
                    << "cube " << k << " reaches " << reach.left() << "," << reach.top() << " to " << reach.right()
                    << "," << reach.bottom();
            }
            // Filled: the stacks take most of the view one way or the other.
            QRectF reach;
            ASSERT_TRUE(cornersOnScreen(*camera, view, all, reach));
            EXPECT_GT(std::max(reach.width() / view.width(), reach.height() / view.height()), 0.8);
        }
}

TEST(TaskCubeAim, TheBoxFollowsTheCubesInTheSceneAndStandsInForNone)
{
    engine::TGLScene scene;
    auto* root = scene.root()->AddNewChild<engine::TGLDummyCube>();
    // No cube: the place of one cube at the far edge of the floor there would be.
    const FloorPlace floor = FloorOf(root, 7.f);
    EXPECT_EQ(TaskCubesBoxIn(root), TaskCubeStacksBox(1, floor.width, floor));
    // Two cubes: the box around both; another object (an icon) does not count.
    auto* icon = root->AddNewChild<engine::TGLCube>();
    icon->SetPosition(30.f, 0.f, 30.f);
    for (int k = 0; k < 2; ++k) {
        auto* cube = root->AddNewChild<engine::TGLCube>();
        cube->SetTag(TagTaskCube);
        cube->SetWidth(2.f);
        cube->SetHeight(0.5f);
        cube->SetDepth(0.4f);
        cube->SetPosition(float(k), 0.3f + 0.55f * float(k), -8.f);
    }
    const AimBox box = TaskCubesBoxIn(root);
    EXPECT_NEAR(box.min.x(), -1.f, 1e-5f);
    EXPECT_NEAR(box.max.x(), 2.f, 1e-5f);
    EXPECT_NEAR(box.min.y(), 0.05f, 1e-5f);
    EXPECT_NEAR(box.max.y(), 1.1f, 1e-5f);
    EXPECT_NEAR(box.min.z(), -8.2f, 1e-5f);
    EXPECT_NEAR(box.max.z(), -7.8f, 1e-5f);

    // The OtherProcesses cube beside them counts, turned any way.
    auto* others = root->AddNewChild<engine::TGLCube>();
    others->SetTag(TagOtherProcesses);
    others->SetWidth(0.4f);
    others->SetHeight(0.4f);
    others->SetDepth(0.4f);
    others->SetPosition(4.f, 0.4f, -8.f);
    const AimBox withOthers = TaskCubesBoxIn(root);
    EXPECT_NEAR(withOthers.max.x(), 4.f + 0.2f * std::sqrt(3.f), 1e-5f);
    EXPECT_NEAR(withOthers.min.x(), -1.f, 1e-5f);
}
