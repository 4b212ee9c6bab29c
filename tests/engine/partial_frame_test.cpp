// Frames that draw only what changed: which pixels the damage tracker names, and (on the X
// display) that a frame drawn over the last one in the changed rectangles alone equals, pixel for
// pixel, a full frame of the same scene.
#include "engine/camera.h"
#include "engine/frame_damage.h"
#include "engine/offscreen.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/skydome.h"
#include "tests/engine/sparks.h"

#include <QDir>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Builds a tracker entry by hand, so the tests need no scene. The serial tells objects apart from
// frame to frame; the change count lets a test alter an object without moving its rectangle.
TGLDrawnObject drawn(uint64_t serial, QRect rect, uint64_t changes = 0)
{
    TGLDrawnObject o;
    o.serial = serial;
    o.changes = changes;
    o.rect = rect;
    return o;
}

} // namespace

// One tracker serves the whole test and compares each frame with the one passed before it. Every
// step therefore depends on the list and key of the step above; inserting or reordering calls
// changes what the later ones expect.
TEST(FrameDamage, NamesTheRectanglesOfWhatChangedAndFallsBackToFullFrames)
{
    const QSize view(400, 300);
    // With these numbers a covers x 10 to 29 and moved covers x 25 to 44, so the two share five
    // columns and join into one 35 by 20 rectangle. b lies far from both and never joins them.
    const QRect a(10, 10, 20, 20), b(200, 200, 30, 30), moved(25, 10, 20, 20);
    TGLFrameDamage damage;
    // Takes the lists by value so that each call can be written with braces. The key stands for
    // everything that would alter the whole picture, and extra holds rectangles that belong to no
    // object in the list.
    auto frame = [&](std::vector<TGLDrawnObject> objects, QByteArray key = "k", std::vector<QRect> extra = {}) {
        return damage.Compare(view, key, objects, extra);
    };
    EXPECT_TRUE(frame({ drawn(1, a), drawn(2, b) }).full) << "the first frame";
    EXPECT_TRUE(frame({ drawn(1, a), drawn(2, b) }).none()) << "nothing changed";

    // Object 1 keeps its serial and change count here; its new rectangle alone makes it damage.
    TGLDamage d = frame({ drawn(1, moved), drawn(2, b) });
    ASSERT_FALSE(d.full);
    EXPECT_EQ(d.rects, std::vector<QRect> { a.united(moved) }) << "where it was and where it is, overlapping: one";

    // Both rectangles stay as they were and the counts go from 0 to 1, so the count by itself must
    // be enough to name an object.
    d = frame({ drawn(1, moved, 1), drawn(2, b, 1) });
    EXPECT_EQ(d.rects.size(), 2u) << "two changes far apart stay two rectangles";

    // Serial 1 is missing from this list, so the damage can come only from the rectangle
    // remembered from the last frame.
    d = frame({ drawn(2, b, 1) });
    EXPECT_EQ(d.rects, std::vector<QRect> { moved }) << "a freed or hidden object leaves its pixels";
    d = frame({ drawn(2, b, 1), drawn(3, a) });
    EXPECT_EQ(d.rects, std::vector<QRect> { a }) << "a new object";
    // Serials, rectangles and counts all equal the last frame's; only the order differs. What
    // overlaps what may have changed anywhere, so no single rectangle would do.
    EXPECT_TRUE(frame({ drawn(3, a), drawn(2, b, 1) }).full) << "drawing order changed";
    EXPECT_TRUE(frame({ drawn(3, a), drawn(2, b, 1) }, "other camera").full);
    // The key now matches the frame before and the objects are unchanged, which leaves the extra
    // rectangle as the only damage.
    d = frame({ drawn(3, a), drawn(2, b, 1) }, "other camera", { QRect(100, 100, 5, 5) });
    EXPECT_EQ(d.rects, std::vector<QRect> { QRect(100, 100, 5, 5) }) << "an overlay's change";
    // Object 3 grows to 400 by 200, which is 80,000 of the view's 120,000 pixels, or two thirds.
    EXPECT_TRUE(frame({ drawn(3, QRect(0, 0, 400, 200)), drawn(2, b, 1) }, "other camera").full)
        << "more than half the view";

    damage.Reset();
    EXPECT_TRUE(frame({ drawn(3, a), drawn(2, b, 1) }, "other camera").full) << "after a reset";
}

