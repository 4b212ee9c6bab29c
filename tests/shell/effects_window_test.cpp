// The settings panel's Effects tab in the main window: the handlers' rules and a desktop whose
// effects come back after a restart through the real files.
#include "engine/cadencer.h"
#include "engine/scene.h"
#include "engine/skydome.h"
#include "engine/viewer.h"
#include "example_desktop.h"
#include "shell/model/effects/scene_effects.h"
#include "shell/ui/effects/settings_panel.h"
#include "shell_fixture.h"

#include "common/atomic_file.h"
#include "common/errors.h"
#include "engine/camera.h"
#include "engine/shapes.h"
#include "engine/thor_fx.h"
#include "shell/ui/accessories/preferences.h"
#include "shell/ui/desktops/desk_manager.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

const QStringList defaultSettings = { "1=0", "2=-1", "3=0", "4=", "5=", "6=", "7=" };

// It returns void because a failed ASSERT_TRUE does a plain return. That leaves this helper alone,
// and the calling test runs on.
void writeGround(const ShellFixture& shell)
{
    QImage ground(16, 16, QImage::Format_RGB32);
    ground.fill(Qt::darkGreen);
    ASSERT_TRUE(ground.save(shell.file("Bottom.jpg")));
}

int starsOf(halvorn3d::TForm1& form)
{
    auto* sky = dynamic_cast<engine::TGLSkyDome*>(form.Effects().Sky());
    return sky ? sky->Stars().Count() : -1;
}

} // namespace

// The list's time of day is the sky's: chosen while the box is clear, it waits for the box and
// is not lost. Enter in the ground field builds the sky even with the box clear.
TEST(EffectsTab, TheTimeOfDayChosenWhileTheSkyIsOffIsTheOneTheSkyShows)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    writeGround(shell);
    halvorn3d::TForm1& form = shell.start(false);
    const SettingsPanelControls& c = form.PanelControls();

    c.timeOfDay->SetItemIndex(3);
    c.timeOfDay->OnChange();
    EXPECT_EQ(form.Effects().TimeOfDay, 3);
    EXPECT_EQ(form.Effects().Sky(), nullptr);
    c.skyAndGround->SetChecked(true);
    EXPECT_EQ(starsOf(form), 1024);
    EXPECT_EQ(form.view->Buffer().BackgroundColor, engine::TGLColor::fromRgb(0, 0, 128));
    c.skyAndGround->SetChecked(false);

    c.timeOfDay->SetItemIndex(1);
    c.timeOfDay->OnChange();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(c.groundPicture, &enter);
    EXPECT_NE(form.Effects().Sky(), nullptr);
    EXPECT_NE(form.Effects().Ground(), nullptr);
    EXPECT_FALSE(c.skyAndGround->Checked());
    // The view and the swatch take the noon horizon; removing the sky keeps that colour.
    EXPECT_EQ(form.view->Buffer().BackgroundColor, engine::TGLColor::fromRgb(255, 255, 255));
    form.Settings().RemoveSkyAndGround();
    EXPECT_EQ(form.view->Buffer().BackgroundColor, engine::TGLColor::fromRgb(255, 255, 255));
}

TEST(EffectsTab, OptionsPagesFollowTheButtonsAndRightPressesOnTickedBoxes)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    form.Desktopproperties1Click();
    const SettingsPanelControls& c = form.PanelControls();
    c.desktopTabs->SetActivePage(QStringLiteral("TabSheet5"));
    QCoreApplication::processEvents();
    EXPECT_EQ(c.optionsPages->ActivePage(), "none");
    EXPECT_FALSE(c.cancel->isVisible()); // no "Cancel" from the desktop menu

    QTest::mouseClick(c.optionsButtons[5], Qt::LeftButton); // the fire's options
    EXPECT_EQ(c.optionsPages->ActivePage(), "6");
    QTest::mousePress(c.skyAndGround, Qt::RightButton); // clear: nothing
    EXPECT_EQ(c.optionsPages->ActivePage(), "6");
    c.fog->SetChecked(true);
    QTest::mousePress(c.fog, Qt::RightButton);
    EXPECT_EQ(c.optionsPages->ActivePage(), "9");
    QTest::mouseClick(c.effectsColumn, Qt::LeftButton, {},
                      QPoint(c.effectsColumn->width() - 4, c.effectsColumn->height() - 4));
    EXPECT_EQ(c.optionsPages->ActivePage(), "none");
}

