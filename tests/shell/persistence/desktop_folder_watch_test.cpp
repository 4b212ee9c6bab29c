// The desktop folder on the desk, without a display: where new icons go, what a new listing of
// the folder changes, and the watch applying it to a model (read on request; the watching of the
// folder itself is tested with the main window).
#include "test_support.h"

#include "common/atomic_file.h"
#include "common/byte_text.h"
#include "engine/scene.h"
#include "shell/model/desktop_folder/desktop_folder_watch.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/titles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The default floor (7 wide, 8.8 deep, centred at z = -4.3): columns at x = -3.5, -2, -0.5, 1 and
// 2.5 (the next, at 4, would stand off its edge); rows from z = -6.7 to -1.7, behind the panel.
const ImportFloor floor7;
// The far edge of the floor is at -4.3 - 8.8 / 2 = -8.7; row one stands 2 in front of it.
constexpr float row1 = -6.7f;

// Makes icon positions from x and z pairs, all at the height 0.2.
QList<QVector3D> icons(const QList<QPair<float, float>>& xz)
{
    QList<QVector3D> at;
    for (const auto& [x, z] : xz)
        at << QVector3D(x, 0.2f, z);
    return at;
}

// The size check comes first because the loop indexes both lists. x and z are allowed a small
// difference, as they are the result of sums of floats.
void expectPlaces(const QList<QVector3D>& places, const QList<QPair<float, float>>& xz, float y = 0.2f)
{
    ASSERT_EQ(places.size(), xz.size());
    for (int i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(places[i].x(), xz[i].first, 1e-5);
        EXPECT_FLOAT_EQ(places[i].y(), y);
        EXPECT_NEAR(places[i].z(), xz[i].second, 1e-5);
    }
}

// Puts the value into the set and tells whether it was new, so a loop can check for duplicates and
// name the one it meets.
template<typename T>
bool Inserted(QSet<T>& set, const T& value)
{
    if (set.contains(value))
        return false;
    set.insert(value);
    return true;
}

// Collects what the icons in the scene open. Objects without the icon tag are passed over. Being a
// set, it counts two icons with one target once.
QSet<QString> targetsOf(const DesktopScene& scene)
{
    QSet<QString> targets;
    for (const engine::TGLBaseSceneObject* object : scene.SceneRoot()->children())
        if (object->Tag() == TagIcon)
            targets << object->Hint();
    return targets;
}

} // namespace

