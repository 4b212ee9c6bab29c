// The X11 window system against real client windows under Xvfb + openbox: our own test client and
// the x11-apps programs. Every action is asynchronous, so each test reads the state back.
#include "x11_test_support.h"

#include "platform/processes.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>

using namespace platform;
using namespace platform::testing;

namespace {

class X11WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = X11WindowSystem::connect();
        ASSERT_TRUE(system->hasWindowManager()) << "these tests expect openbox on the display";
    }

    // Errors that reached the window system's event queue; there must never be any (a vanished
    // window is not an error).
    int queuedErrors()
    {
        int errors = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(system->connection())) {
            if (event->response_type == 0)
                ++errors;
            std::free(event);
        }
        return errors;
    }

    QList<uint32_t> stateAtoms(WindowId window)
    {
        xcb_connection_t* c = system->connection();
        const xcb_atom_t state = atom("_NET_WM_STATE");
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
        QList<uint32_t> atoms;
        if (reply) {
            auto* values = static_cast<uint32_t*>(xcb_get_property_value(reply));
            atoms = QList<uint32_t>(values, values + xcb_get_property_value_length(reply) / 4);
            std::free(reply);
        }
        return atoms;
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_connection_t* c = system->connection();
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name),
                                                               nullptr);
        const xcb_atom_t result = reply ? reply->atom : 0;
        std::free(reply);
        return result;
    }

    WindowId topmostOf(const std::vector<WindowId>& candidates)
    {
        for (const WindowRecord& record : system->topLevelWindows())
            if (std::find(candidates.begin(), candidates.end(), record.handle) != candidates.end())
                return record.handle;
        return 0;
    }

    std::unique_ptr<X11WindowSystem> system;
    Clients clients;
};

TEST_F(X11WindowSystemTest, ListsWindowsTopmostFirstAndActivationRaises)
{
    const std::vector<WindowId> ids = clients.start({ "--caption", "Stacked", "--type", "normal", "--count", "3" });
    ASSERT_EQ(ids.size(), 3u);
    for (WindowId id : ids)
        ASSERT_TRUE(waitForWindow(*system, id));
    // Mapped in order 1, 2, 3: the last one lies on top.
    ASSERT_TRUE(waitUntil([&] {
        QList<WindowId> order;
        for (const WindowRecord& r : system->topLevelWindows())
            if (std::find(ids.begin(), ids.end(), r.handle) != ids.end())
                order.append(r.handle);
        return order == QList<WindowId> { ids[2], ids[1], ids[0] };
    }));

    system->activate(ids[0]);
    EXPECT_TRUE(waitUntil([&] { return topmostOf(ids) == ids[0]; }));
    EXPECT_EQ(queuedErrors(), 0);
}

