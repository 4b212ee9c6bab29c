#include "shell/ui/effects/settings_panel_controls.h"

#include "shell/model/effects/scene_effects.h"
#include "toolkit/form.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QSignalBlocker>

namespace {

void buildNewIconPage(Form& form, QWidget* page, SettingsPanelControls& c)
{
    auto* panel8 = form.add<TPanel>(QStringLiteral("Panel8"), page, { 0, 0, 417, 305 });
    panel8->SetColor(clBlack);
    auto* label13 = form.add<TLabel>(QStringLiteral("Label13"), panel8, { 16, 16, 0, 0 });
    label13->SetCaption(QStringLiteral("Icon title : "));
    label13->SetFontColor(clWhite);
    c.Edit3 = form.add<TEdit>(QStringLiteral("Edit3"), panel8, { 16, 32, 377, 21 });
    c.Edit3->SetText(QStringLiteral("Icon"));
    auto* label14 = form.add<TLabel>(QStringLiteral("Label14"), panel8, { 16, 64, 0, 0 });
    label14->SetCaption(QStringLiteral("Execute file on double-click : "));
    label14->SetFontColor(clWhite);
    c.FilenameEdit3 = form.add<TFilenameEdit>(QStringLiteral("FilenameEdit3"), panel8, { 16, 80, 353, 21 });
    c.FilenameEdit3->SetFileName(QDir::rootPath());
    c.SpeedButton4 = form.add<TSpeedButton>(QStringLiteral("SpeedButton4"), panel8, { 372, 80, 21, 21 });
    c.SpeedButton4->SetCaption(QStringLiteral("..."));
    c.SpeedButton4->SetFontColor(clWhite);
    c.SpeedButton4->setToolTip(QStringLiteral("Choose a folder"));
    c.FilenameEdit3->BrowseButton()->setToolTip(QStringLiteral("Choose a file"));
    TFilenameEdit* fileName = c.FilenameEdit3;
    c.SpeedButton4->OnClick = [&form, fileName] {
        const QString folder = QFileDialog::getExistingDirectory(&form, QString(), fileName->FileName());
        if (!folder.isEmpty())
            fileName->SetFileName(folder);
    };
    auto* label15 = form.add<TLabel>(QStringLiteral("Label15"), panel8, { 16, 112, 0, 0 });
    label15->SetCaption(QStringLiteral("Color : "));
    label15->SetFontColor(clWhite);
    c.Panel9 = form.add<TPanel>(QStringLiteral("Panel9"), panel8, { 64, 108, 41, 21 });
    c.Panel9->SetColor(0xFFFF00); // aqua
    TPanel* swatch = c.Panel9;
    c.Panel9->OnClick = [&form, swatch] {
        const QColor chosen = QColorDialog::getColor(ColorToQColor(swatch->Color()), &form);
        if (chosen.isValid())
            swatch->SetColor(QColorToColor(chosen));
    };
}


TLabel* addLabel(Form& form, const QString& name, QWidget* parent, QPoint at, const QString& caption)
{
    auto* label = form.add<TLabel>(name, parent, { at.x(), at.y(), 0, 0 });
    label->SetCaption(caption);
    label->SetFontColor(clWhite);
    label->adjustSize();
    return label;
}

TTrackBar* addTrackBar(Form& form, const QString& name, QWidget* parent, QRect at, int low, int high, int position)
{
    auto* bar = form.add<TTrackBar>(name, parent, at);
    bar->setRange(low, high);
    bar->setTickPosition(QSlider::NoTicks);
    {
        const QSignalBlocker quiet(bar);
        bar->setValue(position);
    }
    return bar;
}

TSpeedButton* addButton(Form& form, const QString& name, QWidget* parent, QRect at, const QString& caption,
                        const QString& hint = QString())
{
    auto* button = form.add<TSpeedButton>(name, parent, at);
    button->SetCaption(caption);
    button->SetFontColor(clWhite);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

// White text on the panel's black body, for every control below the widget that keeps Qt's
// colours of its own (edits and lists keep theirs).
void darkBody(QWidget* widget)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    widget->setPalette(palette);
}

// The OtherProcesses cube beside its colour: a small drawn cube.
QImage cubePicture()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    const QPointF top[] = { { 16, 3 }, { 29, 9 }, { 16, 15 }, { 3, 9 } };
    const QPointF left[] = { { 3, 9 }, { 16, 15 }, { 16, 29 }, { 3, 23 } };
    const QPointF right[] = { { 16, 15 }, { 29, 9 }, { 29, 23 }, { 16, 29 } };
    p.setBrush(QColor(230, 60, 60));
    p.drawPolygon(top, 4);
    p.setBrush(QColor(170, 20, 20));
    p.drawPolygon(left, 4);
    p.setBrush(QColor(120, 0, 0));
    p.drawPolygon(right, 4);
    return image;
}

