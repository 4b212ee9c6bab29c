// Live window pictures on the task cubes over the fake window system, in a scene without GL: a
// picture change reaches the cube's texture (throttled, nothing running at rest), a closed window
// frees its picture, a minimised one shows its last picture greyed, windows that refuse or a
// system without pictures leave the plain look, and switching off gives back the exact titles.
// Where a cube has no picture, its program's icon takes the picture's place, read once a window.
#include "engine/scene.h"
#include "engine/shapes.h"
#include "platform/fake_window_system.h"
#include "shell/model/tasks/live_pictures.h"
#include "shell/model/tasks/task_cubes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr TColor clYellow = 0x00FFFF;

QImage filled(QColor colour, QSize size = { 120, 90 })
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The desktop as the poll leaves it: programs over the fake window system, one task cube each.
struct Desktop {
    QTemporaryDir folder;
    platform::FakeWindowSystem windows;
    engine::TGLScene scene;
    engine::TGLBaseSceneObject* root = scene.root();
    TitleStyle titles;
    ObjectRecords records;
    QStringList fixedObjects;
    TaskCubes cubes { titles, records, fixedObjects };
    RunningPrograms programs { windows, 1 };
    QSet<QString> outOfView; // captions whose cubes are off screen
    QList<platform::WindowId> updates;
    std::unique_ptr<LiveWindowPictures> live;

    platform::WindowId red = windows.addApplicationWindow("Red program", 100);
    platform::WindowId blue = windows.addApplicationWindow("Blue program", 101);

    Desktop()
    {
        windows.setWindowPicture(red, filled(Qt::red));
        windows.setWindowPicture(blue, filled(Qt::blue, { 60, 120 }));
        rebuild();
        LivePicturesPort port;
        port.cubeInView = [this](const engine::TGLBaseSceneObject* cube) { return !outOfView.contains(cube->Hint()); };
        port.pictureUpdated = [this](platform::WindowId window) { updates << window; };
        live = std::make_unique<LiveWindowPictures>(windows, programs.Tasks(), root, std::move(port));
        live->Icons().SetApplications({}); // no desktop entries unless a test gives some
    }
    void rebuild()
    {
        programs.RefreshTaskLists();
        cubes.BuildTaskCubes(root, programs.Tasks().Items(), 7.f, clYellow);
    }
    engine::TGLCube* cube(const char* caption) const { return FindCubeByTarget(root, caption); }
    QImage face(const char* caption) const { return cube(caption)->Material().Texture().Image(); }
    // The middle of the face's picture part, at its right end.
    QColor pictureColour(const char* caption) const
    {
        const QImage image = face(caption);
        return image.pixelColor(image.width() - 8, image.height() / 2);
    }
};

} // namespace

TEST(ComposeLiveFace, TheTitleKeepsTheFaceAndThePictureSitsAtTheRightEndInProportion)
{
    const QImage title = filled(Qt::yellow, { 189, 25 });
    struct Case {
        float aspect;
        QSize picture;
        QSize face;
        int pictureWidth; // texels at the right end
        int pictureHeight;
    } cases[] = {
        { 14.f, { 400, 300 }, { 896, 64 }, 85, 64 },  // a 4:3 window on the default cube
        { 14.f, { 100, 400 }, { 896, 64 }, 16, 64 },  // a tall one
        { 20.f, { 400, 300 }, { 1024, 64 }, 85, 64 }, // a wide floor: the face is at most 1024
        { 2.f, { 1000, 100 }, { 128, 64 }, 42, 4 },   // a wide window on a short face: a third
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        const QImage face = ComposeLiveFace(title, filled(Qt::red, c.picture), c.aspect, false);
        ASSERT_EQ(face.size(), c.face);
        const int left = face.width() - c.pictureWidth;
        const int middle = face.height() / 2;
        EXPECT_EQ(face.pixelColor(left + c.pictureWidth / 2, middle), QColor(Qt::red));
        EXPECT_EQ(face.pixelColor(left - 2, middle), QColor(Qt::yellow));
        EXPECT_EQ(face.pixelColor(0, 0), QColor(Qt::yellow));
        if (c.pictureHeight < face.height()) {
            EXPECT_EQ(face.pixelColor(face.width() - 1, 0), QColor(Qt::black)); // letterboxed
        }
    }
}