TEST_F(X11WindowSystemTest, RecordsCarryEveryAttributeTheWindowTestsRead)
{
    QProcess* ownerProcess = nullptr;
    const WindowId owner = clients.start({ "--caption", "Owner", "--type", "normal" }, &ownerProcess).at(0);
    const qint64 ownerPid = ownerProcess->processId();
    const QString longCaption = QString(300, QLatin1Char('x')) + QStringLiteral("end");

    struct Case {
        const char* what;
        QStringList options;
        WindowRecord expected; // handle and processId are filled in below
        bool trustedPid;
    };
    auto record = [](QString caption, WindowId ownerId, bool tool, bool app, WindowType type, bool skip) {
        WindowRecord r;
        r.caption = caption;
        r.visible = true;
        r.owner = ownerId;
        r.toolWindow = tool;
        r.appWindow = app;
        r.className = QStringLiteral("HvTestClient");
        r.type = type;
        r.skipTaskbar = skip;
        return r;
    };
    const QString ownerText = QString::number(owner);
    const std::vector<Case> cases = {
        { "normal window",
          { "--caption", "Plain", "--type", "normal" },
          record("Plain", 0, false, true, WindowType::Normal, false),
          true },
        { "no type: presumed normal, not flagged",
          { "--caption", "Untyped" },
          record("Untyped", 0, false, false, WindowType::Unknown, false),
          true },
        { "utility is a tool window",
          { "--caption", "Palette", "--type", "utility" },
          record("Palette", 0, true, false, WindowType::Utility, false),
          true },
        { "skip-taskbar makes a normal window a tool window",
          { "--caption", "Hidden", "--type", "normal", "--skip-taskbar" },
          record("Hidden", 0, true, true, WindowType::Normal, true),
          true },
        { "dialog with its owner",
          { "--caption", "Dialog", "--type", "dialog", "--owner", ownerText },
          record("Dialog", owner, false, true, WindowType::Dialog, false),
          true },
        { "transient for the root has no owner",
          { "--caption", "Group", "--owner", "root" },
          record("Group", 0, false, false, WindowType::Unknown, false),
          true },
        { "caption in UTF-8, whole",
          { "--caption", QStringLiteral("Grüße → ✓ ") + longCaption },
          record(QStringLiteral("Grüße → ✓ ") + longCaption, 0, false, false, WindowType::Unknown, false),
          true },
        { "WM_NAME only",
          { "--legacy-caption", "Old style title" },
          record("Old style title", 0, false, false, WindowType::Unknown, false),
          true },
        { "another host's pid is not trusted",
          { "--caption", "Remote", "--machine", "elsewhere.example" },
          record("Remote", 0, false, false, WindowType::Unknown, false),
          false },
        { "no pid",
          { "--caption", "Pidless", "--no-pid" },
          record("Pidless", 0, false, false, WindowType::Unknown, false),
          false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess* process = nullptr;
        const std::vector<WindowId> ids = clients.start(c.options, &process);
        ASSERT_EQ(ids.size(), 1u);
        std::optional<WindowRecord> actual = waitForWindow(*system, ids[0]);
        ASSERT_TRUE(actual);
        WindowRecord expected = c.expected;
        expected.handle = ids[0];
        expected.processId = expected.threadId = c.trustedPid ? process->processId() : 0;
        EXPECT_EQ(actual->caption, expected.caption);
        EXPECT_EQ(*actual, expected);
        EXPECT_EQ(system->windowRecord(ids[0]), actual);
    }
    EXPECT_EQ(waitForWindow(*system, owner)->processId, ownerPid);
}

TEST_F(X11WindowSystemTest, ReadsTheX11AppsPrograms)
{
    clients.startProgram(QStringLiteral("xlogo"));
    std::optional<WindowRecord> logo;
    ASSERT_TRUE(waitUntil([&] {
        for (const WindowRecord& r : system->topLevelWindows())
            if (r.className == QLatin1String("XLogo"))
                logo = r;
        return logo.has_value();
    }));
    EXPECT_EQ(logo->caption, QStringLiteral("xlogo"));
    EXPECT_TRUE(logo->visible);
    EXPECT_EQ(logo->owner, 0u);
    EXPECT_FALSE(logo->toolWindow);
    EXPECT_EQ(logo->processId, 0) << "xlogo sets no _NET_WM_PID";
}

// Listings keep what they read and ask again only about windows that changed since, yet a change
// made before a listing is in it, on our own connection and on the application's alike.
TEST_F(X11WindowSystemTest, AListingSeesEveryChangeMadeBeforeIt)
{
    std::unique_ptr<X11WindowSystem> onQt = X11WindowSystem::fromApplication();
    const WindowId modern = clients.start({ "--caption", "Before", "--type", "normal" }).at(0);
    const WindowId legacy = clients.start({ "--legacy-caption", "Old name", "--type", "normal" }).at(0);
    for (X11WindowSystem* listing : { system.get(), onQt.get() })
        ASSERT_TRUE(waitForWindow(*listing, modern) && waitForWindow(*listing, legacy));

    // Another program changes the windows; its round trip means the server has made the changes.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    auto set = [&](WindowId window, const char* property, xcb_atom_t type, int format, const void* data, int length) {
        xcb_change_property(other, XCB_PROP_MODE_REPLACE, window, atom(property), type, format, length, data);
        std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    };
    for (int round = 1; round <= 3; ++round) {
        const QByteArray caption = "Caption " + QByteArray::number(round);
        const QByteArray legacyCaption = "Legacy " + QByteArray::number(round);
        set(modern, "_NET_WM_NAME", atom("UTF8_STRING"), 8, caption.constData(), caption.size());
        set(legacy, "WM_NAME", XCB_ATOM_STRING, 8, legacyCaption.constData(), legacyCaption.size());
        const uint32_t owner = round == 2 ? legacy : 0;
        set(modern, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW, 32, &owner, 1);
        for (X11WindowSystem* listing : { system.get(), onQt.get() }) {
            const std::optional<WindowRecord> m = findRecord(*listing, modern), l = findRecord(*listing, legacy);
            ASSERT_TRUE(m && l);
            EXPECT_EQ(m->caption, QString::fromUtf8(caption)) << (listing == onQt.get() ? "on Qt's connection" : "");
            EXPECT_EQ(l->caption, QString::fromLatin1(legacyCaption));
            EXPECT_EQ(m->owner, owner);
        }
    }
    // The modern window's name rewritten as a plain STRING (as `xdotool set_window --name` does):
    // the next listing reads the name the window has now.
    xcb_delete_property(other, modern, atom("_NET_WM_NAME"));
    set(modern, "WM_NAME", XCB_ATOM_STRING, 8, "Plain", 5);
    for (X11WindowSystem* listing : { system.get(), onQt.get() }) {
        const std::optional<WindowRecord> m = findRecord(*listing, modern);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->caption, QStringLiteral("Plain")) << (listing == onQt.get() ? "on Qt's connection" : "");
    }
    xcb_disconnect(other);

    // A minimised window is seen minimised by the next listing on either connection.
    system->minimise(modern);
    ASSERT_TRUE(waitUntil([&] { return findRecord(*system, modern)->minimised; }));
    EXPECT_TRUE(findRecord(*onQt, modern)->minimised);
    EXPECT_EQ(queuedErrors(), 0);
}

