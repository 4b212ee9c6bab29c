/*
 * Builds the settings panel's widgets on a form and gathers pointers to them in one struct. Create
 * makes the frame, the pages and the button bar, and calls a build function for the new-icon page
 * and for each desktop tab; these fill in their share of the struct, which is complete only when
 * Create returns. Handlers set here deal only with the controls themselves, such as enabling
 * fields, changing a swatch or turning an options page. What changes the desktop is wired
 * afterwards by SettingsPanel, so starting values set here do not reach the scene through its
 * handlers.
 */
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
    // Covers the whole 417 x 305 page, so its black serves as the page's background and darkBody
    // is not needed for this page.
    auto* panel8 = form.add<TPanel>(QStringLiteral("Panel8"), page, { 0, 0, 417, 305 });
    panel8->SetColor(clBlack);
    auto* label13 = form.add<TLabel>(QStringLiteral("Label13"), panel8, { 16, 16, 0, 0 });
    label13->SetCaption(QStringLiteral("Icon title : "));
    label13->SetFontColor(clWhite);
    c.newIconTitle = form.add<TEdit>(QStringLiteral("Edit3"), panel8, { 16, 32, 377, 21 });
    c.newIconTitle->SetText(QStringLiteral("Icon"));
    auto* label14 = form.add<TLabel>(QStringLiteral("Label14"), panel8, { 16, 64, 0, 0 });
    label14->SetCaption(QStringLiteral("Execute file on double-click : "));
    label14->SetFontColor(clWhite);
    c.newIconFile = form.add<TFilenameEdit>(QStringLiteral("FilenameEdit3"), panel8, { 16, 80, 353, 21 });
    // The root folder is a starting value that exists on any system, and the folder dialog below
    // opens from whatever this field holds.
    c.newIconFile->SetFileName(QDir::rootPath());
    // Fits the row to the title field above: the file field ends at 16 + 353 = 369, a gap of 3
    // follows, and the button ends at 372 + 21 = 393, the same as 16 + 377.
    c.newIconFolderButton = form.add<TSpeedButton>(QStringLiteral("SpeedButton4"), panel8, { 372, 80, 21, 21 });
    c.newIconFolderButton->SetCaption(QStringLiteral("..."));
    c.newIconFolderButton->SetFontColor(clWhite);
    c.newIconFolderButton->setToolTip(QStringLiteral("Choose a folder"));
    c.newIconFile->BrowseButton()->setToolTip(QStringLiteral("Choose a file"));
    // The handler gets its own copy of the pointer. c refers to a local struct of Create, so
    // capturing it by reference would leave the handler with a dead reference once Create has
    // returned.
    TFilenameEdit* fileName = c.newIconFile;
    c.newIconFolderButton->OnClick = [&form, fileName] {
        const QString folder = QFileDialog::getExistingDirectory(&form, QString(), fileName->FileName());
        // A cancelled dialog gives an empty string, which must not wipe the name already entered.
        if (!folder.isEmpty())
            fileName->SetFileName(folder);
    };
    auto* label15 = form.add<TLabel>(QStringLiteral("Label15"), panel8, { 16, 112, 0, 0 });
    label15->SetCaption(QStringLiteral("Color : "));
    label15->SetFontColor(clWhite);
    c.newIconColour = form.add<TPanel>(QStringLiteral("Panel9"), panel8, { 64, 108, 41, 21 });
    // A TColor keeps blue in its high byte and red in its low one, so 0xFFFF00 is full blue and
    // green without red.
    c.newIconColour->SetColor(0xFFFF00); // aqua
    TPanel* swatch = c.newIconColour;
    // Handled here because it needs nothing but the form as the dialog's parent. The colour waits
    // in the swatch until OK reads it for the new icon.
    c.newIconColour->OnClick = [&form, swatch] {
        const QColor chosen = QColorDialog::getColor(ColorToQColor(swatch->Color()), &form);
        if (chosen.isValid())
            swatch->SetColor(QColorToColor(chosen));
    };
}

// Callers give only a position and the text decides the size. The result is kept only where the
// label is changed later, as with the floor title's label and the panorama's name.
TLabel* addLabel(Form& form, const QString& name, QWidget* parent, QPoint at, const QString& caption)
{
    auto* label = form.add<TLabel>(name, parent, { at.x(), at.y(), 0, 0 });
    label->SetCaption(caption);
    label->SetFontColor(clWhite);
    // Has to follow SetCaption, since it fits the label, made with no width or height, to the text
    // it holds now.
    label->adjustSize();
    return label;
}