TEST(FrameDamage, ScreenRectangles)
{
    TGLScene scene;
    auto* target = new TGLDummyCube(scene.root());
    auto* camera = new TGLCamera(scene.cameras());
    camera->SetPosition(0, 0, 10);
    camera->SetTargetObject(target);
    const QSize view(320, 240);
    // The view matrix must stand on the right, as it is applied to a point first. The product
    // takes world coordinates to clip space, which is why the boxes below are given in world
    // units.
    const QMatrix4x4 vp = camera->ProjectionMatrix(view) * camera->ViewMatrix();
    // A unit box around the point the camera looks at: its rectangle must hold the view's middle,
    // (160, 120), yet stay narrower than half the view.
    const QRect centre = TGLFrameDamage::ScreenRect(vp, { -0.5f, -0.5f, -0.5f }, { 0.5f, 0.5f, 0.5f }, view);
    EXPECT_TRUE(centre.contains(QPoint(160, 120)));
    EXPECT_LT(centre.width(), 160);
    const auto corner = camera->WorldToScreen(view, { 0.5f, 0.5f, 0.5f });
    ASSERT_TRUE(corner);
    EXPECT_TRUE(centre.contains(corner->toPoint())) << "the box covers its corners";
    // The eye is at z 10 and the box runs from z 9 to 12. Corners behind the eye have no usable
    // projection, so the answer is the whole view rather than a rectangle that might be too small.
    EXPECT_EQ(TGLFrameDamage::ScreenRect(vp, { -1, -1, 9 }, { 1, 1, 12 }, view), QRect(QPoint(), view))
        << "reaching behind the eye: anything";
    EXPECT_TRUE(TGLFrameDamage::ScreenRect(vp, { 100, 0, 0 }, { 101, 1, 1 }, view).isEmpty()) << "out of the view";

    // A sprite facing the eye: the square of its radius around its centre, at its depth.
    const QMatrix4x4 projection = camera->ProjectionMatrix(view);
    // SpriteRect is given the projection alone, so the centre has to be brought into eye space
    // first.
    const QMatrix4x4 eye = camera->ViewMatrix();
    // Centre (1, 1, 0) with radius 0.5 spans 0.5 to 1.5 both ways. The three corners tried next
    // lie on that edge and must be inside, while x 0.1 is 0.9 from the centre and must be outside.
    const QRect sprite = TGLFrameDamage::SpriteRect(projection, eye.map(QVector3D(1, 1, 0)), 0.5f, view);
    for (QVector3D corner : { QVector3D(0.5f, 0.5f, 0), QVector3D(1.5f, 1.5f, 0), QVector3D(1.5f, 0.5f, 0) })
        EXPECT_TRUE(sprite.contains(camera->WorldToScreen(view, corner)->toPoint()));
    EXPECT_FALSE(sprite.contains(camera->WorldToScreen(view, { 0.1f, 1, 0 })->toPoint()));
    // z 12 is two units behind the eye at z 10.
    EXPECT_TRUE(TGLFrameDamage::SpriteRect(projection, eye.map(QVector3D(0, 0, 12)), 0.5f, view).isEmpty())
        << "behind the eye";
    // The centre is 0.1 before the eye, less than the radius, so the sprite fills the view and its
    // rectangle must be cut to it.
    EXPECT_EQ(TGLFrameDamage::SpriteRect(projection, eye.map(QVector3D(0, 0, 9.9f)), 0.5f, view), QRect(QPoint(), view))
        << "right before the eye: clipped to the view";

    // The first two share the pixels from 5 to 9 and become one; the third touches neither and
    // stays.
    EXPECT_EQ(TGLFrameDamage::Merge({ QRect(0, 0, 10, 10), QRect(5, 5, 10, 10), QRect(100, 100, 1, 1) }).size(), 2u);
    std::vector<QRect> many;
    // Rectangles 5 wide, 20 apart, leave gaps of 15, so none of them overlap. Only the limit of 4
    // can make Merge join them.
    for (int i = 0; i < 20; ++i)
        many.push_back(QRect(i * 20, 0, 5, 5));
    EXPECT_LE(TGLFrameDamage::Merge(many, 4).size(), 4u);
}

