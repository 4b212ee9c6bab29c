// The settings panel's Effects tab in the main window: the handlers' rules and a desktop whose
// effects come back after a restart through the real files.
#include "engine/cadencer.h"
#include "engine/scene.h"
#include "engine/skydome.h"
#include "engine/viewer.h"
#include "shell/effects/scene_effects.h"
#include "shell_fixture.h"

#include <QImage>
#include <QKeyEvent>
#include <QTest>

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

// The result -1 means there is no sky dome, which keeps it apart from a dome with 0 stars. The
// cast of a null Sky() gives null, so it may be asked before a sky exists.
int starsOf(TForm1& form)
{
    auto* sky = dynamic_cast<engine::TGLSkyDome*>(form.Effects().Sky());
    return sky ? sky->Stars().Count() : -1;
}

} // namespace

TEST(EffectsTab, TimeOfDayWaitsForTheSkyBoxButEnterInTheGroundFieldBuildsIt)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    writeGround(shell);
    TForm1& form = shell.start(false);
    const SettingsPanelControls& c = form.PanelControls();

    c.ComboBox1->SetItemIndex(3);
    // Index 3 is chosen while no sky exists, so the handler leaves TimeOfDay at 1. In the restart
    // test below, the same choice after ticking CheckBox18 gives 3.
    form.ComboBox1Change();
    EXPECT_EQ(form.Effects().TimeOfDay, 1);
    EXPECT_EQ(form.Effects().Sky(), nullptr);

    // sendEvent delivers at once and takes no ownership, so the event can live on the stack and
    // the checks can follow without a wait.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(c.Edit5, &enter);
    EXPECT_NE(form.Effects().Sky(), nullptr);
    EXPECT_NE(form.Effects().Ground(), nullptr);
    // Enter builds the sky without ticking the box, so a clear box does not prove that there is no
    // sky.
    EXPECT_FALSE(c.CheckBox18->Checked());
    // The view and the swatch take the noon horizon; removing the sky keeps that colour.
    EXPECT_EQ(form.Scn->Buffer().BackgroundColor, engine::TGLColor::fromRgb(255, 255, 255));
    form.RemoveSkyAndGround();
    EXPECT_EQ(form.Scn->Buffer().BackgroundColor, engine::TGLColor::fromRgb(255, 255, 255));
}

TEST(EffectsTab, OptionsPagesFollowTheButtonsAndRightPressesOnTickedBoxes)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    TForm1& form = shell.start();
    form.Desktopproperties1Click();
    const SettingsPanelControls& c = form.PanelControls();
    c.PageControl2->SetActivePage(QStringLiteral("TabSheet5"));
    QCoreApplication::processEvents();
    EXPECT_EQ(c.Notebook2->ActivePage(), "none");
    EXPECT_FALSE(form.JvSpeedButton2->isVisible()); // no "Cancel" from the desktop menu

    // The array counts from 0 and the pages from 1, so button 5 opens page "6".
    QTest::mouseClick(c.OptionsButtons[5], Qt::LeftButton); // the fire's options
    EXPECT_EQ(c.Notebook2->ActivePage(), "6");
    QTest::mousePress(c.CheckBox18, Qt::RightButton); // clear: nothing
    EXPECT_EQ(c.Notebook2->ActivePage(), "6");
    c.CheckBox20->SetChecked(true);
    QTest::mousePress(c.CheckBox20, Qt::RightButton);
    EXPECT_EQ(c.Notebook2->ActivePage(), "9");
    // The point lies four pixels in from the lower right corner. Without a point, QTest would
    // click the middle of the box.
    QTest::mouseClick(c.GroupBox5, Qt::LeftButton, {}, QPoint(c.GroupBox5->width() - 4, c.GroupBox5->height() - 4));
    EXPECT_EQ(c.Notebook2->ActivePage(), "none");
}

TEST(EffectsTab, SkyAtNightFireAndFogComeBackAfterARestart)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    writeGround(shell);
    {
        // The inner block keeps this reference from being used after destroy() has ended the
        // window.
        TForm1& form = shell.start(false);
        const SettingsPanelControls& c = form.PanelControls();
        EXPECT_FALSE(form.GLCadencer1->Enabled());
        c.CheckBox18->SetChecked(true);
        c.ComboBox1->SetItemIndex(3);
        form.ComboBox1Change();
        c.CheckBox17->SetChecked(true);
        c.CheckBox20->SetChecked(true);
        c.TrackBar6->SetPosition(300);
        EXPECT_EQ(starsOf(form), 1024);
        EXPECT_TRUE(form.GLCadencer1->Enabled()); // the fire needs the clock
        form.close();
        shell.destroy();
    }
    // The same fixture keeps its folder, so this second start reads what the first run wrote.
    TForm1& again = shell.start(false);
    EXPECT_EQ(again.Effects().TimeOfDay, 3);
    EXPECT_EQ(starsOf(again), 1024);
    EXPECT_NE(again.Effects().Ground(), nullptr);
    ASSERT_NE(again.Effects().FireRing(), nullptr);
    EXPECT_EQ(again.Model().SceneRoot()->children().back(), again.Effects().FireRing());
    EXPECT_TRUE(again.Scn->Buffer().FogEnable);
    EXPECT_FLOAT_EQ(again.Scn->Buffer().FogEnvironment.FogColor.alpha, 0.1f);
    EXPECT_TRUE(again.GLCadencer1->Enabled());
    EXPECT_EQ(again.Scn->Buffer().BackgroundColor, engine::TGLColor::fromRgb(0, 0, 128));
}

TEST(EffectsTab, RestoredFireworksFlyAndTheLightningReachesTheStartButton)
{
    ShellFixture shell;
    shell.writeSettings(defaultSettings);
    {
        TForm1& form = shell.start(false);
        const SettingsPanelControls& c = form.PanelControls();
        c.RxLabel1->SetCaption(QStringLiteral("ThisComp"));
        c.CheckBox24->SetChecked(true);
        c.CheckBox13->SetChecked(true);
        form.close();
        shell.destroy();
    }
    TForm1& form = shell.start(false);
    ASSERT_NE(form.Effects().Rocket(), nullptr);
    EXPECT_TRUE(form.GLCadencer1->Enabled());
    // Thirty steps of 1/60 s advance the effects by half a second of their own time, without
    // waiting for the real clock.
    for (int i = 0; i < 30; ++i)
        form.GLCadencer1->Progress(1.0 / 60);
    EXPECT_GT(form.FireFX->ParticleCount(), 20);
    EXPECT_GT(form.Effects().Rocket()->Position().y(), 3.f);
    EXPECT_NE(form.Effects().ThorSource(), nullptr);
}
