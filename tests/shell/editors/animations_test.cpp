// Object animations over the desktop model: entry names, "anim.dll" written and read (whole,
// damaged, with marks inside values), the turn of a hovered object with its damping, the scale
// styles and the camera swings.
#include "common/atomic_file.h"
#include "common/errors.h"
#include "engine/behaviours.h"
#include "engine/cadencer.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/model/scene/animations.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/titles.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct AnimationFixture {
    QTemporaryDir dir;
    DesktopScene scene { dir.path() + u'/' };
    ObjectAnimations animations { scene };
    engine::TGLCadencer cadencer;
    engine::TGLBaseSceneObject* hovered = nullptr;

    AnimationFixture()
    {
        scene.BuildCameraAndLight();
        scene.BuildFloor();
        cadencer.SetScene(scene.GLD);
        cadencer.SetMode(engine::cmManual);
        // As the main window's frame step: the scene's behaviours move first, then the torque.
        cadencer.OnProgress = [this](double dt, double) { animations.RotationStep(hovered, dt); };
    }
    engine::TGLBaseSceneObject* icon(const QString& title = QStringLiteral("Notes"))
    {
        return scene.CreateIcon(ShapeCube, title, "/tmp/notes.txt", { 0.f, 0.25f, -4.f }, 0.5f);
    }
    // Frames of dt seconds for `seconds`, the pointer on `on`.
    void run(engine::TGLBaseSceneObject* on, double seconds, double dt)
    {
        hovered = on;
        for (int frames = int(std::lround(seconds / dt)); frames > 0; --frames)
            cadencer.Progress(dt);
    }
    static double turnSpeed(engine::TGLBaseSceneObject* object)
    {
        const auto* inertia = object->FindBehaviour<engine::TGLBInertia>();
        return inertia ? inertia->TurnSpeed() : 0.0;
    }
};

TRotAnim rotation(const QString& entry, const QString& object, float speed, int index, bool enabled)
{
    TRotAnim r;
    r.EntryText = entry;
    r.ObjectName = object;
    r.Speed = speed;
    r.Index = index;
    r.Enabled = enabled;
    return r;
}

} // namespace

TEST(AnimationNames, EntriesAreNumberedByTheListAndNeverRepeatAnotherEntry)
{
    struct Case {
        const char* object;
        const char* kind;
        int listed;
        QStringList taken;
        const char* expected;
    } cases[] = {
        { "Icon3", "Rot-Anim", 0, {}, "Icon3_Rot-Anim1" },
        { "Icon3", "Rot-Anim", 1, { "Icon3_Rot-Anim1" }, "Icon3_Rot-Anim2" },
        { "Icon3", "Scale-Anim", 2, {}, "Icon3_Scale-Anim3" },
        { "ohniste", "Particles-Anim", 0, {}, "ohniste_Particles-Anim1" },
        // The list shows one rotation of two: the next number is taken by the hidden record.
        { "Icon3", "Rot-Anim", 1, { "Icon3_Rot-Anim1", "Icon3_Rot-Anim2" }, "Icon3_Rot-Anim3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(NewEntryText(c.object, c.kind, c.listed, c.taken), QLatin1String(c.expected));
    }
}

TEST(AnimationList, AnObjectListsItsScalesBeforeItsFirstRotationAndPlaysByThatOne)
{
    AnimationFixture f;
    engine::TGLBaseSceneObject* a = f.icon();
    engine::TGLBaseSceneObject* b = f.icon();
    f.animations.AddScale(*a, a->Name() + "_Scale-Anim1");
    f.animations.AddRotation(*b, b->Name() + "_Rot-Anim1");
    TRotAnim& first = f.animations.AddRotation(*a, a->Name() + "_Rot-Anim2");
    f.animations.AddRotation(*a, a->Name() + "_Rot-Anim3");
    f.animations.AddScale(*a, a->Name() + "_Scale-Anim4");
    ASSERT_EQ(f.animations.FindRotationAnimation(a), &first); // records stay put as others come
    EXPECT_EQ(first.Index, 2);

    const QList<ObjectAnimations::Entry> listed = f.animations.ListedEntries(a);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].text, a->Name() + "_Scale-Anim1");
    EXPECT_FALSE(listed[0].checked);
    EXPECT_EQ(listed[1].text, a->Name() + "_Rot-Anim2");
    EXPECT_TRUE(listed[1].checked);
    // Both rotations are kept (and written); the playback asks the first one only.
    EXPECT_EQ(f.animations.RotationRecords().size(), 3);
    first.Enabled = false;
    f.run(a, 1.0, 1 / 60.);
    EXPECT_EQ(AnimationFixture::turnSpeed(a), 0.0);
}