void buildBackgroundTab(Form& form, QWidget* tab, SettingsPanelControls& c)
{
    auto* box = form.add<TGroupBox>(QStringLiteral("GroupBox4"), tab, { 4, 4, 403, 262 });
    addLabel(form, QStringLiteral("Label7"), box, { 12, 20 }, QStringLiteral("Select type of background : "));
    c.RadioButton3 = form.add<TRadioButton>(QStringLiteral("RadioButton3"), box, { 12, 44, 113, 17 });
    c.RadioButton3->SetCaption(QStringLiteral("Color"));
    c.RadioButton3->SetChecked(true);
    addLabel(form, QStringLiteral("Label8"), box, { 32, 70 }, QStringLiteral("Color : "));
    c.Panel6 = form.add<TPanel>(QStringLiteral("Panel6"), box, { 80, 66, 41, 21 });
    c.Panel6->SetColor(0x808000); // teal
    c.RadioButton4 = form.add<TRadioButton>(QStringLiteral("RadioButton4"), box, { 12, 100, 113, 17 });
    c.RadioButton4->SetCaption(QStringLiteral("Texture"));
    c.FilenameEdit2 = form.add<TFilenameEdit>(QStringLiteral("FilenameEdit2"), box, { 32, 124, 355, 21 });
    c.FilenameEdit2->Filter = PictureFileFilter();
    c.FilenameEdit2->SetEnabled(false);
    c.Label9 = addLabel(form, QStringLiteral("Label9"), box, { 32, 156 }, QStringLiteral("Title : "));
    c.Label9->SetVisible(false);
    c.Edit2 = form.add<TEdit>(QStringLiteral("Edit2"), box, { 80, 152, 200, 21 });
    c.Edit2->SetVisible(false);
    c.RxSpeedButton1 = addButton(form, QStringLiteral("RxSpeedButton1"), box, { 12, 226, 100, 24 },
                                 QStringLiteral("OK - Apply"));
    c.RxSpeedButton1->SetClassName(QStringLiteral("TRxSpeedButton"));
    // The type's own fields: a press on a type enables its fields and disables the other's, and
    // so does every change of the chosen type however it comes (a click, a restored form state),
    // so the fields always match the type shown.
    TFilenameEdit* file = c.FilenameEdit2;
    TEdit* title = c.Edit2;
    TPanel* swatch = c.Panel6;
    const auto enableFields = [file, title, swatch](bool texture) {
        file->SetEnabled(texture);
        title->SetEnabled(texture);
        swatch->SetEnabled(!texture);
    };
    c.RadioButton3->OnMouseDown = [enableFields](Qt::MouseButton) { enableFields(false); };
    c.RadioButton4->OnMouseDown = [enableFields](Qt::MouseButton) { enableFields(true); };
    c.RadioButton3->OnClick = [enableFields] { enableFields(false); };
    c.RadioButton4->OnClick = [enableFields] { enableFields(true); };
}