TEST(FreePlaces, NewIconsTakeTheFirstPlacesNoIconTakes)
{
    struct Case {
        const char* what;
        QList<QVector3D> occupied;
        int count;
        QList<QPair<float, float>> expected;
    };
    // In the third case the second icon is 0.2 and 0.3 off the place at -2. That is within half a
    // place, 0.75 across and 0.5 deep, so the place counts as taken. The last case gives no places
    // and is checked by distance instead.
    const QList<Case> cases = {
        { "an empty floor: row one from the left", {}, 3, { { -3.5f, row1 }, { -2.f, row1 }, { -0.5f, row1 } } },
        { "nothing asked", icons({ { -3.5f, row1 } }), 0, {} },
        { "a taken place is skipped, also by an icon a little off it",
          icons({ { -3.5f, row1 }, { -1.8f, row1 + 0.3f } }),
          2,
          { { -0.5f, row1 }, { 1.f, row1 } } },
        { "a full row goes on in the next",
          icons({ { -3.5f, row1 }, { -2.f, row1 }, { -0.5f, row1 }, { 1.f, row1 }, { 2.5f, row1 } }),
          2,
          { { -3.5f, row1 + 1 }, { -2.f, row1 + 1 } } },
        { "a gap between icons is filled first", icons({ { -3.5f, row1 }, { -0.5f, row1 } }), 1, { { -2.f, row1 } } },
        { "an icon in the middle of the floor (the old New Icon place) takes the place nearest it",
          icons({ { 0.f, -4.3f } }),
          14,
          {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QVector3D> places = NextFreePlaces(c.occupied, floor7, c.count, 0.2f);
        // A case that asks for places but lists none falls through to the distance check. The
        // count is tested too, so that "nothing asked" is still compared with an empty list.
        if (!c.expected.isEmpty() || c.count == 0) {
            expectPlaces(places, c.expected);
            continue;
        }
        // No place given lies nearer than a place's half width to an icon already there.
        ASSERT_EQ(places.size(), c.count);
        // Places are 1.5 apart in x and 1 in z, so a place collides when it is nearer than half of
        // both. The icon at (0, -4.3) blocks (-0.5, -4.7), being 0.5 and 0.4 away. The 14 places
        // asked for then reach the end of row three: 5 + 5 + 4.
        for (const QVector3D& place : places)
            for (const QVector3D& icon : c.occupied)
                EXPECT_FALSE(std::abs(place.x() - icon.x()) < 0.75f && std::abs(place.z() - icon.z()) < 0.5f)
                    << place.x() << "," << place.z();
    }
}

TEST(FreePlaces, AFullFloorGoesOnBehindItsFarEndAndNoTwoPlacesMeet)
{
    // 5 columns by 6 rows stand on the floor, in front of the panel's back edge.
    const QList<QVector3D> places = NextFreePlaces({}, floor7, 1000, 0.4f);
    ASSERT_EQ(places.size(), 1000);
    // Holds positions in whole tenths, so -3.5 becomes -35. Neighbours differ by 15 or 10 tenths,
    // so rounding cannot make two different places look equal.
    QSet<QPair<int, int>> seen;
    for (const QVector3D& place : places)
        EXPECT_TRUE(Inserted(seen, { qRound(place.x() * 10), qRound(place.z() * 10) }))
            << place.x() << "," << place.z();
    // The near edge of the floor, -4.3 + 4.4 = 0.1, less the depth the panel takes.
    const float nearEdge = floor7.z + floor7.height / 2 - floor7.panelDepth;
    for (int i = 0; i < 30; ++i) {
        // The first column stands exactly on the left edge, hence the small allowance for
        // rounding.
        EXPECT_GE(places[i].x(), -floor7.width / 2 - 1e-5f);
        EXPECT_LE(places[i].x(), floor7.width / 2);
        // Half a row's depth is kept free, so the last row does not reach into the panel.
        EXPECT_LE(places[i].z(), nearEdge - 0.5f);
    }
    // Index 29 is the last place on the regular grid, in row six at z = -1.7. Index 30 starts a
    // row behind row one, at z = -7.7, and further rows go on away from the panel.
    expectPlaces(places.mid(29, 2), { { 2.5f, row1 + 5 }, { -3.5f, row1 - 1 } }, 0.4f);
    EXPECT_LT(places.last().z(), floor7.z - floor7.height / 2);
}

TEST(DesktopFolderDiff, OnlyItemsNewToTheFolderAreAddedAndGoneOnesMarkedOnce)
{
    const QString d = "/home/u/Desktop";
    const auto item = [&](const char* name) { return DesktopItem { name, d + "/" + name }; };
    // before holds the paths of the previous listing and now the present one. targets is what the
    // icons open, missing the targets marked already. The last three lists are the changes
    // expected.
    struct Case {
        const char* what;
        QSet<QString> before;
        QList<DesktopItem> now;
        QSet<QString> targets;
        QSet<QString> missing;
        QStringList added, gone, back;
    };
    // In the last case d + "x/y" is "/home/u/Desktopx/y". It begins with the folder's path without
    // being inside it, so comparing prefixes without the slash would wrongly mark it as gone.
    const QList<Case> cases = {
        { "a new file", { d + "/a" }, { item("a"), item("b") }, { d + "/a" }, {}, { d + "/b" }, {}, {} },
        { "an item whose icon the user deleted does not come back", { d + "/a" }, { item("a") }, {}, {}, {}, {}, {} },
        { "a new item an icon opens already gets no second", {}, { item("a") }, { d + "/a" }, {}, {}, {}, {} },
        { "a rename: the old icon is marked, the new name gets one",
          { d + "/a" },
          { item("b") },
          { d + "/a" },
          {},
          { d + "/b" },
          { d + "/a" },
          {} },
        { "a marked target stays marked without being told again", {}, {}, { d + "/a" }, { d + "/a" }, {}, {}, {} },
        { "an item that comes back is unmarked", {}, { item("a") }, { d + "/a" }, { d + "/a" }, {}, {}, { d + "/a" } },
        { "targets elsewhere, in a sub-folder or the folder itself are none of the folder's",
          {},
          {},
          { "/home/u/notes.txt", d + "/sub/x.txt", d, d + "x/y", "~", "398" },
          {},
          {},
          {},
          {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DesktopFolderChanges changes = DiffDesktopFolder(d, c.before, c.now, c.targets, c.missing);
        QStringList added;
        for (const DesktopItem& a : changes.added)
            added << a.path;
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(changes.gone, c.gone);
        EXPECT_EQ(changes.back, c.back);
        // isEmpty() must agree with all three lists; an item that merely came back is a change as
        // well.
        EXPECT_EQ(changes.isEmpty(), c.added.isEmpty() && c.gone.isEmpty() && c.back.isEmpty());
    }
}

TEST(DesktopFolderWatch, ARescanGivesNewItemsIconsMarksGoneOnesAndKeepsNonUtf8Names)
{
    // One folder is the scene's user folder, the other the desktop folder being watched.
    QTemporaryDir user, desk;
    DesktopScene scene(user.path() + u'/');
    scene.BuildCameraAndLight();
    scene.BuildStartPanel();
    scene.BuildFloor();
    scene.BuildThisComputer();
    const QString d = desk.path();
    // The three starting states: "kept" has a file and an icon, "deleted-icon" a file without an
    // icon, "gone" an icon without a file.
    WriteTextLines(d + "/kept.txt", {});
    WriteTextLines(d + "/deleted-icon.txt", {});
    scene.CreateIcon(ShapeCube, "kept", d + "/kept.txt", { -3.5f, 0.2f, row1 }, 0.4f);
    scene.CreateIcon(ShapeCube, "gone", d + "/gone.txt", { -2.f, 0.2f, row1 }, 0.4f);
    int changes = 0;
    DesktopFolderWatchPort port;
    port.newIconColour = [] { return TColor(0x00FF00); };
    // Counts the notifications, so the test can tell one change from none.
    port.desktopChanged = [&] { ++changes; };
    DesktopFolderWatch watch(scene, port);

    // Watching starts from what is there: no icon for it, a mark for what is not.
    watch.Watch(d);
    EXPECT_EQ(targetsOf(scene).size(), 3); // This Computer and the two
    EXPECT_EQ(scene.MissingTargets, QSet<QString>({ d + "/gone.txt" }));
    // The new mark alone is reason for one notification.
    EXPECT_EQ(changes, 1);

    // The single byte E9 is not valid UTF-8, so the name can be kept only if its bytes survive the
    // way through QString and back.
    const QByteArray latin1 = QFile::encodeName(d) + "/caf\xe9.txt";
    const FileNamedByBytes file(latin1, "x");
    ASSERT_TRUE(file.written());
    // The two files change places: "gone" comes back and "kept" vanishes, so one rescan has to
    // take away a mark, set another and add the new icon.
    WriteTextLines(d + "/gone.txt", {});
    QFile::remove(d + "/kept.txt");
    // Worked out before the rescan, because afterwards the new icon would itself occupy the place.
    const QVector3D firstFree = NextFreePlaces(scene.IconPositions(), scene.IconFloor(), 1, 0.2f).value(0);
    watch.Rescan();
    EXPECT_EQ(scene.MissingTargets, QSet<QString>({ d + "/kept.txt" }));
    engine::TGLBaseSceneObject* added = nullptr;
    // The icon is found by the bytes of its file name, which are the thing to be preserved.
    for (engine::TGLBaseSceneObject* object : scene.SceneRoot()->children())
        if (object->Tag() == TagIcon && FileNameBytes(object->Hint()) == latin1)
            added = object;
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Position(), firstFree);
    EXPECT_EQ(scene.Records.GetColour(added->Name()), 0x00FF00);
    // The three from before and the new file. "kept" still has its icon though its file is gone,
    // and "deleted-icon" still gets none.
    EXPECT_EQ(targetsOf(scene).size(), 4);
    // A single new icon fits into one step, so no work is left for later.
    EXPECT_FALSE(watch.Busy());

    // A rescan with no change changes nothing and says nothing.
    const int before = changes;
    watch.Rescan();
    EXPECT_EQ(changes, before);
    EXPECT_EQ(targetsOf(scene).size(), 4);

    // Followed no longer: no icon stays marked by what the watch knew.
    watch.Watch(QString());
    EXPECT_TRUE(scene.MissingTargets.isEmpty());
    EXPECT_EQ(changes, before + 1);
}

TEST(DesktopFolderWatch, ABurstGetsItsIconsAFewAtATimeAndAnItemGoneMeanwhileGetsNone)
{
    QTemporaryDir user, desk;
    DesktopScene scene(user.path() + u'/');
    scene.BuildCameraAndLight();
    scene.BuildStartPanel();
    scene.BuildFloor();
    // The port is left empty, so the watch has to work without a colour function and without
    // anyone to notify.
    DesktopFolderWatch watch(scene, {});
    watch.Watch(desk.path());
    // Three full steps and a part of a fourth, so the work cannot be done within the first rescan.
    const int burst = 3 * DesktopFolderWatch::IconsPerStep + 5;
    // Numbers are padded to three digits, so that the order by name is the order by number.
    for (int i = 0; i < burst; ++i)
        WriteTextLines(desk.path() + QStringLiteral("/f%1.txt").arg(i, 3, 10, QLatin1Char('0')), {});
    watch.Rescan();
    // One step now, the rest over the next turns of the event loop.
    EXPECT_EQ(targetsOf(scene).size(), DesktopFolderWatch::IconsPerStep);
    EXPECT_TRUE(watch.Busy());
    // The name fits a burst of 80 files, f000 to f079, which means 25 icons per step. Another step
    // size needs another name here.
    QFile::remove(desk.path() + "/f079.txt"); // the last, not made yet
    // A rescan while icons are still waiting must drop the vanished item from those waiting.
    watch.Rescan();
    // Runs the event loop until the remaining steps are done, and gives up after ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.Busy(); }, 10000));
    const QSet<QString> targets = targetsOf(scene);
    EXPECT_EQ(targets.size(), burst - 1);
    EXPECT_FALSE(targets.contains(desk.path() + "/f079.txt"));
    // Icons made in later steps must see those of earlier steps as occupying their places;
    // otherwise two would share one.
    QSet<QPair<int, int>> places;
    for (const QVector3D& at : scene.IconPositions())
        EXPECT_TRUE(Inserted(places, { qRound(at.x() * 10), qRound(at.z() * 10) }));
}
