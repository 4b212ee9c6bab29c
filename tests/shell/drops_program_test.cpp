// Drag and drop between the running shell and another program over the real X server, as a user
// does it with a file manager: files, a folder and a link dropped on the floor become icons where
// they land, an icon dragged out past the view's edge hands its file over, and files dropped on a
// folder's icon are copied into the folder when the user says so, a name there kept.
#include "shell_fixture.h"
#include "shell_program.h"

#include "common/atomic_file.h"
#include "common/byte_text.h"
#include "common/errors.h"
#include "engine/camera.h"
#include "shell/model/scene/desktop_file.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>

namespace {

// Our drag source and drop target (drag_source.cpp), with what it has printed so far.
struct DragProgram {
    QProcess process;
    QString window;
    QByteArray output;

    explicit DragProgram(const QList<QByteArray>& uris)
    {
        QStringList arguments;
        for (const QByteArray& uri : uris)
            arguments << QString::fromLatin1(uri); // percent-encoded: ASCII
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QStringLiteral(HV_DRAG_SOURCE), arguments);
        if (waitFor("0x"))
            window = QString::fromLatin1(output.mid(output.indexOf("0x"))).section(u'\n', 0, 0).trimmed();
        // The window manager places it; it goes where the test expects it, off the floor's middle.
        runCommand("xdotool", { "windowmove", "--sync", window, "900", "100" });
        (void)QTest::qWaitFor([&] { return windowArea().topLeft().x() >= 900; }, 5000);
    }
    ~DragProgram()
    {
        process.kill();
        process.waitForFinished();
    }
    // Waits (up to timeoutMs) for a line that starts so, printed since the last forget().
    bool waitFor(const QByteArray& start, int timeoutMs = 15000)
    {
        return QTest::qWaitFor(
            [&] {
                output += process.readAllStandardOutput();
                return output.startsWith(start) || output.contains("\n" + start);
            },
            timeoutMs);
    }
    void forget()
    {
        output += process.readAllStandardOutput();
        output.clear();
    }
    QRect windowArea() const
    {
        const QString info = runCommand("xwininfo", { "-id", window });
        const auto number = [&](const char* label) {
            const qsizetype at = info.indexOf(QLatin1String(label));
            return at < 0 ? -1 : info.mid(at + qsizetype(strlen(label))).section(u'\n', 0, 0).trimmed().toInt();
        };
        return QRect(number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("Width:"),
                     number("Height:"));
    }
    QPoint centre() const { return windowArea().center(); }
};

void pointerTo(QPoint at)
{
    runCommand("xdotool", { "mousemove", QString::number(at.x()), QString::number(at.y()) });
}
void button(const char* upOrDown)
{
    runCommand("xdotool", { upOrDown, "1" });
}