TEST_F(X11WindowSystemTest, MinimiseRestoreMaximiseShowNormal)
{
    const WindowId w = clients.start({ "--caption", "Actions", "--type", "normal" }).at(0);
    ASSERT_TRUE(waitForWindow(*system, w));

    system->minimise(w);
    EXPECT_TRUE(waitUntil([&] { return system->windowRecord(w)->minimised; }));
    EXPECT_TRUE(system->windowRecord(w)->visible) << "a minimised program is still a running program";
    system->restore(w);
    EXPECT_TRUE(waitUntil([&] { return !system->windowRecord(w)->minimised; }));

    system->maximise(w);
    EXPECT_TRUE(waitUntil([&] { return system->windowRecord(w)->maximised; }));
    // Restoring a minimised maximised window brings it back maximised.
    system->minimise(w);
    ASSERT_TRUE(waitUntil([&] { return system->windowRecord(w)->minimised; }));
    system->restore(w);
    EXPECT_TRUE(waitUntil([&] {
        const WindowRecord r = *system->windowRecord(w);
        return !r.minimised && r.maximised;
    }));
    // Restoring a maximised window gives it its normal size back.
    system->restore(w);
    EXPECT_TRUE(waitUntil([&] { return !system->windowRecord(w)->maximised; }));

    system->maximise(w);
    ASSERT_TRUE(waitUntil([&] { return system->windowRecord(w)->maximised; }));
    system->minimise(w);
    ASSERT_TRUE(waitUntil([&] { return system->windowRecord(w)->minimised; }));
    system->showNormal(w);
    EXPECT_TRUE(waitUntil([&] {
        const WindowRecord r = *system->windowRecord(w);
        return !r.minimised && !r.maximised && system->topLevelWindows().first().handle == w;
    }));
    EXPECT_EQ(queuedErrors(), 0);
}

TEST_F(X11WindowSystemTest, CloseAsksAndQuitEndsAProgramThatIgnoresClosing)
{
    QProcess* polite = nullptr;
    const WindowId politeWindow = clients.start({ "--caption", "Polite" }, &polite).at(0);
    QProcess* stubborn = nullptr;
    const WindowId stubbornWindow = clients.start({ "--caption", "Stubborn", "--ignore-close" }, &stubborn).at(0);
    ASSERT_TRUE(waitForWindow(*system, politeWindow));
    ASSERT_TRUE(waitForWindow(*system, stubbornWindow));

    system->close(politeWindow);
    system->close(stubbornWindow);
    EXPECT_TRUE(polite->waitForFinished(3000));
    EXPECT_TRUE(waitUntil([&] { return !findRecord(*system, politeWindow); }));

    // The stubborn one is still there once the polite one has gone; quitting ends it.
    EXPECT_TRUE(findRecord(*system, stubbornWindow));
    system->quit(stubbornWindow);
    EXPECT_TRUE(stubborn->waitForFinished(3000));
    EXPECT_EQ(stubborn->exitStatus(), QProcess::CrashExit); // ended by SIGTERM
}

