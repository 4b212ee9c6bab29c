// Where the programs keep their files: beside themselves in a folder of their own, in the user's
// XDG folders when installed; and the first start's copy of the shipped starting points.
#include "test_support.h"

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/program_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Starts from an empty environment, so the machine's own HOME and XDG values cannot leak into a
// test. The text is cut at the first '=' and later ones stay in the value; "XDG_DATA_HOME=" gives
// a variable that is set but empty, which is a case of its own below.
QProcessEnvironment environmentOf(const QStringList& assignments)
{
    QProcessEnvironment environment;
    for (const QString& assignment : assignments)
        environment.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    return environment;
}

// A program folder as the install leaves it: marked, with shipped files of both kinds.
struct InstalledFolder {
    // Owns the folder on disk and deletes it with the struct, so a test must keep the
    // InstalledFolder alive while it uses path().
    QTemporaryDir dir;
    // The slash is added here because callers append file names directly.
    QString path() const { return dir.path() + u'/'; }
    InstalledFolder()
    {
        // The temporary folder is writable, so this empty marker is what makes it count as an
        // installed copy. Without it the files would be kept beside the programs.
        WriteTextLines(path() + QLatin1String(InstalledMarkerName), {});
        // This file and Help are the kind that stays in the program folder; DFolder, ld and
        // settings.dat below are the starting points copied for the user. A new shipped file
        // changes the listings the tests expect only if it is copied.
        WriteTextLines(path() + "default", { "the shipped default desktop" });
        QDir().mkpath(path() + "Help");
        WriteTextLines(path() + "Help/index.html", { "help" });
        QDir().mkpath(path() + "DFolder");
        WriteTextLines(path() + "DFolder/Work", { "a shipped named desktop" });
        WriteTextLines(path() + "DFolder/Workd", { "its form state" });
        WriteTextLines(path() + "ld", { "a shipped working desktop" });
        WriteTextLines(path() + "settings.dat", { "1=0" });
    }
};

struct FolderCase {
    const char* name;
    QStringList environment; // "$H" stands for the temporary home
    const char* user;        // relative to the temporary home
    const char* settings;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside FolderCase. Failures
// then show the case name rather than the bytes of the struct.
void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class InstalledCopyFolders : public ::testing::TestWithParam<FolderCase> {};

} // namespace

TEST(ProgramFolders, AWritableFolderOfItsOwnKeepsEveryFileBesideThePrograms)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // XDG_DATA_HOME is set on purpose: a writable folder without the marker wins over the
    // environment.
    const DataFolders folders = ResolveDataFolders(folder,
                                                   environmentOf({ "HOME=/home/someone", "XDG_DATA_HOME=/data" }));
    EXPECT_EQ(folders.program, folder);
    EXPECT_EQ(folders.user, folder);
    EXPECT_EQ(folders.settings, folder);
}

TEST_P(InstalledCopyFolders, WriteIntoTheUsersXdgFolders)
{
    const FolderCase& c = GetParam();
    InstalledFolder installed;
    QStringList assignments = c.environment;
    // The placeholder is replaced in the copy, as the parameter is const. Only paths are worked
    // out here and PrepareDataFolders is not called, so /home/someone need not exist.
    assignments.replaceInStrings(QStringLiteral("$H"), QStringLiteral("/home/someone"));
    const DataFolders folders = ResolveDataFolders(installed.path(), environmentOf(assignments));
    EXPECT_EQ(folders.program, installed.path());
    EXPECT_EQ(folders.user, QLatin1String(c.user));
    EXPECT_EQ(folders.settings, QLatin1String(c.settings));
}

// An XDG value counts only if it is an absolute path; an empty or relative one falls back to the
// folder below HOME. The result ends in exactly one slash whether or not the value had one: "/d"
// gives "/d/halvorn3d/" and "/c/" gives "/c/halvorn3d/".
INSTANTIATE_TEST_SUITE_P(Environments, InstalledCopyFolders,
                         ::testing::Values(FolderCase { "home only",
                                                        { "HOME=$H" },
                                                        "/home/someone/.local/share/halvorn3d/",
                                                        "/home/someone/.config/halvorn3d/" },
                                           FolderCase { "both XDG folders",
                                                        { "HOME=$H", "XDG_DATA_HOME=/d", "XDG_CONFIG_HOME=/c/" },
                                                        "/d/halvorn3d/",
                                                        "/c/halvorn3d/" },
                                           FolderCase { "empty XDG values",
                                                        { "HOME=$H", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=" },
                                                        "/home/someone/.local/share/halvorn3d/",
                                                        "/home/someone/.config/halvorn3d/" },
                                           FolderCase { "relative XDG values are ignored",
                                                        { "HOME=$H", "XDG_DATA_HOME=data", "XDG_CONFIG_HOME=./c" },
                                                        "/home/someone/.local/share/halvorn3d/",
                                                        "/home/someone/.config/halvorn3d/" },
                                           FolderCase { "one folder for both",
                                                        { "HOME=$H", "XDG_DATA_HOME=/x", "XDG_CONFIG_HOME=/x" },
                                                        "/x/halvorn3d/",
                                                        "/x/halvorn3d/" }),
                         [](const auto& info) {
                             QString name = QLatin1String(info.param.name);
                             // Test names may not hold spaces or punctuation, so "home only"
                             // becomes "homeonly". Names must still differ after this, since
                             // GoogleTest refuses duplicates.
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QString());
                             return name.toStdString();
                         });

