// The installed copy, as `cmake --install` lays it out in a temporary prefix: both programs run
// by a new user (HOME and the XDG folders in an empty temporary folder) keep what they write in
// that user's folders and nothing in the program folder; and the login session's script, started
// on a display without a window manager, brings up openbox and the shell and ends with the shell.
#include "test_support.h"
#include "x11_support.h"

#include "platform/processes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QVector3D>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The camera of the shell's fixed scene, before any desktop file moves it.
const double StartDistance = double(
    (QVector3D(-0.1211f, 3.6882f, 3.8533f) - QVector3D(-0.0426f, 0.f, -6.9302f)).length());

// One installation for every test: `cmake --install` of this build into a temporary prefix.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_prefix = std::make_unique<QTemporaryDir>();
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(HV_CMAKE),
                      { "--install", QStringLiteral(HV_BUILD_DIR), "--prefix", s_prefix->path(), "--strip" });
        install.waitForFinished(120000);
        s_installOutput = QString::fromLocal8Bit(install.readAll());
        s_installed = install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
    }
    static void TearDownTestSuite() { s_prefix.reset(); }

    void SetUp() override { ASSERT_TRUE(s_installed) << "cmake --install failed:\n" << s_installOutput.toStdString(); }

    static QString prefix(const char* path) { return s_prefix->filePath(QLatin1String(path)); }
    static QString programFolder() { return prefix("lib/halvorn3d") + u'/'; }

    static inline std::unique_ptr<QTemporaryDir> s_prefix;
    static inline QString s_installOutput;
    static inline bool s_installed = false;
};

// A new user: an empty home, and the XDG folders either at their defaults under it or set.
struct NewUser {
    const char* name;
    bool xdgSet;
};

void PrintTo(const NewUser& user, std::ostream* out)
{
    *out << user.name;
}

struct UserHome {
    QTemporaryDir home;
    bool xdgSet;

    explicit UserHome(bool xdg) : xdgSet(xdg) {}
    QString dataFolder() const { return home.path() + (xdgSet ? "/data/halvorn3d/" : "/.local/share/halvorn3d/"); }
    QString settingsFolder() const { return home.path() + (xdgSet ? "/config/halvorn3d/" : "/.config/halvorn3d/"); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.remove("XDG_DATA_HOME");
        environment.remove("XDG_CONFIG_HOME");
        if (xdgSet) {
            environment.insert("XDG_DATA_HOME", home.path() + "/data");
            environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
        }
        return environment;
    }
};

class InstalledPrograms : public Installed, public ::testing::WithParamInterface<NewUser> {};

// Sets DISPLAY for the commands the test runs, for a scope.
class ScopedDisplay {
public:
    explicit ScopedDisplay(const QString& display) : m_old(qgetenv("DISPLAY"))
    {
        qputenv("DISPLAY", display.toLocal8Bit());
    }
    ~ScopedDisplay() { qputenv("DISPLAY", m_old); }
    ScopedDisplay(const ScopedDisplay&) = delete;
    ScopedDisplay& operator=(const ScopedDisplay&) = delete;

private:
    QByteArray m_old;
};

// An X display of its own with no window manager on it, as the login screen hands a session.
struct BareDisplay {
    QProcess server;
    QString name; // ":N", empty when the server did not start

    BareDisplay()
    {
        server.setStandardErrorFile(QProcess::nullDevice());
        // -noreset: the probes below are the server's first clients, and a server that resets
        // when its last client leaves refuses the session's window manager connecting meanwhile.
        server.start("Xvfb", { "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
                               "+extension", "GLX", "+extension", "RANDR" });
        if (!server.waitForReadyRead(10000))
            return;
        // The server names its display a moment before it takes every connection.
        const QString display = u':' + QString::fromLatin1(server.readLine()).trimmed();
        if (QTest::qWaitFor([&] { return answers(display); }, 10000))
            name = display;
    }
    static bool answers(const QString& display)
    {
        QProcess probe;
        probe.setStandardOutputFile(QProcess::nullDevice());
        probe.setStandardErrorFile(QProcess::nullDevice());
        probe.start("xdpyinfo", { "-display", display });
        return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }
    ~BareDisplay()
    {
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
        server.waitForFinished();
    }
};

QString rootProperty(const char* property)
{
    return runCommand("xprop", { "-root", QLatin1String(property) });
}

int rootNumber(const char* property)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= (\\d+)")).match(rootProperty(property));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The processes the session script started, by executable name.
QHash<QString, qint64> childrenOf(qint64 parent)
{
    QHash<QString, qint64> children;
    for (const platform::ProcessEntry& process : platform::processSnapshot())
        if (process.parentProcessId == parent)
            children.insert(process.exeName, process.processId);
    return children;
}

