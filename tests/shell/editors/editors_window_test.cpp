// The editors in the real main window, reached as a user reaches them: the icon menu opened with
// the right button over an icon, its entries chosen with the keys, values typed into the windows,
// and the desktop kept over a restart. Frames of the view are written into the tests' output
// folder (editors_*.png) to be looked at.
#include "shell_fixture.h"

#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "shell/ui/desktops/desk_manager.h"
#include "shell/ui/editors/command_line.h"
#include "shell/ui/editors/icon_properties.h"
#include "shell/ui/editors/property_grid.h"
#include "shell/ui/editors/transform_editor.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <utility>

namespace {

const QStringList defaultSettings = { "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" };

struct EditorsShell : ShellFixture {
    TFormTR* formTR = nullptr;
    TFormU* formU = nullptr;

    // The main window with the editors, made as the main block makes them.
    halvorn3d::TForm1& startWithEditors()
    {
        const ShellWindows& made = startWithWindows();
        halvorn3d::TForm1& f = *form;
        formTR = made.TransformEditor();
        formU = made.IconProperties();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.Pointer().FirstFramePending(); }, 3000));
        return f;
    }
    // Ends the run as the main block does: the editors go before the main window.
    void stop()
    {
        formU = nullptr;
        formTR = nullptr;
        destroy();
    }
    ~EditorsShell() { stop(); }

    QPoint at(const QVector3D& world) const
    {
        return form->Model().ScnCamera->WorldToScreen(form->view->size(), world)->toPoint();
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(p), QPointF(form->view->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(form->view, &event);
    }
    void click(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, p, button, button);
        mouse(QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    }
    // Right-clicks the object and chooses the icon menu's entry with the arrow keys and Enter.
    void chooseFromIconMenu(engine::TGLBaseSceneObject* icon, const char* entry)
    {
        click(at(icon->AbsolutePosition()), Qt::RightButton);
        TPopupMenu* menu = form->iconMenu;
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000)) << "the icon menu did not open";
        TMenuItem* wanted = menu->FindItem(QLatin1String(entry));
        for (int step = 0; step < 20 && menu->activeAction() != wanted; ++step)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), wanted);
        QTest::keyClick(menu, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000)) << "the icon menu stays open";
    }
    // The frame on screen once the changes have been drawn and the picture holds still (two frames
    // a moment apart alike but for a trace: a hovered icon may turn); written out to be looked at.
    QImage frame(const char* name)
    {
        QImage image;
        (void)QTest::qWaitFor( // a picture that never settles is compared as it last was
            [&] {
                const QImage previous = std::exchange(image,
                                                      form->view->GrabFrame().convertToFormat(QImage::Format_RGB32));
                if (previous.isNull() || previous.size() != image.size())
                    return false;
                double changed = 0.;
                int samples = 0;
                for (int y = 0; y < image.height(); y += 4)
                    for (int x = 0; x < image.width(); x += 4) {
                        const QRgb p = image.pixel(x, y), q = previous.pixel(x, y);
                        changed += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                                   + std::abs(qBlue(p) - qBlue(q));
                        ++samples;
                    }
                return samples && changed / (3. * samples) < 0.5;
            },
            3000);
        image.save(QStringLiteral(HV_TEST_OUTPUT "/editors_%1.png").arg(QLatin1String(name)));
        return image;
    }
};

engine::TGLSphere* sphereIcon(halvorn3d::TForm1& form)
{
    for (engine::TGLBaseSceneObject* object : form.Model().SceneRoot()->children())
        if (object->Tag() == TagIcon && object->Hint() == QLatin1String("/home/u/notes.txt"))
            return dynamic_cast<engine::TGLSphere*>(object);
    return nullptr;
}

} // namespace