TEST(ComposeLiveFace, AGreyedPictureIsGreyAndFaded)
{
    const QImage face = ComposeLiveFace(filled(Qt::yellow, { 189, 25 }), filled(Qt::red), 14.f, true);
    const QColor c = face.pixelColor(face.width() - 8, 32);
    EXPECT_EQ(c.red(), c.green());
    EXPECT_EQ(c.green(), c.blue());
    EXPECT_GE(c.red(), 112);
    EXPECT_LE(c.red(), 207);
}

TEST(LiveWindowPictures, EachCubeInViewShowsItsWindowsPictureBesideItsTitle)
{
    Desktop d;
    const QImage title = d.face("Red program");
    d.live->Sync();
    EXPECT_EQ(d.pictureColour("Red program"), QColor(Qt::red));
    EXPECT_EQ(d.pictureColour("Blue program"), QColor(Qt::blue));
    // The title's own first pixels (the title colour behind the text) are where they were.
    EXPECT_EQ(d.face("Red program").pixelColor(0, 0), title.pixelColor(0, 0));
    EXPECT_EQ(d.windows.watchedPictures(), (QSet<platform::WindowId> { d.red, d.blue }));
}

TEST(LiveWindowPictures, APictureChangeReachesTheCubesTextureAndDamagesIt)
{
    Desktop d;
    d.live->SetMinimumInterval(0);
    d.live->Sync();
    const quint64 before = d.cube("Red program")->ChangeCount();
    d.updates.clear();
    d.windows.setWindowPicture(d.red, filled(Qt::green));
    EXPECT_EQ(d.pictureColour("Red program"), QColor(Qt::green));
    EXPECT_GT(d.cube("Red program")->ChangeCount(), before); // the partial redraw sees it
    EXPECT_EQ(d.pictureColour("Blue program"), QColor(Qt::blue));
    EXPECT_EQ(d.updates, QList<platform::WindowId> { d.red });
    EXPECT_EQ(d.live->Picture(d.red).pixelColor(0, 0), QColor(Qt::green));
}

TEST(LiveWindowPictures, ChangesAreCopiedAtMostFourTimesASecondAndNothingRunsAtRest)
{
    Desktop d;
    d.live->Sync();
    const int taken = d.windows.picturesTaken();
    EXPECT_FALSE(d.live->ChangePending());
    for (QColor c : { Qt::green, Qt::cyan, Qt::magenta })
        d.windows.setWindowPicture(d.red, filled(c)); // within the interval of the first copy
    EXPECT_EQ(d.windows.picturesTaken(), taken);
    EXPECT_TRUE(d.live->ChangePending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.windows.picturesTaken() > taken; }, 2000));
    EXPECT_EQ(d.windows.picturesTaken(), taken + 1); // the three changes make one copy
    EXPECT_EQ(d.pictureColour("Red program"), QColor(Qt::magenta));
    EXPECT_FALSE(d.live->ChangePending());
}

TEST(LiveWindowPictures, AClosedWindowFreesItsPicture)
{
    Desktop d;
    d.live->Sync();
    d.windows.removeWindow(d.red);
    d.rebuild();
    d.live->Sync();
    EXPECT_EQ(d.live->Watched(), QList<platform::WindowId> { d.blue });
    EXPECT_TRUE(d.live->Picture(d.red).isNull());
    EXPECT_EQ(d.windows.watchedPictures(), QSet<platform::WindowId> { d.blue });
}

TEST(LiveWindowPictures, OnlyCubesInViewAreWatched)
{
    Desktop d;
    d.outOfView = { "Blue program" };
    d.live->Sync();
    EXPECT_EQ(d.live->Watched(), QList<platform::WindowId> { d.red });
    d.outOfView = { "Red program" };
    d.live->Sync();
    EXPECT_EQ(d.live->Watched(), QList<platform::WindowId> { d.blue });
    EXPECT_TRUE(d.live->Picture(d.red).isNull());
    EXPECT_EQ(d.pictureColour("Blue program"), QColor(Qt::blue));
}

TEST(LiveWindowPictures, AMinimisedWindowShowsItsLastPictureGreyed)
{
    Desktop d;
    d.live->SetMinimumInterval(0);
    d.live->Sync();
    d.windows.minimise(d.red);
    const QColor grey = d.pictureColour("Red program");
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_TRUE(d.live->Minimised(d.red));
    EXPECT_FALSE(d.live->Picture(d.red).isNull());
    d.windows.activate(d.red);
    EXPECT_EQ(d.pictureColour("Red program"), QColor(Qt::red));
}