TEST(EffectsTab, SkyAtNightFireAndFogComeBackAfterARestart)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    writeGround(shell);
    {
        halvorn3d::TForm1& form = shell.start(false);
        const SettingsPanelControls& c = form.PanelControls();
        EXPECT_FALSE(form.frameClock->Enabled());
        c.skyAndGround->SetChecked(true);
        c.timeOfDay->SetItemIndex(3);
        c.timeOfDay->OnChange();
        c.fire->SetChecked(true);
        c.fog->SetChecked(true);
        c.fogDensity->SetPosition(300);
        EXPECT_EQ(starsOf(form), 1024);
        EXPECT_TRUE(form.frameClock->Enabled()); // the fire needs the clock
        form.close();
        shell.destroy();
    }
    halvorn3d::TForm1& again = shell.start(false);
    EXPECT_EQ(again.Effects().TimeOfDay, 3);
    EXPECT_EQ(starsOf(again), 1024);
    EXPECT_NE(again.Effects().Ground(), nullptr);
    ASSERT_NE(again.Effects().FireRing(), nullptr);
    EXPECT_EQ(again.Model().SceneRoot()->children().back(), again.Effects().FireRing());
    EXPECT_TRUE(again.view->Buffer().FogEnable);
    EXPECT_FLOAT_EQ(again.view->Buffer().FogEnvironment.FogColor.alpha, 0.1f);
    EXPECT_TRUE(again.frameClock->Enabled());
    EXPECT_EQ(again.view->Buffer().BackgroundColor, engine::TGLColor::fromRgb(0, 0, 128));
}

TEST(EffectsTab, RestoredFireworksFlyAndTheLightningReachesTheStartButton)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    {
        halvorn3d::TForm1& form = shell.start(false);
        const SettingsPanelControls& c = form.PanelControls();
        c.lightningSource->SetCaption(QStringLiteral("ThisComp"));
        c.enableThor->SetChecked(true);
        c.fireworks->SetChecked(true);
        form.close();
        shell.destroy();
    }
    halvorn3d::TForm1& form = shell.start(false);
    ASSERT_NE(form.Effects().Rocket(), nullptr);
    EXPECT_TRUE(form.frameClock->Enabled());
    for (int i = 0; i < 30; ++i)
        form.frameClock->Progress(1.0 / 60);
    EXPECT_GT(form.Effects().FireworksFX.ParticleCount(), 20);
    EXPECT_GT(form.Effects().Rocket()->Position().y(), 1.f);
    EXPECT_NE(form.Effects().ThorSource(), nullptr);
}

namespace {

// Drags a widget by the given point of it over the distance given, as the pointer would.
void dragBy(QWidget* handle, QPoint from, QPoint by)
{
    const QPoint start = handle->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, start, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &press);
    for (int step = 1; step <= 5; ++step) {
        const QPoint global = start + by * step / 5;
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &move);
    }
    const QPoint end = start + by;
    QMouseEvent release(QEvent::MouseButtonRelease, handle->mapFromGlobal(end), end, Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(handle, &release);
}

// Where the slider draws its knob at the position given.
QRect knobAt(TTrackBar* slider, int position)
{
    struct Open : QSlider {
        using QSlider::initStyleOption;
    };
    slider->SetPosition(position);
    QStyleOptionSlider option;
    static_cast<Open*>(static_cast<QSlider*>(slider))->initStyleOption(&option);
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

} // namespace

// The panel is moved aside by its caption to watch the fire while tuning it; closed and opened
// again it is where it was left, on the tab and the options page last used.
TEST(SettingsPanel, DraggedAsideItReopensWhereAndAsItWasLeft)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    const SettingsPanelControls& c = form.PanelControls();
    form.Desktopproperties1Click();
    EXPECT_EQ(c.optionsPages->ActivePage(), "none");
    c.desktopTabs->SetActivePage(QStringLiteral("TabSheet5"));
    c.fire->SetChecked(true);
    QTest::mouseClick(c.optionsButtons[5], Qt::LeftButton);
    ASSERT_EQ(c.optionsPages->ActivePage(), "6");

    QWidget* caption = c.panel->CaptionLabel();
    ASSERT_NE(caption, nullptr);
    const QPoint before = c.panel->pos();
    dragBy(caption, { 40, 8 }, { 400, -150 });
    const QPoint aside = c.panel->pos();
    EXPECT_EQ(aside, before + QPoint(400, -150));

    QTest::mouseClick(c.panel->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(c.panel->isVisible());
    form.Desktopproperties1Click();
    EXPECT_TRUE(c.panel->isVisible());
    EXPECT_EQ(c.panel->pos(), aside);
    EXPECT_EQ(c.desktopTabs->ActivePage(), "TabSheet5");
    EXPECT_EQ(c.optionsPages->ActivePage(), "6");
    // The new-icon page and back: still there.
    form.NewIcon1Click();
    form.PanelControls().cancel->OnClick();
    form.Desktopproperties1Click();
    EXPECT_EQ(c.panel->pos(), aside);
    EXPECT_EQ(c.optionsPages->ActivePage(), "6");
}

