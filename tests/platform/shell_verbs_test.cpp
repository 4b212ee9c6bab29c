// The "Open" and "properties" verbs: the opener gets the target as one argument, and the facts of
// files and folders.
#include "common/byte_text.h"
#include "platform/file_properties.h"
#include "platform/window_system.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace platform;

namespace {

const QString kFixtures = QStringLiteral(HV_TEST_FIXTURES "/platform");

// The folder must exist already. A failed ASSERT leaves only this helper, not the calling test.
// The file is closed, and so flushed, when the function returns.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Runs open with a stand-in xdg-open that writes down its arguments, and returns what it wrote.
QByteArray openerArgumentBytes(const QString& target)
{
    // A fresh folder for each call, so a dump file found in it can only come from this call's
    // opener.
    QTemporaryDir scratch;
    const QString dumpFile = scratch.filePath("arguments");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(kFixtures + "/opener") + ":" + oldPath);
    qputenv("HV_ARGDUMP_FILE", QFile::encodeName(dumpFile));
    const bool started = openWithAssociatedProgram(target);
    // Put back before the result is looked at, so that a failed start does not leave the changed
    // PATH to later tests.
    qputenv("PATH", oldPath);
    if (!started)
        return "<not started>";
    (void)QTest::qWaitFor([&] { return QFile::exists(dumpFile); }, 5000); // a missing file fails below
    QFile file(dumpFile);
    if (!file.open(QIODevice::ReadOnly))
        return "<no arguments written>";
    return file.readAll();
}

QString openerArguments(const QString& target)
{
    return QString::fromUtf8(openerArgumentBytes(target));
}

TEST(OpenVerb, GivesTheOpenerTheTargetAsOneArgument)
{
    struct Case {
        QString target;
        QString arguments;
    };
    const Case cases[] = {
        { "/home/user/My Documents/report; rm -rf ~.txt", "/home/user/My Documents/report; rm -rf ~.txt\n" },
        { "https://example.org/?a=1&b=$(id)", "https://example.org/?a=1&b=$(id)\n" },
        { "--help", QDir::currentPath() + "/--help\n" }, // never read as an option
    };
    for (const Case& c : cases)
        EXPECT_EQ(openerArguments(c.target), c.arguments) << c.target.toStdString();
    EXPECT_FALSE(openWithAssociatedProgram(QString()));
}

TEST(OpenVerb, GivesTheOpenerAFileNameThatIsNotUtf8ByteForByte)
{
    // A real file whose name is Latin-1, as a target read from a desktop file holds it.
    QTemporaryDir dir;
    // The byte e9 is an e with an acute accent in Latin-1, but before a full stop it is not valid
    // UTF-8, so an ordinary decoding to QString and back would lose it.
    const QByteArray name = QFile::encodeName(dir.path()) + "/caf\xe9.txt";
    const FileNamedByBytes document(name, "the document");
    ASSERT_TRUE(document.written());
    const QByteArray given = openerArgumentBytes(TextFromBytes(name));
    EXPECT_EQ(given, name + "\n");
    // What the opener got opens that file.
    EXPECT_EQ(ReadRegularFile(TextFromBytes(given.chopped(1))), QByteArray("the document"));
    // A program that is not there is no start.
    const QByteArray oldPath = qgetenv("PATH");
    // PATH now names only the temporary folder, which holds the document and no opener.
    qputenv("PATH", QFile::encodeName(dir.path()));
    EXPECT_FALSE(openWithAssociatedProgram(TextFromBytes(name)));
    qputenv("PATH", oldPath);
}

TEST(OpenVerb, AnOpenerThatFailsOrIsMissingIsHeardOfWithItsReason)
{
    QTemporaryDir scratch;
    const QString dumpFile = scratch.filePath("arguments");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(kFixtures + "/opener") + ":" + oldPath);
    qputenv("HV_ARGDUMP_FILE", QFile::encodeName(dumpFile));

    // xdg-open starts, finds no program for the page and ends with 3: heard from the event loop.
    QStringList reasons;
    const auto failed = [&](const QString& reason) { reasons << reason; };
    qputenv("HV_ARGDUMP_EXIT", "3");
    EXPECT_TRUE(openWithAssociatedProgram("/usr/share/doc/page.html", failed));
    EXPECT_TRUE(reasons.isEmpty()); // not before it has ended
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reasons.isEmpty(); }, 10000));
    EXPECT_EQ(reasons, QStringList { "The desktop's opener (xdg-open) ended with status 3: no program to open it is "
                                     "installed (a required tool could not be found)." });

    // One that opens ends with 0 and says nothing. Its end is heard when the shell has read the
    // status the watcher sends and closed the pipe it came through: the descriptors are then as
    // many as before the open.
    reasons.clear();
    QFile::remove(dumpFile);
    qputenv("HV_ARGDUMP_EXIT", "0");
    const auto openDescriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    const qsizetype descriptorsBefore = openDescriptors();
    EXPECT_TRUE(openWithAssociatedProgram("/usr/share/doc/page.html", failed));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dumpFile); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return openDescriptors() == descriptorsBefore; }, 10000))
        << "the opener's end was never heard";
    EXPECT_TRUE(reasons.isEmpty()) << reasons.join(" / ").toStdString();
    qunsetenv("HV_ARGDUMP_EXIT");

    // An opener that runs on holds none of the shell's descriptors, nor does what waits for it:
    // the end of a connection the shell closes (as its crash closes the restore guardian's) is
    // seen at once.
    int connection[2];
    ASSERT_EQ(::pipe2(connection, O_CLOEXEC), 0);
    QFile::remove(dumpFile);
    qputenv("HV_ARGDUMP_SLEEP", "20");
    EXPECT_TRUE(openWithAssociatedProgram("/usr/share/doc/page.html", failed));
    qunsetenv("HV_ARGDUMP_SLEEP");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dumpFile); }, 10000));
    ::close(connection[1]);
    pollfd end { connection[0], POLLIN, 0 };
    EXPECT_EQ(::poll(&end, 1, 10000), 1) << "the connection's end is held open";
    char byte = 0;
    EXPECT_EQ(::read(connection[0], &byte, 1), 0);
    ::close(connection[0]);

    // No opener at all: told at once.
    qputenv("PATH", QFile::encodeName(scratch.path()));
    EXPECT_FALSE(openWithAssociatedProgram("/usr/share/doc/page.html", failed));
    EXPECT_EQ(reasons, QStringList { "The desktop's opener (xdg-open) is not installed." });
    qputenv("PATH", oldPath);
}

