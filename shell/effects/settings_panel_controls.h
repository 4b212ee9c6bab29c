#pragma once
// The settings panel's controls. They are components of the main window, created here in their
// fixed order so that the window's form-state files ("scndat.dll", "ldd") keep their keys and
// order; the next controls of the panel are added here, in their place in that order. The
// panel's own small behaviours (the folder button, the colour swatch of a new icon) are wired
// here too; everything that reaches the desktop is wired by the window.
#include "toolkit/components.h"

class Form;

struct SettingsPanelControls {
    TCaptionPanel* SettingsPanel = nullptr;
    TNotebook* Notebook1 = nullptr;
    // The "newicon" page.
    TEdit* Edit3 = nullptr;
    TFilenameEdit* FilenameEdit3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    TPanel* Panel9 = nullptr;
    // The "DeskSett" page.
    TPanel* Panel7 = nullptr;           // background colour of the settings panel
    TRadioButton* RadioButton10 = nullptr; // time mode "Idle"
    TRadioButton* RadioButton11 = nullptr; // time mode "Normal"
    TPanel* Panel20 = nullptr;          // OtherProcesses colour
    TPanel* Panel18 = nullptr;          // task cube colour
    TRxSpinEdit* RxSpinEdit3 = nullptr; // floor width
    TRxSpinEdit* RxSpinEdit4 = nullptr; // floor height
    // "OK" and "Cancel".
    TSpeedButton* JvSpeedButton1 = nullptr;
    TSpeedButton* JvSpeedButton2 = nullptr;

    // Creates the panel, hidden, with its pages "none", "DeskSett" and "newicon" and every
    // control at its start value, as components of the form.
    static SettingsPanelControls Create(Form& form);
};