void buildSettingsTab(Form& form, QWidget* tab, SettingsPanelControls& c)
{
    auto* box = form.add<TGroupBox>(QStringLiteral("GroupBox6"), tab, { 4, 4, 403, 262 });
    addLabel(form, QStringLiteral("Label10"), box, { 12, 20 }, QStringLiteral("Width......................................................."));
    c.RxSpinEdit3 = form.add<TRxSpinEdit>(QStringLiteral("RxSpinEdit3"), box, { 300, 16, 90, 21 });
    c.RxSpinEdit3->SetDecimals(3);
    c.RxSpinEdit3->setSingleStep(0.1);
    c.RxSpinEdit3->SetValue(7.0);
    addLabel(form, QStringLiteral("Label11"), box, { 12, 46 }, QStringLiteral("Height......................................................."));
    c.RxSpinEdit4 = form.add<TRxSpinEdit>(QStringLiteral("RxSpinEdit4"), box, { 300, 42, 90, 21 });
    c.RxSpinEdit4->SetDecimals(3);
    c.RxSpinEdit4->setSingleStep(0.1);
    c.RxSpinEdit4->SetValue(8.8);
    addLabel(form, QStringLiteral("Label12"), box, { 12, 76 }, QStringLiteral("Background color : "));
    c.Panel7 = form.add<TPanel>(QStringLiteral("Panel7"), box, { 140, 72, 41, 21 });
    c.Panel7->SetColor(clBlack);
    addLabel(form, QStringLiteral("Label26"), box, { 12, 104 }, QStringLiteral("Task Cubes Color "));
    c.Panel18 = form.add<TPanel>(QStringLiteral("Panel18"), box, { 140, 100, 41, 21 });
    c.Panel18->SetColor(0x00FFFF); // yellow
    c.CheckBox23 = form.add<TCheckBox>(QStringLiteral("CheckBox23"), box, { 12, 130, 200, 17 });
    c.CheckBox23->SetCaption(QStringLiteral("Smooth Panel movement"));
    c.CheckBox23->SetChecked(true);
    auto* timeMode = form.add<TGroupBox>(QStringLiteral("GroupBox8"), box, { 12, 156, 170, 64 });
    timeMode->SetCaption(QStringLiteral("Time Mode"));
    c.RadioButton10 = form.add<TRadioButton>(QStringLiteral("RadioButton10"), timeMode, { 12, 18, 113, 17 });
    c.RadioButton10->SetCaption(QStringLiteral("Idle"));
    c.RadioButton10->SetChecked(true);
    c.RadioButton11 = form.add<TRadioButton>(QStringLiteral("RadioButton11"), timeMode, { 12, 38, 113, 17 });
    c.RadioButton11->SetCaption(QStringLiteral("Normal"));
    addLabel(form, QStringLiteral("Label30"), box, { 200, 176 }, QStringLiteral("Color : "));
    c.Image3 = form.add<TImage>(QStringLiteral("Image3"), box, { 248, 166, 32, 32 });
    c.Image3->SetPicture(cubePicture());
    c.Image3->setToolTip(QStringLiteral("The cube of the other programs"));
    c.Panel20 = form.add<TPanel>(QStringLiteral("Panel20"), box, { 290, 172, 41, 21 });
    c.Panel20->SetColor(clRed);
}

