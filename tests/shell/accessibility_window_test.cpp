// The shell's windows as a screen reader finds them through Qt's accessibility interfaces: every
// control shown in any window has a name, the 3D view is one object named "Desktop", and the
// object under the highlight is announced by its title and kind.
#include "shell_fixture.h"

#include "engine/camera.h"
#include "engine/sceneobject.h"
#include "engine/viewer.h"
#include "platform/session_service.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/ui/accessories/comp_inf.h"
#include "shell/ui/accessories/preferences.h"
#include "shell/ui/accessories/shutdown_dialog.h"
#include "shell/ui/accessories/web_browser.h"
#include "shell/ui/desktops/desk_manager.h"
#include "shell/ui/editors/anim_editor.h"
#include "shell/ui/editors/cam_edit.h"
#include "shell/ui/editors/icon_properties.h"
#include "shell/ui/editors/transform_editor.h"
#include "toolkit/components.h"

#include "accessibility_support.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <vector>

namespace {

// Every window of the shell, made and owned as the main block makes them.
struct AllWindows {
    ShellFixture shell;
    halvorn3d::TForm1* form = nullptr;

    AllWindows()
    {
        shell.writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
        shell.startWithWindows();
        form = shell.form.get();
    }

    std::vector<QWidget*> windows() const
    {
        const ShellWindows& made = *shell.shellWindows;
        return { form,
                 made.ErrorDialog(),
                 made.Preferences(),
                 made.ShutdownDialog(),
                 made.TransformEditor(),
                 made.AnimationEditor(),
                 made.CameraEditor(),
                 made.IconProperties(),
                 made.DesktopManager(),
                 made.WebBrowser(),
                 made.ComputerInfo() };
    }
};

} // namespace

TEST(Accessibility, EveryShownControlOfEveryWindowHasAName)
{
    AllWindows all;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(all.form));
    all.form->PanelControls().panel->show(); // the main window's panel (a window of its own), as its menu shows it
    for (QWidget* window : all.windows()) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // Every window on screen, those the windows hold (panels, tool windows) included.
    int walked = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        ++walked;
        const QStringList unnamed = unnamedControlsOnEveryPage(window);
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
    }
    EXPECT_GT(walked, int(all.windows().size()));
}

TEST(Accessibility, TheViewIsOneObjectNamedDesktop)
{
    ShellFixture shell;
    halvorn3d::TForm1& form = shell.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(form.view);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(QAccessible::Name), "Desktop");
    EXPECT_TRUE(view->state().focusable);
    // Nothing inside it (the GL surface's holder) is met as a thing of its own: no control, no focus.
    for (int i = 0; i < view->childCount(); ++i) {
        QAccessibleInterface* inner = view->child(i);
        EXPECT_FALSE(isControlRole(inner->role())) << inner->role();
        EXPECT_FALSE(inner->state().focusable);
    }
}

namespace {

struct Told {
    QAccessible::Event type;
    QObject* object;
    QString description;
};
std::vector<Told>& told()
{
    static std::vector<Told> events;
    return events;
}
void keepEvent(QAccessibleEvent* event)
{
    QAccessibleInterface* accessible = event->accessibleInterface();
    told().push_back(
        { event->type(), event->object(), accessible ? accessible->text(QAccessible::Description) : QString() });
}

// Takes the accessibility events while it lives, in place of the AT-SPI bridge.
struct EventListener {
    QAccessible::UpdateHandler previous;
    EventListener() : previous(QAccessible::installUpdateHandler(keepEvent)) { told().clear(); }
    ~EventListener() { QAccessible::installUpdateHandler(previous); }
    // The descriptions the view was told, in order.
    static QStringList descriptionsOf(QObject* view)
    {
        QStringList result;
        for (const Told& event : told())
            if (event.object == view && event.type == QAccessible::DescriptionChanged)
                result << event.description;
        return result;
    }
};

} // namespace

TEST(Accessibility, TheHighlightedObjectIsAnnouncedByTitleAndKindEachTimeItChanges)
{
    ShellFixture shell;
    shell.writeSettings({ "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" });
    halvorn3d::TForm1& form = shell.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Pointer().FirstFramePending(); }, 5000));
    ASSERT_TRUE(QDir(shell.folder()).mkdir(QStringLiteral("Photos")));
    DesktopScene& model = form.Model();
    // Two icons that read alike: moving from one to the other is still announced.
    engine::TGLBaseSceneObject* first = model.CreateIcon(ShapeCube, "Photos", shell.folder() + "Photos",
                                                         { -1.5f, 0.25f, -3 }, 0.5f);
    engine::TGLBaseSceneObject* second = model.CreateIcon(ShapeCube, "Photos", shell.folder() + "Photos",
                                                          { 1.5f, 0.25f, -3 }, 0.5f);
    ASSERT_TRUE(first && second);
    auto at = [&](engine::TGLBaseSceneObject* object) {
        return model.ScnCamera->WorldToScreen(form.view->size(), object->AbsolutePosition())->toPoint();
    };
    auto moveTo = [&](QPoint p) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(form.view->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(form.view, &event);
    };

    // The view's own words, as a screen reader asks for them.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(form.view);
    moveTo(at(first));
    ASSERT_EQ(model.HoverObject, first);
    EXPECT_EQ(view->text(QAccessible::Description), "Photos, folder");
    moveTo(QPoint(2, form.view->height() / 2));
    EXPECT_EQ(view->text(QAccessible::Description), "");
    EXPECT_EQ(view->text(QAccessible::Name), "Desktop");

    // The events, which Qt sends only while assistive technology listens.
    if (!qEnvironmentVariableIsSet("HV_A11Y_BUS") && !QAccessible::isActive())
        GTEST_SKIP() << "no AT-SPI bus: run under scripts/with_a11y_bus.sh";
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
        << "AT-SPI is on, but Qt's accessibility did not become active";
    EventListener listener;
    moveTo(at(first));
    ASSERT_EQ(model.HoverObject, first);
    moveTo(at(first) + QPoint(1, 0)); // the same icon: nothing new to say
    moveTo(at(second));
    ASSERT_EQ(model.HoverObject, second);
    moveTo(QPoint(2, form.view->height() / 2)); // off every object
    EXPECT_EQ(EventListener::descriptionsOf(form.view), QStringList({ "Photos, folder", "Photos, folder", "" }));
}
