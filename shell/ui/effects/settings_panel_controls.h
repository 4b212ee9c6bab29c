#pragma once
// The settings panel's controls. They are components of the main window, created here in their
// fixed order so that the window's form-state files ("scndat.dll", "ldd") keep their keys and
// order; the next controls of the panel are added here, in their place in that order. Members
// are named by what they are; the name a control is stored under is given only where it is
// made. The panel's own small behaviours (the folder button, the colour swatch of a new icon,
// the options pages of the effects, the background type's enabled fields) are wired here too;
// everything that reaches the desktop is wired by SettingsPanel (settings_panel.h).
#include "toolkit/components.h"
#include "toolkit/page_control.h"

#include <array>

class Form;

struct SettingsPanelControls {
    TCaptionPanel* panel = nullptr;
    TNotebook* pages = nullptr; // "none", "DeskSett", "newicon"
    // The "newicon" page.
    TEdit* newIconTitle = nullptr;
    TFilenameEdit* newIconFile = nullptr; // executed on a double-click
    TSpeedButton* newIconFolderButton = nullptr;
    TPanel* newIconColour = nullptr;
    // The "DeskSett" page and its tabs.
    TPageControl* desktopTabs = nullptr;
    // "Desktop Background".
    TRadioButton* colourBackground = nullptr; // "Color"
    TPanel* floorColour = nullptr;
    TRadioButton* textureBackground = nullptr; // "Texture"
    TFilenameEdit* floorPicture = nullptr;
    TLabel* floorTitleLabel = nullptr;
    TEdit* floorTitle = nullptr;             // the textured floor's title (hidden)
    TSpeedButton* applyBackground = nullptr; // "OK - Apply"
    // "Settings".
    TRxSpinEdit* floorWidth = nullptr;
    TRxSpinEdit* floorHeight = nullptr;
    TPanel* viewBackgroundColour = nullptr;
    TPanel* taskCubeColour = nullptr;
    TCheckBox* smoothPanelMovement = nullptr;
    TRadioButton* idleTimeMode = nullptr;   // "Time Mode": "Idle"
    TRadioButton* normalTimeMode = nullptr; // "Normal"
    TImage* otherProcessesPicture = nullptr;
    TPanel* otherProcessesColour = nullptr;
    // "Effects": the boxes and their options buttons, in the column's order.
    TGroupBox* effectsColumn = nullptr;
    TCheckBox* transparentDesktop = nullptr;
    TCheckBox* fireworks = nullptr;
    TCheckBox* texturedDesktop = nullptr; // (hidden)
    TCheckBox* antialiasing = nullptr;
    TCheckBox* shadows = nullptr; // (hidden)
    TCheckBox* fire = nullptr;
    TCheckBox* skyAndGround = nullptr;
    TCheckBox* lighting = nullptr;
    TCheckBox* fog = nullptr;
    TCheckBox* tree = nullptr;      // (hidden)
    TCheckBox* lensFlare = nullptr; // (hidden)
    TCheckBox* panorama = nullptr;
    // One per box, showing its options page.
    std::array<TSpeedButton*, 12> optionsButtons {};
    TNotebook* optionsPages = nullptr;
    TTrackBar* transparency = nullptr;
    TTrackBar* fireworksParticles = nullptr;
    TRadioButton* antialiasingNone = nullptr;
    TRadioButton* antialiasing2x = nullptr;
    TRadioButton* antialiasing4x = nullptr;
    TRadioButton* antialiasing2xHQ = nullptr;
    TRadioButton* antialiasing4xHQ = nullptr;
    TTrackBar* fireParticles = nullptr;
    TTrackBar* fireParticleLife = nullptr;
    TTrackBar* fireMaxParticles = nullptr;
    TComboBox* timeOfDay = nullptr;
    TEdit* groundPicture = nullptr;
    TSpeedButton* chooseGroundPicture = nullptr;
    TSpeedButton* pickLightningSource = nullptr; // "Pick the first object"
    TRxLabel* lightningSource = nullptr;
    TSpeedButton* pickLightningTarget = nullptr; // "Pick the second object" (hidden)
    TRxLabel* lightningTarget = nullptr;
    TCheckBox* enableThor = nullptr; // "Enable Thor"
    TTrackBar* fogDensity = nullptr;
    TLabel* panoramaName = nullptr; // the chosen panorama
    TListBox* panoramas = nullptr;
    TSpeedButton* usePanorama = nullptr;      // "Use"
    TSpeedButton* refreshPanoramas = nullptr; // "Refresh"
    TImage* panoramaPreview = nullptr;
    // "OK" and "Cancel" in their bar.
    TPanel* buttonBar = nullptr;
    TSpeedButton* ok = nullptr;
    TSpeedButton* cancel = nullptr;

    // The effect boxes in the column's order, and the options page of each ("1" .. "12").
    std::array<TCheckBox*, 12> EffectBoxes() const;
    static QString OptionsPage(int row) { return QString::number(row + 1); }

    // Creates the panel, hidden, with its pages "none", "DeskSett" and "newicon" and every
    // control at its start value, as components of the form.
    static SettingsPanelControls Create(Form& form);
};