TEST_F(X11WindowSystemTest, EndProgramClosesWaitsThenKills)
{
    QProcess* polite = nullptr;
    const WindowId politeWindow = clients.start({ "--caption", "Ends cleanly" }, &polite).at(0);
    QProcess* stubborn = nullptr;
    const WindowId stubbornWindow = clients.start({ "--caption", "Must be killed", "--ignore-close" }, &stubborn).at(0);
    ASSERT_TRUE(waitForWindow(*system, politeWindow));
    ASSERT_TRUE(waitForWindow(*system, stubbornWindow));

    // Our QProcess is the parent: the ended client stays a zombie until it is reaped, and counts
    // as ended.
    EXPECT_EQ(system->endProgram(politeWindow, 3000), EndResult::CleanEnd);
    EXPECT_TRUE(polite->waitForFinished(3000));

    EXPECT_EQ(system->endProgram(stubbornWindow, 0), EndResult::ForcedEnd);
    EXPECT_TRUE(stubborn->waitForFinished(3000));
    EXPECT_TRUE(waitUntil([&] { return !findRecord(*system, stubbornWindow); }));

    // The same client with a time-out: it ignores the close, so it is killed after the wait.
    QProcess* slow = nullptr;
    const WindowId slowWindow = clients.start({ "--caption", "Waited for", "--ignore-close" }, &slow).at(0);
    ASSERT_TRUE(waitForWindow(*system, slowWindow));
    EXPECT_EQ(system->endProgram(slowWindow, 200), EndResult::ForcedEnd);
    EXPECT_TRUE(slow->waitForFinished(3000));
}

TEST_F(X11WindowSystemTest, EndProgramWithoutATrustedPidDisconnectsTheClient)
{
    QProcess* eyes = clients.startProgram(QStringLiteral("xeyes"));
    std::optional<WindowRecord> record;
    ASSERT_TRUE(waitUntil([&] {
        for (const WindowRecord& r : system->topLevelWindows())
            if (r.className == QLatin1String("XEyes"))
                record = r;
        return record.has_value();
    }));
    ASSERT_EQ(record->processId, 0);
    EXPECT_EQ(system->endProgram(record->handle, 0), EndResult::ForcedEnd);
    EXPECT_TRUE(eyes->waitForFinished(3000));
    EXPECT_TRUE(waitUntil([&] { return !findRecord(*system, record->handle); }));
}

TEST_F(X11WindowSystemTest, AProcessAWindowOnlyClaimsIsNeitherTrustedNorEnded)
{
    // Another process of the user, and a window that says it belongs to that process (with this
    // host in WM_CLIENT_MACHINE, as an honest window of it would say).
    QProcess* bystander = clients.startProgram(QStringLiteral("sleep"), { QStringLiteral("60") });
    ASSERT_EQ(bystander->state(), QProcess::Running);
    QProcess* impostor = nullptr;
    const WindowId window = clients
                                .start({ "--caption", "Claims another process", "--ignore-close", "--pid",
                                         QString::number(bystander->processId()) },
                                       &impostor)
                                .at(0);
    std::optional<WindowRecord> record = waitForWindow(*system, window);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->processId, 0) << "the X server knows another process for the window's connection";

    system->quit(window);
    EXPECT_EQ(system->endProgram(window, 0), EndResult::ForcedEnd);
    // Its own client is ended through the X server; the process it named lives on.
    EXPECT_TRUE(impostor->waitForFinished(3000));
    EXPECT_TRUE(waitUntil([&] { return !findRecord(*system, window); }));
    // Nothing to wait for: the test is that the bystander is not ended. A signal sent to it would
    // have landed within this moment.
    QThread::msleep(100);
    EXPECT_EQ(bystander->state(), QProcess::Running);
    EXPECT_TRUE(processRunning(bystander->processId()));
}

