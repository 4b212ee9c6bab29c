#pragma once
// The graphics settings window: full-screen mode, screen mode and colour depth, face culling.
// It reads and writes "settings.dat" in the settings folder both programs share
// (common/program_folder.h), which the shell reads at start-up.
#include "toolkit/components.h"
#include "toolkit/form.h"

struct GraphicsSettings;

namespace hv3dsettings {

class TForm1 : public Form {
public:
    // Builds the window; settings are read from and written to folder + "settings.dat".
    explicit TForm1(const QString& folder);

    // Fills the controls from "settings.dat". A key 1 to 3 that is not a boolean raises
    // ConvertError; the controls read before it keep their new values.
    void LoadSettings();
    // Writes the seven keys from the controls, replacing "settings.dat" whole.
    void SaveSettings();
    // Enables the resolution controls that the full-screen box and mode allow, and colours them.
    void UpdateControls();

    QString SettingsFile() const { return m_folder + QLatin1String("settings.dat"); }

    TGroupBox* GroupBox1;
    TCheckBox* CheckBox1;
    TLabel* Label1;
    TComboBox* ComboBox1;
    TEdit* Edit1;
    TEdit* Edit2;
    TComboBox* ComboBox2;
    TCheckBox* CheckBox2;
    TLabel* Label2;
    TGroupBox* GroupBox2;
    TCheckBox* CheckBox3;
    TLabel* Label3;
    TButton* Button4;
    TButton* Button3;
    TButton* Button1;
    TButton* Button2;

    void FormCreate();
    void FormClose();
    void CheckBox1Click();
    void ComboBox1Change();
    void Button4Click();
    void Button3Click();
    void Button1Click();
    void Button2Click();

private:
    // Checks the three boxes as the settings say (full screen, face culling, transparency).
    void ShowChoices(const GraphicsSettings& settings);

    QString m_folder;
};

} // namespace hv3dsettings