// Drawing the titles again (as OK in the preferences does, and their first apply at a start)
// leaves every object the transparent desktop covers as see-through as the slider says.
TEST(EffectsTab, TheTransparentDesktopHoldsAfterTheTitlesAreDrawnAgain)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    {
        halvorn3d::TForm1& form = shell.start(false);
        const SettingsPanelControls& c = form.PanelControls();
        c.transparentDesktop->SetChecked(true);
        c.transparency->SetPosition(30);
        form.close();
        shell.destroy();
    }
    halvorn3d::TForm1& form = shell.start(false);
    const PreferencesPort preferences = form.PreferencesCommands();
    preferences.refresh();
    preferences.refreshIconTitles();
    const auto allSeeThrough = [&](const QStringList& names) {
        for (const QString& name : names) {
            const engine::TGLBaseSceneObject* object = form.Model().FindObject(name);
            ASSERT_NE(object, nullptr) << name.toStdString();
            EXPECT_EQ(object->Material().BlendingMode(), engine::bmTransparency) << name.toStdString();
            EXPECT_FLOAT_EQ(object->Material().FrontProperties().Diffuse().alpha, 0.3f) << name.toStdString();
        }
    };
    allSeeThrough({ "ThisComp", "app_floor", "SButton", "SPanel", "OtherProcesses" });

    // Another desktop loaded through the desktop manager: its icons are see-through as well.
    WriteTextLines(shell.file("other"), exampleDesktop);
    const DesktopCommands desktops = form.DesktopManagerCommands();
    desktops.loadDesktop(shell.file("other"));
    desktops.applyLoadedSettings();
    QStringList icons;
    for (const engine::TGLBaseSceneObject* child : form.Model().SceneRoot()->children())
        if (child->Tag() == TagIcon)
            icons << child->Name();
    ASSERT_EQ(icons.size(), 2);
    allSeeThrough(icons << QStringLiteral("OtherProcesses"));
}

// What a control shows is what the scene does, after a change and after a restart.
TEST(EffectsTab, ControlsShowWhatTheSceneDoesAfterAChangeOrARestart)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    {
        halvorn3d::TForm1& form = shell.start(false);
        const SettingsPanelControls& c = form.PanelControls();
        // The background type's own fields, however the type is chosen.
        c.textureBackground->SetChecked(true);
        EXPECT_TRUE(c.floorPicture->isEnabled());
        EXPECT_FALSE(c.floorColour->isEnabled());
        // Antialiasing only with its box: a level chosen with the box clear is only chosen.
        c.antialiasing->SetChecked(true);
        c.antialiasing4x->SetChecked(true);
        EXPECT_EQ(form.view->Buffer().AntiAliasing, engine::aa4x);
        c.antialiasing->SetChecked(false);
        EXPECT_EQ(form.view->Buffer().AntiAliasing, engine::aaNone);
        c.antialiasing4xHQ->SetChecked(true);
        EXPECT_EQ(form.view->Buffer().AntiAliasing, engine::aaNone);
        c.antialiasing4x->SetChecked(true);
        // Fog at the slider's density from the tick on, and each step moves it by one step.
        c.fog->SetChecked(true);
        EXPECT_TRUE(form.view->Buffer().FogEnable);
        EXPECT_FLOAT_EQ(form.view->Buffer().FogEnvironment.FogColor.alpha, c.fogDensity->Position() / 3000.f);
        EXPECT_FLOAT_EQ(form.view->Buffer().FogEnvironment.FogColor.alpha, 0.05f); // as the view starts
        c.fogDensity->SetPosition(c.fogDensity->Position() + 1);
        EXPECT_FLOAT_EQ(form.view->Buffer().FogEnvironment.FogColor.alpha, 151 / 3000.f);
        form.close();
        shell.destroy();
    }
    halvorn3d::TForm1& form = shell.start(false);
    const SettingsPanelControls& c = form.PanelControls();
    EXPECT_TRUE(c.textureBackground->Checked());
    EXPECT_TRUE(c.floorPicture->isEnabled());
    EXPECT_FALSE(c.floorColour->isEnabled());
    EXPECT_FALSE(c.antialiasing->Checked());
    EXPECT_TRUE(c.antialiasing4x->Checked());
    EXPECT_EQ(form.view->Buffer().samples(), 0); // no antialiasing while its box is clear
    EXPECT_TRUE(c.fog->Checked());
    EXPECT_FLOAT_EQ(form.view->Buffer().FogEnvironment.FogColor.alpha, 151 / 3000.f);

    // The fireworks' slider: the knob at the top gives the most particles, at the bottom the fewest.
    c.fireworks->SetChecked(true);
    const int top = knobAt(c.fireworksParticles, c.fireworksParticles->minimum()).center().y();
    EXPECT_EQ(form.Effects().FireworksFX.MaxParticles(), (1000 - c.fireworksParticles->minimum()) * 5);
    const int bottom = knobAt(c.fireworksParticles, c.fireworksParticles->maximum()).center().y();
    EXPECT_LT(form.Effects().FireworksFX.MaxParticles(), 10);
    EXPECT_LT(top, bottom) << "the most particles are at the top";
}