TEST_F(X11WindowSystemTest, RefusesToEndTheShellItself)
{
    QWindow own;
    own.setTitle(QStringLiteral("Own window"));
    own.resize(120, 80);
    own.show();
    const WindowId w = static_cast<WindowId>(own.winId());
    std::optional<WindowRecord> record = waitForWindow(*system, w);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->processId, ownProcessId());
    EXPECT_EQ(system->endProgram(w, 0), EndResult::Error);
    EXPECT_FALSE(system->terminateProcess(ownProcessId()));
    EXPECT_FALSE(system->terminateProcess(0));
    EXPECT_FALSE(system->terminateProcess(-1));
}

TEST_F(X11WindowSystemTest, TheShellsDesktopWindowStaysBelowAndOffTaskbars)
{
    QWindow desktop;
    desktop.setTitle(QStringLiteral("halvorn3d"));
    desktop.resize(300, 200);
    desktop.create();
    const WindowId w = static_cast<WindowId>(desktop.winId());
    system->makeDesktopWindow(w);
    desktop.show();
    const WindowId other = clients.start({ "--caption", "Above the desktop" }).at(0);
    ASSERT_TRUE(waitForWindow(*system, other));
    std::optional<WindowRecord> record = waitForWindow(*system, w);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->type, WindowType::Desktop);
    EXPECT_TRUE(record->toolWindow);

    system->activate(w);
    EXPECT_TRUE(waitUntil([&] { return system->topLevelWindows().last().handle == w; }))
        << "a desktop window stays below the others";
}

TEST_F(X11WindowSystemTest, ActionsOnAVanishedWindowDoNothing)
{
    QProcess* process = nullptr;
    const WindowId w = clients.start({ "--caption", "Short lived" }, &process).at(0);
    ASSERT_TRUE(waitForWindow(*system, w));
    process->kill();
    process->waitForFinished(3000);
    ASSERT_TRUE(waitUntil([&] { return !findRecord(*system, w); }));

    system->minimise(w);
    system->restore(w);
    system->maximise(w);
    system->showNormal(w);
    system->activate(w);
    system->close(w);
    system->quit(w);
    EXPECT_EQ(system->endProgram(w, 0), EndResult::Error);
    EXPECT_FALSE(system->windowRecord(w));
    free(xcb_get_input_focus_reply(system->connection(), xcb_get_input_focus(system->connection()), nullptr));
    EXPECT_EQ(queuedErrors(), 0);
}

TEST_F(X11WindowSystemTest, AWindowsIconIsReadAtTheSizeClosestTo64AndADamagedOneIsRefused)
{
    const WindowId withIcon = clients.start({ "--caption", "With icon", "--icon", "16,48,128" }).at(0);
    const WindowId without = clients.start({ "--caption", "Without icon" }).at(0);
    ASSERT_TRUE(waitForWindow(*system, withIcon));
    ASSERT_TRUE(waitForWindow(*system, without));

    const QImage icon = system->windowIcon(withIcon);
    ASSERT_EQ(icon.size(), QSize(48, 48));
    EXPECT_EQ(icon.pixelColor(24, 4), QColor(Qt::red));
    EXPECT_EQ(icon.pixelColor(24, 44), QColor(Qt::green));
    EXPECT_EQ(system->windowIcon(withIcon, 16).size(), QSize(16, 16));
    // openbox writes a placeholder icon of its own onto a window that names none.

    // A damaged icon, on a window of our own that no window manager touches: it claims 5000 x 5000
    // pixels and holds four.
    xcb_connection_t* c = system->connection();
    const xcb_window_t own = xcb_generate_id(c);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, own, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const uint32_t damaged[] = { 5000, 5000, 0xffff0000u, 0xffff0000u, 0xffff0000u, 0xffff0000u };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, own, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32, 6, damaged);
    EXPECT_TRUE(system->windowIcon(own).isNull());
    const uint32_t whole[] = { 1, 1, 0xff0000ffu };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, own, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32, 3, whole);
    EXPECT_EQ(system->windowIcon(own).pixelColor(0, 0), QColor(Qt::blue));
    xcb_destroy_window(c, own);
    EXPECT_TRUE(system->windowIcon(0x7fffffff).isNull()); // no such window
    EXPECT_EQ(queuedErrors(), 0);
}

