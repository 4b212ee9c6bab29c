// The secondary windows made together over the main window: each owned by it and reached by its
// menu entries, and gone with nothing left behind whichever of the two goes first.
#include "shell_fixture.h"

#include "shell/ui/accessories/comp_inf.h"
#include "shell/ui/accessories/preferences.h"
#include "shell/ui/accessories/shutdown_dialog.h"
#include "shell/ui/accessories/web_browser.h"
#include "shell/ui/desktops/desk_manager.h"
#include "shell/ui/editors/anim_editor.h"
#include "shell/ui/editors/cam_edit.h"
#include "shell/ui/editors/icon_properties.h"
#include "shell/ui/editors/transform_editor.h"
#include "toolkit/nonvisual.h"

#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

const QStringList defaultSettings = { "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" };

// Every window ShellWindows makes, in the order it makes them.
std::vector<QWidget*> madeWindows(const ShellWindows& made)
{
    return { made.ErrorDialog(),     made.Preferences(),  made.ShutdownDialog(), made.TransformEditor(),
             made.AnimationEditor(), made.CameraEditor(), made.IconProperties(), made.DesktopManager(),
             made.WebBrowser(),      made.ComputerInfo() };
}

std::vector<QPointer<QWidget>> watch(const ShellWindows& made)
{
    std::vector<QPointer<QWidget>> watched;
    for (QWidget* window : madeWindows(made))
        watched.emplace_back(window);
    return watched;
}

int alive(const std::vector<QPointer<QWidget>>& watched)
{
    int n = 0;
    for (const QPointer<QWidget>& window : watched)
        n += !window.isNull();
    return n;
}

} // namespace

TEST(ShellWindows, EachIsOwnedByTheMainWindowInCreationOrderAndItsMenuEntryShowsIt)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    const ShellWindows& made = shell.startWithWindows();
    halvorn3d::TForm1& form = *shell.form;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Owned: separate windows above the main one, children of it in the order they were made
    // (the error dialog first, so that start-up errors find it).
    std::vector<QWidget*> owned;
    const std::vector<QWidget*> all = madeWindows(made);
    for (QObject* child : form.children())
        if (std::find(all.begin(), all.end(), child) != all.end())
            owned.push_back(static_cast<QWidget*>(child));
    EXPECT_EQ(owned, all);
    for (QWidget* window : all) {
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isWindow()) << window->objectName().toStdString();
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::Dialog)) << window->objectName().toStdString();
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
    }

    // Each menu entry opens the window it names.
    form.Model().MenuObject = form.Model().CreateIcon(1, "Alpha", "/tmp/alpha.txt", { 0.f, 0.25f, -4 }, 0.5f);
    const struct {
        TPopupMenu* menu;
        const char* entry;
        QWidget* window;
    } entries[] = {
        { form.mainMenu, "Halvorn3DPreferences1", made.Preferences() },
        { form.mainMenu, "Shutdowncomputerdialog1", made.ShutdownDialog() },
        { form.mainMenu, "N3DCoordinatesEdior1", made.TransformEditor() },
        { form.mainMenu, "AnimationEditor1", made.AnimationEditor() },
        { form.mainMenu, "CameraEditor1", made.CameraEditor() },
        { form.iconMenu, "IconScale1", made.IconProperties() },
        { form.mainMenu, "DesktopManager1", made.DesktopManager() },
        { form.mainMenu, "WebBrowser1", made.WebBrowser() },
        { form.otherProcessesMenu, "ComputerInfo1", made.ComputerInfo() },
    };
    for (const auto& entry : entries) {
        TMenuItem* item = entry.menu->FindItem(QLatin1String(entry.entry));
        ASSERT_NE(item, nullptr) << entry.entry;
        item->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return entry.window->isVisible(); }, 3000)) << entry.entry;
        entry.window->hide();
    }

    // An error of a handler reaches the error dialog; its "Continue" carries on.
    QString shown;
    QTimer::singleShot(0, [&] {
        if (QTest::qWaitFor([&] { return made.ErrorDialog()->isVisible(); }, 3000))
            shown = made.ErrorDialog()->Memo1->toPlainText();
        made.ErrorDialog()->Label3Click();
    });
    form.AppEvents1Exception(QStringLiteral("Something went wrong."));
    EXPECT_EQ(shown, "Something went wrong.");
    EXPECT_TRUE(form.isVisible());
}

TEST(ShellWindows, GoingBeforeTheMainWindowTheyLeaveItsEntriesReachingNothing)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    const std::vector<QPointer<QWidget>> watched = watch(shell.startWithWindows());
    halvorn3d::TForm1& form = *shell.form;
    ASSERT_EQ(alive(watched), 10);

    shell.errorDialog = nullptr;
    shell.shellWindows.reset();
    EXPECT_EQ(alive(watched), 0);
    // The entries that opened them do nothing now, and an error goes to the run log instead of
    // a dialog (which would wait for an answer).
    for (const char* entry : { "Halvorn3DPreferences1", "Shutdowncomputerdialog1", "N3DCoordinatesEdior1",
                               "AnimationEditor1", "CameraEditor1", "DesktopManager1", "WebBrowser1" })
        form.mainMenu->FindItem(QLatin1String(entry))->trigger();
    form.otherProcessesMenu->FindItem(QStringLiteral("ComputerInfo1"))->trigger();
    form.AppEvents1Exception(QStringLiteral("Nobody is told."));
    EXPECT_TRUE(form.isVisible());
    shell.destroy();
}

TEST(ShellWindows, TheMainWindowGoingFirstTakesThemWithItBeforeItsModel)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    ShellWindows& made = shell.startWithWindows();
    const std::vector<QPointer<QWidget>> watched = watch(made);
    ASSERT_FALSE(QFile::exists(shell.file("anim.dll")));

    shell.errorDialog = nullptr;
    shell.form.reset();
    EXPECT_EQ(alive(watched), 0);
    for (QWidget* window : madeWindows(made))
        EXPECT_EQ(window, nullptr);
    // The animation editor saved the model's animations as it went, while the model was whole.
    EXPECT_TRUE(QFile::exists(shell.file("anim.dll")));
    shell.shellWindows.reset();
}