// The "Effects" tab: a column of effect boxes, each with an options button, and the notebook of
// their options pages beside it.
void buildEffectsTab(Form& form, QWidget* tab, SettingsPanelControls& c)
{
    c.GroupBox5 = form.add<TGroupBox>(QStringLiteral("GroupBox5"), tab, { 4, 4, 186, 262 });
    struct Row {
        TCheckBox** box;
        const char* name;
        const char* caption;
        bool visible;
    };
    const Row rows[12] = {
        { &c.CheckBox12, "CheckBox12", "Transparent desktop...", true },
        { &c.CheckBox13, "CheckBox13", "Fireworks......................", true },
        { &c.CheckBox14, "CheckBox14", "Textured Desktop.....", false },
        { &c.CheckBox15, "CheckBox15", "Antialiasing................", true },
        { &c.CheckBox16, "CheckBox16", "Shadows.....................", false },
        { &c.CheckBox17, "CheckBox17", "Fire...............................", true },
        { &c.CheckBox18, "CheckBox18", "Sky && Ground................", true },
        { &c.CheckBox19, "CheckBox19", "Lighting.........................", true },
        { &c.CheckBox20, "CheckBox20", "Fog.............................", true },
        { &c.CheckBox21, "CheckBox21", "Tree............................", false },
        { &c.CheckBox22, "CheckBox22", "LensFlare.....................", false },
        { &c.CheckBox25, "CheckBox25", "Panorama.......................", true },
    };
    int y = 18;
    for (int i = 0; i < 12; ++i) {
        const Row& row = rows[i];
        auto* box = form.add<TCheckBox>(QLatin1String(row.name), c.GroupBox5, { 8, y, 148, 17 });
        box->SetCaption(QString::fromLatin1(row.caption));
        box->resize(148, 17); // the dots run to the options button, not past it
        *row.box = box;
        TSpeedButton* options = addButton(form, QStringLiteral("SpeedButton%1").arg(7 + i), c.GroupBox5,
                                          { 158, y - 1, 20, 19 }, QStringLiteral("\u2026"),
                                          QStringLiteral("Options"));
        c.OptionsButtons[size_t(i)] = options;
        box->SetVisible(row.visible);
        options->SetVisible(row.visible);
        if (row.visible)
            y += 22;
    }

    c.Notebook2 = form.add<TNotebook>(QStringLiteral("Notebook2"), tab, { 194, 4, 213, 262 });
    c.Notebook2->AddPage(QStringLiteral("none"));
    QWidget* page[13] = {};
    for (int i = 1; i <= 12; ++i)
        page[i] = c.Notebook2->AddPage(QString::number(i));

    addLabel(form, QStringLiteral("Label31"), page[1], { 8, 8 }, QStringLiteral("Transparency : "));
    c.TrackBar1 = addTrackBar(form, QStringLiteral("TrackBar1"), page[1], { 8, 28, 196, 24 }, 0, 100, 50);

    addLabel(form, QStringLiteral("Label32"), page[2], { 8, 8 }, QStringLiteral("How many particles ? "));
    c.TrackBar2 = addTrackBar(form, QStringLiteral("TrackBar2"), page[2], { 16, 28, 30, 220 }, 1, 1000, 100);
    c.TrackBar2->setOrientation(Qt::Vertical);
    // The lowest position gives the most particles: it goes at the top, where "more" is read (a
    // vertical slider of Qt has its maximum at the top).
    c.TrackBar2->setInvertedAppearance(true);
    c.TrackBar2->setInvertedControls(true);
    c.TrackBar2->setToolTip(QStringLiteral("Up: more particles"));

    addLabel(form, QStringLiteral("Label33"), page[4], { 8, 8 }, QStringLiteral("Set Style of  antialiasing"));
    TRadioButton** aa[5] = { &c.RadioButton5, &c.RadioButton6, &c.RadioButton7, &c.RadioButton8, &c.RadioButton9 };
    const char* aaCaptions[5] = { "None", "2x", "4x", "2x HQ", "4x HQ" };
    for (int i = 0; i < 5; ++i) {
        *aa[i] = form.add<TRadioButton>(QStringLiteral("RadioButton%1").arg(5 + i), page[4], { 16, 32 + 22 * i, 113, 17 });
        (*aa[i])->SetCaption(QLatin1String(aaCaptions[i]));
    }
    c.RadioButton6->SetChecked(true);

    addLabel(form, QStringLiteral("Label34"), page[6], { 8, 8 }, QStringLiteral("How Many Particlers ? "));
    c.TrackBar3 = addTrackBar(form, QStringLiteral("TrackBar3"), page[6], { 8, 26, 196, 24 }, 1, 1000, 175);
    addLabel(form, QStringLiteral("Label35"), page[6], { 8, 60 }, QStringLiteral("Particle Life : "));
    c.TrackBar4 = addTrackBar(form, QStringLiteral("TrackBar4"), page[6], { 8, 78, 196, 24 }, 0, 10, 3);
    addLabel(form, QStringLiteral("Label36"), page[6], { 8, 112 }, QStringLiteral("Max.Particles :"));
    c.TrackBar5 = addTrackBar(form, QStringLiteral("TrackBar5"), page[6], { 8, 130, 196, 24 }, 1, 4000, 768);

    addLabel(form, QStringLiteral("Label37"), page[7], { 8, 8 }, QStringLiteral("What Is ?? :"));
    c.ComboBox1 = form.add<TComboBox>(QStringLiteral("ComboBox1"), page[7], { 8, 26, 196, 21 });
    c.ComboBox1->addItems({ QStringLiteral("It's morning"), QStringLiteral("It's noon"), QStringLiteral("It's AfterNoon"),
                            QStringLiteral("It's Night") });
    c.ComboBox1->SetItemIndex(1);
    addLabel(form, QStringLiteral("Label38"), page[7], { 8, 60 }, QStringLiteral("Ground Texture"));
    c.Edit5 = form.add<TEdit>(QStringLiteral("Edit5"), page[7], { 8, 78, 160, 21 });
    c.SpeedButton19 = addButton(form, QStringLiteral("SpeedButton19"), page[7], { 170, 78, 34, 21 },
                                QStringLiteral("- - -"), QStringLiteral("Choose the ground's picture"));

    c.SpeedButton2 = addButton(form, QStringLiteral("SpeedButton2"), page[8], { 8, 8, 196, 24 },
                               QStringLiteral("Pick the first object"));
    c.RxLabel1 = form.add<TRxLabel>(QStringLiteral("RxLabel1"), page[8], { 8, 36, 196, 17 });
    c.RxLabel1->SetCaption(QStringLiteral("No Object Selected"));
    c.RxLabel1->SetFontColor(clWhite);
    c.SpeedButton3 = addButton(form, QStringLiteral("SpeedButton3"), page[8], { 8, 60, 196, 24 },
                               QStringLiteral("Pick the second object"));
    c.SpeedButton3->SetVisible(false);
    c.RxLabel2 = form.add<TRxLabel>(QStringLiteral("RxLabel2"), page[8], { 8, 88, 196, 17 });
    c.RxLabel2->SetCaption(QStringLiteral("No Object Selected"));
    c.RxLabel2->SetFontColor(clWhite);
    c.RxLabel2->SetVisible(false);
    for (TSpeedButton* pick : { c.SpeedButton2, c.SpeedButton3 }) {
        pick->setCheckable(true);
        pick->GroupIndex = 1;
        pick->AllowAllUp = true;
    }
    c.CheckBox24 = form.add<TCheckBox>(QStringLiteral("CheckBox24"), page[8], { 8, 116, 150, 17 });
    c.CheckBox24->SetCaption(QStringLiteral("Enable Thor"));

    addLabel(form, QStringLiteral("Label39"), page[9], { 8, 8 }, QStringLiteral("Density : "));
    // At the density the view's fog starts with (0.05), so ticking Fog shows what the slider says.
    c.TrackBar6 = addTrackBar(form, QStringLiteral("TrackBar6"), page[9], { 8, 28, 196, 24 }, 1, 1000, 150);

    addLabel(form, QStringLiteral("Label40"), page[12], { 8, 4 }, QStringLiteral("Select Environment : "));
    c.Label28 = addLabel(form, QStringLiteral("Label28"), page[12], { 8, 22 }, QStringLiteral("*"));
    c.ListBox1 = form.add<TListBox>(QStringLiteral("ListBox1"), page[12], { 8, 40, 196, 80 });
    c.SpeedButton6 = addButton(form, QStringLiteral("SpeedButton6"), page[12], { 8, 124, 60, 22 }, QStringLiteral("Use"),
                               QStringLiteral("Wrap the desktop in this panorama"));
    c.SpeedButton5 = addButton(form, QStringLiteral("SpeedButton5"), page[12], { 72, 124, 60, 22 },
                               QStringLiteral("Refresh"), QStringLiteral("List the panoramas again"));
    c.Image1 = form.add<TImage>(QStringLiteral("Image1"), page[12], { 8, 150, 196, 104 });
    c.Image1->Proportional = true;
    // No options until an effect's are asked for; from then on the page last shown stays.
    c.Notebook2->SetActivePage(QStringLiteral("none"));

    // Options pages: a button shows its row's page; a right press on a ticked box does too; a
    // click on the box's own group shows none.
    TNotebook* pages = c.Notebook2;
    const std::array<TCheckBox*, 12> boxes = c.EffectBoxes();
    for (int i = 0; i < 12; ++i) {
        const QString name = SettingsPanelControls::OptionsPage(i);
        c.OptionsButtons[size_t(i)]->OnClick = [pages, name] { pages->SetActivePage(name); };
        TCheckBox* box = boxes[size_t(i)];
        box->OnMouseDown = [pages, name, box](Qt::MouseButton button) {
            if (button == Qt::RightButton && box->Checked())
                pages->SetActivePage(name);
        };
    }
    c.GroupBox5->OnClick = [pages] { pages->SetActivePage(QStringLiteral("none")); };
}

} // namespace