TEST(ProgramFolders, AFolderTheUserCannotWriteIsAnInstalledCopyWithoutTheMarker)
{
    // Permission bits do not stop root, so the folder would still be writable and the case could
    // not be set up.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into every folder";
    QTemporaryDir dir;
    // No marker is written; the missing write permission alone has to send the files to the user's
    // folders.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const DataFolders folders = ResolveDataFolders(dir.path() + u'/', environmentOf({ "HOME=/home/someone" }));
    // Write permission comes back before the checks, so the temporary folder is an ordinary one
    // again when it is removed.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(folders.user, "/home/someone/.local/share/halvorn3d/");
    EXPECT_EQ(folders.settings, "/home/someone/.config/halvorn3d/");
}

TEST(ProgramFolders, ANewUserFolderGetsTheShippedStartingPointsAndNothingElse)
{
    InstalledFolder installed;
    // A plain file copy takes the permissions along, so a read-only ld tests that the user's copy
    // is made writable.
    QFile::setPermissions(installed.path() + "ld",
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Taken before the seeding, to show afterwards that the program folder's listing did not
    // change.
    const QStringList shipped = treeOf(installed.path());
    QTemporaryDir home;
    const DataFolders folders = ResolveDataFolders(installed.path(), environmentOf({ "HOME=" + home.path() }));
    PrepareDataFolders(folders);

    // The marker, "default" and Help are absent: they are not starting points. settings.dat goes
    // to the settings folder instead.
    EXPECT_EQ(treeOf(folders.user), QStringList({ "DFolder", "DFolder/Work", "DFolder/Workd", "ld" }));
    EXPECT_EQ(treeOf(folders.settings), QStringList({ "settings.dat" }));
    EXPECT_EQ(ReadTextLines(folders.user + "DFolder/Work"), QStringList({ "a shipped named desktop" }));
    EXPECT_TRUE(QFileInfo(folders.user + "ld").isWritable()) << "the user's copy is the user's to change";
    EXPECT_EQ(treeOf(installed.path()), shipped);
    // Nothing of the seeding is left beside the folders.
    EXPECT_EQ(treeOf(home.path() + "/.local/share"),
              QStringList({ "halvorn3d", "halvorn3d/DFolder", "halvorn3d/DFolder/Work", "halvorn3d/DFolder/Workd",
                            "halvorn3d/ld" }));
}

TEST(ProgramFolders, OneFolderForDataAndSettingsGetsBothKindsOfStartingPoints)
{
    InstalledFolder installed;
    QTemporaryDir home;
    // HOME is not set, so the two XDG values must be enough. Both resolve to the same folder, and
    // settings.dat must arrive even though the desktops are bound for that folder too; treating it
    // as already existing after the first copy would lose one kind.
    const DataFolders folders = ResolveDataFolders(
        installed.path(), environmentOf({ "XDG_DATA_HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path() }));
    PrepareDataFolders(folders);
    EXPECT_EQ(treeOf(folders.user), QStringList({ "DFolder", "DFolder/Work", "DFolder/Workd", "ld", "settings.dat" }));
}

TEST(ProgramFolders, AnExistingUserFolderIsLeftAsTheUserLeftIt)
{
    InstalledFolder installed;
    QTemporaryDir home;
    const DataFolders folders = ResolveDataFolders(installed.path(), environmentOf({ "HOME=" + home.path() }));
    // The folder's existence is what counts, not its contents: it holds ld but no DFolder, and
    // nothing may be filled in.
    QDir().mkpath(folders.user);
    WriteTextLines(folders.user + "ld", { "the user's own desktop" });
    PrepareDataFolders(folders); // the settings folder is still new
    EXPECT_EQ(treeOf(folders.user), QStringList({ "ld" })) << "named desktops the user deleted stay deleted";
    EXPECT_EQ(ReadTextLines(folders.user + "ld"), QStringList({ "the user's own desktop" }));
    // Each folder is judged by itself, so the new settings folder is still seeded beside the old
    // user folder.
    EXPECT_EQ(treeOf(folders.settings), QStringList({ "settings.dat" }));
}

TEST(ProgramFolders, AWritableProgramFolderIsPreparedByDoingNothing)
{
    InstalledFolder shipped;
    // Removing the marker turns the installed copy into a writable program folder that still has
    // all its shipped files. Data and settings then resolve to the folder itself, leaving nothing
    // to copy.
    QFile::remove(shipped.path() + QLatin1String(InstalledMarkerName));
    const QStringList before = treeOf(shipped.path());
    PrepareDataFolders(ResolveDataFolders(shipped.path(), environmentOf({ "HOME=/nonexistent" })));
    EXPECT_EQ(treeOf(shipped.path()), before);
}

TEST(ProgramFolders, AUserFolderThatCannotBeMadeRaisesAnErrorNamingIt)
{
    InstalledFolder installed;
    QTemporaryDir home;
    // A regular file in the middle of the path makes creating a folder below it fail, for root as
    // well, so this case needs no skip.
    WriteTextLines(home.path() + "/file", { "a file where a folder should be" });
    const DataFolders folders = ResolveDataFolders(
        installed.path(), environmentOf({ "HOME=" + home.path(), "XDG_DATA_HOME=" + home.path() + "/file/data" }));
    try {
        PrepareDataFolders(folders);
        FAIL() << "no error";
    } catch (const FileCreateError& error) {
        // The wanted folder lies below this path, so the message must name the place that could
        // not be made and not just say that something failed.
        EXPECT_TRUE(error.message().contains(home.path() + "/file/data")) << error.message().toStdString();
    }
    // After the error the listing holds the blocking file alone, with no half-made folder beside
    // it.
    EXPECT_EQ(treeOf(home.path()), QStringList({ "file" }));
}
