#pragma once
// The settings panel's controls. They are components of the main window, created here in their
// fixed order so that the window's form-state files ("scndat.dll", "ldd") keep their keys and
// order; the next controls of the panel are added here, in their place in that order. The
// panel's own small behaviours (the folder button, the colour swatch of a new icon, the options
// pages of the effects, the background type's enabled fields) are wired here too; everything
// that reaches the desktop is wired by the window.
#include "toolkit/components.h"
#include "toolkit/page_control.h"

#include <array>

class Form;

struct SettingsPanelControls {
    TCaptionPanel* SettingsPanel = nullptr;
    TNotebook* Notebook1 = nullptr;
    // The "newicon" page.
    TEdit* Edit3 = nullptr;
    TFilenameEdit* FilenameEdit3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    TPanel* Panel9 = nullptr;
    // The "DeskSett" page and its tabs.
    TPageControl* PageControl2 = nullptr;
    // "Desktop Background".
    TRadioButton* RadioButton3 = nullptr;  // "Color"
    TPanel* Panel6 = nullptr;              // the floor's colour
    TRadioButton* RadioButton4 = nullptr;  // "Texture"
    TFilenameEdit* FilenameEdit2 = nullptr;
    TLabel* Label9 = nullptr;
    TEdit* Edit2 = nullptr;                // the textured floor's title (hidden)
    TSpeedButton* RxSpeedButton1 = nullptr; // "OK - Apply"
    // "Settings".
    TRxSpinEdit* RxSpinEdit3 = nullptr; // floor width
    TRxSpinEdit* RxSpinEdit4 = nullptr; // floor height
    TPanel* Panel7 = nullptr;           // the view's background colour
    TPanel* Panel18 = nullptr;          // task cube colour
    TCheckBox* CheckBox23 = nullptr;    // "Smooth Panel movement"
    TRadioButton* RadioButton10 = nullptr; // time mode "Idle"
    TRadioButton* RadioButton11 = nullptr; // time mode "Normal"
    TImage* Image3 = nullptr;
    TPanel* Panel20 = nullptr;          // OtherProcesses colour
    // "Effects": the boxes and their options buttons, in the column's order.
    TGroupBox* GroupBox5 = nullptr;
    TCheckBox* CheckBox12 = nullptr; // transparent desktop
    TCheckBox* CheckBox13 = nullptr; // fireworks
    TCheckBox* CheckBox14 = nullptr; // (hidden)
    TCheckBox* CheckBox15 = nullptr; // antialiasing
    TCheckBox* CheckBox16 = nullptr; // (hidden)
    TCheckBox* CheckBox17 = nullptr; // fire
    TCheckBox* CheckBox18 = nullptr; // sky and ground
    TCheckBox* CheckBox19 = nullptr; // lightning (hidden)
    TCheckBox* CheckBox20 = nullptr; // fog
    TCheckBox* CheckBox21 = nullptr; // (hidden)
    TCheckBox* CheckBox22 = nullptr; // (hidden)
    TCheckBox* CheckBox25 = nullptr; // panorama
    // SpeedButton7 .. SpeedButton18, one per box, showing its options page.
    std::array<TSpeedButton*, 12> OptionsButtons {};
    TNotebook* Notebook2 = nullptr;
    TTrackBar* TrackBar1 = nullptr; // transparency
    TTrackBar* TrackBar2 = nullptr; // fireworks' particles
    TRadioButton* RadioButton5 = nullptr; // "None"
    TRadioButton* RadioButton6 = nullptr; // "2x"
    TRadioButton* RadioButton7 = nullptr; // "4x"
    TRadioButton* RadioButton8 = nullptr; // "2x HQ"
    TRadioButton* RadioButton9 = nullptr; // "4x HQ"
    TTrackBar* TrackBar3 = nullptr; // fire: particles
    TTrackBar* TrackBar4 = nullptr; // fire: particle life
    TTrackBar* TrackBar5 = nullptr; // fire: most particles
    TComboBox* ComboBox1 = nullptr; // time of day
    TEdit* Edit5 = nullptr;         // ground texture
    TSpeedButton* SpeedButton19 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr; // "Pick the first object"
    TRxLabel* RxLabel1 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr; // "Pick the second object" (hidden)
    TRxLabel* RxLabel2 = nullptr;
    TCheckBox* CheckBox24 = nullptr; // "Enable Thor"
    TTrackBar* TrackBar6 = nullptr;  // fog density
    TLabel* Label28 = nullptr;       // the chosen panorama
    TListBox* ListBox1 = nullptr;    // the panoramas
    TSpeedButton* SpeedButton6 = nullptr; // "Use"
    TSpeedButton* SpeedButton5 = nullptr; // "Refresh"
    TImage* Image1 = nullptr;             // the panorama's preview
    // "OK" and "Cancel" on Panel2.
    TPanel* Panel2 = nullptr;
    TSpeedButton* JvSpeedButton1 = nullptr;
    TSpeedButton* JvSpeedButton2 = nullptr;

    // The effect boxes in the column's order, and the options page of each ("1" .. "12").
    std::array<TCheckBox*, 12> EffectBoxes() const;
    static QString OptionsPage(int row) { return QString::number(row + 1); }

    // Creates the panel, hidden, with its pages "none", "DeskSett" and "newicon" and every
    // control at its start value, as components of the form.
    static SettingsPanelControls Create(Form& form);
};