namespace {

// A column of particles above a point, yellow to red.
std::vector<TGLParticle> column(const QVector3D& foot, int count)
{
    // Each particle sits 0.15 above the last, swaying through three x offsets. Green falls from 1
    // by 1/count a step: with 12 particles the last has about 0.08. A count of 0 gives an empty
    // list and never reaches the division.
    std::vector<TGLParticle> particles;
    for (int i = 0; i < count; ++i)
        particles.push_back(
            { foot + QVector3D(0.05f * (i % 3), 0.15f * i, 0), TGLColor(1, 1 - i / float(count), 0.1f, 0.8f), 0.35f });
    return particles;
}

// A small desktop: a textured floor, titled cubes, a transparent sphere in front of one, a child
// under a parent, a light, a starry sky and sparks rising from a hidden place.
struct Desk {
    // The pointers below belong to objects hung in this scene, and Desk deletes none of them
    // itself. After a test calls Free on one, its pointer here must not be used again.
    TGLScene scene;
    TGLCamera* camera;
    TGLLightSource* light;
    TGLPlane* floor;
    TGLCube* cube;
    TGLCube* other;
    TGLSphere* glass;
    TGLCube* parent;
    TGLSphere* child;
    TGLSkyDome* sky;
    TGLDummyCube* sparksPlace;
    Sparks* sparks;
    TGLSceneBuffer buffer;

    // Static, so that the change tables can paint a new title without a Desk at hand.
    static QImage picture(const QString& text, QColor colour)
    {
        QImage image(64, 32, QImage::Format_RGB32);
        // A QImage made from a size starts with undefined pixels, so it has to be filled before
        // the text is drawn.
        image.fill(colour);
        QPainter p(&image);
        p.setPen(Qt::black);
        p.drawText(image.rect(), Qt::AlignCenter, text);
        return image;
    }

    Desk()
    {
        auto* target = new TGLDummyCube(scene.root());
        camera = new TGLCamera(scene.cameras());
        camera->SetFocalLength(90);
        camera->SetPosition(0, 4, 8);
        camera->SetTargetObject(target);
        light = new TGLLightSource(scene.root());
        light->SetPosition(5, 9, 6);
        floor = new TGLPlane(scene.root());
        floor->SetWidth(8);
        floor->SetHeight(8);
        floor->SetPitchAngle(90);
        // Without culling the floor is drawn whichever of its sides the pitch turns to the camera.
        floor->Material().SetFaceCulling(fcNoCull);
        floor->Material().Texture().SetImage(picture("floor", QColor(0, 90, 90)));
        floor->Material().Texture().SetEnabled(true);
        cube = new TGLCube(scene.root());
        cube->SetPosition(-1.5f, 0.5f, 0);
        cube->Material().Texture().SetImage(picture("Alpha", Qt::yellow));
        cube->Material().Texture().SetEnabled(true);
        // The one cube without a texture, which the plain floor case relies on.
        other = new TGLCube(scene.root());
        other->SetPosition(1.5f, 0.5f, 1);
        other->Material().FrontProperties().SetDiffuse(TGLColor(0.2f, 0.8f, 0.3f));
        glass = new TGLSphere(scene.root());
        // Nearer to the camera than the first cube and nearly in line with it, so a change of that
        // cube shows through the glass and has to be blended again.
        glass->SetPosition(-1.3f, 0.7f, 1.2f);
        glass->Material().SetBlendingMode(bmTransparency);
        glass->Material().FrontProperties().SetDiffuse(TGLColor(0.9f, 0.2f, 0.2f, 0.5f));
        parent = new TGLCube(scene.root());
        parent->SetPosition(0, 0.3f, -2);
        parent->SetScale(0.6f, 0.6f, 0.6f);
        // Hung under the parent rather than the root: it moves when the parent does, though its
        // own position stays the same.
        child = new TGLSphere(parent);
        child->SetPosition(0, 1.5f, 0);
        sky = new TGLSkyDome(scene.root());
        sky->SetPitchAngle(90);
        // A fixed seed gives every Desk the same random sequence, so a failure can be repeated.
        std::mt19937 random(3);
        sky->Stars().AddRandomStars(300, TGLColor(1, 1, 0.8f), true, random);
        sparksPlace = new TGLDummyCube(scene.root());
        // The sparks are an effect on an object with no shape of its own, so their pixels have to
        // be found from the particles.
        sparks = sparksPlace->AddNewEffect<Sparks>();
        sparks->Set(column({ 1.5f, 0.2f, -0.5f }, 12));
        buffer.BackgroundColor = TGLColor::fromRgb(10, 20, 60);
    }
};

// One case of the table: what is done to a fresh Desk, and whether the next frame should draw some
// rectangles, everything or nothing.
struct Change {
    const char* what;
    std::function<void(Desk&)> apply;
    enum Expect { Partial, Full, None } expect;
};

::testing::AssertionResult samePixels(const QImage& drawnOver, const QImage& whole)
{
    // Checked first, because the loops read both images at the whole frame's coordinates.
    if (drawnOver.size() != whole.size())
        return ::testing::AssertionFailure() << "sizes differ";
    int differing = 0;
    QPoint first;
    // Goes row by row from the top. The count is raised at each mismatch but the point is stored
    // only at the first, so the message gives the topmost one.
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if (drawnOver.pixel(x, y) != whole.pixel(x, y) && differing++ == 0)
                first = QPoint(x, y);
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << first.x() << ", "
                                         << first.y() << ")";
}

} // namespace