TEST(EditorsInTheWindow, TheInspectorGrowsAnIconTheTitleWindowRenamesItAndBothSurviveARestart)
{
    EditorsShell shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.startWithEditors();
    engine::TGLBaseSceneObject* created;
    {
        ScopedTitleCut cut(form.Model().Titles, true, 5);
        form.Model().Titles.colour = 0xFFFF00;
        created = form.Model().CreateIcon(0, "Notes", "/home/u/notes.txt", { 0.f, 0.4f, -4.f }, 0.4f);
    }
    auto* sphere = dynamic_cast<engine::TGLSphere*>(created);
    ASSERT_TRUE(sphere);
    // A point of the floor beside the icon that the grown icon covers.
    const QPoint beside = shell.at(sphere->Position() + QVector3D(0.6f, -0.2f, 0.f));
    // Hovered first, as the right click leaves it: lit, with the start panel down.
    shell.mouse(QEvent::MouseMove, shell.at(sphere->AbsolutePosition()), Qt::NoButton, Qt::NoButton);
    const QImage before = shell.frame("before");

    // "Icon Properties...": the radius typed into the inspector.
    shell.chooseFromIconMenu(sphere, "IconScale1");
    TFormU& window = *shell.formU;
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.Notebook1->ActivePage(), "Icon_scale");
    PropertyGrid* inspector = window.JVInspector1;
    ASSERT_TRUE(inspector);
    QTreeWidgetItem* radius = inspector->topLevelItem(0)->child(0);
    ASSERT_EQ(radius->text(0), "Radius");
    const QPoint value = inspector->visualRect(inspector->indexFromItem(radius, 1)).center();
    QTest::mouseClick(inspector->viewport(), Qt::LeftButton, {}, value);
    QTest::mouseDClick(inspector->viewport(), Qt::LeftButton, {}, value);
    auto* field = inspector->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(field) << "no field opened for the value";
    field->selectAll();
    QTest::keyClicks(field, "0.8");
    QTest::keyClick(field, Qt::Key_Return);
    // The view commits the value once the field has taken the key.
    EXPECT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(sphere->Radius(), 0.8f); }, 2000));
    EXPECT_FLOAT_EQ(sphere->Radius(), 0.8f);
    const QImage grown = shell.frame("radius");
    EXPECT_NE(before.pixel(beside), grown.pixel(beside)) << "the icon did not grow over the floor beside it";

    // "Icon Title...": a new title typed and "Change Title" pressed.
    window.hide();
    shell.chooseFromIconMenu(sphere, "IconTitle1");
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.Notebook1->ActivePage(), "Icon_title");
    EXPECT_EQ(window.Edit1->Text(), "Notes");
    const uint64_t texture = sphere->Material().Texture().Revision();
    window.Edit1->selectAll();
    QTest::keyClicks(window.Edit1, "Shopping");
    QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(form.Model().Records.GetTitle(sphere->Name()), "Shopping");
    EXPECT_GT(sphere->Material().Texture().Revision(), texture);
    shell.frame("title");
    shell.mouse(QEvent::MouseMove, shell.at(sphere->AbsolutePosition()), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(form.titleStrip->text(), "Shopping");

    // The exit saves the desktop; the next start brings both back.
    ASSERT_TRUE(form.FormClose());
    shell.stop();
    halvorn3d::TForm1& again = shell.startWithEditors();
    engine::TGLSphere* kept = sphereIcon(again);
    ASSERT_TRUE(kept);
    EXPECT_FLOAT_EQ(kept->Radius(), 0.8f);
    EXPECT_EQ(again.Model().Records.GetTitle(kept->Name()), "Shopping");
    EXPECT_EQ(again.Model().Records.GetMaxTitle(kept->Name()), 5);
    shell.frame("restarted");
}

TEST(EditorsInTheWindow, PickOnPressFromTheMainMenusEditorAndTheCommandLineTypedIn)
{
    EditorsShell shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.startWithEditors();
    engine::TGLBaseSceneObject* icon = form.Model().CreateIcon(1, "Box", "/tmp/box", { 1.f, 0.25f, -4.f }, 0.5f);

    TMenuItem* entry = form.mainMenu->FindItem("N3DCoordinatesEdior1");
    ASSERT_TRUE(entry);
    entry->trigger();
    TFormTR& editor = *shell.formTR;
    ASSERT_TRUE(editor.isVisible());
    editor.RxSpeedButton1->click();
    shell.click(shell.at(icon->AbsolutePosition()));
    EXPECT_EQ(editor.TransformTarget(), icon);
    EXPECT_EQ(editor.RxLabel1->Caption(), icon->Name());
    editor.Fields[1]->setValue(1.0);
    EXPECT_FLOAT_EQ(icon->Position().y(), 1.f);
    shell.frame("lifted");

    // A press on empty space (above the horizon) while waiting lets go.
    editor.RxSpeedButton1->click();
    shell.click(QPoint(form.view->width() / 2, 30));
    EXPECT_EQ(editor.TransformTarget(), nullptr);
    EXPECT_EQ(editor.RxLabel1->Caption(), "No Object Selected");

    // The command line, revealed from the settings panel's title field, takes a typed command.
    const SettingsPanelControls& panel = form.PanelControls();
    panel.floorTitle->SetText("reveal the prompt ok");
    QTest::keyClick(panel.floorTitle, Qt::Key_Return);
    ASSERT_TRUE(form.commandLinePanel->Visible());
    auto* commandLine = form.findChild<CommandLine*>();
    ASSERT_TRUE(commandLine);
    commandLine->Edit4->selectAll();
    QTest::keyClicks(commandLine->Edit4, "scene tree");
    QTest::keyClick(commandLine->Edit4, Qt::Key_Return);
    SceneTreeWindow* tree = commandLine->LastSceneTree();
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(commandLine->Edit4->Text(), "");
    tree->grab().save(QStringLiteral(HV_TEST_OUTPUT "/editors_scene_tree.png"));
    QTest::keyClicks(commandLine->Edit4, "-cl hide");
    QTest::keyClick(commandLine->Edit4, Qt::Key_Return);
    EXPECT_FALSE(form.commandLinePanel->Visible());

    // As a user finds it: the main menu's "3D Scene" entry, and F9 over the desktop; either way
    // the typing goes into its field.
    TMenuItem* menuEntry = form.mainMenu->FindItem("CommandLine1");
    ASSERT_TRUE(menuEntry);
    EXPECT_EQ(menuEntry->text(), "Command Line...\tF9");
    menuEntry->trigger();
    EXPECT_TRUE(form.commandLinePanel->Visible());
    EXPECT_EQ(form.focusWidget(), commandLine->Edit4);
    QTest::keyClicks(commandLine->Edit4, "-cl hide");
    QTest::keyClick(commandLine->Edit4, Qt::Key_Return);
    EXPECT_FALSE(form.commandLinePanel->Visible());
    QTest::keyClick(&form, Qt::Key_F9);
    EXPECT_TRUE(form.commandLinePanel->Visible());
    EXPECT_EQ(form.focusWidget(), commandLine->Edit4);
}
