// The fake window system the shell's unit tests run on: actions apply at once and are recorded.
#include "platform/fake_window_system.h"
#include "printers.h"

#include <gtest/gtest.h>

using namespace platform;
using Action = FakeWindowSystem::Action;

namespace {

// Drives the fake window system through the calls the shell makes and checks both the window state
// it changes at once and the actions it records. captions() reduces the stacking order to titles,
// topmost first. Setters such as ignoreCloseRequests() and setLaunchesFail() decide how later
// calls turn out, so they come before those calls. Tests that compare the whole record clear it
// after their setup, which leaves only the actions under test.
QStringList captions(FakeWindowSystem& system)
{
    QStringList result;
    for (const WindowRecord& r : system.topLevelWindows())
        result.append(r.caption);
    return result;
}

TEST(FakeWindowSystem, KeepsWindowsTopmostFirstAndFollowsChanges)
{
    FakeWindowSystem system;
    const WindowId a = system.addApplicationWindow("A", 10);
    const WindowId b = system.addApplicationWindow("B", 11);
    WindowRecord tool;
    tool.caption = "Tool";
    tool.toolWindow = true;
    // Passing false leaves the new window beneath the others, whereas addApplicationWindow() puts
    // each new one on top: "Tool" is added last yet listed last.
    system.addWindow(tool, false);
    EXPECT_EQ(captions(system), (QStringList { "B", "A", "Tool" }));

    system.retitle(a, "A2");
    // Activating also raises the window, so the order changes along with the active window.
    system.activate(a);
    EXPECT_EQ(captions(system), (QStringList { "A2", "B", "Tool" }));
    EXPECT_EQ(system.activeWindow(), a);

    system.removeWindow(b);
    EXPECT_EQ(captions(system), (QStringList { "A2", "Tool" }));
    EXPECT_FALSE(system.windowRecord(b));
    EXPECT_EQ(system.windowRecord(a)->processId, 10);
    // addApplicationWindow() takes just a process number and uses it as the thread number too.
    EXPECT_EQ(system.windowRecord(a)->threadId, 10);
}

TEST(FakeWindowSystem, AppliesAndRecordsWindowActions)
{
    FakeWindowSystem system;
    const WindowId w = system.addApplicationWindow("Editor", 20);
    system.clearActions();

    system.minimise(w);
    EXPECT_TRUE(system.find(w)->minimised);
    system.restore(w); // back from minimised, size untouched
    EXPECT_FALSE(system.find(w)->minimised);
    system.maximise(w);
    system.minimise(w);
    // Minimising keeps the maximised state, so restoring takes two steps: the first brings the
    // window back maximised, the second returns it to normal size.
    system.restore(w);
    EXPECT_TRUE(system.find(w)->maximised) << "a maximised window comes back maximised";
    system.restore(w);
    EXPECT_FALSE(system.find(w)->maximised);
    system.maximise(w);
    // Unlike restore, this goes to normal size whatever the window was before.
    system.showNormal(w);
    EXPECT_FALSE(system.find(w)->maximised);

    const QList<Action> expected = { { "minimise", w, {} }, { "restore", w, {} },   { "maximise", w, {} },
                                     { "minimise", w, {} }, { "restore", w, {} },   { "restore", w, {} },
                                     { "maximise", w, {} }, { "showNormal", w, {} } };
    EXPECT_EQ(system.actions(), expected);
}

TEST(FakeWindowSystem, CloseQuitAndEndProgram)
{
    FakeWindowSystem system;
    // Marks process 1 as the shell itself, which is what makes endProgram() refuse the "halvorn3d"
    // window below.
    system.setOwnProcessId(1);
    const WindowId polite = system.addApplicationWindow("Polite", 30);
    const WindowId politeDialog = system.addApplicationWindow("Polite dialog", 30);
    const WindowId stubborn = system.addApplicationWindow("Stubborn", 31);
    const WindowId own = system.addApplicationWindow("halvorn3d", 1);
    const WindowId unknown = system.addApplicationWindow("No process", 0);
    // Set by process, not by window: close requests to windows of process 31 are ignored from here
    // on.
    system.ignoreCloseRequests(31);

    system.close(stubborn);
    EXPECT_TRUE(system.find(stubborn));
    system.close(politeDialog);
    EXPECT_FALSE(system.find(politeDialog));
    // Process 30 still has the window "Polite", so closing its dialog does not end it.
    EXPECT_TRUE(system.processExists(30));

    struct Case {
        WindowId window;
        int timeoutMs;
        EndResult result;
    };
    // The shell's own window, one with process number 0 and an unknown window are all errors. The
    // stubborn program ignores the request and is forced to end after its 1000 ms, while the
    // polite one closes by itself within them.
    const Case cases[] = {
        { own, 0, EndResult::Error },          { unknown, 0, EndResult::Error },
        { 0xdead, 0, EndResult::Error },       { stubborn, 1000, EndResult::ForcedEnd },
        { polite, 1000, EndResult::CleanEnd },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(system.endProgram(c.window, c.timeoutMs), c.result) << c.window;
        // Refused calls are recorded as well, with the timeout as text.
        EXPECT_EQ(system.actions().last(), (Action { "endProgram", c.window, { QString::number(c.timeoutMs) } }));
    }
    EXPECT_FALSE(system.processExists(30));
    EXPECT_FALSE(system.processExists(31));
    EXPECT_TRUE(system.find(own));

    const WindowId again = system.addApplicationWindow("Again", 40);
    // This program would have closed when asked, yet with no time to wait the result is still a
    // forced end.
    EXPECT_EQ(system.endProgram(again, 0), EndResult::ForcedEnd) << "0 ms never waits";
    const WindowId quitter = system.addApplicationWindow("Quitter", 41);
    system.ignoreCloseRequests(41);
    // Quitting removes the window even though its process ignores close requests.
    system.quit(quitter);
    EXPECT_FALSE(system.find(quitter));
}

TEST(FakeWindowSystem, TerminatesProcessesByNumber)
{
    FakeWindowSystem system;
    system.setOwnProcessId(1);
    // A process without windows can be ended as well; process 51 below exists only through its
    // window.
    system.addProcess(50);
    const WindowId w = system.addApplicationWindow("Of 51", 51);
    EXPECT_TRUE(system.terminateProcess(50));
    EXPECT_FALSE(system.processExists(50));
    EXPECT_TRUE(system.terminateProcess(51));
    EXPECT_FALSE(system.find(w)) << "its windows go with it";
    EXPECT_FALSE(system.terminateProcess(51)) << "already gone";
    EXPECT_FALSE(system.terminateProcess(1)) << "the shell itself";
}

TEST(FakeWindowSystem, PicturesAreReportedOnceUntilTakenAndGoWithTheirWindow)
{
    FakeWindowSystem system;
    const WindowId a = system.addApplicationWindow("A", 10);
    QList<WindowId> told;
    system.setWindowPictureChanged([&](WindowId w) { told << w; });
    QImage big(400, 300, QImage::Format_RGB32);
    big.fill(Qt::red);
    system.setWindowPicture(a, big);
    // Without a watch a new picture is neither reported nor handed out; watching has to come
    // first.
    EXPECT_TRUE(told.isEmpty()); // not watched yet
    EXPECT_TRUE(system.takeWindowPicture(a, { 256, 256 }).isNull());
    ASSERT_TRUE(system.watchWindowPicture(a));
    system.setWindowPicture(a, big);
    system.setWindowPicture(a, big);
    // Two pictures came in but one report was made: the next report waits until the picture is
    // taken.
    EXPECT_EQ(told, QList<WindowId> { a });                                       // once until taken
    // 400 by 300 must fit into 256 by 256, so the scale is 256 / 400 = 0.64 and the height becomes
    // 300 * 0.64 = 192.
    EXPECT_EQ(system.takeWindowPicture(a, { 256, 256 }).size(), QSize(256, 192)); // scaled in proportion
    system.minimise(a);
    // Minimising counts as a change of picture, and the earlier one has been taken, so a second
    // report arrives although there is nothing to show.
    EXPECT_EQ(told, (QList<WindowId> { a, a }));
    EXPECT_TRUE(system.takeWindowPicture(a, { 256, 256 }).isNull()); // off screen
    system.removeWindow(a);
    // Removing a window also ends its watch, and a window that is gone cannot be watched again.
    EXPECT_TRUE(system.watchedPictures().isEmpty());
    EXPECT_FALSE(system.watchWindowPicture(a));
}

TEST(FakeWindowSystem, PanelsPointerScreenAndShellVerbs)
{
    FakeWindowSystem system;
    system.addPanel(0x900, QRect(0, 994, 1280, 30));
    system.hidePanels();
    // The panel stays in the list while hidden; only its last field, hiddenByUs, changes.
    EXPECT_EQ(system.panels(), (QList<PanelInfo> { { 0x900, QRect(0, 994, 1280, 30), true } }));
    system.showPanels();
    EXPECT_FALSE(system.panels().first().hiddenByUs);

    const WindowId own = system.addApplicationWindow("halvorn3d", 1);
    system.makeDesktopWindow(own);
    EXPECT_EQ(system.find(own)->type, WindowType::Desktop);
    // A desktop window is also marked as a tool window.
    EXPECT_TRUE(system.find(own)->toolWindow);

    system.setScreenSize({ 1024, 768 });
    EXPECT_EQ(system.screenSize(), QSize(1024, 768));
    system.hidePointer();
    system.hidePointer();
    // Requests are counted, not merged into a single hidden state, so a repeated call can be
    // noticed.
    EXPECT_EQ(system.pointerHideRequests(), 2);

    system.clearActions();
    EXPECT_TRUE(system.openDocument("/home/user/My file.txt"));
    EXPECT_TRUE(system.startProgram({ "gimp", "--new-instance" }, "/tmp"));
    EXPECT_EQ(system.lastWorkingDirectory(), "/tmp");
    // An empty command fails but still appears in the record.
    EXPECT_FALSE(system.startProgram({}));
    system.setLaunchesFail(true);
    EXPECT_FALSE(system.openDocument("https://example.org/"));
    // Window 0 stands for actions that belong to no window. The folder given to startProgram() is
    // not among the recorded arguments, which is why it is checked through lastWorkingDirectory().
    const QList<Action> expected = { { "openDocument", 0, { "/home/user/My file.txt" } },
                                     { "startProgram", 0, { "gimp", "--new-instance" } },
                                     { "startProgram", 0, {} },
                                     { "openDocument", 0, { "https://example.org/" } } };
    EXPECT_EQ(system.actions(), expected);
}

} // namespace