// The range must be set before the position, because a slider cuts its value to the range it has.
// Qt's default is 0 to 99, so a start of 768 set first would become 99, even though 4000 is
// allowed afterwards.
TTrackBar* addTrackBar(Form& form, const QString& name, QWidget* parent, QRect at, int low, int high, int position)
{
    auto* bar = form.add<TTrackBar>(name, parent, at);
    bar->setRange(low, high);
    bar->setTickPosition(QSlider::NoTicks);
    {
        // Signals are held back for this one call, so that the starting position is not reported
        // as a change made by the user. The block ends with the braces.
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
    // Without a hint the tooltip is left alone.
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

// White text on the panel's black body, for every control below the widget that keeps Qt's
// colours of its own (edits and lists keep theirs).
void darkBody(QWidget* widget)
{
    // A plain child widget shows its parent behind it unless it fills its own background, so the
    // black Window colour would not appear without this. Edits and lists draw with the Base and
    // Text colours, which are not changed below.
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
    // A new QImage has undefined contents. The fill is what makes the area around the cube
    // transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    // The three faces share their corners, so no gap shows between them: (16, 15), the corner
    // nearest the viewer, is in all three. Both sides are 14 high, from 9 to 23 at the outer edges
    // and from 15 to 29 in the middle. To move a corner, change it in every face that has it.
    const QPointF top[] = { { 16, 3 }, { 29, 9 }, { 16, 15 }, { 3, 9 } };
    const QPointF left[] = { { 3, 9 }, { 16, 15 }, { 16, 29 }, { 3, 23 } };
    const QPointF right[] = { { 16, 15 }, { 29, 9 }, { 29, 23 }, { 16, 29 } };
    // The faces go from light on top to dark on the right, which is what makes the flat shapes
    // read as a solid.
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
    c.colourBackground = form.add<TRadioButton>(QStringLiteral("RadioButton3"), box, { 12, 44, 113, 17 });
    c.colourBackground->SetCaption(QStringLiteral("Color"));
    c.colourBackground->SetChecked(true);
    addLabel(form, QStringLiteral("Label8"), box, { 32, 70 }, QStringLiteral("Color : "));
    c.floorColour = form.add<TPanel>(QStringLiteral("Panel6"), box, { 80, 66, 41, 21 });
    c.floorColour->SetColor(0x808000); // teal
    c.textureBackground = form.add<TRadioButton>(QStringLiteral("RadioButton4"), box, { 12, 100, 113, 17 });
    c.textureBackground->SetCaption(QStringLiteral("Texture"));
    c.floorPicture = form.add<TFilenameEdit>(QStringLiteral("FilenameEdit2"), box, { 32, 124, 355, 21 });
    c.floorPicture->Filter = PictureFileFilter();
    // The handlers that match the fields to the type are attached further down, after "Color" was
    // ticked, so the picture field is switched off by hand for the start.
    c.floorPicture->SetEnabled(false);
    c.floorTitleLabel = addLabel(form, QStringLiteral("Label9"), box, { 32, 156 }, QStringLiteral("Title : "));
    c.floorTitleLabel->SetVisible(false);
    c.floorTitle = form.add<TEdit>(QStringLiteral("Edit2"), box, { 80, 152, 200, 21 });
    c.floorTitle->SetVisible(false);
    c.applyBackground = addButton(form, QStringLiteral("RxSpeedButton1"), box, { 12, 226, 100, 24 },
                                  QStringLiteral("OK - Apply"));
    c.applyBackground->SetClassName(QStringLiteral("TRxSpeedButton"));
    // The type's own fields: a press on a type enables its fields and disables the other's, and
    // so does every change of the chosen type however it comes (a click, a restored form state),
    // so the fields always match the type shown.
    TFilenameEdit* file = c.floorPicture;
    TEdit* title = c.floorTitle;
    TPanel* swatch = c.floorColour;
    // One function serves all four handlers: true enables the file and title and disables the
    // swatch, false does the reverse. It captures copies of the three pointers, because c does not
    // live as long as the handlers.
    const auto enableFields = [file, title, swatch](bool texture) {
        file->SetEnabled(texture);
        title->SetEnabled(texture);
        swatch->SetEnabled(!texture);
    };
    c.colourBackground->OnMouseDown = [enableFields](Qt::MouseButton) { enableFields(false); };
    c.textureBackground->OnMouseDown = [enableFields](Qt::MouseButton) { enableFields(true); };
    c.colourBackground->OnClick = [enableFields] { enableFields(false); };
    c.textureBackground->OnClick = [enableFields] { enableFields(true); };
}

void buildSettingsTab(Form& form, QWidget* tab, SettingsPanelControls& c)
{
    auto* box = form.add<TGroupBox>(QStringLiteral("GroupBox6"), tab, { 4, 4, 403, 262 });
    addLabel(form, QStringLiteral("Label10"), box, { 12, 20 },
             QStringLiteral("Width......................................................."));
    c.floorWidth = form.add<TRxSpinEdit>(QStringLiteral("RxSpinEdit3"), box, { 300, 16, 90, 21 });
    c.floorWidth->SetDecimals(3);
    c.floorWidth->setSingleStep(0.1);
    // Width and height start at these values only until the desktop settings are shown, when
    // ShowDesktopSettings puts in the floor's real size. No change handler is attached yet, so
    // setting them resizes nothing.
    c.floorWidth->SetValue(7.0);
    addLabel(form, QStringLiteral("Label11"), box, { 12, 46 },
             QStringLiteral("Height......................................................."));
    c.floorHeight = form.add<TRxSpinEdit>(QStringLiteral("RxSpinEdit4"), box, { 300, 42, 90, 21 });
    c.floorHeight->SetDecimals(3);
    c.floorHeight->setSingleStep(0.1);
    c.floorHeight->SetValue(8.8);
    addLabel(form, QStringLiteral("Label12"), box, { 12, 76 }, QStringLiteral("Background color : "));
    c.viewBackgroundColour = form.add<TPanel>(QStringLiteral("Panel7"), box, { 140, 72, 41, 21 });
    c.viewBackgroundColour->SetColor(clBlack);
    addLabel(form, QStringLiteral("Label26"), box, { 12, 104 }, QStringLiteral("Task Cubes Color "));
    c.taskCubeColour = form.add<TPanel>(QStringLiteral("Panel18"), box, { 140, 100, 41, 21 });
    c.taskCubeColour->SetColor(0x00FFFF); // yellow
    c.smoothPanelMovement = form.add<TCheckBox>(QStringLiteral("CheckBox23"), box, { 12, 130, 200, 17 });
    c.smoothPanelMovement->SetCaption(QStringLiteral("Smooth Panel movement"));
    c.smoothPanelMovement->SetChecked(true);
    // The two time modes exclude each other because they are radio buttons with the same parent.
    // Another radio button put straight into this box would join their choice.
    auto* timeMode = form.add<TGroupBox>(QStringLiteral("GroupBox8"), box, { 12, 156, 170, 64 });
    timeMode->SetCaption(QStringLiteral("Time Mode"));
    c.idleTimeMode = form.add<TRadioButton>(QStringLiteral("RadioButton10"), timeMode, { 12, 18, 113, 17 });
    c.idleTimeMode->SetCaption(QStringLiteral("Idle"));
    c.idleTimeMode->SetChecked(true);
    c.normalTimeMode = form.add<TRadioButton>(QStringLiteral("RadioButton11"), timeMode, { 12, 38, 113, 17 });
    c.normalTimeMode->SetCaption(QStringLiteral("Normal"));
    addLabel(form, QStringLiteral("Label30"), box, { 200, 176 }, QStringLiteral("Color : "));
    c.otherProcessesPicture = form.add<TImage>(QStringLiteral("Image3"), box, { 248, 166, 32, 32 });
    c.otherProcessesPicture->SetPicture(cubePicture());
    c.otherProcessesPicture->setToolTip(QStringLiteral("The cube of the other programs"));
    c.otherProcessesColour = form.add<TPanel>(QStringLiteral("Panel20"), box, { 290, 172, 41, 21 });
    c.otherProcessesColour->SetColor(clRed);
}

// The "Effects" tab: a column of effect boxes, each with an options button, and the notebook of
// their options pages beside it.
void buildEffectsTab(Form& form, QWidget* tab, SettingsPanelControls& c)
{
    c.effectsColumn = form.add<TGroupBox>(QStringLiteral("GroupBox5"), tab, { 4, 4, 186, 262 });
    // box is the address of a member of c, so that the loop can store each new control in its
    // named field as well as use the table for its text.
    struct Row {
        TCheckBox** box;
        const char* name;
        const char* caption;
        bool visible;
    };
    // The position in this table ties a row to the rest: row i has optionsButtons[i], entry i of
    // EffectBoxes() and the options page numbered i + 1. Fire, for instance, is row 5 and its
    // sliders are on page 6. A row moved or added here must be moved or added there too. The
    // doubled && in a caption shows as one &, since a single one would mark a shortcut key.
    const Row rows[12] = {
        { &c.transparentDesktop, "CheckBox12", "Transparent desktop...", true },
        { &c.fireworks, "CheckBox13", "Fireworks......................", true },
        { &c.texturedDesktop, "CheckBox14", "Textured Desktop.....", false },
        { &c.antialiasing, "CheckBox15", "Antialiasing................", true },
        { &c.shadows, "CheckBox16", "Shadows.....................", false },
        { &c.fire, "CheckBox17", "Fire...............................", true },
        { &c.skyAndGround, "CheckBox18", "Sky && Ground................", true },
        { &c.lighting, "CheckBox19", "Lighting.........................", true },
        { &c.fog, "CheckBox20", "Fog.............................", true },
        { &c.tree, "CheckBox21", "Tree............................", false },
        { &c.lensFlare, "CheckBox22", "LensFlare.....................", false },
        { &c.panorama, "CheckBox25", "Panorama.......................", true },
    };
    // Only visible rows move y on, so hidden ones leave no gap. Transparent desktop is at 18 and
    // Fireworks at 40; Textured Desktop is made at 62 but hidden, and Antialiasing takes the same
    // 62. The last visible row, Panorama, comes to 172.
    int y = 18;
    for (int i = 0; i < 12; ++i) {
        const Row& row = rows[i];
        auto* box = form.add<TCheckBox>(QLatin1String(row.name), c.effectsColumn, { 8, y, 148, 17 });
        box->SetCaption(QString::fromLatin1(row.caption));
        box->resize(148, 17); // the dots run to the options button, not past it
        *row.box = box;
        // The names run from SpeedButton7 for row 0 to SpeedButton18 for row 11; the ground
        // picture's button below goes on with 19. The button is 2 taller than its box and starts 1
        // higher, which centres it on the row.
        TSpeedButton* options = addButton(form, QStringLiteral("SpeedButton%1").arg(7 + i), c.effectsColumn,
                                          { 158, y - 1, 20, 19 }, QStringLiteral("\u2026"), QStringLiteral("Options"));
        c.optionsButtons[size_t(i)] = options;
        // Hidden rows are still created, so their pointers are set and the loop over all twelve
        // boxes at the end needs no null check.
        box->SetVisible(row.visible);
        options->SetVisible(row.visible);
        if (row.visible)
            y += 22;
    }

    c.optionsPages = form.add<TNotebook>(QStringLiteral("Notebook2"), tab, { 194, 4, 213, 262 });
    c.optionsPages->AddPage(QStringLiteral("none"));
    // Entry 0 stays unused so that page[n] is the page named n. Pages 3, 5, 10 and 11 belong to
    // the hidden rows and get no controls.
    QWidget* page[13] = {};
    for (int i = 1; i <= 12; ++i)
        page[i] = c.optionsPages->AddPage(QString::number(i));

    addLabel(form, QStringLiteral("Label31"), page[1], { 8, 8 }, QStringLiteral("Transparency : "));
    c.transparency = addTrackBar(form, QStringLiteral("TrackBar1"), page[1], { 8, 28, 196, 24 }, 0, 100, 50);

    addLabel(form, QStringLiteral("Label32"), page[2], { 8, 8 }, QStringLiteral("How many particles ? "));
    c.fireworksParticles = addTrackBar(form, QStringLiteral("TrackBar2"), page[2], { 16, 28, 30, 220 }, 1, 1000, 100);
    c.fireworksParticles->setOrientation(Qt::Vertical);
    // The lowest position gives the most particles: it goes at the top, where "more" is read (a
    // vertical slider of Qt has its maximum at the top).
    c.fireworksParticles->setInvertedAppearance(true);
    // Turns the keys and the wheel round as well; with only the drawing inverted they would move
    // the handle against the direction pressed.
    c.fireworksParticles->setInvertedControls(true);
    c.fireworksParticles->setToolTip(QStringLiteral("Up: more particles"));

    addLabel(form, QStringLiteral("Label33"), page[4], { 8, 8 }, QStringLiteral("Set Style of  antialiasing"));
    // The addresses and the captions are matched by index, so both arrays must keep the same
    // order. The names come out as RadioButton5 to RadioButton9, and the rows stand 22 apart, from
    // 32 to 120.
    TRadioButton** aa[5] = { &c.antialiasingNone, &c.antialiasing2x, &c.antialiasing4x, &c.antialiasing2xHQ,
                             &c.antialiasing4xHQ };
    const char* aaCaptions[5] = { "None", "2x", "4x", "2x HQ", "4x HQ" };
    for (int i = 0; i < 5; ++i) {
        *aa[i] = form.add<TRadioButton>(QStringLiteral("RadioButton%1").arg(5 + i), page[4],
                                        { 16, 32 + 22 * i, 113, 17 });
        (*aa[i])->SetCaption(QLatin1String(aaCaptions[i]));
    }
    // Chooses the level that ticking Antialiasing will use. While that box is clear, no
    // antialiasing is applied whatever is chosen here.
    c.antialiasing2x->SetChecked(true);

    addLabel(form, QStringLiteral("Label34"), page[6], { 8, 8 }, QStringLiteral("How Many Particlers ? "));
    // These three sliders are always sent to the fire together. The two counts start at 1, while
    // the life may go down to 0.
    c.fireParticles = addTrackBar(form, QStringLiteral("TrackBar3"), page[6], { 8, 26, 196, 24 }, 1, 1000, 175);
    addLabel(form, QStringLiteral("Label35"), page[6], { 8, 60 }, QStringLiteral("Particle Life : "));
    c.fireParticleLife = addTrackBar(form, QStringLiteral("TrackBar4"), page[6], { 8, 78, 196, 24 }, 0, 10, 3);
    addLabel(form, QStringLiteral("Label36"), page[6], { 8, 112 }, QStringLiteral("Max.Particles :"));
    c.fireMaxParticles = addTrackBar(form, QStringLiteral("TrackBar5"), page[6], { 8, 130, 196, 24 }, 1, 4000, 768);

    addLabel(form, QStringLiteral("Label37"), page[7], { 8, 8 }, QStringLiteral("What Is ?? :"));
    c.timeOfDay = form.add<TComboBox>(QStringLiteral("ComboBox1"), page[7], { 8, 26, 196, 21 });
    // The entry's index, 0 to 3, is what is stored as the time of day, so the order matters.
    // timeOfDayChanged limits the index to that range, so a fifth entry would count as the fourth
    // until the limit is raised as well.
    c.timeOfDay->addItems({ QStringLiteral("It's morning"), QStringLiteral("It's noon"),
                            QStringLiteral("It's AfterNoon"), QStringLiteral("It's Night") });
    c.timeOfDay->SetItemIndex(1);
    addLabel(form, QStringLiteral("Label38"), page[7], { 8, 60 }, QStringLiteral("Ground Texture"));
    c.groundPicture = form.add<TEdit>(QStringLiteral("Edit5"), page[7], { 8, 78, 160, 21 });
    c.chooseGroundPicture = addButton(form, QStringLiteral("SpeedButton19"), page[7], { 170, 78, 34, 21 },
                                      QStringLiteral("- - -"), QStringLiteral("Choose the ground's picture"));

    c.pickLightningSource = addButton(form, QStringLiteral("SpeedButton2"), page[8], { 8, 8, 196, 24 },
                                      QStringLiteral("Pick the first object"));
    c.lightningSource = form.add<TRxLabel>(QStringLiteral("RxLabel1"), page[8], { 8, 36, 196, 17 });
    // The caption doubles as storage: a pick replaces it with the object's name, and the lightning
    // is started with whatever text stands here.
    c.lightningSource->SetCaption(QStringLiteral("No Object Selected"));
    c.lightningSource->SetFontColor(clWhite);
    c.pickLightningTarget = addButton(form, QStringLiteral("SpeedButton3"), page[8], { 8, 60, 196, 24 },
                                      QStringLiteral("Pick the second object"));
    // The second pick and its label are created but kept out of sight; SwitchLightning writes the
    // Start button's name into that label itself.
    c.pickLightningTarget->SetVisible(false);
    c.lightningTarget = form.add<TRxLabel>(QStringLiteral("RxLabel2"), page[8], { 8, 88, 196, 17 });
    c.lightningTarget->SetCaption(QStringLiteral("No Object Selected"));
    c.lightningTarget->SetFontColor(clWhite);
    c.lightningTarget->SetVisible(false);
    // Being checkable lets a button stay down until an object is pressed. The shared group
    // releases one when the other goes down, so a press fills one label at most, and AllowAllUp
    // permits the state with neither down, which is the normal one between picks.
    for (TSpeedButton* pick : { c.pickLightningSource, c.pickLightningTarget }) {
        pick->setCheckable(true);
        pick->GroupIndex = 1;
        pick->AllowAllUp = true;
    }
    c.enableThor = form.add<TCheckBox>(QStringLiteral("CheckBox24"), page[8], { 8, 116, 150, 17 });
    c.enableThor->SetCaption(QStringLiteral("Enable Thor"));

    addLabel(form, QStringLiteral("Label39"), page[9], { 8, 8 }, QStringLiteral("Density : "));
    // At the density the view's fog starts with (0.05), so ticking Fog shows what the slider says.
    c.fogDensity = addTrackBar(form, QStringLiteral("TrackBar6"), page[9], { 8, 28, 196, 24 }, 1, 1000, 150);

    addLabel(form, QStringLiteral("Label40"), page[12], { 8, 4 }, QStringLiteral("Select Environment : "));
    // Shows "*" until an entry is selected, then that entry's name.
    c.panoramaName = addLabel(form, QStringLiteral("Label28"), page[12], { 8, 22 }, QStringLiteral("*"));
    // Starts empty; RefreshPanoramas fills it from the folder.
    c.panoramas = form.add<TListBox>(QStringLiteral("ListBox1"), page[12], { 8, 40, 196, 80 });
    c.usePanorama = addButton(form, QStringLiteral("SpeedButton6"), page[12], { 8, 124, 60, 22 }, QStringLiteral("Use"),
                              QStringLiteral("Wrap the desktop in this panorama"));
    c.refreshPanoramas = addButton(form, QStringLiteral("SpeedButton5"), page[12], { 72, 124, 60, 22 },
                                   QStringLiteral("Refresh"), QStringLiteral("List the panoramas again"));
    c.panoramaPreview = form.add<TImage>(QStringLiteral("Image1"), page[12], { 8, 150, 196, 104 });
    c.panoramaPreview->Proportional = true;
    // No options until an effect's are asked for; from then on the page last shown stays.
    c.optionsPages->SetActivePage(QStringLiteral("none"));

    // Options pages: a button shows its row's page; a right press on a ticked box does too; a
    // click on the box's own group shows none.
    TNotebook* pages = c.optionsPages;
    // Must come after the loop that creates the boxes, because it copies the pointers as they are
    // at this moment.
    const std::array<TCheckBox*, 12> boxes = c.EffectBoxes();
    for (int i = 0; i < 12; ++i) {
        const QString name = SettingsPanelControls::OptionsPage(i);
        // The name is captured by value, so each button keeps its own page after the loop has
        // moved on.
        c.optionsButtons[size_t(i)]->OnClick = [pages, name] { pages->SetActivePage(name); };
        TCheckBox* box = boxes[size_t(i)];
        // Uses the press and not OnClick, which SettingsPanel assigns to switch the effect. A left
        // press leaves the open page alone, and a right press on a clear box does nothing, whereas
        // the options button opens the page either way.
        box->OnMouseDown = [pages, name, box](Qt::MouseButton button) {
            if (button == Qt::RightButton && box->Checked())
                pages->SetActivePage(name);
        };
    }
    c.effectsColumn->OnClick = [pages] { pages->SetActivePage(QStringLiteral("none")); };
}

} // namespace

// Gives the boxes in the order of the rows on the "Effects" tab, hidden ones included, so an index
// fits the options buttons as well. The order here is written out by hand and has to follow that
// table.
std::array<TCheckBox*, 12> SettingsPanelControls::EffectBoxes() const
{
    return {
        transparentDesktop, fireworks, texturedDesktop, antialiasing, shadows, fire, skyAndGround, lighting, fog, tree,
        lensFlare,          panorama
    };
}

// Returns the struct by value, which copies only pointers; the widgets themselves stay on the
// form. For that reason no handler made during the build may hold a reference to c. The panel
// starts hidden and is shown by SettingsPanel.
SettingsPanelControls SettingsPanelControls::Create(Form& form)
{
    SettingsPanelControls c;
    c.panel = form.add<TCaptionPanel>(QStringLiteral("SettingsPanel"), &form, { 272, 192, 417, 361 });
    c.panel->SetColor(clBlack);
    c.panel->SetCaptionText(QStringLiteral("Settings"));
    c.panel->SetVisible(false);
    // The heights add up to the panel's 361: 20 above for the caption, 305 for the pages and 36
    // for the button bar, which therefore starts at 325.
    c.pages = form.add<TNotebook>(QStringLiteral("Notebook1"), c.panel, { 0, 20, 417, 305 });
    c.pages->AddPage(QStringLiteral("none"));
    // SettingsPanel opens the pages by these names and tests them when OK is pressed, so a page
    // renamed here must be renamed there.
    QWidget* deskSett = c.pages->AddPage(QStringLiteral("DeskSett"));
    buildNewIconPage(form, c.pages->AddPage(QStringLiteral("newicon")), c);
    darkBody(deskSett);
    c.desktopTabs = form.add<TPageControl>(QStringLiteral("PageControl2"), deskSett, { 0, 0, 417, 305 });
    c.desktopTabs->setDocumentMode(true);
    // The rules name only the tabs, because a style sheet also reaches the widgets inside and
    // would otherwise restyle the controls on the pages. Hover stands last and so wins over
    // selected: the open tab lightens too when the pointer is on it.
    c.desktopTabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: #202020; color: white; border: 1px solid #505050; padding: 3px 10px; }"
        "QTabBar::tab:selected { background: #3c3c3c; }"
        "QTabBar::tab:hover { background: #505050; }"));
    QWidget* background = c.desktopTabs->AddPage(QStringLiteral("TabSheet4"), QStringLiteral("Desktop Background"));
    QWidget* settings = c.desktopTabs->AddPage(QStringLiteral("TabSheet6"), QStringLiteral("Settings"));
    QWidget* effects = c.desktopTabs->AddPage(QStringLiteral("TabSheet5"), QStringLiteral("Effects"));
    for (QWidget* tab : { background, settings, effects })
        darkBody(tab);
    // The three tabs have to be filled before the loop below, which finds only widgets that exist
    // by then. Its search goes through all levels, so the options pages and the time mode box are
    // covered as well.
    buildBackgroundTab(form, background, c);
    buildSettingsTab(form, settings, c);
    buildEffectsTab(form, effects, c);
    // Boxes and buttons keep the palette they were made with: their text must be white too.
    for (QWidget* tab : { background, settings, effects })
        for (QWidget* w : tab->findChildren<QWidget*>())
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QGroupBox*>(w)) {
                // The widget's own palette is copied and only the two text colours are changed, so
                // its other colours stay as they were.
                QPalette palette = w->palette();
                palette.setColor(QPalette::WindowText, Qt::white);
                palette.setColor(QPalette::ButtonText, Qt::white);
                w->setPalette(palette);
            }

    c.buttonBar = form.add<TPanel>(QStringLiteral("Panel2"), c.panel, { 0, 325, 417, 36 });
    c.buttonBar->SetColor(clBlack);
    c.buttonBar->SetBevel(TPanel::Bevel::None);
    c.ok = addButton(form, QStringLiteral("JvSpeedButton1"), c.buttonBar, { 8, 7, 80, 22 }, QStringLiteral("OK"),
                     QStringLiteral("OK"));
    c.ok->SetClassName(QStringLiteral("TJvSpeedButton"));
    // Visible when built; the function that shows the panel decides whether Cancel is seen. It
    // follows OK after a gap of 8: 8 + 80 + 8 = 96.
    c.cancel = addButton(form, QStringLiteral("JvSpeedButton2"), c.buttonBar, { 96, 7, 80, 22 },
                         QStringLiteral("Cancel"), QStringLiteral("Close"));
    c.cancel->SetClassName(QStringLiteral("TJvSpeedButton"));
    return c;
}