// The lightning is an effect like the others: its box and options page show, either switch
// turns it on, and the bolt follows the start button as the start panel rises.
TEST(EffectsTab, LightingIsAnOrdinaryEffectThatFollowsTheStartButton)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    const SettingsPanelControls& c = form.PanelControls();
    form.Desktopproperties1Click();
    c.desktopTabs->SetActivePage(QStringLiteral("TabSheet5"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.lighting->isVisible());
    ASSERT_TRUE(c.optionsButtons[7]->isVisible());
    QTest::mouseClick(c.optionsButtons[7], Qt::LeftButton);
    EXPECT_EQ(c.optionsPages->ActivePage(), "8");
    EXPECT_TRUE(c.pickLightningSource->isVisible());
    EXPECT_TRUE(c.enableThor->isVisible());
    const QStringList boxes = [&] {
        QStringList seen;
        for (TCheckBox* box : c.EffectBoxes())
            if (box->isVisible())
                seen << box->text().section(u'.', 0, 0);
        return seen;
    }();
    EXPECT_EQ(boxes, QStringList({ "Transparent desktop", "Fireworks", "Antialiasing", "Fire", "Sky && Ground",
                                   "Lighting", "Fog", "Panorama" }));

    c.lightningSource->SetCaption(QStringLiteral("ThisComp"));
    c.lighting->SetChecked(true);
    EXPECT_TRUE(c.enableThor->Checked());
    ASSERT_NE(form.Effects().ThorSource(), nullptr);
    EXPECT_TRUE(form.frameClock->Enabled());
    engine::TGLBaseSceneObject* panel = form.Model().FindObject(QStringLiteral("SPanel"));
    engine::TGLBaseSceneObject* button = form.Model().FindObject(QStringLiteral("SButton"));
    for (float y : { 0.3f, 0.7f }) {
        panel->SetPosition(panel->Position().x(), y, panel->Position().z());
        form.frameClock->Progress(0.02);
        const auto* bolt = form.Effects().ThorSource()->FindEffect<engine::TGLBThorFX>();
        EXPECT_LT((bolt->Points().back() - button->AbsolutePosition()).length(), 1e-4f) << y;
    }
    c.enableThor->SetChecked(false);
    EXPECT_FALSE(c.lighting->Checked());
    EXPECT_EQ(form.Effects().ThorSource(), nullptr);

    // The help page tells how.
    const QStringList help =
        ReadTextLines(QStringLiteral(HV_PROGRAM_FOLDER "/Help/settings.htm")).value_or(QStringList());
    EXPECT_TRUE(help.join(u' ').contains(QLatin1String("<b>Lighting</b>")));
    EXPECT_TRUE(help.join(u' ').contains(QLatin1String("Pick the first object")));
}

// A background picture that exists but cannot be read is said so, by its name; the floor stays.
TEST(SettingsPanel, AnUnreadableBackgroundPictureIsReportedByItsName)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start(false);
    const SettingsPanelControls& c = form.PanelControls();
    const QString bad = shell.file("damaged floor.jpg");
    WriteTextLines(bad, { "no picture" });
    c.textureBackground->SetChecked(true);
    c.floorPicture->SetFileName(bad);
    const engine::TGLBaseSceneObject* floor = form.Model().FindObject(QStringLiteral("app_floor"));
    const QImage before = floor->Material().Texture().Image();
    try {
        c.applyBackground->OnClick();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().contains(bad)) << error.message().toStdString();
    }
    EXPECT_EQ(floor->Material().Texture().Image(), before);
}