TEST(AnimationFile, RecordsWrittenAreReadBackAndWrittenAgainByteForByte)
{
    AnimationFixture f;
    engine::TGLBaseSceneObject* a = f.icon();
    const QString added = a->Name() + "_Rot-Anim1";
    f.animations.AddRotation(*a, added);
    // A freshly added animation, as the file shows it.
    EXPECT_EQ(FormatAnimationFile(f.animations.RotationRecords()),
              QStringList({ "-TRotAnim", added, a->Name(), "0.400000005960464", "0", "-1" }));

    const QList<TRotAnim> records = {
        rotation(added, a->Name(), 0.4f, 0, true),
        rotation("Icon9_Rot-Anim1", "Icon9", 0.4f, 1, false),       // disabled; no such object
        rotation("-TRotAnim", "-TRotAnim", 1.5f, 2, true),          // marks as values
        rotation("ohniste_Rot-Anim1", "ohniste", 0.125f, -7, true), // the fire ring, not lit now
        rotation("Ikona č. 5_Rot-Anim1", "Ikona č. 5", 3e-7f, 2147483647, false),
    };
    const QString file = f.dir.filePath("anim.dll");
    WriteTextLines(file, FormatAnimationFile(records));
    const QByteArray written = bytesOf(file);
    const AnimationFile read = ParseAnimationFile(*ReadTextLines(file), file);
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_TRUE(read.unreadLines.isEmpty());
    ASSERT_EQ(read.records, records);
    WriteTextLines(file, FormatAnimationFile(read.records, read.unreadLines));
    EXPECT_EQ(bytesOf(file), written);
    EXPECT_TRUE(written.endsWith("\r\n2147483647\r\n0\r\n")); // every line, the last too, ends in CR LF

    // Read into a list: every record is kept, those of missing objects too.
    ObjectAnimations list(f.scene);
    for (const TRotAnim& r : read.records)
        list.AddRead(r);
    EXPECT_EQ(list.RotationRecords(), records);
    EXPECT_EQ(list.FindObject("Icon9"), nullptr);
    // An empty list writes an empty file.
    EXPECT_TRUE(FormatAnimationFile({}).isEmpty());
}