// How a session ends: the user leaves the shell, or the log-out sends the session a termination
// request, which must reach the shell so that it saves the desktop.
struct SessionEnding {
    const char* name;
    bool requestToSession;
};

void PrintTo(const SessionEnding& ending, std::ostream* out)
{
    *out << ending.name;
}

class InstalledSession : public Installed, public ::testing::WithParamInterface<SessionEnding> {};

int shownWindowsOf(qint64 pid)
{
    return int(runCommand("xdotool", { "search", "--onlyvisible", "--pid", QString::number(pid) })
                   .split(u'\n', Qt::SkipEmptyParts)
                   .size());
}

} // namespace

TEST_F(Installed, LaysOutTheProgramFolderTheLinksAndTheSessionAndMenuEntries)
{
    const QString folder = QFileInfo(prefix("lib/halvorn3d")).canonicalFilePath() + u'/';
    for (const char* path : { "bin/halvorn3d", "bin/hv3dsettings", "bin/halvorn3d-session" })
        EXPECT_EQ(QFileInfo(prefix(path)).symLinkTarget(), folder + QFileInfo(path).fileName()) << path;
    for (const char* path : { "lib/halvorn3d/halvorn3d", "lib/halvorn3d/hv3dsettings", "lib/halvorn3d/hv3dguard",
                              "lib/halvorn3d/halvorn3d-session" })
        EXPECT_TRUE(QFileInfo(prefix(path)).isExecutable()) << path;
    for (const char* path :
         { "lib/halvorn3d/installed", "lib/halvorn3d/default", "lib/halvorn3d/Help/index.html",
           "lib/halvorn3d/openbox-rc.xml", "share/xsessions/halvorn3d.desktop",
           "share/applications/hv3dsettings.desktop", "share/icons/hicolor/48x48/apps/hv3dsettings.png",
           "share/icons/hicolor/scalable/apps/hv3dsettings.svg" })
        EXPECT_TRUE(QFileInfo(prefix(path)).isFile()) << path;
    EXPECT_TRUE(QFileInfo(prefix("lib/halvorn3d/DFolder")).isDir());
}

TEST_P(InstalledPrograms, KeepEveryFileTheyWriteInTheUsersFolders)
{
    const UserHome user(GetParam().xdgSet);
    const QStringList shipped = treeOf(programFolder());

    // The settings program first, closed with its close box: it writes "settings.dat".
    QProcess settings;
    settings.setProcessEnvironment(user.environment());
    settings.setWorkingDirectory(QDir::rootPath());
    settings.start(prefix("bin/hv3dsettings"), {});
    ASSERT_TRUE(settings.waitForStarted());
    ASSERT_TRUE(closeWithCloseBox(waitForWindow("^Halvorn 3D Settings$"), settings));
    EXPECT_EQ(bytesOf(user.settingsFolder() + "settings.dat"), "1=0\r\n2=-1\r\n3=0\r\n4=\r\n5=\r\n6=\r\n7=\r\n");

    // Then the shell, ended as a log-out ends it: it saves the working desktop.
    QProcess shell;
    shell.setProcessEnvironment(user.environment());
    shell.setWorkingDirectory(QDir::rootPath());
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.setStandardErrorFile(QProcess::nullDevice());
    shell.start(prefix("bin/halvorn3d"), {});
    ASSERT_TRUE(shell.waitForStarted());
    const QString pid = QString::number(shell.processId());
    // --all: by default xdotool takes a window that has the pid or the name.
    const QStringList search = { "search", "--all", "--onlyvisible", "--pid", pid, "--name", "^Halvorn 3D$" };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !runCommand("xdotool", search).isEmpty(); }, 20000))
        << "the shell's window never showed";
    // Started: its log says so (the request is taken from here on in any case; the log is what
    // the checks below read).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return bytesOf(user.dataFolder() + "Log.txt").contains("--------Initializing of Scene succesful--------");
        },
        10000));
    ::kill(pid_t(shell.processId()), SIGTERM);
    ASSERT_TRUE(shell.waitForFinished(10000));

    for (const char* name : { "ld", "ldd", "Log.txt", "DFolder" })
        EXPECT_TRUE(QFileInfo::exists(user.dataFolder() + QLatin1String(name))) << name;
    // The shell found the settings the settings program wrote: no complaint about the file.
    const QByteArray log = bytesOf(user.dataFolder() + "Log.txt");
    EXPECT_FALSE(log.contains("settings.dat")) << log.toStdString();
    EXPECT_TRUE(log.contains("--------Initializing of Scene succesful--------")) << log.toStdString();
    EXPECT_EQ(treeOf(user.settingsFolder()), QStringList({ "settings.dat" }));
    EXPECT_EQ(treeOf(programFolder()), shipped) << "the programs wrote into their program folder";
}