TEST(FileProperties, ReadsTheFactsOfFilesAndFolders)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("notes.txt");
    writeFile(file, "twelve bytes");
    // Set explicitly, so the "rw-r--r--" expected below does not depend on the umask.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    const FileProperties facts = readFileProperties(file);
    EXPECT_TRUE(facts.exists);
    EXPECT_FALSE(facts.isFolder);
    EXPECT_EQ(facts.name, "notes.txt");
    EXPECT_EQ(facts.location, QDir(dir.path()).absolutePath());
    EXPECT_EQ(facts.size, 12);
    EXPECT_EQ(facts.mimeType, "text/plain");
    EXPECT_FALSE(facts.typeDescription.isEmpty());
    // Allows a minute either way between the file's time stamp and the clock.
    EXPECT_LE(qAbs(facts.modified.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(permissionText(facts.permissions), "rw-r--r--");

    const FileProperties folder = readFileProperties(dir.path());
    EXPECT_TRUE(folder.isFolder);
    EXPECT_EQ(folder.mimeType, "inode/directory");
    // The folder holds a file of 12 bytes, so the 0 shows that neither its contents nor the
    // directory's own size on disk is counted.
    EXPECT_EQ(folder.size, 0);

    QFile::link(file, dir.filePath("link.txt"));
    EXPECT_EQ(readFileProperties(dir.filePath("link.txt")).symLinkTarget, file);

    const FileProperties missing = readFileProperties(dir.filePath("gone.png"));
    EXPECT_FALSE(missing.exists);
    EXPECT_EQ(missing.name, "gone.png");
    EXPECT_EQ(missing.mimeType, "image/png") << "guessed from the name";

    // The root has no last path component to serve as a name, so the path itself has to stand in.
    EXPECT_EQ(readFileProperties("/").name, "/");
}

TEST(ShellVerbs, ProgramsAndTheOpenerStartAtHomeNeverInTheShellsFolder)
{
    QTemporaryDir home, tools;
    const QByteArray oldHome = qgetenv("HOME"), oldPath = qgetenv("PATH");
    qputenv("HOME", QFile::encodeName(home.path()));
    // A stand-in opener that writes down where it was started and what it got.
    const QString opener = tools.filePath("xdg-open");
    writeFile(opener, "#!/bin/sh\npwd > \"$HV_PWD_FILE.part\"; printf '%s\\n' \"$1\" >> \"$HV_PWD_FILE.part\"; "
                      "mv \"$HV_PWD_FILE.part\" \"$HV_PWD_FILE\"\n");
    QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(tools.path()) + ":" + oldPath);
    auto written = [](const QString& file) {
        (void)QTest::qWaitFor([&] { return QFile::exists(file); }, 5000); // a missing file fails below
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<nothing written>");
    };

    const QString programDump = tools.filePath("program");
    EXPECT_TRUE(
        startDetachedProgram({ "/bin/sh", "-c", "pwd > \"$1.part\"; mv \"$1.part\" \"$1\"", "sh", programDump }));
    EXPECT_EQ(written(programDump), QDir(home.path()).canonicalPath() + "\n");

    // A file named relative to the shell's folder reaches the opener whole.
    const QString openerDump = tools.filePath("opener");
    qputenv("HV_PWD_FILE", QFile::encodeName(openerDump));
    writeFile(QDir::current().filePath("hv-relative.txt"), "x");
    EXPECT_TRUE(openWithAssociatedProgram("hv-relative.txt"));
    EXPECT_EQ(written(openerDump),
              QDir(home.path()).canonicalPath() + "\n" + QDir::current().filePath("hv-relative.txt") + "\n");
    QFile::remove(QDir::current().filePath("hv-relative.txt"));

    qputenv("HOME", oldHome);
    qputenv("PATH", oldPath);
}

TEST(FileProperties, PermissionTextTable)
{
    using P = QFileDevice;
    struct Case {
        QFileDevice::Permissions permissions;
        const char* text;
    };
    const Case cases[] = {
        { {}, "---------" },
        { P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::ExeGroup | P::ReadOther, "rwxr-xr--" },
        { P::WriteGroup | P::ExeOther, "----w---x" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(permissionText(c.permissions), c.text);
}

} // namespace
