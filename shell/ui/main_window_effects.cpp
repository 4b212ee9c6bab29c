// The main window's settings panel beyond the new-icon page: the desktop background, the
// "Settings" tab's swatches, and the "Effects" tab. Each handler is a short call into the scene
// effects (shell/model/effects/scene_effects.h) or the desktop model.
#include "common/errors.h"
#include "engine/cadencer.h"
#include "engine/fullscreenviewer.h"
#include "engine/scene.h"
#include "engine/viewer.h"
#include "shell/ui/editors/anim_editor.h"
#include "shell/ui/editors/transform_editor.h"
#include "shell/model/effects/scene_effects.h"
#include "shell/ui/main_window.h"
#include "shell/ui/shell_windows.h"
#include "shell/model/scene/desktop_scene.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <array>

namespace {

// Runs the colour dialog over a swatch; true when the user chose a colour, which the swatch takes.
bool chooseColour(QWidget* parent, TPanel* swatch)
{
    const QColor chosen = QColorDialog::getColor(ColorToQColor(swatch->Color()), parent);
    if (!chosen.isValid())
        return false;
    swatch->SetColor(QColorToColor(chosen));
    return true;
}

engine::TGLColor viewColour(TColor colour)
{
    const QColor c = ColorToQColor(colour);
    return { float(c.redF()), float(c.greenF()), float(c.blueF()), 1.f };
}

// Both views the window draws through: what one shows, the other must too.
std::array<engine::TGLSceneViewer*, 2> views(const TForm1& form)
{
    return { form.Scn, form.GLFullScreenViewer1->Viewer() };
}

// The panorama list shows names; each entry keeps its file's whole path.
QString panoramaFile(const QListWidgetItem* item)
{
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace

void TForm1::wireEffectControls()
{
    const SettingsPanelControls& c = m_panel;
    c.Panel6->OnClick = [this] { Panel6Click(); };
    c.Panel7->OnClick = [this] { Panel7Click(); };
    c.Panel18->OnClick = [this] { Panel18Click(); };
    c.RxSpeedButton1->OnClick = [this] { RxSpeedButton1Click(); };
    OnEnterKey(c.Edit2, [this] { Edit2KeyPress(); });
    c.CheckBox23->OnClick = [this] { m_model->SmoothPanelMovement = m_panel.CheckBox23->Checked(); };
    c.CheckBox12->OnClick = [this] { CheckBox12Click(); };
    c.TrackBar1->OnChange = [this] { TrackBar1Change(); };
    c.CheckBox13->OnClick = [this] { CheckBox13Click(); };
    c.TrackBar2->OnChange = [this] { TrackBar2Change(); };
    c.CheckBox15->OnClick = [this] { ApplyAntialiasing(m_panel.CheckBox15->Checked()); };
    // A level is used while the box is ticked: choosing one (or restoring it) with the box clear
    // only chooses it.
    for (TRadioButton* level : { c.RadioButton5, c.RadioButton6, c.RadioButton7, c.RadioButton8, c.RadioButton9 })
        level->OnClick = [this] { ApplyAntialiasing(m_panel.CheckBox15->Checked()); };
    c.CheckBox17->OnClick = [this] { CheckBox17Click(); };
    for (TTrackBar* slider : { c.TrackBar3, c.TrackBar4, c.TrackBar5 })
        slider->OnChange = [this] { FireSlidersChange(); };
    c.CheckBox18->OnClick = [this] { CheckBox18Click(); };
    c.ComboBox1->OnChange = [this] { ComboBox1Change(); };
    OnEnterKey(c.Edit5, [this] { Edit5KeyPress(); });
    c.SpeedButton19->OnClick = [this] { SpeedButton19Click(); };
    c.CheckBox19->OnClick = [this] { CheckBox19Click(); };
    c.CheckBox24->OnClick = [this] { CheckBox24Click(); };
    c.CheckBox20->OnClick = [this] { CheckBox20Click(); };
    c.TrackBar6->OnChange = [this] { TrackBar6Change(); };
    c.CheckBox22->OnClick = [this] { UpdateFrameClock(); };
    c.CheckBox25->OnClick = [this] { CheckBox25Click(); };
    c.SpeedButton5->OnClick = [this] { SpeedButton5Click(); };
    c.SpeedButton6->OnClick = [this] { SpeedButton6Click(); };
    c.ListBox1->OnClick = [this] { ListBox1Click(); };
}

// ---- The frame clock ---------------------------------------------------------------------------

void TForm1::UpdateFrameClock()
{
    FrameClockBoxes boxes;
    boxes.fireworks = m_panel.CheckBox13->Checked();
    boxes.fire = m_panel.CheckBox17->Checked();
    // The Lighting box and "Enable Thor" go together; either one counts.
    boxes.lighting = m_panel.CheckBox19->Checked() || m_panel.CheckBox24->Checked();
    boxes.lensFlare = m_panel.CheckBox22->Checked();
    boxes.reduceMotion = m_model->ReduceMotion;
    boxes.animation1 = m_model->CameraAnimation == 1;
    boxes.animation2 = m_model->CameraAnimation == 2;
    // Icons with rotation animations turn only while the clock runs: an effect switched off
    // must not stop them.
    const bool rotations = !m_model->ReduceMotion && m_model->Animations.HasRotationAnimations();
    GLCadencer1->SetEnabled(SceneEffects::FrameClockNeeded(boxes) || rotations);
}

// ---- The panel, background and swatches --------------------------------------------------------

void TForm1::Desktopproperties1Click()
{
    m_model->MenuObject = nullptr;
    m_model->HoverObject = nullptr;
    // The effects' options page stays the one last shown: the user comes back to what was tuned.
    ShowDesktopSettings();
    JvSpeedButton2->SetVisible(false);
}

void TForm1::ShowDesktopSettings()
{
    SettingsPanel->SetVisible(true);
    SettingsPanel->raise();
    if (engine::TGLBaseSceneObject* floor = m_model->FindObject(QStringLiteral("app_floor"))) {
        const engine::TGLAabb extent = floor->LocalExtent();
        const QVector3D size = extent.size();
        RxSpinEdit3->SetValue(size.x());
        RxSpinEdit4->SetValue(size.y());
    }
    const engine::TGLColor bg = Scn->Buffer().BackgroundColor;
    Panel7->SetColor(QColorToColor(QColor::fromRgbF(bg.red, bg.green, bg.blue)));
    SettingsPanel->SetCaptionText(QStringLiteral("Desktop Settings"));
    Notebook1->SetActivePage(QStringLiteral("DeskSett"));
}

void TForm1::ApplyDesktopBackground()
{
    engine::TGLBaseSceneObject* floor = m_model->FindObject(QStringLiteral("app_floor"));
    if (!floor)
        return;
    if (m_panel.RadioButton3->Checked()) {
        floor->Material().FrontProperties().SetDiffuse(viewColour(m_panel.Panel6->Color()));
        floor->Material().Texture().SetEnabled(false);
    }
    if (m_panel.RadioButton4->Checked()) {
        const QString picture = m_panel.FilenameEdit2->FileName();
        if (!QFileInfo(picture).exists())
            return;
        CheckPictureFile(picture); // the titles would leave the floor plain without a word
        m_model->MakeTitleTexture(floor, m_panel.Edit2->Text(), picture);
        floor->Material().Texture().SetEnabled(true);
    }
}

void TForm1::Panel6Click()
{
    if (chooseColour(this, m_panel.Panel6))
        ApplyDesktopBackground();
}

void TForm1::RxSpeedButton1Click()
{
    if (m_panel.RadioButton4->Checked())
        ApplyDesktopBackground();
}

void TForm1::Panel7Click()
{
    if (chooseColour(this, Panel7))
        for (engine::TGLSceneViewer* view : views(*this))
            view->SetBackgroundColor(viewColour(Panel7->Color()));
}

void TForm1::Panel18Click() { chooseColour(this, Panel18); }

void TForm1::Edit2KeyPress()
{
    if (m_panel.Edit2->Text() != QLatin1String("reveal the prompt ok"))
        return;
    m_panel.Edit2->SetText(QString());
    showCommandLine();
}

void TForm1::showCommandLine()
{
    Panel10->SetVisible(true);
    Panel10->raise();
    if (auto* field = Panel10->findChild<QLineEdit*>())
        field->setFocus(Qt::ShortcutFocusReason);
}

// ---- Effects ------------------------------------------------------------------------------------

void TForm1::CheckBox12Click() { m_effects->SetDesktopTransparency(m_panel.CheckBox12->Checked(), m_effects->Transparency); }

void TForm1::TrackBar1Change()
{
    if (!m_panel.CheckBox12->Checked())
        return;
    m_effects->Transparency = float(m_panel.TrackBar1->Position()) / 100.f;
    m_effects->SetDesktopTransparency(true, m_effects->Transparency);
}

void TForm1::CheckBox13Click()
{
    m_effects->SetFireworks(m_panel.CheckBox13->Checked());
    TrackBar2Change(); // the slider's particles from the first flight
    // Fireworks fly only while the clock runs: ticking the box must start it.
    UpdateFrameClock();
}

void TForm1::TrackBar2Change() { m_effects->SetFireworksParticles(m_panel.TrackBar2->Position()); }

void TForm1::ApplyAntialiasing(bool on)
{
    engine::TGLAntiAliasing level = engine::aaNone;
    if (on) {
        if (m_panel.RadioButton6->Checked())
            level = engine::aa2x;
        else if (m_panel.RadioButton7->Checked())
            level = engine::aa4x;
        else if (m_panel.RadioButton8->Checked())
            level = engine::aa2xHQ;
        else if (m_panel.RadioButton9->Checked())
            level = engine::aa4xHQ;
    }
    for (engine::TGLSceneViewer* view : views(*this))
        view->SetAntiAliasing(level);
}

void TForm1::CheckBox17Click()
{
    FireSliders sliders;
    sliders.particles = m_panel.TrackBar3->Position();
    sliders.life = m_panel.TrackBar4->Position();
    sliders.maxParticles = m_panel.TrackBar5->Position();
    m_effects->SwitchFire(m_panel.CheckBox17->Checked(), sliders);
    UpdateFrameClock();
}

void TForm1::FireSlidersChange()
{
    FireSliders sliders;
    sliders.particles = m_panel.TrackBar3->Position();
    sliders.life = m_panel.TrackBar4->Position();
    sliders.maxParticles = m_panel.TrackBar5->Position();
    m_effects->ApplyFireSliders(sliders);
}

void TForm1::BuildSkyAndGround()
{
    const engine::TGLColor horizon = SkyAt(m_effects->TimeOfDay).horizon;
    // The view takes the horizon's colour also when the ground's picture fails: the sky is there.
    struct Background {
        TForm1* form;
        engine::TGLColor colour;
        ~Background()
        {
            for (engine::TGLSceneViewer* view : views(*form))
                view->SetBackgroundColor(colour);
            form->Panel7->SetColor(QColorToColor(QColor::fromRgbF(colour.red, colour.green, colour.blue)));
        }
    } background { this, horizon };
    m_effects->BuildSkyAndGround(m_effects->TimeOfDay, m_panel.Edit5->Text(), ProgramFolder());
}

void TForm1::RemoveSkyAndGround()
{
    m_effects->RemoveSkyAndGround();
    for (engine::TGLSceneViewer* view : views(*this))
        view->SetBackgroundColor(viewColour(Panel7->Color()));
}

void TForm1::CheckBox18Click()
{
    if (m_panel.CheckBox18->Checked())
        BuildSkyAndGround();
    else
        RemoveSkyAndGround();
}

void TForm1::ComboBox1Change()
{
    // Kept also while the box is clear: ticking it later shows the time the list says.
    m_effects->TimeOfDay = std::clamp(m_panel.ComboBox1->ItemIndex(), 0, 3);
    if (m_panel.CheckBox18->Checked())
        BuildSkyAndGround();
}

void TForm1::Edit5KeyPress()
{
    RemoveSkyAndGround();
    BuildSkyAndGround();
}

void TForm1::SpeedButton19Click()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), m_panel.Edit5->Text(),
                                                      ToQtFileFilter(PictureFileFilter()));
    if (file.isEmpty())
        return;
    m_panel.Edit5->SetText(file);
    m_effects->LoadGroundPicture(file);
}

