/*
 * Turns what the user does on the settings panel into calls on the desktop model, the effects and
 * the main window. Handlers are installed once, at construction; when one runs it reads the
 * controls afresh, so the controls hold the settings and no copy is kept here. The view
 * background, antialiasing and fog go to both views of the port, so the two agree. Handlers that
 * start or stop something animated finish by working out again whether the frame clock must run.
 * OK acts by the page that is open when it is pressed.
 */
#include "shell/ui/effects/settings_panel.h"

#include "common/errors.h"
#include "engine/scene.h"
#include "engine/viewer.h"
#include "shell/model/effects/scene_effects.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/scene_names.h"
#include "shell/model/tasks/task_cubes.h"
#include "shell/ui/effects/settings_panel_controls.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <algorithm>

namespace {

// Goes through QColor, which splits the packed TColor into channels from 0 to 1. Teal, 0x808000,
// has no red and 128 of 255 in green and blue, so it gives about { 0, 0.502, 0.502, 1 }. A TColor
// brings no opacity here, so alpha is fixed at 1.
engine::TGLColor viewColour(TColor colour)
{
    const QColor c = ColorToQColor(colour);
    return { float(c.redF()), float(c.greenF()), float(c.blueF()), 1.f };
}

// The panorama list shows names; each entry keeps its file's whole path.
QString panoramaFile(const QListWidgetItem* item)
{
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace

// The controls are held by reference and the handlers capture this, so the object must stay at one
// address and no control may fire after it is gone.
SettingsPanel::SettingsPanel(const SettingsPanelControls& controls, DesktopScene& model, SceneEffects& effects,
                             SettingsPanelPort port)
    : m_controls(controls), m_model(model), m_effects(effects), m_port(std::move(port))
{
    wire();
}

// An assignment takes over the control's handler. The two background type buttons already have
// theirs from the code that builds the controls, which switches their fields on and off, so they
// must not be assigned again here.
void SettingsPanel::wire()
{
    const SettingsPanelControls& c = m_controls;
    c.floorColour->OnClick = [this] {
        if (chooseColour(m_controls.floorColour))
            ApplyDesktopBackground();
    };
    // A picture and its title are filled in first and applied together by this button, while a
    // colour is applied as soon as it is picked.
    c.applyBackground->OnClick = [this] {
        if (m_controls.textureBackground->Checked())
            ApplyDesktopBackground();
    };
    OnEnterKey(c.floorTitle, [this] { floorTitleEntered(); });
    c.floorWidth->OnChange = [this] { floorWidthChanged(); };
    c.floorHeight->OnChange = [this] { floorHeightChanged(); };
    c.viewBackgroundColour->OnClick = [this] {
        if (chooseColour(m_controls.viewBackgroundColour))
            for (engine::TGLSceneViewer* view : m_port.views())
                view->SetBackgroundColor(viewColour(m_controls.viewBackgroundColour->Color()));
    };
    // Only the swatch changes at this point; it is also where the chosen colour is kept.
    c.taskCubeColour->OnClick = [this] { chooseColour(m_controls.taskCubeColour); };
    c.smoothPanelMovement->OnClick = [this] {
        m_model.SmoothPanelMovement = m_controls.smoothPanelMovement->Checked();
    };
    c.otherProcessesColour->OnClick = [this] { chooseOtherProcessesColour(); };

    c.transparentDesktop->OnClick = [this] {
        m_effects.SetDesktopTransparency(m_controls.transparentDesktop->Checked(), m_effects.Transparency);
    };
    c.transparency->OnChange = [this] {
        if (!m_controls.transparentDesktop->Checked())
            return;
        // The slider runs from 0 to 100 and the effect takes a fraction: position 50 gives 0.5.
        m_effects.Transparency = float(m_controls.transparency->Position()) / 100.f;
        m_effects.SetDesktopTransparency(true, m_effects.Transparency);
    };
    c.fireworks->OnClick = [this] {
        m_effects.SetFireworks(m_controls.fireworks->Checked());
        m_effects.SetFireworksParticles(m_controls.fireworksParticles->Position()); // from the first flight
        // Fireworks fly only while the clock runs: ticking the box must start it.
        UpdateFrameClock();
    };
    c.fireworksParticles->OnChange = [this] {
        m_effects.SetFireworksParticles(m_controls.fireworksParticles->Position());
    };
    c.antialiasing->OnClick = [this] { applyAntialiasing(); };
    // A level is used while the box is ticked: choosing one (or restoring it) with the box clear
    // only chooses it.
    for (TRadioButton* level :
         { c.antialiasingNone, c.antialiasing2x, c.antialiasing4x, c.antialiasing2xHQ, c.antialiasing4xHQ })
        level->OnClick = [this] { applyAntialiasing(); };
    c.fire->OnClick = [this] { switchFire(); };
    for (TTrackBar* slider : { c.fireParticles, c.fireParticleLife, c.fireMaxParticles })
        slider->OnChange = [this] { applyFireSliders(); };
    c.skyAndGround->OnClick = [this] { switchSkyAndGround(); };
    c.timeOfDay->OnChange = [this] { timeOfDayChanged(); };
    OnEnterKey(c.groundPicture, [this] {
        RemoveSkyAndGround();
        BuildSkyAndGround();
    });
    c.chooseGroundPicture->OnClick = [this] { chooseGroundPicture(); };
    // The Lighting box and "Enable Thor" on its options page are one switch: either shows the
    // other's state, and the lightning follows.
    c.lighting->OnClick = [this] {
        m_controls.enableThor->SetChecked(m_controls.lighting->Checked()); // switches on a change
    };
    c.enableThor->OnClick = [this] { SwitchLightning(); };
    c.fog->OnClick = [this] { switchFog(); };
    c.fogDensity->OnChange = [this] { fogDensityChanged(); };
    c.lensFlare->OnClick = [this] { UpdateFrameClock(); };
    c.panorama->OnClick = [this] { SwitchPanorama(); };
    c.refreshPanoramas->OnClick = [this] { RefreshPanoramas(); };
    c.usePanorama->OnClick = [this] { usePanorama(); };
    c.panoramas->OnClick = [this] { panoramaChosen(); };

    c.ok->OnClick = [this] { Ok(); };
    c.cancel->OnClick = [this] { Cancel(); };
}

// Runs the colour dialog over a swatch; true when the user chose a colour, which the swatch takes.
bool SettingsPanel::chooseColour(TPanel* swatch)
{
    const QColor chosen = QColorDialog::getColor(ColorToQColor(swatch->Color()), m_port.dialogParent);
    // A cancelled dialog returns an invalid colour. The swatch then keeps its own, and the false
    // result lets callers skip their update.
    if (!chosen.isValid())
        return false;
    swatch->SetColor(QColorToColor(chosen));
    return true;
}

// ---- Showing and closing the panel ---------------------------------------------------------------

void SettingsPanel::ShowDesktopProperties()
{
    m_model.MenuObject = nullptr;
    m_model.HoverObject = nullptr;
    ShowDesktopSettings();
    // ShowDesktopSettings leaves Cancel as it finds it and ShowNewIcon turns it on, so it has to
    // be hidden here on every call.
    m_controls.cancel->SetVisible(false);
}

void SettingsPanel::ShowDesktopSettings()
{
    const SettingsPanelControls& c = m_controls;
    c.panel->SetVisible(true);
    c.panel->raise();
    if (engine::TGLBaseSceneObject* floor = m_model.FindObject(SceneName::Floor)) {
        // The size is copied before either field is set. Should setting the width run its change
        // handler, the height shown is still the one the floor had on entry.
        const engine::TGLAabb extent = floor->LocalExtent();
        const QVector3D size = extent.size();
        c.floorWidth->SetValue(size.x());
        c.floorHeight->SetValue(size.y());
    }
    // One view is enough to read from, because background colours are set on both views together.
    const engine::TGLColor bg = m_port.views()[0]->Buffer().BackgroundColor;
    c.viewBackgroundColour->SetColor(QColorToColor(QColor::fromRgbF(bg.red, bg.green, bg.blue)));
    c.panel->SetCaptionText(QStringLiteral("Desktop Settings"));
    // Ok() compares the active page with this very name to decide what to apply, so the two
    // strings must change together.
    c.pages->SetActivePage(QStringLiteral("DeskSett"));
}

// Title, file and colour are not reset, so the page opens with what its fields last held.
void SettingsPanel::ShowNewIcon()
{
    const SettingsPanelControls& c = m_controls;
    c.panel->SetCaptionText(QStringLiteral("New Icon"));
    c.panel->SetVisible(true);
    c.panel->raise();
    c.pages->SetActivePage(QStringLiteral("newicon"));
    c.cancel->SetVisible(true);
}

// Hiding the panel comes last: an exception from an earlier step leaves it open with the entries
// still in place. The two page tests exclude each other, and on any other page only the steps
// common to both run.
void SettingsPanel::Ok()
{
    const SettingsPanelControls& c = m_controls;
    m_port.applyLoadedSettings();
    m_model.ForgetPointerObjects();
    if (c.pages->ActivePage() == QLatin1String("newicon"))
        m_model.CreateNewIcon(c.newIconTitle->Text(), c.newIconFile->FileName(), c.newIconColour->Color());
    m_port.restoreBrowser();
    if (c.pages->ActivePage() == QLatin1String("DeskSett"))
        ApplyDesktopBackground();
    m_port.refreshTasks();
    c.panel->SetVisible(false);
}

void SettingsPanel::Cancel()
{
    // A New Icon page opened from the browser minimised it; cancelling brings it back too.
    m_port.restoreBrowser();
    // Nothing is rolled back. Settings that took effect as their controls were used stay in
    // effect; only what waits for OK is left undone.
    m_controls.panel->SetVisible(false);
}

// ---- The floor, the swatches, the frame clock ------------------------------------------------------

void SettingsPanel::ApplyDesktopBackground()
{
    const SettingsPanelControls& c = m_controls;
    engine::TGLBaseSceneObject* floor = m_model.FindObject(SceneName::Floor);
    // Without a floor in the scene there is nothing to paint, and the call does nothing.
    if (!floor)
        return;
    if (c.colourBackground->Checked()) {
        floor->Material().FrontProperties().SetDiffuse(viewColour(c.floorColour->Color()));
        // The texture is switched off along with setting the colour, or a picture applied earlier
        // would stay on the floor.
        floor->Material().Texture().SetEnabled(false);
    }
    if (c.textureBackground->Checked()) {
        const QString picture = c.floorPicture->FileName();
        // A missing file, or an empty name, leaves the floor exactly as it was, including a
        // texture it already has.
        if (!QFileInfo(picture).exists())
            return;
        CheckPictureFile(picture); // the titles would leave the floor plain without a word
        m_model.MakeTitleTexture(floor, c.floorTitle->Text(), picture);
        // Enabled only once the new texture has been made, so a failure before this line does not
        // switch on a texture that was off.
        floor->Material().Texture().SetEnabled(true);
    }
}

void SettingsPanel::ApplyGroundTexture()
{
    m_effects.LoadGroundPicture(m_controls.groundPicture->Text());
    m_port.buildOtherProcesses();
}

void SettingsPanel::floorTitleEntered()
{
    // An ordinary title ends here: Enter does not apply it, the Apply button or OK does. The match
    // is on the whole text, capitals included.
    if (m_controls.floorTitle->Text() != QLatin1String("reveal the prompt ok"))
        return;
    // Cleared first, so that the phrase cannot end up as the floor's title.
    m_controls.floorTitle->SetText(QString());
    m_port.showCommandLine();
}

void SettingsPanel::floorWidthChanged()
{
    SetFloorWidth(m_model, float(m_controls.floorWidth->Value())); // the view fitted to the wider panel too
}

void SettingsPanel::floorHeightChanged()
{
    SetFloorHeight(m_model, float(m_controls.floorHeight->Value())); // the view follows the panel's move
}

void SettingsPanel::chooseOtherProcessesColour()
{
    if (!chooseColour(m_controls.otherProcessesColour))
        return;
    // The cube is rebuilt in the model's colour, so the model must have the new one before the
    // call below.
    m_model.OtherProcessesColour = m_controls.otherProcessesColour->Color();
    m_port.buildOtherProcesses();
}

// Decides from the whole state rather than from the box that changed, so it must be called after
// the boxes have their final values. Suppose Fire is unticked while icons still rotate: even if
// FrameClockNeeded answers false, rotations is true and the clock goes on. With ReduceMotion set,
// rotations is false whatever animations exist.
void SettingsPanel::UpdateFrameClock()
{
    const SettingsPanelControls& c = m_controls;
    FrameClockBoxes boxes;
    boxes.fireworks = c.fireworks->Checked();
    boxes.fire = c.fire->Checked();
    // The Lighting box and "Enable Thor" go together; either one counts.
    boxes.lighting = c.lighting->Checked() || c.enableThor->Checked();
    boxes.lensFlare = c.lensFlare->Checked();
    boxes.reduceMotion = m_model.ReduceMotion;
    boxes.animation1 = m_model.CameraAnimation == 1;
    boxes.animation2 = m_model.CameraAnimation == 2;
    const bool rotations = !m_model.ReduceMotion && m_model.Animations.HasRotationAnimations();
    m_port.runFrameClock(SceneEffects::FrameClockNeeded(boxes) || rotations);
}

// ---- Effects ------------------------------------------------------------------------------------

void SettingsPanel::applyAntialiasing()
{
    const SettingsPanelControls& c = m_controls;
    // Stays aaNone when the box is clear, and also when the box is ticked but "None" or no level
    // is chosen.
    engine::TGLAntiAliasing level = engine::aaNone;
    if (c.antialiasing->Checked()) {
        if (c.antialiasing2x->Checked())
            level = engine::aa2x;
        else if (c.antialiasing4x->Checked())
            level = engine::aa4x;
        else if (c.antialiasing2xHQ->Checked())
            level = engine::aa2xHQ;
        else if (c.antialiasing4xHQ->Checked())
            level = engine::aa4xHQ;
    }
    for (engine::TGLSceneViewer* view : m_port.views())
        view->SetAntiAliasing(level);
}

namespace {

// Reads the three sliders as one set, so moving any of them sends the other two along at their
// present positions.
FireSliders fireSlidersOf(const SettingsPanelControls& c)
{
    FireSliders sliders;
    sliders.particles = c.fireParticles->Position();
    sliders.life = c.fireParticleLife->Position();
    sliders.maxParticles = c.fireMaxParticles->Position();
    return sliders;
}

} // namespace

void SettingsPanel::switchFire()
{
    // The slider values go with the switch, so a fire that is lit has the settings shown without
    // waiting for a slider to move.
    m_effects.SwitchFire(m_controls.fire->Checked(), fireSlidersOf(m_controls));
    UpdateFrameClock();
}

void SettingsPanel::applyFireSliders()
{
    m_effects.ApplyFireSliders(fireSlidersOf(m_controls));
}

void SettingsPanel::BuildSkyAndGround()
{
    // The time comes from the effects object and not from the list, which is why timeOfDayChanged
    // stores the choice before it calls this.
    const engine::TGLColor horizon = SkyAt(m_effects.TimeOfDay).horizon;
    // The view takes the horizon's colour also when the ground's picture fails: the sky is there.
    struct Background {
        SettingsPanel* panel;
        engine::TGLColor colour;
        // Runs as the function is left, by return or by an exception from the build below, hence
        // the declaration before that call. A destructor is noexcept by default, so an exception
        // escaping from these calls would end the program.
        ~Background()
        {
            for (engine::TGLSceneViewer* view : panel->m_port.views())
                view->SetBackgroundColor(colour);
            panel->m_controls.viewBackgroundColour->SetColor(
                QColorToColor(QColor::fromRgbF(colour.red, colour.green, colour.blue)));
        }
    } background { this, horizon };
    m_effects.BuildSkyAndGround(m_effects.TimeOfDay, m_controls.groundPicture->Text(), m_port.programFolder);
}

void SettingsPanel::RemoveSkyAndGround()
{
    m_effects.RemoveSkyAndGround();
    for (engine::TGLSceneViewer* view : m_port.views())
        view->SetBackgroundColor(viewColour(m_controls.viewBackgroundColour->Color()));
}

void SettingsPanel::switchSkyAndGround()
{
    if (m_controls.skyAndGround->Checked())
        BuildSkyAndGround();
    else
        RemoveSkyAndGround();
}

// The index is limited to 0..3, so -1, a list with nothing chosen, becomes 0, its first entry.
void SettingsPanel::timeOfDayChanged()
{
    // Kept also while the box is clear: ticking it later shows the time the list says.
    m_effects.TimeOfDay = std::clamp(m_controls.timeOfDay->ItemIndex(), 0, 3);
    if (m_controls.skyAndGround->Checked())
        BuildSkyAndGround();
}

void SettingsPanel::chooseGroundPicture()
{
    const QString file = QFileDialog::getOpenFileName(m_port.dialogParent, QString(), m_controls.groundPicture->Text(),
                                                      ToQtFileFilter(PictureFileFilter()));
    // An empty name means the dialog was cancelled; field and ground stay as they are.
    if (file.isEmpty())
        return;
    m_controls.groundPicture->SetText(file);
    // Setting the text is not a press of Enter, so the field's own handler does not run and the
    // picture is loaded here. The sky is not rebuilt.
    m_effects.LoadGroundPicture(file);
}

// "Enable Thor" leads and the Lighting box is brought into line. If that changes the Lighting box,
// its handler sets "Enable Thor" to the value it already has, and the exchange ends there.
void SettingsPanel::SwitchLightning()
{
    const SettingsPanelControls& c = m_controls;
    const bool on = c.enableThor->Checked();
    c.lighting->SetChecked(on);
    // The second end is the Start button at every switch, whatever the label held before. It must
    // be set before the next call, which reads the name back from the label.
    c.lightningTarget->SetCaption(SceneName::StartButton);
    m_effects.SwitchThor(on, c.lightningSource->Caption(), c.lightningTarget->Caption());
    UpdateFrameClock();
}

void SettingsPanel::switchFog()
{
    // Density is written whether fog goes on or off. It travels in the alpha of the fog colour,
    // and InvalidateAll has the view drawn again with it.
    for (engine::TGLSceneViewer* view : m_port.views()) {
        view->SetFogEnable(m_controls.fog->Checked());
        view->Buffer().FogEnvironment.FogColor.alpha = FogDensityAt(m_controls.fogDensity->Position());
        view->InvalidateAll();
    }
}

void SettingsPanel::fogDensityChanged()
{
    // A move of the slider with fog off is not lost: switchFog reads the position when the box is
    // ticked.
    if (!m_controls.fog->Checked())
        return;
    for (engine::TGLSceneViewer* view : m_port.views()) {
        view->Buffer().FogEnvironment.FogColor.alpha = FogDensityAt(m_controls.fogDensity->Position());
        view->InvalidateAll();
    }
}

// ---- Panoramas ----------------------------------------------------------------------------------

void SettingsPanel::SwitchPanorama()
{
    if (!m_controls.panorama->Checked()) {
        m_effects.RemovePanorama();
        return;
    }
    // Ticking the box with nothing selected changes nothing yet; the box stays ticked, and "Use"
    // applies the entry selected later.
    if (const QListWidgetItem* item = m_controls.panoramas->SelectedItem())
        m_effects.UsePanorama(panoramaFile(item));
}

void SettingsPanel::RefreshPanoramas()
{
    // Clearing deletes the old entries and with them the selection. A panorama already in use is
    // not touched.
    m_controls.panoramas->clear();
    const QDir folder(m_port.programFolder + QLatin1String("Panoramas"));
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        // Giving the list as parent both appends the entry and makes the list its owner, so it is
        // not deleted by hand.
        auto* item = new QListWidgetItem(entry.fileName(), m_controls.panoramas);
        item->setData(Qt::UserRole, entry.absoluteFilePath());
        item->setToolTip(entry.absoluteFilePath());
    }
}

void SettingsPanel::usePanorama()
{
    const QListWidgetItem* item = m_controls.panoramas->SelectedItem();
    if (!item)
        return;
    // When the box is already ticked, setting it again would be no change and its handler would
    // not run, so the panorama is applied directly.
    if (m_controls.panorama->Checked())
        m_effects.UsePanorama(panoramaFile(item));
    else
        m_controls.panorama->SetChecked(true); // its handler wraps the desktop in the panorama
}

// Selecting an entry only previews it; the desktop changes through "Use" or the Panorama box.
void SettingsPanel::panoramaChosen()
{
    const QListWidgetItem* item = m_controls.panoramas->SelectedItem();
    if (!item)
        return;
    const QString file = panoramaFile(item);
    m_controls.panoramaName->SetCaption(item->text());
    QImageReader reader(file);
    const QImage picture = reader.read();
    // The throw comes before SetPicture, so the preview keeps its earlier picture while the name
    // above the list is already the new one.
    if (picture.isNull())
        throw Error(QStringLiteral("%1: no picture that can be shown: %2").arg(file, reader.errorString()));
    m_controls.panoramaPreview->SetPicture(picture);
}

// ---- The pointer's hand-offs --------------------------------------------------------------------

void SettingsPanel::ObjectPressed(engine::TGLBaseSceneObject* object)
{
    // A button is released after one press, so each pick takes one object. Only the name is
    // stored, in the label; the lightning reads it when it is next switched. The object must not
    // be null.
    const SettingsPanelControls& c = m_controls;
    if (c.pickLightningSource->Down()) {
        c.lightningSource->SetCaption(object->Name());
        c.pickLightningSource->SetDown(false);
    }
    if (c.pickLightningTarget->Down()) {
        c.lightningTarget->SetCaption(object->Name());
        c.pickLightningTarget->SetDown(false);
    }
}

void SettingsPanel::ObjectDragged(engine::TGLBaseSceneObject* object)
{
    const QString first = m_controls.lightningSource->Caption(), second = m_controls.lightningTarget->Caption();
    // Being named as an end is not enough: the dragged object must carry the effect itself. Names
    // matching neither label are left alone.
    if ((object->Name() != first && object->Name() != second) || !SceneEffects::HasThorEffect(object))
        return;
    // The bolt is aimed at the other end. With source A and target B, dragging A aims at B, and
    // dragging B aims at A.
    m_effects.RetargetThor(object, object->Name() == first ? second : first);
}