TEST(LiveWindowPictures, RefusedWindowsAndASystemWithoutPicturesKeepThePlainLook)
{
    for (bool noPictures : { false, true }) {
        SCOPED_TRACE(noPictures);
        Desktop d;
        const QImage redTitle = d.face("Red program");
        const QImage blueTitle = d.face("Blue program");
        d.windows.refusePictures(d.red);
        d.windows.setPicturesAvailable(!noPictures);
        d.live->Sync();
        d.live->Sync(); // a refusal is not asked again while its cube stays
        EXPECT_EQ(d.face("Red program"), redTitle);
        if (noPictures)
            EXPECT_EQ(d.face("Blue program"), blueTitle);
        else
            EXPECT_EQ(d.pictureColour("Blue program"), QColor(Qt::blue));
    }
}

TEST(LiveWindowPictures, SwitchedOffTheCubesGetTheirTitlesBackPixelForPixel)
{
    Desktop d;
    const QImage redTitle = d.face("Red program");
    const QImage blueTitle = d.face("Blue program");
    d.live->Sync();
    ASSERT_NE(d.face("Red program"), redTitle);
    d.live->SetEnabled(false);
    EXPECT_EQ(d.face("Red program"), redTitle);
    EXPECT_EQ(d.face("Blue program"), blueTitle);
    EXPECT_TRUE(d.windows.watchedPictures().isEmpty());
    d.windows.setWindowPicture(d.red, filled(Qt::green)); // nothing is watched any more
    d.rebuild();
    d.live->Sync();
    EXPECT_EQ(d.face("Red program"), redTitle);
    d.live->SetEnabled(true);
    EXPECT_EQ(d.pictureColour("Red program"), QColor(Qt::green));
}

TEST(LiveWindowPictures, ARetitledCubeShowsItsNewTitleBesideThePicture)
{
    Desktop d;
    d.live->Sync();
    const TaskEntries known = d.programs.KnownTasks();
    d.windows.retitle(d.red, "Renamed");
    d.programs.RefreshTaskLists();
    d.cubes.RetitleTaskCubes(d.root, d.programs.KnownTasks(), known, 7.f);
    const QImage newTitle = d.face("Renamed"); // the plain new title, until the next Sync
    d.live->Sync();
    EXPECT_EQ(d.pictureColour("Renamed"), QColor(Qt::red));
    d.live->SetEnabled(false);
    EXPECT_EQ(d.face("Renamed"), newTitle);
}

TEST(LiveWindowPictures, WindowsOfOneCaptionEachShowTheirOwnPicture)
{
    Desktop d;
    const platform::WindowId green = d.windows.addApplicationWindow("Red program", 102);
    d.windows.setWindowPicture(green, filled(Qt::green));
    d.rebuild();
    d.live->Sync();
    QList<QColor> shown;
    for (engine::TGLBaseSceneObject* child : d.root->children())
        if (child->Tag() == TagTaskCube && child->Hint() == "Red program") {
            const QImage face = child->Material().Texture().Image();
            shown << face.pixelColor(face.width() - 8, face.height() / 2);
        }
    EXPECT_EQ(shown, (QList<QColor> { Qt::green, Qt::red })); // topmost first
    EXPECT_EQ(d.windows.watchedPictures().size(), 3);
}

TEST(ComposeIconFace, TheIconSitsInASquareAtTheRightEndOnTheTitlesBackground)
{
    const QImage title = filled(Qt::yellow, { 189, 25 });
    const QImage plain = ComposeIconFace(title, QImage(), 14.f);
    const QImage face = ComposeIconFace(title, filled(Qt::red, { 32, 32 }), 14.f);
    ASSERT_EQ(face.size(), QSize(896, 64));
    EXPECT_EQ(face.pixelColor(face.width() - 32, 32), QColor(Qt::red));    // the icon, in the middle of its square
    EXPECT_EQ(face.pixelColor(face.width() - 2, 2), QColor(Qt::yellow));   // its margin: the title's background
    EXPECT_EQ(face.pixelColor(face.width() - 66, 32), QColor(Qt::yellow)); // the title, left of the square
    EXPECT_EQ(plain.pixelColor(face.width() - 32, 32), QColor(Qt::yellow));
    // A short face keeps two thirds of it for the title.
    const QImage shortFace = ComposeIconFace(title, filled(Qt::red, { 32, 32 }), 1.f);
    ASSERT_EQ(shortFace.size(), QSize(64, 64));
    EXPECT_EQ(shortFace.pixelColor(64 - 11, 32), QColor(Qt::red));
    EXPECT_EQ(shortFace.pixelColor(40, 32), QColor(Qt::yellow));
}