std::array<TCheckBox*, 12> SettingsPanelControls::EffectBoxes() const
{
    return { CheckBox12, CheckBox13, CheckBox14, CheckBox15, CheckBox16, CheckBox17,
             CheckBox18, CheckBox19, CheckBox20, CheckBox21, CheckBox22, CheckBox25 };
}

SettingsPanelControls SettingsPanelControls::Create(Form& form)
{
    SettingsPanelControls c;
    c.SettingsPanel = form.add<TCaptionPanel>(QStringLiteral("SettingsPanel"), &form, { 272, 192, 417, 361 });
    c.SettingsPanel->SetColor(clBlack);
    c.SettingsPanel->SetCaptionText(QStringLiteral("Settings"));
    c.SettingsPanel->SetVisible(false);
    c.Notebook1 = form.add<TNotebook>(QStringLiteral("Notebook1"), c.SettingsPanel, { 0, 20, 417, 305 });
    c.Notebook1->AddPage(QStringLiteral("none"));
    QWidget* deskSett = c.Notebook1->AddPage(QStringLiteral("DeskSett"));
    buildNewIconPage(form, c.Notebook1->AddPage(QStringLiteral("newicon")), c);
    darkBody(deskSett);
    c.PageControl2 = form.add<TPageControl>(QStringLiteral("PageControl2"), deskSett, { 0, 0, 417, 305 });
    c.PageControl2->setDocumentMode(true);
    c.PageControl2->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: #202020; color: white; border: 1px solid #505050; padding: 3px 10px; }"
        "QTabBar::tab:selected { background: #3c3c3c; }"
        "QTabBar::tab:hover { background: #505050; }"));
    QWidget* background = c.PageControl2->AddPage(QStringLiteral("TabSheet4"), QStringLiteral("Desktop Background"));
    QWidget* settings = c.PageControl2->AddPage(QStringLiteral("TabSheet6"), QStringLiteral("Settings"));
    QWidget* effects = c.PageControl2->AddPage(QStringLiteral("TabSheet5"), QStringLiteral("Effects"));
    for (QWidget* tab : { background, settings, effects })
        darkBody(tab);
    buildBackgroundTab(form, background, c);
    buildSettingsTab(form, settings, c);
    buildEffectsTab(form, effects, c);
    // Boxes and buttons keep the palette they were made with: their text must be white too.
    for (QWidget* tab : { background, settings, effects })
        for (QWidget* w : tab->findChildren<QWidget*>())
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QGroupBox*>(w)) {
                QPalette palette = w->palette();
                palette.setColor(QPalette::WindowText, Qt::white);
                palette.setColor(QPalette::ButtonText, Qt::white);
                w->setPalette(palette);
            }

    c.Panel2 = form.add<TPanel>(QStringLiteral("Panel2"), c.SettingsPanel, { 0, 325, 417, 36 });
    c.Panel2->SetColor(clBlack);
    c.Panel2->SetBevel(TPanel::Bevel::None);
    c.JvSpeedButton1 = addButton(form, QStringLiteral("JvSpeedButton1"), c.Panel2, { 8, 7, 80, 22 }, QStringLiteral("OK"),
                                 QStringLiteral("OK"));
    c.JvSpeedButton1->SetClassName(QStringLiteral("TJvSpeedButton"));
    c.JvSpeedButton2 = addButton(form, QStringLiteral("JvSpeedButton2"), c.Panel2, { 96, 7, 80, 22 },
                                 QStringLiteral("Cancel"), QStringLiteral("Close"));
    c.JvSpeedButton2->SetClassName(QStringLiteral("TJvSpeedButton"));
    return c;
}