// Each case draws a frame, applies the change, draws again over the old picture, and compares the
// result with a frame drawn whole by a second renderer. The damage kind is checked apart from the
// pixels, since a needless full frame would have the right pixels too.
TEST(PartialFrame, DrawingOnlyTheChangedRectanglesGivesTheFullFramesPixels)
{
    TGLOffscreenRenderer partial, full;
    ASSERT_TRUE(partial.initialize()) << partial.errorString().toStdString();
    ASSERT_TRUE(full.initialize());
    const QSize view(400, 300);
    // The names do more than label failures. Those starting with "antialiased", "fog", "shrunk" or
    // "plain floor" choose extra setup in the loop below, and "moved behind a transparent object"
    // saves pictures, so renaming an entry can change what it tests.
    const std::vector<Change> changes = {
        { "nothing", [](Desk&) {}, Change::None },
        { "object moved",
          [](Desk& d) {
              d.other->Translate({ 0.4f, 0, -0.3f });
          },
          Change::Partial },
        { "object turned", [](Desk& d) { d.other->Turn(17); }, Change::Partial },
        { "object freed", [](Desk& d) { d.other->Free(); }, Change::Partial },
        { "object hidden", [](Desk& d) { d.cube->SetVisible(false); }, Change::Partial },
        { "object added", [](Desk& d) { (new TGLCube(d.scene.root()))->SetPosition(2, 0.5f, -1); }, Change::Partial },
        { "title changed", [](Desk& d) { d.cube->Material().Texture().SetImage(Desk::picture("Beta", Qt::cyan)); },
          Change::Partial },
        { "lit up", [](Desk& d) { d.cube->Material().FrontProperties().SetEmission(TGLColor(1, 0, 0)); },
          Change::Partial },
        { "moved behind a transparent object",
          [](Desk& d) {
              // Takes the cube from x -1.5 to -1.3, right behind the glass at x -1.3. The glass
              // itself is unchanged but must be drawn again over the cube.
              d.cube->Translate({ 0.2f, 0.1f, 0 });
          },
          Change::Partial },
        { "transparent object changed",
          [](Desk& d) { d.glass->Material().FrontProperties().SetDiffuse(TGLColor(0.2f, 0.2f, 0.9f, 0.3f)); },
          Change::Partial },
        { "parent moved, child follows",
          [](Desk& d) {
              // Nothing is called on the child, yet its old and new places must both be in the
              // damage.
              d.parent->Translate({ 0.5f, 0, 0 });
          },
          Change::Partial },
        { "drawing order changed", [](Desk& d) { d.glass->MoveFirst(); }, Change::Full },
        { "camera moved", [](Desk& d) { d.camera->MoveAroundTarget(0, 5); }, Change::Full },
        { "light moved",
          [](Desk& d) {
              // A light shades objects all over the view, so no rectangle around the light itself
              // would cover the change.
              d.light->Translate({ -3, 0, 0 });
          },
          Change::Full },
        { "antialiased, object moved",
          [](Desk& d) {
              d.other->Translate({ 0.3f, 0, 0 });
          },
          Change::Partial },
        { "fog, object moved",
          [](Desk& d) {
              d.other->Translate({ -0.3f, 0, 0 });
          },
          Change::Partial },
        // An untextured floor is drawn without texture sampling; the plain cube on it is drawn
        // among the titled cubes in a whole frame, but with the floor alone where only it moved.
        // Small enough, the cylinder is drawn with its coarse mesh (one stack instead of four).
        { "shrunk to a coarse mesh", [](Desk& d) { d.scene.root()->children().back()->SetScale(0.6f, 0.6f, 0.6f); },
          Change::Partial },
        { "plain floor, plain object moved",
          [](Desk& d) {
              d.other->Translate({ 0.2f, 0, 0.2f });
          },
          Change::Partial },
        { "particles moved",
          [](Desk& d) {
              d.sparks->Move({ 0.1f, 0.05f, 0 });
          },
          Change::Partial },
        { "particles appeared",
          [](Desk& d) {
              // The glass had no effect in the first frame, so there is no earlier rectangle for
              // these particles, only the new one.
              d.glass->AddNewEffect<Sparks>()->Set(column({ -2.5f, 0, 1 }, 5));
          },
          Change::Partial },
        { "particles vanished", [](Desk& d) { d.sparks->Set({}); }, Change::Partial },
        { "object moved under the particles",
          [](Desk& d) {
              // Moves the cube from z 1 to -0.3, close to the column at z -0.5. Sparks that did
              // not change must then be drawn again together with it.
              d.other->Translate({ 0, 0, -1.3f });
          },
          Change::Partial },
        { "sky turned", [](Desk& d) { d.sky->SetTurnAngle(20); }, Change::Full },
        { "sky band recoloured", [](Desk& d) { d.sky->Bands()[1].SetStopColor(TGLColor(0, 0, 0)); }, Change::Full },
        { "sky moved", [](Desk& d) { d.sky->SetPosition(0, -5, 0); }, Change::None },
        { "effect drawing anywhere", [](Desk& d) { d.scene.NotifyChangeEverywhere(); }, Change::Full },
    };
    for (const Change& change : changes) {
        // A new Desk for each case keeps changes from piling up, and lets a case free an object
        // without harm to the next. The two renderers are kept throughout.
        Desk desk;
        if (std::string(change.what).starts_with("antialiased"))
            desk.buffer.AntiAliasing = aa4x;
        if (std::string(change.what).starts_with("fog")) {
            desk.buffer.FogEnable = true;
            // The camera is about 8.9 from its target, so the desk lies nearer than the fog's end
            // and is not swallowed by it.
            desk.buffer.FogEnvironment.FogEnd = 14;
        }
        // Stays null except in the shrunk case. The lambda below dereferences it, so it may be
        // called only once the cylinder exists.
        TGLCylinder* cylinder = nullptr;
        auto cylinderPixels = [&] {
            // Extents are in the cylinder's own space, so its absolute matrix joins the product.
            // Everything is read anew at each call, which is how the later call sees the smaller
            // scale.
            const QRect r = TGLFrameDamage::ScreenRect(desk.camera->ProjectionMatrix(view) * desk.camera->ViewMatrix()
                                                           * cylinder->AbsoluteMatrix(),
                                                       cylinder->LocalExtent().min, cylinder->LocalExtent().max, view);
            return std::max(r.width(), r.height());
        };
        if (std::string(change.what).starts_with("shrunk")) {
            // Must be the last child added to the root: the change finds it through
            // children().back(), and would shrink another object if one were added after it.
            cylinder = new TGLCylinder(desk.scene.root());
            cylinder->SetPosition(0.5f, 0.8f, 1.5f);
            cylinder->SetScale(2, 2, 2);
            cylinder->Material().Texture().SetImage(Desk::picture("Gamma", Qt::magenta));
            cylinder->Material().Texture().SetEnabled(true);
            // Together with the check after the change, this proves that shrinking from scale 2 to
            // 0.6 crosses the threshold. Without both, the case could pass with the same mesh in
            // both frames.
            EXPECT_GT(cylinderPixels(), CoarseMeshPixels);
        }
        // Set before the first frame, so that the floor's own change is not part of the damage.
        if (std::string(change.what).starts_with("plain floor"))
            desk.floor->Material().Texture().SetEnabled(false);
        // The starting picture, asked for without the final flag. The frame after the change is
        // drawn over it.
        partial.renderFrame(desk.scene, desk.camera, desk.buffer, view);
        change.apply(desk);
        if (cylinder)
            EXPECT_LE(cylinderPixels(), CoarseMeshPixels);
        // The flag allows a partial frame; the returned damage tells what was really drawn.
        const TGLDamage damage = partial.renderFrame(desk.scene, desk.camera, desk.buffer, view, true);
        const QImage drawnOver = partial.grab();
        // Drawn after the change from the same scene, camera and buffer, so a difference can only
        // come from how the frame was drawn.
        const QImage whole = full.render(desk.scene, desk.camera, desk.buffer, view);
        switch (change.expect) {
        case Change::None: EXPECT_TRUE(damage.none()) << change.what; break;
        case Change::Full: EXPECT_TRUE(damage.full) << change.what; break;
        case Change::Partial: EXPECT_TRUE(!damage.full && !damage.none()) << change.what; break;
        }
        EXPECT_TRUE(samePixels(drawnOver, whole)) << change.what;
        if (std::string(change.what) == "moved behind a transparent object") {
            // For a person to look at: the frame drawn over the last one, and the full frame.
            drawnOver.save(QDir::temp().filePath("partial_frame.png"));
            whole.save(QDir::temp().filePath("full_frame.png"));
        }
    }
}