// Drags what the program offers from its window to a point of the screen, over the shell, and
// drops it there; whether the drop was taken (the source's drag ended with a copy).
bool dragFromProgram(DragProgram& program, QPoint to)
{
    program.forget();
    const QPoint from = program.centre();
    pointerTo(from);
    button("mousedown");
    pointerTo(from + QPoint(12, 12));
    if (!program.waitFor("drag-started"))
        return false;
    pointerTo(QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    // The shell's answer that it takes the drop, before the button goes up. A position the
    // source sent while still busy starting may go unanswered: the pointer moves on a pixel, as a
    // hand does, until the answer comes.
    bool accepted = false;
    for (int attempt = 0; attempt < 15 && !accepted; ++attempt) {
        pointerTo(to + QPoint(1 + attempt % 2, 1));
        accepted = program.waitFor("action 1", 1000);
    }
    pointerTo(to);
    button("mouseup");
    return accepted && program.waitFor("drag-ended 1");
}

// The question the shell shows, if any: a window of its titled as the main window is, other
// than the main window (counting its windows would not do: the title strip and the live preview
// come and go with the pointer). Empty when there is none.
QString questionWindow(const QProcess& shell, const QString& main)
{
    for (const QString& id : runCommand("xdotool", { "search", "--all", "--onlyvisible", "--pid",
                                                     QString::number(shell.processId()), "--name", "^Halvorn 3D$" })
                                 .split(u'\n', Qt::SkipEmptyParts))
        if (id.toULongLong() != main.toULongLong(nullptr, 0))
            return id;
    return {};
}

// Waits for a question and answers it with a key (xdotool's name), again until the question
// goes (a key pressed before the window manager gave it the keyboard is lost); whether it went.
bool answerQuestion(const QProcess& shell, const QString& main, const char* key)
{
    QString box;
    if (!QTest::qWaitFor([&] { return !(box = questionWindow(shell, main)).isEmpty(); }, 10000))
        return false;
    return QTest::qWaitFor(
        [&] {
            runCommand("xdotool", { "key", QLatin1String(key) });
            return QTest::qWaitFor([&] { return questionWindow(shell, main) != box; }, 1000);
        },
        15000);
}

// The desktop the shell last wrote.
DesktopFile savedDesktop(const QString& fileName)
{
    const std::optional<QStringList> lines = ReadTextLines(fileName);
    if (!lines)
        return {};
    try {
        return ParseDesktopFile(*lines, fileName);
    } catch (const Error&) {
        return {}; // read while being replaced: the next look finds it whole
    }
}

const DesktopIconRecord* iconOf(const DesktopFile& desktop, const QString& target)
{
    for (const DesktopIconRecord& icon : desktop.icons)
        if (icon.target == target)
            return &icon;
    return nullptr;
}

// The shell's camera as it starts on a 1280 x 1024 screen, from the same scene built here.
struct StartCamera {
    ShellFixture layout;
    engine::TGLCamera* camera = nullptr;
    StartCamera()
    {
        layout.writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        camera = layout.start(false).Model().ScnCamera;
    }
    // The view lies between the title strip and the bottom bar, 20 pixels each.
    std::optional<QVector3D> floorPoint(QPoint screen) const
    {
        return camera->IntersectHorizontalPlane(QSize(1280, 984), QPointF(screen.x() + 0.5, screen.y() - 20 + 0.5),
                                                0.f);
    }
    QPoint screenPoint(QVector3D world) const
    {
        const std::optional<QPointF> at = camera->WorldToScreen(QSize(1280, 984), world);
        return at ? at->toPoint() + QPoint(0, 20) : QPoint();
    }
};

} // namespace