// The panorama list shows the pictures' names; a click and "Use" take the file itself.
TEST(EffectsTab, ThePanoramaListShowsNamesAndUsesTheirFiles)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    ASSERT_TRUE(QDir(shell.folder()).mkpath(QStringLiteral("Panoramas")));
    QImage picture(32, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(shell.file("Panoramas/Beach.png")));
    ASSERT_TRUE(picture.save(shell.file("Panoramas/Mountains.jpg")));
    halvorn3d::TForm1& form = shell.start();
    const SettingsPanelControls& c = form.PanelControls();
    c.refreshPanoramas->OnClick();
    ASSERT_EQ(c.panoramas->count(), 2);
    EXPECT_EQ(c.panoramas->item(0)->text(), "Beach.png");
    EXPECT_EQ(c.panoramas->item(1)->text(), "Mountains.jpg");
    c.panoramas->SetItemIndex(1);
    c.panoramas->OnClick();
    EXPECT_EQ(c.panoramaName->Caption(), "Mountains.jpg");
    EXPECT_FALSE(c.panoramaPreview->Picture().isNull());
    c.usePanorama->OnClick();
    EXPECT_TRUE(c.panorama->Checked());
    EXPECT_NE(form.Effects().Panorama(), nullptr);
}

// The ground picker offers every picture Qt reads: the shipped ground is a JPEG.
TEST(EffectsTab, TheGroundPickerOffersThePicturesQtReads)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    QStringList filters;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            filters = dialog->nameFilters();
            seen = true;
            dialog->reject();
        }
    });
    poll.start(20);
    form.PanelControls().chooseGroundPicture->OnClick(); // returns when the dialog is rejected
    poll.stop();
    ASSERT_TRUE(seen);
    const QString all = filters.join(u' ');
    for (const char* pattern : { "*.jpg", "*.jpeg", "*.png", "*.bmp" })
        EXPECT_TRUE(all.contains(QLatin1String(pattern))) << pattern << " in " << all.toStdString();
}

// Every change of the floor keeps the whole start panel and its Start button on screen: widening
// it, deepening it while the panel stays before the eye, loading a desktop saved on another floor
// (its companion file sets the floor's fields), and Reset Desktop, which keeps the floor.
TEST(SettingsPanel, AWiderFloorKeepsTheStartButtonOnScreen)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    halvorn3d::TForm1& form = shell.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.view->width() > 100; }));
    const auto onScreen = [&](const char* name) {
        const auto* cube = dynamic_cast<const engine::TGLCube*>(form.Model().FindObject(QLatin1String(name)));
        const QVector3D c = cube->AbsolutePosition();
        for (float dx : { -0.5f, 0.5f })
            for (float dz : { -0.5f, 0.5f }) {
                const QVector3D corner(c.x() + dx * cube->Width(), c.y(), c.z() + dz * cube->Depth());
                const std::optional<QPointF> at = form.Model().ScnCamera->WorldToScreen(form.view->size(), corner);
                if (!at || !QRectF(QPointF(0, 0), QSizeF(form.view->size())).contains(*at))
                    return false;
            }
        return true;
    };
    const auto floor = [&](double width, double height) {
        return [&form, width, height] {
            form.PanelControls().floorWidth->SetValue(width);
            form.PanelControls().floorHeight->SetValue(height);
        };
    };
    // The shipped desktop as Reset Desktop finds it, without a companion file; and a desktop saved
    // on a floor 25 x 12.
    form.SaveDesktop(shell.file("default"));
    ASSERT_TRUE(QFile::remove(shell.file("defaultd")));
    floor(25.0, 12.0)();
    form.SaveDesktop(shell.file("wide"));

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        { "floor 14 x 8.8", floor(14.0, 8.8) },
        { "floor 25 x 8.8", floor(25.0, 8.8) },
        { "floor 25 x 12", floor(25.0, 12.0) },
        { "floor 7 x 8.8", floor(7.0, 8.8) },
        { "loaded, saved on a floor 25 x 12", [&] { form.LoadDesktop(shell.file("wide")); } },
        // What Reset Desktop does once the user said Yes.
        { "reset", [&] { form.LoadDesktop(shell.file("default"), true); } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_TRUE(onScreen("SButton"));
        EXPECT_TRUE(onScreen("SPanel"));
    }
    EXPECT_FLOAT_EQ(form.Model().PanelWidth, 25.f) << "the load set the floor and the reset kept it";
}