// While the camera moves, frames go without the multisampling asked for (it costs software
// OpenGL as much again as the frame); the view standing still, one settling frame brings it back.
TEST(PartialFrame, AMovingViewGoesWithoutMultisamplingUntilItSettles)
{
    TGLOffscreenRenderer moving, still;
    ASSERT_TRUE(moving.initialize()) << moving.errorString().toStdString();
    ASSERT_TRUE(still.initialize());
    const QSize view(400, 300);
    Desk desk;
    desk.buffer.AntiAliasing = aa2x;
    // Copied after the rest of the buffer is set, so the two differ in multisampling alone. It
    // serves for reference frames of what a moving view should look like.
    TGLSceneBuffer plain = desk.buffer;
    plain.AntiAliasing = aaNone;
    const TGLRenderer& renderer = moving.renderer();
    // Only settle varies between calls. The image is grabbed at once, before the next frame draws
    // over it.
    auto frame = [&](bool settle) {
        const TGLDamage damage = moving.renderFrame(desk.scene, desk.camera, desk.buffer, view, true, true, settle);
        return std::pair { damage, moving.grab() };
    };

    frame(false);
    EXPECT_FALSE(renderer.owesMultisample()) << "the first frame is antialiased";
    desk.camera->MoveAroundTarget(0, 5);
    const auto [turned, turnedImage] = frame(false);
    EXPECT_TRUE(turned.full && renderer.lastFrameMoving() && renderer.owesMultisample());
    // The pair of comparisons belongs together: equal to the plain frame and different from the
    // antialiased one. Were the two references alike on this scene, the first check would prove
    // nothing.
    EXPECT_TRUE(samePixels(turnedImage, still.render(desk.scene, desk.camera, plain, view)));
    EXPECT_FALSE(samePixels(turnedImage, still.render(desk.scene, desk.camera, desk.buffer, view)));

    desk.other->Translate({ 0.3f, 0, 0 });
    const auto [moved, movedImage] = frame(false);
    // The picture on screen is still without multisampling, so the changed rectangle has to be
    // drawn without it too, or its edges would not match the rest. The debt therefore remains.
    EXPECT_TRUE(!moved.full && !moved.none()) << "an object moving on a still view costs its rectangle";
    EXPECT_FALSE(renderer.lastFrameMoving());
    EXPECT_TRUE(renderer.owesMultisample());
    EXPECT_TRUE(samePixels(movedImage, still.render(desk.scene, desk.camera, plain, view)));
    // Multisampling is still owed here, but being owed does not by itself cause a frame; it waits
    // for settle.
    EXPECT_TRUE(frame(false).first.none()) << "nothing changed and nothing settles";

    // Nothing in the scene has changed since the last frame, yet all of it is drawn, because every
    // pixel has to be made anew with multisampling.
    const auto [settled, settledImage] = frame(true);
    EXPECT_TRUE(settled.full);
    EXPECT_FALSE(renderer.owesMultisample());
    EXPECT_TRUE(samePixels(settledImage, still.render(desk.scene, desk.camera, desk.buffer, view)));

    desk.other->Translate({ -0.5f, 0, 0.2f });
    const auto [after, afterImage] = frame(false);
    EXPECT_TRUE(!after.full && !after.none()) << "partial frames go on antialiased";
    // The opposite of the earlier partial frame: the kept picture is now antialiased, so the
    // rectangle must be as well.
    EXPECT_TRUE(samePixels(afterImage, still.render(desk.scene, desk.camera, desk.buffer, view)));
    EXPECT_TRUE(frame(true).first.none()) << "settling with nothing owed draws nothing";
}