TEST_F(X11WindowSystemTest, TerminateProcessKillsByNumber)
{
    QProcess* process = nullptr;
    const WindowId w = clients.start({ "--caption", "By number" }, &process).at(0);
    // Managed first: openbox can lose track of a window destroyed while it takes it on.
    ASSERT_TRUE(waitForWindow(*system, w));
    EXPECT_TRUE(system->terminateProcess(process->processId()));
    EXPECT_TRUE(process->waitForFinished(3000));
    EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
}

TEST_F(X11WindowSystemTest, OpeningATrustedLauncherRunsItsProgramAndAnUntrustedOneIsADocument)
{
    QTemporaryDir folder;
    const QString ran = folder.filePath("ran");
    auto launcher = [&](const char* name, bool executable) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Writer\nExec=/bin/sh -c \"echo \\\\\"\\\\$0\\\\\" > "
                   + QFile::encodeName(ran) + "\" %c\n");
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    };
    // Not marked as trusted: handed to the opener as a document (a stand-in opener that writes
    // down what it got), and its command never runs.
    const QString opened = folder.filePath("opened");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray(HV_TEST_FIXTURES "/platform/opener:") + oldPath);
    qputenv("HV_ARGDUMP_FILE", QFile::encodeName(opened));
    const QString untrusted = launcher("untrusted.desktop", false);
    EXPECT_TRUE(system->openDocument(untrusted));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opened); }, 5000));
    qputenv("PATH", oldPath);
    EXPECT_FALSE(QFile::exists(ran));

    EXPECT_TRUE(system->openDocument(launcher("trusted.desktop", true)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(ran); }, 5000));
    QFile result(ran);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.size() > 0; }, 5000));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), "Writer\n");
}

TEST_F(X11WindowSystemTest, AMissingTargetOrALaunchersMissingProgramIsToldAndNoOpenerRuns)
{
    QTemporaryDir folder;
    const QString launcher = folder.filePath("tool.desktop");
    QFile file(launcher);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Tool\nTryExec=hv-no-such-tool\nExec=hv-no-such-tool\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    QStringList told;
    system->setOpenFailed([&](const QString& target, const QString& reason) { told << target + ": " + reason; });
    // A stand-in opener that writes down what it got: it must not be asked.
    const QString opened = folder.filePath("opened");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray(HV_TEST_FIXTURES "/platform/opener:") + oldPath);
    qputenv("HV_ARGDUMP_FILE", QFile::encodeName(opened));
    EXPECT_FALSE(system->openDocument(folder.filePath("gone.pdf")));
    EXPECT_FALSE(system->openDocument(launcher));
    qputenv("PATH", oldPath);
    system->setOpenFailed({});
    EXPECT_EQ(told,
              (QStringList { folder.filePath("gone.pdf")
                                 + ": It is not there: it was removed or renamed, or its drive is not mounted.",
                             launcher + ": The program \"hv-no-such-tool\" of the launcher \"Tool\" is not installed ("
                                 + launcher + ")." }));
    EXPECT_FALSE(QFile::exists(opened));
}

TEST_F(X11WindowSystemTest, AWindowClosedDuringAListingIsAbsent)
{
    const std::vector<WindowId> survivors = clients.start({ "--caption", "Survivor", "--count", "2" });
    QProcess* victimProcess = nullptr;
    const std::vector<WindowId> victims = clients.start({ "--caption", "Victim", "--count", "5" }, &victimProcess);
    auto allListed = [&](const std::vector<WindowId>& ids) {
        const QList<WindowRecord> records = system->topLevelWindows();
        return std::all_of(ids.begin(), ids.end(), [&](WindowId id) {
            return std::any_of(records.begin(), records.end(), [&](const WindowRecord& r) { return r.handle == id; });
        });
    };
    // Every window managed before anything closes: a window destroyed while openbox is still
    // taking it on can stay in its client list for good and upset later tests.
    ASSERT_TRUE(waitUntil([&] { return allListed(survivors) && allListed(victims); }));

    // Grab the server on the lister's own connection and disconnect the victims' program: the
    // window manager cannot update its client list until the grab ends, so the listing meets
    // exactly what it meets when windows close while it runs. The grab ends with the connection
    // should the test stop early.
    xcb_connection_t* c = system->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    struct Ungrab {
        xcb_connection_t* c;
        ~Ungrab()
        {
            xcb_ungrab_server(c);
            xcb_flush(c);
        }
    } ungrab { c };
    xcb_grab_server(c);
    xcb_kill_client(c, victims[0]);
    xcb_get_property_reply_t* stack = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 4096), nullptr);
    ASSERT_TRUE(stack);
    const auto* listed = static_cast<const uint32_t*>(xcb_get_property_value(stack));
    const int listedCount = xcb_get_property_value_length(stack) / 4;
    EXPECT_NE(std::find(listed, listed + listedCount, victims[0]), listed + listedCount)
        << "the client list still names a closed window";
    std::free(stack);

    const QList<WindowRecord> records = system->topLevelWindows();
    for (WindowId id : victims)
        EXPECT_TRUE(
            std::none_of(records.begin(), records.end(), [&](const WindowRecord& r) { return r.handle == id; }));
    EXPECT_TRUE(allListed(survivors));
    EXPECT_EQ(queuedErrors(), 0);
    xcb_ungrab_server(c);
    xcb_flush(c);
    EXPECT_TRUE(victimProcess->waitForFinished(3000));
}