void TForm1::ApplyGroundTexture()
{
    m_effects->LoadGroundPicture(m_panel.Edit5->Text());
    BuildOtherProcesses();
}

// The Lighting box and "Enable Thor" on its options page are one switch: either shows the other's
// state, and the lightning follows.
void TForm1::CheckBox19Click()
{
    m_panel.CheckBox24->SetChecked(m_panel.CheckBox19->Checked()); // runs CheckBox24Click on a change
}

void TForm1::CheckBox24Click()
{
    const bool on = m_panel.CheckBox24->Checked();
    m_panel.CheckBox19->SetChecked(on);
    m_panel.RxLabel2->SetCaption(QStringLiteral("SButton"));
    m_effects->SwitchThor(on, m_panel.RxLabel1->Caption(), m_panel.RxLabel2->Caption());
    UpdateFrameClock();
}

void TForm1::CheckBox20Click()
{
    for (engine::TGLSceneViewer* view : views(*this)) {
        view->SetFogEnable(m_panel.CheckBox20->Checked());
        view->Buffer().FogEnvironment.FogColor.alpha = FogDensityAt(m_panel.TrackBar6->Position());
        view->InvalidateAll();
    }
}

void TForm1::TrackBar6Change()
{
    if (!m_panel.CheckBox20->Checked())
        return;
    for (engine::TGLSceneViewer* view : views(*this)) {
        view->Buffer().FogEnvironment.FogColor.alpha = FogDensityAt(m_panel.TrackBar6->Position());
        view->InvalidateAll();
    }
}