TEST(AnimationFile, ADamagedFileKeepsTheRecordsBeforeTheFaultAndLosesNothingWhenWritten)
{
    const QStringList good = { "-TRotAnim", "Icon1_Rot-Anim1", "Icon1", "0.400000005960464", "0", "-1" };
    struct Case {
        const char* name;
        QStringList damaged; // after the good record
        int badLine;         // counted from 1
        const char* what;
    } cases[] = {
        { "bad number",
          { "-TRotAnim", "Icon2_Rot-Anim1", "Icon2", "fast", "1", "-1" },
          10,
          "'fast' is not a valid floating point value" },
        { "bad truth",
          { "-TRotAnim", "Icon2_Rot-Anim1", "Icon2", "0.5", "1", "maybe" },
          12,
          "'maybe' is not a valid boolean value" },
        { "speed beyond a float",
          { "-TRotAnim", "Icon2_Rot-Anim1", "Icon2", "1e300", "1", "0" },
          10,
          "'1e300' does not fit a 32-bit floating point value" },
        { "cut record", { "-TRotAnim", "Icon2_Rot-Anim1", "Icon2" }, 10, "is cut short: its line 4 is missing" },
        { "only the mark", { "-TRotAnim" }, 8, "is cut short" },
        { "stray line",
          { "hello", "-TRotAnim", "Icon2_Rot-Anim1", "Icon2", "0.5", "1", "0" },
          7,
          "'hello' where a record \"-TRotAnim\" should begin" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = good + c.damaged;
        const AnimationFile read = ParseAnimationFile(lines, "/u/anim.dll");
        ASSERT_EQ(read.records.size(), 1);
        EXPECT_EQ(read.records[0].ObjectName, "Icon1");
        EXPECT_TRUE(read.error.startsWith(QStringLiteral("/u/anim.dll, line %1: ").arg(c.badLine)))
            << read.error.toStdString();
        EXPECT_TRUE(read.error.contains(QLatin1String(c.what))) << read.error.toStdString();
        // Written again, the file is what it was; read again, it stops at the same place.
        EXPECT_EQ(FormatAnimationFile(read.records, read.unreadLines), lines);
        EXPECT_EQ(ParseAnimationFile(FormatAnimationFile(read.records, read.unreadLines), "/u/anim.dll").error,
                  read.error);
    }
}

TEST(AnimationFile, ARecordWhoseOnlyBadLineIsItsIndexIsKeptWithoutItsDampingAndTheReadingGoesOn)
{
    const QStringList lines = { "-TRotAnim", "Icon1_Rot-Anim1", "Icon1", "0.5",  "0",   "-1",
                                "-TRotAnim", "Icon2_Rot-Anim1", "Icon2", "0.25", "one", "0",
                                "-TRotAnim", "Icon3_Rot-Anim1", "Icon3", "0.5",  "2",   "-1",
                                "-TRotAnim", "Icon4_Rot-Anim1", "Icon4", "fast" };
    const AnimationFile read = ParseAnimationFile(lines, "/u/anim.dll");
    ASSERT_EQ(read.records.size(), 3);
    EXPECT_EQ(read.records[1], rotation("Icon2_Rot-Anim1", "Icon2", 0.25f, 0, true));
    EXPECT_EQ(read.records[2].ObjectName, "Icon3");
    EXPECT_EQ(read.undampedRecords, QList<int>({ 1 }));
    EXPECT_EQ(read.error, "/u/anim.dll, line 11: 'one' is not a valid integer value");
    EXPECT_EQ(read.unreadLines, lines.mid(18));
    // Written again, the kept record reads without a fault; the lines kept unread still stop it.
    const AnimationFile again = ParseAnimationFile(FormatAnimationFile(read.records, read.unreadLines), "/u/anim.dll");
    EXPECT_EQ(again.records, read.records);
    EXPECT_TRUE(again.undampedRecords.isEmpty());
    EXPECT_TRUE(again.error.contains("the record that begins at line 19 is cut short")) << again.error.toStdString();
}

TEST(AnimationFile, AMarkInsideARecordIsAValueAndEmptyLinesBetweenRecordsAreSkipped)
{
    const QStringList lines = { "-TRotAnim", "-TRotAnim", "-TRotAnim", "0.5", "3", "True", "",
                                "-TRotAnim", "x",         "Icon1",     "1",   "4", "false" };
    const AnimationFile read = ParseAnimationFile(lines, "anim.dll");
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    ASSERT_EQ(read.records.size(), 2);
    EXPECT_EQ(read.records[0], rotation("-TRotAnim", "-TRotAnim", 0.5f, 3, true));
    EXPECT_EQ(read.records[1], rotation("x", "Icon1", 1.f, 4, false));
}

TEST(RotationAnimation, AHoveredObjectSettlesAtItsDampedSpeedForAnyFrameTimeAndCoastsAfterwards)
{
    // Torque 200 against the damping: 200 = 0.01 s^2 for an added animation, 200 = 10 + 0.01 s^2
    // for a read one. The steady speed does not depend on the frame time. Each frame ends with
    // its torque, 200 dt, so the speed over the frame is the one read less half of that.
    const double added = std::sqrt(200.0 / 0.01), read = std::sqrt(190.0 / 0.01);
    for (double dt : { 1 / 240., 1 / 144., 1 / 60., 1 / 30., 0.05, 0.1 }) {
        SCOPED_TRACE(dt);
        AnimationFixture f;
        engine::TGLBaseSceneObject* a = f.icon();
        engine::TGLBaseSceneObject* b = f.icon();
        engine::TGLBaseSceneObject* floor = f.scene.FindObject("app_floor");
        f.animations.AddRotation(*a, "a");
        f.animations.AddRead(rotation("b", b->Name(), 0.4f, 1, true));

        f.run(a, 20.0, dt);
        EXPECT_NEAR(AnimationFixture::turnSpeed(a) - 100 * dt, added, added * 0.01);
        const float turned = a->TurnAngle();
        EXPECT_NE(turned, 0.f);
        // Another object hovered: the added one slows slowly, s0 / (1 + 0.01 s0 t).
        const double s0 = AnimationFixture::turnSpeed(a);
        f.run(floor, 2.0, dt);
        EXPECT_NEAR(AnimationFixture::turnSpeed(a), s0 / (1 + 0.01 * s0 * 2.0), s0 * 0.02);

        f.run(b, 20.0, dt);
        EXPECT_NEAR(AnimationFixture::turnSpeed(b) - 100 * dt, read, read * 0.01);
        // The read one stops within seconds.
        f.run(floor, 5.0, dt);
        EXPECT_EQ(AnimationFixture::turnSpeed(b), 0.0);
    }
}

TEST(RotationAnimation, ClearingTheTickStopsTheTorqueAtOnceAndTheObjectCoasts)
{
    AnimationFixture f;
    engine::TGLBaseSceneObject* a = f.icon();
    TRotAnim& r = f.animations.AddRotation(*a, "a");
    f.run(a, 2.0, 1 / 60.);
    const double before = AnimationFixture::turnSpeed(a);
    r.Enabled = false;
    f.run(a, 1 / 60., 1 / 60.);
    EXPECT_LT(AnimationFixture::turnSpeed(a), before);
    EXPECT_GT(AnimationFixture::turnSpeed(a), 0.0);
}

// With reduced motion a hovered icon does not start turning; turned off again, it does.
TEST(RotationAnimation, ReducedMotionLeavesAHoveredObjectStill)
{
    AnimationFixture f;
    engine::TGLBaseSceneObject* a = f.icon();
    f.animations.AddRotation(*a, "a");
    f.scene.ReduceMotion = true;
    const float angle = a->TurnAngle();
    f.run(a, 2.0, 1 / 60.);
    EXPECT_EQ(AnimationFixture::turnSpeed(a), 0.0);
    EXPECT_EQ(a->TurnAngle(), angle);
    f.scene.ReduceMotion = false;
    f.run(a, 0.5, 1 / 60.);
    EXPECT_GT(AnimationFixture::turnSpeed(a), 0.0);
}

TEST(RotationAnimation, AnObjectThatLostItsInertiaNeverSpinsUpWithoutBound)
{
    // An object whose first of two animations was deleted (its inertia went with it) turns at
    // the damped speed, not ever faster.
    {
        AnimationFixture f;
        engine::TGLBaseSceneObject* a = f.icon();
        f.animations.AddRotation(*a, "first");
        f.animations.AddRotation(*a, "second");
        f.run(a, 1.0, 1 / 60.);
        ASSERT_TRUE(f.animations.RemoveByEntry("first"));
        EXPECT_EQ(a->FindBehaviour<engine::TGLBInertia>(), nullptr); // it stops at once
        f.run(a, 20.0, 1 / 60.);
        EXPECT_NEAR(AnimationFixture::turnSpeed(a), 141.42, 3.0);
        EXPECT_EQ(f.animations.EntryTexts(), QStringList({ "second" }));
    }
}

TEST(ScaleAnimation, EachStylePulsesOrGrowsItsAxisByTheSpeedPerMove)
{
    struct Case {
        std::int32_t style;
        QList<QVector3D> scales; // after each of four moves, from (1, 1, 1) with speed 0.3
    } cases[] = {
        { ScaleStyleX, { { 1.3f, 1, 1 }, { 1.6f, 1, 1 }, { 1.3f, 1, 1 }, { 1.6f, 1, 1 } } },
        { ScaleStyleY, { { 1, 1.3f, 1 }, { 1, 1.6f, 1 }, { 1, 1.9f, 1 }, { 1, 2.2f, 1 } } },
        { ScaleStyleZ, { { 1, 1, 1.3f }, { 1, 1, 1.6f }, { 1, 1, 1.9f }, { 1, 1, 2.2f } } },
        { 5, { { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        AnimationFixture f;
        engine::TGLBaseSceneObject* a = f.icon();
        a->SetScale(1, 1, 1);
        TScaleAnim& s = f.animations.AddScale(*a, "s");
        EXPECT_FLOAT_EQ(s.Speed, 0.1f);
        s.Speed = 0.3f;
        s.Style = c.style;
        for (const QVector3D& expected : c.scales) {
            f.animations.ScaleStep(a);
            EXPECT_NEAR(a->Scale().x(), expected.x(), 1e-5);
            EXPECT_NEAR(a->Scale().y(), expected.y(), 1e-5);
            EXPECT_NEAR(a->Scale().z(), expected.z(), 1e-5);
        }
        // Scale records are never written.
        EXPECT_TRUE(f.animations.RotationRecords().isEmpty());
    }
}

TEST(CameraAnimation, TheSwingsMoveTheCameraByTheTimeAndTheLightFollowsWhenAsked)
{
    struct Case {
        int animation;
        bool lightFollows;
        QVector3D move; // at t = 1
        bool reduceMotion = false;
    } cases[] = {
        { 1, true, { float(std::cos(1.0) / 15), 0, float(std::sin(1.0) / 15) } },
        { 2, true, { float(std::cos(1.0) / 15), 0, float(-std::sin(1.0) / 15) } },
        { 1, false, { float(std::cos(1.0) / 15), 0, float(std::sin(1.0) / 15) } },
        { 0, true, { 0, 0, 0 } },
        // Reduced motion: neither swing moves the camera or the light.
        { 1, true, { 0, 0, 0 }, true },
        { 2, true, { 0, 0, 0 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.animation << (c.reduceMotion ? " reduced" : ""));
        AnimationFixture f;
        f.scene.LightFollowsCamera = c.lightFollows;
        f.scene.ReduceMotion = c.reduceMotion;
        const QVector3D camera = f.scene.ScnCamera->Position();
        const QVector3D light = f.scene.ScnLight->Position();
        CameraAnimationStep(f.scene, c.animation, 1.0);
        const QVector3D moved = f.scene.ScnCamera->Position() - camera;
        EXPECT_NEAR(moved.x(), c.move.x(), 1e-6);
        EXPECT_NEAR(moved.z(), c.move.z(), 1e-6);
        EXPECT_EQ(moved.y(), 0.f);
        const bool lightMoved = c.lightFollows && c.animation != 0 && !c.reduceMotion;
        EXPECT_EQ(f.scene.ScnLight->Position(), lightMoved ? f.scene.ScnCamera->Position() : light);
    }
}

namespace {

// A desktop of icons titled A, B, C (This Computer among them), with rotations on B and C, kept
// in the model as the shell keeps it, and started again from its two files.
struct AnimatedDesktop {
    QTemporaryDir dir;
    std::unique_ptr<DesktopScene> scene;

    AnimatedDesktop() { build(); }
    void build()
    {
        scene = std::make_unique<DesktopScene>(dir.path() + u'/');
        scene->BuildCameraAndLight();
        scene->BuildStartPanel();
        scene->BuildFloor();
    }
    engine::TGLBaseSceneObject* icon(const QString& title) const
    {
        for (engine::TGLBaseSceneObject* child : scene->SceneRoot()->children())
            if (child->Tag() == TagIcon && scene->Records.GetTitle(child->Name()) == title)
                return child;
        return nullptr;
    }
    // The entry each titled icon lists ("-" for none), in title order.
    QStringList entries() const
    {
        QStringList out;
        for (const char* title : { "A", "B", "C", "D" }) {
            engine::TGLBaseSceneObject* object = icon(QLatin1String(title));
            if (!object)
                continue;
            const QList<ObjectAnimations::Entry> listed = scene->Animations.ListedEntries(object);
            out << QStringLiteral("%1:%2").arg(QLatin1String(title),
                                               listed.isEmpty() ? QStringLiteral("-") : listed[0].text);
        }
        return out;
    }
    // Ends the run as the shell does (both files written), then starts a new one from them.
    void restart()
    {
        scene->SaveDesktopFile(dir.filePath("ld"));
        scene->Animations.SaveFile(dir.filePath("anim.dll"));
        build();
        scene->LoadDesktopFile(dir.filePath("ld"));
        const ObjectAnimations::LoadResult read = scene->Animations.LoadFile(dir.filePath("anim.dll"));
        EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    }
};

} // namespace

TEST(AnimationsOfIcons, AnAnimationStaysWithItsIconAcrossDeleteReshapeSortAndRestart)
{
    struct Case {
        const char* what;
        std::function<void(AnimatedDesktop&)> change;
        QStringList expected; // after the change, and again after a restart
    } cases[] = {
        { "nothing", [](AnimatedDesktop&) {}, { "A:-", "B:B turns", "C:C turns" } },
        { "the icon before it deleted", [](AnimatedDesktop& d) { d.icon("A")->Free(); }, { "B:B turns", "C:C turns" } },
        // Its record goes with it: no icon after it, none made later, takes it.
        { "the animated icon deleted, a new one made",
          [](AnimatedDesktop& d) {
              d.icon("B")->Free();
              d.scene->CreateIcon(ShapeCube, "D", "/tmp/d", { 1.f, 0.25f, -3.f }, 0.4f);
          },
          { "A:-", "C:C turns", "D:-" } },
        { "re-shaped",
          [](AnimatedDesktop& d) { ASSERT_TRUE(d.scene->ChangeIconShape(ShapeCone, d.icon("B"))); },
          { "A:-", "B:B turns", "C:C turns" } },
        { "re-shaped after the one before it went",
          [](AnimatedDesktop& d) {
              ASSERT_TRUE(d.scene->ChangeIconShape(ShapeSphere, d.icon("C")));
              d.icon("A")->Free();
          },
          { "B:B turns", "C:C turns" } },
        { "sorted", [](AnimatedDesktop& d) { d.scene->ArrangeIcons(); }, { "A:-", "B:B turns", "C:C turns" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatedDesktop d;
        d.scene->CreateIcon(ShapeCube, "A", "/tmp/a", { -1.f, 0.25f, -3.f }, 0.4f);
        d.scene->BuildThisComputer();
        for (const char* title : { "B", "C" }) {
            engine::TGLBaseSceneObject* icon = d.scene->CreateIcon(ShapeCube, QLatin1String(title), "/tmp/x",
                                                                   { 0.f, 0.25f, -3.f }, 0.4f);
            d.scene->Animations.AddRotation(*icon, QStringLiteral("%1 turns").arg(QLatin1String(title)));
        }
        c.change(d);
        EXPECT_EQ(d.entries(), c.expected);
        d.restart();
        EXPECT_EQ(d.entries(), c.expected) << "after a restart";
        d.restart();
        EXPECT_EQ(d.entries(), c.expected) << "after a second restart";
    }
}

TEST(AnimationsOfIcons, TheModelPlaysItsAnimationsAndARecordOfAMissingIconPlaysOnNoOther)
{
    AnimatedDesktop d;
    engine::TGLBaseSceneObject* a = d.scene->CreateIcon(ShapeCube, "A", "/tmp/a", { 0.f, 0.25f, -3.f }, 0.4f);
    // "Icon5" is on no desktop: its record waits as read, and the icons made later (Icon2 to
    // Icon5) do not take it.
    WriteTextLines(d.dir.filePath("anim.dll"), FormatAnimationFile({ rotation("A turns", "Icon1", 0.4f, 0, true),
                                                                     rotation("gone", "Icon5", 0.4f, 1, true) }));
    const ObjectAnimations::LoadResult read = d.scene->Animations.LoadFile(d.dir.filePath("anim.dll"));
    EXPECT_EQ(read.records, 2);
    engine::TGLCadencer cadencer;
    cadencer.SetScene(d.scene->GLD);
    cadencer.SetMode(engine::cmManual);
    engine::TGLBaseSceneObject* hovered = a;
    cadencer.OnProgress = [&](double dt, double) { d.scene->Animations.RotationStep(hovered, dt); };
    for (int i = 0; i < 60; ++i)
        cadencer.Progress(1 / 60.);
    EXPECT_GT(AnimationFixture::turnSpeed(a), 1.0);
    engine::TGLBaseSceneObject* later = nullptr;
    for (int i = 0; i < 4; ++i)
        later = d.scene->CreateIcon(ShapeCube, "L", "/tmp/l", { 1.f, 0.25f, -3.f }, 0.4f);
    ASSERT_EQ(later->Name(), "Icon5");
    EXPECT_TRUE(d.scene->Animations.ListedEntries(later).isEmpty());
    hovered = later;
    for (int i = 0; i < 60; ++i)
        cadencer.Progress(1 / 60.);
    EXPECT_EQ(AnimationFixture::turnSpeed(later), 0.0);
    // Written back as read while no icon of the desktop takes that name at the next start; with
    // five icons it would be the fifth's, and is left out.
    QStringList names;
    const QStringList lines = d.scene->Animations.FileLines();
    for (qsizetype i = 2; i < lines.size(); i += RotationRecordLength)
        names << lines[i];
    EXPECT_EQ(names, QStringList({ "Icon1" }));
    later->Free();
    EXPECT_EQ(d.scene->Animations.RotationRecords().size(), 2);
    EXPECT_EQ(d.scene->Animations.FileLines().mid(6, 3), QStringList({ "-TRotAnim", "gone", "Icon5" }));
}

TEST(AnimationsOfIcons, TheFireRingsAnimationWaitsForTheRingAndPlaysWheneverItIsLit)
{
    AnimationFixture f;
    const auto lightRing = [&] {
        auto* ring = f.scene.SceneRoot()->AddNewChild<engine::TGLAnnulus>();
        ring->SetName("ohniste");
        ring->SetTag(TagFirePit);
        return ring;
    };
    ObjectAnimations& animations = f.scene.Animations;
    f.cadencer.OnProgress = [&](double dt, double) { animations.RotationStep(f.hovered, dt); };
    animations.AddRead(rotation("ring turns", "ohniste", 0.4f, 0, true)); // the fire is off
    for (int lit = 0; lit < 2; ++lit) {
        SCOPED_TRACE(lit);
        engine::TGLBaseSceneObject* ring = lightRing();
        f.run(ring, 1.0, 1 / 60.);
        EXPECT_GT(AnimationFixture::turnSpeed(ring), 1.0);
        ring->Free(); // the fire goes off: the record waits for the next ring
        EXPECT_EQ(animations.EntryTexts(), QStringList({ "ring turns" }));
    }
    engine::TGLBaseSceneObject* ring = lightRing();
    f.run(ring, 1.0, 1 / 60.);
    ASSERT_TRUE(animations.RemoveByEntry("ring turns"));
    EXPECT_EQ(ring->FindBehaviour<engine::TGLBInertia>(), nullptr); // it stops at once
}