TEST_F(X11WindowSystemTest, PanelsHideAndComeBackWithTheirState)
{
    const WindowId dock = clients
                              .start({ "--caption", "Panel", "--type", "dock", "--geometry", "1280x30+0+0",
                                       "--strut-top", "30", "--state", "_NET_WM_STATE_SKIP_PAGER,_NET_WM_STATE_ABOVE" })
                              .at(0);
    ASSERT_TRUE(waitUntilShown(*system, dock));
    // The state as the window manager settled it when it took the dock on.
    QList<uint32_t> before;
    const bool settled = waitUntil([&] {
        before = stateAtoms(dock);
        return before.contains(atom("_NET_WM_STATE_ABOVE")) && before.contains(atom("_NET_WM_STATE_SKIP_PAGER"));
    });
    ASSERT_TRUE(settled) << "dock " << std::hex << dock << " state atoms: "
                         << ::testing::PrintToString(std::vector<uint32_t>(before.begin(), before.end()));

    QList<PanelInfo> panels = system->panels();
    ASSERT_EQ(panels.size(), 1) << describe(panels.value(1)).toStdString();
    // openbox places dock windows in its own dock, so only the size is the client's.
    const QRect bounds = panels[0].bounds;
    EXPECT_EQ(panels[0], (PanelInfo { dock, bounds, false }));
    EXPECT_EQ(bounds.size(), QSize(1280, 30));

    system->hidePanels();
    EXPECT_TRUE(waitUntil([&] { return !findRecord(*system, dock); }));
    panels = system->panels();
    ASSERT_EQ(panels.size(), 1) << describe(panels.value(0)).toStdString() << " / "
                                << describe(panels.value(1)).toStdString();
    EXPECT_EQ(panels[0], (PanelInfo { dock, bounds, true }));

    system->showPanels();
    ASSERT_TRUE(waitForWindow(*system, dock));
    EXPECT_TRUE(waitUntil([&] {
        const QList<uint32_t> after = stateAtoms(dock);
        return std::all_of(before.begin(), before.end(), [&](uint32_t a) { return after.contains(a); });
    }));
    ASSERT_EQ(system->panels().size(), 1);
    EXPECT_FALSE(system->panels().first().hiddenByUs);
}

// Whether a window is viewable, asked on a connection of its own.
bool viewable(WindowId window)
{
    auto other = X11WindowSystem::connect();
    xcb_connection_t* c = other->connection();
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, window), nullptr);
    const bool result = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return result;
}