TEST(ShellProgramDrops, DroppedFilesBecomeIconsWhereTheyLandGoOutAsFilesAndIntoAFoldersIcon)
{
    QTemporaryDir home;
    const QByteArray base = FileNameBytes(home.path());
    const auto url = [&](const QByteArray& name) { return "file://" + (base + '/' + name).toPercentEncoding("/"); };
    const QString notes = home.filePath("notes.txt");
    WriteTextLines(notes, { "hello" });
    const QByteArray latin = base + "/caf\xe9.txt";
    std::filesystem::copy_file(FileNameBytes(notes).toStdString(), latin.toStdString());
    QDir(home.path()).mkdir("Box");
    const QString box = home.filePath("Box");

    const StartCamera start;
    ProgramFolder folder;
    QProcess shell;
    const QString main = startShell(shell, folder);
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(waitUntilScreenSettles()) << "the scene never showed";
    DragProgram source({ url("notes.txt"), url("caf\xe9.txt"), "https://www.example.org/", url("Box") + "/" });
    ASSERT_FALSE(source.window.isEmpty());
    ASSERT_TRUE(waitUntilScreenSettles());
    const QImage before = screenshot("drops_before.png");

    // Dropped on the floor: four icons in a row from the point the pointer was on.
    const QPoint dropAt(420, 700);
    const std::optional<QVector3D> floorPoint = start.floorPoint(dropAt);
    ASSERT_TRUE(floorPoint);
    ASSERT_TRUE(dragFromProgram(source, dropAt)) << source.output.constData();
    const QStringList targets { notes, TextFromBytes(latin), "https://www.example.org/", box };
    DesktopFile desktop;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            desktop = savedDesktop(folder.file("ld"));
            return std::all_of(targets.begin(), targets.end(), [&](const QString& t) { return iconOf(desktop, t); });
        },
        20000))
        << "the dropped items' icons were never saved";
    for (int k = 0; k < targets.size(); ++k) {
        const DesktopIconRecord& icon = *iconOf(desktop, targets[k]);
        EXPECT_NEAR(icon.position.x(), floorPoint->x() + 0.6f * float(k), 0.02) << targets[k].toStdString();
        EXPECT_NEAR(icon.position.z(), floorPoint->z(), 0.02) << targets[k].toStdString();
    }
    ASSERT_TRUE(waitUntilScreenSettles());
    const QImage dropped = screenshot("drops_after.png");
    EXPECT_GT(difference(before, dropped, dropAt), 20.) << "no icon drawn where the files were dropped";

    // Dragged out past the view's top edge and over the other program: it receives the file.
    const QPoint notesIcon = start.screenPoint(iconOf(desktop, notes)->position);
    const QVector3D placeBefore = iconOf(desktop, notes)->position;
    source.forget();
    pointerTo(notesIcon);
    button("mousedown");
    pointerTo(notesIcon + QPoint(0, -30));
    pointerTo(QPoint(notesIcon.x(), 8));
    pointerTo(QPoint(notesIcon.x(), 4));
    pointerTo(source.centre());
    ASSERT_TRUE(source.waitFor("drag-over")) << "no drag left the shell";
    pointerTo(source.centre() + QPoint(3, 3));
    button("mouseup");
    ASSERT_TRUE(source.waitFor("dropped ")) << source.output.constData();
    EXPECT_TRUE(source.output.contains("dropped " + url("notes.txt") + "\n")) << source.output.constData();

    // Dropped on the folder's icon: copied there when the user picks Copy.
    DragProgram second({ url("notes.txt") });
    const QPoint boxIcon = start.screenPoint(iconOf(desktop, box)->position);
    ASSERT_TRUE(dragFromProgram(second, boxIcon)) << second.output.constData();
    ASSERT_TRUE(answerQuestion(shell, main, "alt+c")) << "no question, or Copy went unheard";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadRegularFile(box + "/notes.txt").has_value(); }, 10000));
    EXPECT_EQ(ReadRegularFile(box + "/notes.txt"), ReadRegularFile(notes));
    ASSERT_TRUE(QTest::qWaitFor([&] { return questionWindow(shell, main).isEmpty(); }, 10000));

    // Again, with the file changed: the one in the folder is kept unless the user says otherwise.
    WriteTextLines(notes, { "second" });
    ASSERT_TRUE(dragFromProgram(second, boxIcon)) << second.output.constData();
    ASSERT_TRUE(answerQuestion(shell, main, "alt+c"));
    // The question about the name there: Keep Both.
    ASSERT_TRUE(answerQuestion(shell, main, "alt+k"));
    const QString both = box + "/notes (2).txt";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadRegularFile(both).has_value(); }, 10000));
    EXPECT_EQ(ReadRegularFile(both), ReadRegularFile(notes));
    EXPECT_EQ(ReadTextLines(box + "/notes.txt"), QStringList { "hello" });
    screenshot("drops_folder.png");

    // Moved there under a free name: the file leaves its place and its icon follows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return questionWindow(shell, main).isEmpty(); }, 10000));
    ASSERT_TRUE(dragFromProgram(second, boxIcon)) << second.output.constData();
    ASSERT_TRUE(answerQuestion(shell, main, "alt+m"));
    ASSERT_TRUE(answerQuestion(shell, main, "alt+k"));
    const QString moved = box + "/notes (3).txt";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadRegularFile(moved).has_value(); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(notes));

    // The icon dragged out stays where it was: the drag handed over its file, not the icon. (The
    // shell saves its desktop as it ends.) It opens the moved file now.
    shell.terminate();
    EXPECT_TRUE(shell.waitForFinished(20000));
    desktop = savedDesktop(folder.file("ld"));
    EXPECT_FALSE(iconOf(desktop, notes));
    ASSERT_TRUE(iconOf(desktop, moved));
    EXPECT_LT((iconOf(desktop, moved)->position - placeBefore).length(), 1e-3);
    std::filesystem::remove_all(base.toStdString()); // by its bytes: Qt cannot name "caf\xe9.txt"
}