void TForm1::CheckBox25Click()
{
    if (!m_panel.CheckBox25->Checked()) {
        m_effects->RemovePanorama();
        return;
    }
    const QListWidgetItem* item = m_panel.ListBox1->SelectedItem();
    if (item)
        m_effects->UsePanorama(panoramaFile(item));
}

void TForm1::SpeedButton5Click()
{
    m_panel.ListBox1->clear();
    const QDir folder(ProgramFolder() + QLatin1String("Panoramas"));
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        auto* item = new QListWidgetItem(entry.fileName(), m_panel.ListBox1);
        item->setData(Qt::UserRole, entry.absoluteFilePath());
        item->setToolTip(entry.absoluteFilePath());
    }
}

void TForm1::SpeedButton6Click()
{
    const QListWidgetItem* item = m_panel.ListBox1->SelectedItem();
    if (!item)
        return;
    if (m_panel.CheckBox25->Checked())
        m_effects->UsePanorama(panoramaFile(item));
    else
        m_panel.CheckBox25->SetChecked(true); // its handler wraps the desktop in the panorama
}

void TForm1::ListBox1Click()
{
    const QListWidgetItem* item = m_panel.ListBox1->SelectedItem();
    if (!item)
        return;
    const QString file = panoramaFile(item);
    m_panel.Label28->SetCaption(item->text());
    QImageReader reader(file);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw Error(QStringLiteral("%1: no picture that can be shown: %2").arg(file, reader.errorString()));
    m_panel.Image1->SetPicture(picture);
}

