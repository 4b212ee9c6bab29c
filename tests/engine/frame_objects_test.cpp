// The objects a renderer's frames draw, kept from frame to frame: after a small change only the
// changed objects are looked at again, however many others there are; a change of the scene's
// shape, of the view, or of what is in sight walks everything again. No GL.
#include "engine/camera.h"
#include "engine/frame_objects.h"
#include "engine/scene.h"
#include "engine/shapes.h"

#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// 20,000 small cubes in rows before the camera, a parent with a child among them.
struct Crowd {
    TGLScene scene;
    TGLCamera* camera = new TGLCamera(scene.cameras());
    TGLDummyCube* parent = new TGLDummyCube(scene.root());
    TGLCube* child = new TGLCube(parent);
    std::vector<TGLCube*> icons;
    const QSize size { 1280, 1024 };

    Crowd()
    {
        camera->SetPosition(0, 0, 12);
        camera->SetFocalLength(120);
        camera->SetTargetObject(new TGLDummyCube(scene.root()));
        for (int i = 0; i < 20000; ++i) {
            auto* icon = new TGLCube(scene.root());
            icon->SetWidth(0.02f);
            icon->SetHeight(0.02f);
            icon->SetDepth(0.02f);
            icon->SetPosition(-4.f + 8.f * float(i % 200) / 200, -3.f + 6.f * float(i / 200) / 100, 0);
            icons.push_back(icon);
        }
    }
    bool update(TGLFrameObjects& objects) const
    {
        return objects.update(scene, camera->ViewMatrix(), camera->ProjectionMatrix(size), size);
    }
};

} // namespace

TEST(FrameObjects, ASmallChangeIsLookedAtAloneAndAnythingElseWalksEverything)
{
    Crowd crowd;
    TGLFrameObjects objects;
    EXPECT_FALSE(crowd.update(objects)) << "the first frame walks everything";
    EXPECT_EQ(objects.candidates().size(), 20001u);
    EXPECT_TRUE(crowd.update(objects)) << "nothing changed";
    EXPECT_TRUE(objects.changed().empty());

    // A turning icon: its own place only, with its new change count.
    crowd.icons[7]->Turn(10);
    EXPECT_TRUE(crowd.update(objects));
    ASSERT_EQ(objects.changed().size(), 1u);
    const size_t at = objects.changed()[0];
    EXPECT_EQ(objects.candidates()[at].object, crowd.icons[7]);
    EXPECT_EQ(objects.drawn()[at].changes, crowd.icons[7]->ChangeCount());
    // A parent that moves takes its child along.
    crowd.parent->Translate({ 0.1f, 0, 0 });
    EXPECT_TRUE(crowd.update(objects));
    ASSERT_EQ(objects.changed().size(), 1u);
    EXPECT_EQ(objects.candidates()[objects.changed()[0]].object, crowd.child);
    EXPECT_EQ(objects.drawn()[objects.changed()[0]].model, crowd.child->AbsoluteMatrix());

    const struct {
        const char* what;
        std::function<void(Crowd&)> change;
    } walks[] = {
        { "icon added", [](Crowd& c) { new TGLCube(c.scene.root()); } },
        { "icon freed",
          [](Crowd& c) {
              c.icons.back()->Free();
              c.icons.pop_back();
          } },
        { "icon hidden", [](Crowd& c) { c.icons[3]->SetVisible(false); } },
        { "order changed", [](Crowd& c) { c.icons[5]->MoveFirst(); } },
        { "icon left the view", [](Crowd& c) { c.icons[9]->SetPosition(0, 0, 40); } },
        { "camera moved", [](Crowd& c) { c.camera->SetPosition(0, 1, 12); } },
    };
    for (const auto& walk : walks) {
        walk.change(crowd);
        EXPECT_FALSE(crowd.update(objects)) << walk.what;
        EXPECT_TRUE(crowd.update(objects)) << walk.what << ": nothing changed since";
    }
}