INSTANTIATE_TEST_SUITE_P(Users, InstalledPrograms,
                         ::testing::Values(NewUser { "HomeOnly", false }, NewUser { "XdgFoldersSet", true }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(InstalledSession, BringsUpOpenboxAndTheShellAndEndsWithTheShell)
{
    const UserHome user(false);
    BareDisplay display;
    ASSERT_FALSE(display.name.isEmpty()) << "Xvfb did not start";
    const ScopedDisplay scoped(display.name);
    ASSERT_FALSE(rootProperty("_NET_SUPPORTING_WM_CHECK").contains("window id")) << "a window manager runs already";

    QProcess session;
    QProcessEnvironment environment = user.environment();
    environment.insert("DISPLAY", display.name);
    session.setProcessEnvironment(environment);
    session.setWorkingDirectory(user.home.path());
    // What the session and its programs say, shown when a check fails.
    const QString sessionLog = user.home.filePath("session.log");
    session.setStandardOutputFile(sessionLog);
    session.setStandardErrorFile(sessionLog);
    const auto said = [&] { return "the session said:\n" + bytesOf(sessionLog).toStdString(); };
    session.start(prefix("bin/halvorn3d-session"), {});
    ASSERT_TRUE(session.waitForStarted());

    // openbox with our configuration manages the screen, and the shell's window shows.
    // (openbox names its configuration file a moment after it claims the screen.)
    EXPECT_TRUE(QTest::qWaitFor([&] { return rootProperty("_NET_SUPPORTING_WM_CHECK").contains("window id"); }, 10000))
        << "no window manager; " << said();
    const QString ourConfiguration = QStringLiteral("\"%1openbox-rc.xml\"").arg(programFolder());
    EXPECT_TRUE(QTest::qWaitFor([&] { return rootProperty("_OB_CONFIG_FILE").contains(ourConfiguration); }, 10000))
        << rootProperty("_OB_CONFIG_FILE").toStdString();
    QString window;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            window = runCommand("xdotool", { "search", "--onlyvisible", "--name", "^Halvorn 3D$" });
            return !window.isEmpty();
        },
        20000))
        << "the shell's window never showed; " << said();
    const QHash<QString, qint64> started = childrenOf(session.processId());
    ASSERT_TRUE(started.contains("openbox") && started.contains("halvorn3d"))
        << QStringList(started.keys()).join(u' ').toStdString();
    EXPECT_TRUE(waitUntilScreenSettles()) << "the scene never showed"; // the first frames

    // One notch of the wheel over the shell, then a right click, which opens one of its menus.
    const int workspace = rootNumber("_NET_CURRENT_DESKTOP");
    runCommand("xdotool", { "mousemove", "600", "700" });
    runCommand("xdotool", { "mousemove", "640", "900", "click", "4" });
    runCommand("xdotool", { "click", "3" });
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownWindowsOf(started["halvorn3d"]) >= 2; }, 5000))
        << "the click did not reach the shell";
    runCommand("xdotool", { "key", "Escape" });
    EXPECT_EQ(rootNumber("_NET_CURRENT_DESKTOP"), workspace);
    EXPECT_EQ(rootNumber("_NET_NUMBER_OF_DESKTOPS"), 1);

    // However it ends, the shell ends the normal way (saving the desktop) and the session with it.
    ::kill(pid_t(GetParam().requestToSession ? session.processId() : started["halvorn3d"]), SIGTERM);
    EXPECT_TRUE(session.waitForFinished(15000)) << "the session outlives the shell";
    EXPECT_EQ(session.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(session.exitCode(), 0);
    EXPECT_FALSE(platform::processRunning(started["halvorn3d"]));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !platform::processRunning(started["openbox"]); }, 5000))
        << "openbox outlives the session";
    if (session.state() != QProcess::NotRunning) {
        session.kill();
        session.waitForFinished();
    }
    const double expected = StartDistance * 1.1;
    EXPECT_NEAR(cameraDistance(user.dataFolder() + "ld"), expected, expected * 0.01) << "the wheel did not zoom";
}

INSTANTIATE_TEST_SUITE_P(Endings, InstalledSession,
                         ::testing::Values(SessionEnding { "TheShellEnds", false },
                                           SessionEnding { "TheSessionIsAskedToEnd", true }),
                         [](const auto& info) { return std::string(info.param.name); });