TEST(ProgramIconsOnCubes, WithoutAPictureTheCubeShowsItsProgramsIconWherePicturesGo)
{
    enum Why { Off, Refused, NotYet, NoComposite };
    for (Why why : { Off, Refused, NotYet, NoComposite }) {
        SCOPED_TRACE(why);
        Desktop d;
        const QImage blueTitle = d.face("Blue program");
        d.windows.setWindowIcon(d.red, filled(Qt::green, { 48, 48 }));
        if (why == Off)
            d.live->SetEnabled(false);
        if (why == Refused)
            d.windows.refusePictures(d.red);
        if (why == NotYet)
            d.windows.setWindowPicture(d.red, QImage());
        if (why == NoComposite)
            d.windows.setPicturesAvailable(false);
        d.live->Sync();
        EXPECT_EQ(d.pictureColour("Red program").rgb(), QColor(Qt::yellow).rgb()); // the margin
        const QImage face = d.face("Red program");
        EXPECT_EQ(face.pixelColor(face.width() - 32, 32), QColor(Qt::green));
        // The other program names no icon: its live picture or its plain title.
        if (why == Off || why == NoComposite)
            EXPECT_EQ(d.face("Blue program"), blueTitle);
        else
            EXPECT_EQ(d.pictureColour("Blue program"), QColor(Qt::blue));
    }
}

TEST(ProgramIconsOnCubes, APictureReplacesTheIconAndSwitchingOffBringsTheIconBack)
{
    Desktop d;
    d.windows.setWindowIcon(d.red, filled(Qt::green, { 48, 48 }));
    d.windows.setWindowPicture(d.red, QImage());
    d.live->SetMinimumInterval(0);
    d.live->Sync();
    const QImage iconFace = d.face("Red program");
    EXPECT_EQ(iconFace.pixelColor(iconFace.width() - 32, 32), QColor(Qt::green));
    d.windows.setWindowPicture(d.red, filled(Qt::red));
    EXPECT_EQ(d.pictureColour("Red program"), QColor(Qt::red));
    d.live->SetEnabled(false);
    EXPECT_EQ(d.face("Red program"), iconFace);
}

TEST(ProgramIconsOnCubes, IconsAreReadWhenCubesAreBuiltNeverAtAPollOrACameraMove)
{
    Desktop d;
    d.live->SetEnabled(false);
    d.windows.setWindowIcon(d.red, filled(Qt::green, { 48, 48 }));
    d.live->Sync();
    EXPECT_EQ(d.windows.iconReads(), 2); // each window once
    for (int poll = 0; poll < 5; ++poll)
        d.live->Sync();
    EXPECT_EQ(d.windows.iconReads(), 2);
    // Cubes built anew: the found icon is kept, the window without one is asked again.
    d.windows.setWindowIcon(d.blue, filled(Qt::magenta, { 48, 48 }));
    d.rebuild();
    d.live->Sync();
    EXPECT_EQ(d.windows.iconReads(), 3);
    const QImage blue = d.face("Blue program");
    EXPECT_EQ(blue.pixelColor(blue.width() - 32, 32), QColor(Qt::magenta));
    // A closed window's icon is let go.
    d.windows.removeWindow(d.red);
    d.rebuild();
    d.live->Sync();
    EXPECT_EQ(d.live->Icons().KnownWindows(), 1);
}

TEST(ProgramIconsOnCubes, TheDesktopEntryOfTheWindowsClassGivesTheIcon)
{
    Desktop d;
    d.live->SetEnabled(false);
    ASSERT_TRUE(QDir().mkpath(d.folder.filePath("data/applications")));
    const QString iconFile = d.folder.filePath("fake.png");
    ASSERT_TRUE(filled(Qt::cyan, { 32, 32 }).save(iconFile));
    QFile entry(d.folder.filePath("data/applications/fakeapp.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(("[Desktop Entry]\nType=Application\nName=Fake\nExec=true\nIcon=" + iconFile + "\n").toUtf8());
    entry.close();
    platform::ApplicationsMenuOptions options;
    options.dataDirs = { d.folder.filePath("data") };
    d.live->Icons().SetApplications(options);
    d.windows.setWindowIcon(d.red, filled(Qt::green, { 48, 48 })); // the entry's comes first
    d.live->Sync();
    for (const char* caption : { "Red program", "Blue program" }) {
        SCOPED_TRACE(caption);
        const QImage face = d.face(caption);
        EXPECT_EQ(face.pixelColor(face.width() - 32, 32), QColor(Qt::cyan));
    }
    EXPECT_EQ(d.windows.iconReads(), 0);
}