// The window manager lists a new window before it maps it, so a hide can come before the map and
// a panel's program can map its window again: the panels stay hidden until they are shown, and a
// dock that appears meanwhile is hidden too. Afterwards docks are left alone.
TEST_F(X11WindowSystemTest, HiddenPanelsStayHiddenUntilShown)
{
    const WindowId dock = clients.start({ "--caption", "Panel", "--type", "dock", "--geometry", "1280x30+0+0" }).at(0);
    ASSERT_TRUE(waitUntilShown(*system, dock));
    system->hidePanels();
    ASSERT_TRUE(waitUntil([&] { return !findRecord(*system, dock) && !viewable(dock); }));

    // Mapped again from elsewhere, as a window manager's late map or the panel's program does;
    // the other connection hears the map and the unmap that follows.
    // A bare connection: a window system's own would take the events it hears.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closing(c, xcb_disconnect);
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, dock, XCB_CW_EVENT_MASK, &structure);
    bool mapped = false, unmappedAfter = false;
    const auto takeEvents = [&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const int type = event->response_type & 0x7f;
            mapped = mapped || type == XCB_MAP_NOTIFY;
            unmappedAfter = unmappedAfter || (mapped && type == XCB_UNMAP_NOTIFY);
            std::free(event);
        }
        return mapped;
    };
    xcb_map_window(c, dock);
    xcb_flush(c);
    ASSERT_TRUE(waitUntil(takeEvents)) << "the window manager never mapped the panel";
    EXPECT_TRUE(waitUntil([&] {
        takeEvents();
        return unmappedAfter;
    })) << "a hidden panel came back";
    EXPECT_TRUE(waitUntil([&] { return !findRecord(*system, dock) && !viewable(dock); }));

    const WindowId late =
        clients.start({ "--caption", "Late panel", "--type", "dock", "--geometry", "1280x24+0+1000" }).at(0);
    EXPECT_TRUE(waitUntil(
        [&] {
            const QList<PanelInfo> panels = system->panels();
            return !viewable(late) && panels.size() == 2
                   && std::all_of(panels.begin(), panels.end(), [](const PanelInfo& p) { return p.hiddenByUs; });
        },
        5000))
        << "a dock that appeared while the panels were hidden stays on screen";

    system->showPanels();
    EXPECT_TRUE(waitUntil([&] { return viewable(dock) && viewable(late); })) << "not every panel came back";
    const WindowId after =
        clients.start({ "--caption", "After", "--type", "dock", "--geometry", "200x24+0+500" }).at(0);
    EXPECT_TRUE(waitUntilShown(*system, after));
    EXPECT_FALSE(waitUntil([&] { return !viewable(after) || !viewable(dock); }, 500))
        << "a dock was hidden after the panels were shown";
}

TEST_F(X11WindowSystemTest, APanelThatClosedWhileHiddenIsForgotten)
{
    QProcess* process = nullptr;
    const WindowId dock = clients.start({ "--caption", "Short bar", "--type", "dock" }, &process).at(0);
    ASSERT_TRUE(waitUntilShown(*system, dock));
    system->hidePanels();
    process->kill();
    process->waitForFinished(3000);
    system->showPanels();
    EXPECT_FALSE(findRecord(*system, dock));
    EXPECT_TRUE(system->panels().isEmpty());
    free(xcb_get_input_focus_reply(system->connection(), xcb_get_input_focus(system->connection()), nullptr));
    EXPECT_EQ(queuedErrors(), 0);
}

TEST_F(X11WindowSystemTest, ScreenSizeTheApplicationsConnectionAndThePointer)
{
    EXPECT_EQ(system->screenSize(), QSize(1280, 1024));
    std::unique_ptr<X11WindowSystem> onQt = X11WindowSystem::fromApplication();
    EXPECT_EQ(onQt->screenSize(), QSize(1280, 1024));
    EXPECT_TRUE(onQt->hasWindowManager());

    onQt->hidePointer();
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    QGuiApplication::restoreOverrideCursor();
}

TEST_F(X11WindowSystemTest, KeysHeldAreReadFromTheServerWhicheverWindowHasTheKeyboard)
{
    // Held on the server (as while another program has the keyboard): no key event reaches us.
    for (const auto& [key, name] : { std::pair { int(Qt::Key_Space), "space" }, std::pair { int(Qt::Key_Z), "z" } }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(system->keyHeld(key));
        ASSERT_EQ(QProcess::execute("xdotool", { "keydown", name }), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return system->keyHeld(key); }, 2000));
        EXPECT_FALSE(system->keyHeld(Qt::Key_X));
        ASSERT_EQ(QProcess::execute("xdotool", { "keyup", name }), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !system->keyHeld(key); }, 2000));
    }
    EXPECT_FALSE(system->keyHeld(Qt::Key_F1)); // not a key it reads
}

TEST(X11WindowSystemConnect, ReportsAnUnreachableDisplay)
{
    try {
        X11WindowSystem::connect(":999");
        FAIL() << "connected to a display that does not exist";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "X11WindowSystem::connect(): cannot connect to display \":999\"");
    }
}

} // namespace