// Partial frames one after another, each drawn over the last: a partial frame looks only at the
// objects near its damage (by screen cells made at the last walk of everything), so objects
// moved in earlier partial frames must be found at their new places by later ones, also once
// hundreds have moved (the cells are then made anew).
TEST(PartialFrame, ManyPartialFramesInARowEachGiveTheFullFramesPixels)
{
    TGLOffscreenRenderer partial, full;
    ASSERT_TRUE(partial.initialize()) << partial.errorString().toStdString();
    ASSERT_TRUE(full.initialize());
    const QSize view(400, 300);
    Desk desk;
    std::vector<TGLCube*> crowd;
    // Lays out 20 rows of 30. i % 30 steps x by 1/6 from -2.5 to about 2.33, and the integer i /
    // 30 steps z back by 1/8 from 1.2 to about -1.18.
    for (int i = 0; i < 600; ++i) {
        auto* small = new TGLCube(desk.scene.root());
        small->SetPosition(-2.5f + float(i % 30) / 6.f, 0.05f, 1.2f - float(i / 30) / 8.f);
        small->SetScale(0.08f, 0.08f, 0.08f);
        crowd.push_back(small);
    }
    partial.renderFrame(desk.scene, desk.camera, desk.buffer, view);
    // The steps share one Desk and build on each other, so their order matters: several count on
    // where an earlier step left an object.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        { "moved behind the glass",
          [&] {
              desk.cube->Translate({ 0.2f, 0.1f, 0 });
          } },
        { "moved on behind it",
          [&] {
              desk.cube->Translate({ 0.15f, 0, 0.1f });
          } },
        { "the glass recoloured over where it went",
          [&] { desk.glass->Material().FrontProperties().SetDiffuse(TGLColor(0.2f, 0.2f, 0.9f, 0.3f)); } },
        // Far across the screen, then found where it went by the damage of what it went over.
        { "one of the crowd moved far",
          [&] {
              // Goes from x -2.5 to 2.35 and z 1.22, almost onto crowd[29] at x 2.33 and z 1.2.
              // Lighting that one up next damages the place where this one now stands.
              crowd[0]->Translate({ 4.85f, 0, 0.02f });
          } },
        { "the one it went over lit up",
          [&] { crowd[29]->Material().FrontProperties().SetEmission(TGLColor(0, 1, 0)); } },
        { "another moved",
          [&] {
              desk.other->Translate({ 0.4f, 0, -0.3f });
          } },
        { "the glass recoloured again",
          [&] { desk.glass->Material().FrontProperties().SetDiffuse(TGLColor(0.9f, 0.2f, 0.2f, 0.4f)); } },
        { "half the crowd moved over",
          [&] {
              // The even half, 300 cubes in one frame; the next step moves the odd half, so by
              // then all 600 have moved.
              for (size_t i = 0; i < crowd.size(); i += 2)
                  crowd[i]->Translate({ 0.05f, 0, 0.03f });
          } },
        { "the rest of the crowd moved over",
          [&] {
              for (size_t i = 1; i < crowd.size(); i += 2)
                  crowd[i]->Translate({ -0.04f, 0, 0.02f });
          } },
        { "one of the crowd lit up", [&] { crowd[300]->Material().FrontProperties().SetEmission(TGLColor(1, 1, 0)); } },
        { "one moved far back",
          [&] {
              // After the odd half's move it stands near x 2.29, and this takes it to about -2.52,
              // within 0.07 of crowd[570], which the next step lights up.
              crowd[599]->Translate({ -4.81f, 0, 0.02f });
          } },
        { "the one it went over lit up",
          [&] { crowd[570]->Material().FrontProperties().SetEmission(TGLColor(0, 1, 1)); } },
        { "the glass moved over the crowd",
          [&] {
              desk.glass->Translate({ 0.3f, -0.2f, 0.4f });
          } },
    };
    for (const auto& [what, apply] : steps) {
        apply();
        const TGLDamage damage = partial.renderFrame(desk.scene, desk.camera, desk.buffer, view, true);
        // A full frame in the middle would repaint everything and hide mistakes left by the
        // earlier partial ones, so each step must stay partial.
        EXPECT_TRUE(!damage.full && !damage.none()) << what;
        // Wrong pixels stay on the picture until something draws over them, so one bad step can
        // make later ones fail too. The first step named is the one to look at.
        EXPECT_TRUE(samePixels(partial.grab(), full.render(desk.scene, desk.camera, desk.buffer, view))) << what;
    }
}