// ---- The pointer's hand-offs --------------------------------------------------------------------

void TForm1::objectPressed(engine::TGLBaseSceneObject* object)
{
    TFormAN* animations = m_windows ? m_windows->AnimationEditor() : nullptr;
    if (animations && animations->Picking)
        animations->ObjectPicked(object);
    if (!object)
        return;
    if (TFormTR* editor = m_windows ? m_windows->TransformEditor() : nullptr)
        editor->ObjectPressed(object); // picks while its "Pick Object" is down
    if (m_panel.SpeedButton2->Down()) {
        m_panel.RxLabel1->SetCaption(object->Name());
        m_panel.SpeedButton2->SetDown(false);
    }
    if (m_panel.SpeedButton3->Down()) {
        m_panel.RxLabel2->SetCaption(object->Name());
        m_panel.SpeedButton3->SetDown(false);
    }
}

void TForm1::objectDragged(engine::TGLBaseSceneObject* object)
{
    if (TFormTR* editor = m_windows ? m_windows->TransformEditor() : nullptr)
        editor->ObjectDragged(object);
    const QString first = m_panel.RxLabel1->Caption(), second = m_panel.RxLabel2->Caption();
    if ((object->Name() != first && object->Name() != second) || !SceneEffects::HasThorEffect(object))
        return;
    m_effects->RetargetThor(object, object->Name() == first ? second : first);
}
