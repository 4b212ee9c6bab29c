/*
 * Builds the settings panel on a form and returns plain pointers to its controls. Create makes the
 * hidden panel and its notebook, has the "newicon" page filled by a helper, then fills "DeskSett"
 * and adds the two buttons below the notebook. The order of the add calls is part of the result,
 * so a control must not be moved merely to group the code. The folder button and the colour swatch
 * get click handlers that refer to the form, which must therefore outlive them; "OK" and "Cancel"
 * get none here.
 */
#include "shell/effects/settings_panel_controls.h"

#include "toolkit/form.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>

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
    // Sits 3 pixels right of the file name field, which ends at 16 + 353 = 369, and ends at 393,
    // level with the title field above.
    c.SpeedButton4 = form.add<TSpeedButton>(QStringLiteral("SpeedButton4"), panel8, { 372, 80, 21, 21 });
    c.SpeedButton4->SetCaption(QStringLiteral("..."));
    c.SpeedButton4->SetFontColor(clWhite);
    c.SpeedButton4->setToolTip(QStringLiteral("Choose a folder"));
    c.FilenameEdit3->BrowseButton()->setToolTip(QStringLiteral("Choose a file"));
    // The handler outlives c, a local of Create, so it captures the control's pointer and not c.
    TFilenameEdit* fileName = c.FilenameEdit3;
    c.SpeedButton4->OnClick = [&form, fileName] {
        const QString folder = QFileDialog::getExistingDirectory(&form, QString(), fileName->FileName());
        // A cancelled dialog returns an empty string, and the field then keeps its text.
        if (!folder.isEmpty())
            fileName->SetFileName(folder);
    };
    auto* label15 = form.add<TLabel>(QStringLiteral("Label15"), panel8, { 16, 112, 0, 0 });
    label15->SetCaption(QStringLiteral("Color : "));
    label15->SetFontColor(clWhite);
    c.Panel9 = form.add<TPanel>(QStringLiteral("Panel9"), panel8, { 64, 108, 41, 21 });
    // Colours here hold blue in the high byte and red in the low one: 0xFFFF00 is full blue and
    // green without red.
    c.Panel9->SetColor(0xFFFF00); // aqua
    TPanel* swatch = c.Panel9;
    c.Panel9->OnClick = [&form, swatch] {
        // The dialog opens on the swatch's present colour, and the swatch itself stores the
        // choice. Cancelling gives an invalid colour, which leaves it unchanged.
        const QColor chosen = QColorDialog::getColor(ColorToQColor(swatch->Color()), &form);
        if (chosen.isValid())
            swatch->SetColor(QColorToColor(chosen));
    };
}

} // namespace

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
    // The page "DeskSett" already exists, but its controls are created only after those of
    // "newicon"; filling it earlier would change the creation order.
    buildNewIconPage(form, c.Notebook1->AddPage(QStringLiteral("newicon")), c);
    c.Panel7 = form.add<TPanel>(QStringLiteral("Panel7"), deskSett, { 120, 40, 41, 21 });
    c.Panel7->SetColor(clBlack);
    c.RadioButton10 = form.add<TRadioButton>(QStringLiteral("RadioButton10"), deskSett, { 16, 200, 113, 17 });
    c.RadioButton10->SetCaption(QStringLiteral("Idle"));
    c.RadioButton10->SetChecked(true);
    c.RadioButton11 = form.add<TRadioButton>(QStringLiteral("RadioButton11"), deskSett, { 16, 220, 113, 17 });
    c.RadioButton11->SetCaption(QStringLiteral("Normal"));
    c.Panel20 = form.add<TPanel>(QStringLiteral("Panel20"), deskSett, { 120, 250, 41, 21 });
    c.Panel20->SetColor(clRed);
    c.Panel18 = form.add<TPanel>(QStringLiteral("Panel18"), deskSett, { 120, 150, 41, 21 });
    c.Panel18->SetColor(0x00FFFF); // yellow
    c.RxSpinEdit3 = form.add<TRxSpinEdit>(QStringLiteral("RxSpinEdit3"), deskSett, { 120, 80, 80, 21 });
    c.RxSpinEdit3->SetDecimals(3);
    // The step is coarser than the precision: the arrows move by 0.1, while three decimals leave
    // room for a value such as 7.125.
    c.RxSpinEdit3->setSingleStep(0.1);
    c.RxSpinEdit3->SetValue(7.0);
    c.RxSpinEdit4 = form.add<TRxSpinEdit>(QStringLiteral("RxSpinEdit4"), deskSett, { 120, 104, 80, 21 });
    c.RxSpinEdit4->SetDecimals(3);
    c.RxSpinEdit4->setSingleStep(0.1);
    c.RxSpinEdit4->SetValue(8.8);
    // The parent is the panel and not a page, so both buttons stay in view whichever page is
    // shown. The notebook ends at 20 + 305 = 325, and they start at 332.
    c.JvSpeedButton1 = form.add<TSpeedButton>(QStringLiteral("JvSpeedButton1"), c.SettingsPanel, { 8, 332, 80, 22 });
    // The control is a plain TSpeedButton that bears another class name, as does the second
    // button; SpeedButton4 keeps its own.
    c.JvSpeedButton1->SetClassName(QStringLiteral("TJvSpeedButton"));
    c.JvSpeedButton1->SetCaption(QStringLiteral("OK"));
    c.JvSpeedButton1->SetFontColor(clWhite);
    c.JvSpeedButton1->setToolTip(QStringLiteral("OK"));
    c.JvSpeedButton2 = form.add<TSpeedButton>(QStringLiteral("JvSpeedButton2"), c.SettingsPanel, { 96, 332, 80, 22 });
    c.JvSpeedButton2->SetClassName(QStringLiteral("TJvSpeedButton"));
    c.JvSpeedButton2->SetCaption(QStringLiteral("Cancel"));
    c.JvSpeedButton2->SetFontColor(clWhite);
    c.JvSpeedButton2->setToolTip(QStringLiteral("Close"));
    return c;
}
