#pragma once
// TFormPref: the preferences window. Its controls are the preferences themselves: they are kept
// in the form-state file "prfdat.dll" of the user folder, restored when the window is made, and
// applied to the main window through a port. The exit confirmation is handed over as its box
// changes (the close reads the model's preferences); the other values by ApplyPreferences and the
// sliders.
#include "toolkit/components.h"
#include "toolkit/form.h"
#include "toolkit/page_control.h"

#include <QString>
#include <functional>

// What the preferences set in the main window. Kept as functions so the window's rules are
// checked without a scene; TForm1::PreferencesCommands binds them. An empty one is skipped.
struct PreferencesPort {
    std::function<void(int milliseconds)> setRefreshInterval; // Timer1's interval; 0 stops the poll
    std::function<void(bool follows)> setLightFollowsCamera;
    std::function<void()> refresh;                // the desktop menu's "Refresh"
    std::function<void()> refreshIconTitles;      // renders every icon title again
    std::function<void(bool on)> setImagePreview; // ImagePreviewOn
    std::function<void(bool on)> applyLiveWindowPictures;
    // The title textures' quality divisor Q and height divisor H (the title code takes H < 1 as 1).
    std::function<void(int quality, int heightDivisor)> setTitleQuality;
    // The pointer's divisors of camera turning (R) and zooming (Z); 0 switches that movement off.
    std::function<void(int rotation, int zoom)> setCameraIntensities;
    std::function<void(const QString& target)> openDocument; // the system's opener (help page)
    // Whether the user's desktop folder is followed: new items get icons, gone ones are marked.
    std::function<void(bool on)> setDesktopFolderWatched;
    // Reduced motion on or off; and whether the session asks for it, the box's first value.
    std::function<void(bool on)> setReduceMotion;
    std::function<bool()> sessionAsksReducedMotion;
    // "Confirmation on Exit", at each change of its box (a restore's included).
    std::function<void(bool on)> setConfirmOnExit;
};

class TFormPref : public Form {
public:
    // Builds the window (hidden) with every control at its first-start value: the help page is
    // read from programFolder, "prfdat.dll" kept in userFolder (both ending in "/"). FormCreate
    // is left to the caller, as the main block runs it when it makes the windows.
    TFormPref(const QString& programFolder, const QString& userFolder, PreferencesPort port, QWidget* parent = nullptr);

    // LoadPreferences (which applies them); SaveOnClose false. A damaged file is reported once
    // the message loop runs (LoadError keeps the message); what was restored before stays.
    void FormCreate();
    // Restores the controls from "prfdat.dll" (labels left out; a missing file changes nothing),
    // hands the sliders' values over, then ApplyPreferences. A value that does not convert raises
    // FileFormatError naming file and line after the preferences restored so far are applied.
    void LoadPreferences();
    // Hands the interval, the light, the refresh, the titles, the preview, the live window
    // pictures, the desktop folder's watch and reduced motion to the main window, in that order.
    void ApplyPreferences();
    // Writes "prfdat.dll" when SaveOnClose (the window closes by any way). A failed write raises
    // FileCreateError and the window stays open.
    void FormClose();
    // "OK": applies, then closes with saving.
    void CHButton1Click();
    // "Cancel": closes without saving or applying; the edits stay in the controls.
    void CHButton2Click();
    // The light follows the camera as soon as the box changes.
    void CheckBox2Click();
    // The title divisors follow the quality slider at once: Q = position, H = position - 1.
    void TrackBar1Change();
    // The camera sliders are read by the pointer: handed over at each change.
    void TrackBar2Change() { handOverCameraIntensities(); }
    void TrackBar3Change() { handOverCameraIntensities(); }
    // "Help": opens "Help/generalpart.htm" of the program folder.
    void Label2Click();

    // Shows the window (not modally) with the page of that name in front: "TabSheet1" ("General"),
    // "TabSheet2" ("3D Settings") or "TabSheet3" ("Other").
    void ShowPage(const QString& pageName);

    QString FileName() const { return m_userFolder + QLatin1String("prfdat.dll"); }
    // The error of the last LoadPreferences, or the empty text.
    QString LoadError;
    // Whether closing the window writes "prfdat.dll" (what the last "OK" or "Cancel" left).
    bool SaveOnClose = false;

    TPageControl* PageControl1 = nullptr;
    TCheckBox* CheckBox1 = nullptr; // "Confirmation on Exit"
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr; // the "Help" link
    TLabel* Label3 = nullptr;
    TSpinEdit* SpinEdit1 = nullptr; // the refresh interval in milliseconds
    TLabel* Label4 = nullptr;
    TCheckBox* CheckBox3 = nullptr; // "Image Preview"
    TCheckBox* CheckBox2 = nullptr; // "Attach Light to Camera"
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TTrackBar* TrackBar1 = nullptr; // title texture quality, 1 to 15
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label7 = nullptr;
    TCheckBox* CheckBox4 = nullptr; // "Live window pictures"
    // "Reduce motion": stored as "CheckBoxReduceMotion"; a file from before it leaves the
    // session's wish in the box.
    TCheckBox* ReduceMotionBox = nullptr;
    TLabel* Label10 = nullptr;
    TTrackBar* TrackBar2 = nullptr; // camera zoom intensity, 0 to 1024
    TLabel* Label11 = nullptr;
    TLabel* Label12 = nullptr;
    TLabel* Label13 = nullptr;
    TTrackBar* TrackBar3 = nullptr; // camera rotation intensity, 0 to 64
    TLabel* Label14 = nullptr;
    TLabel* Label15 = nullptr;
    TPanel* Panel1 = nullptr;
    TButton* CHButton2 = nullptr;             // "Cancel"
    TButton* CHButton1 = nullptr;             // "OK"
    TCheckBox* DesktopFolderOnDesk = nullptr; // "Keep the desktop folder on the desk", stored as "CheckBox5"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildComponents();
    void handOverCameraIntensities();

    QString m_programFolder;
    QString m_userFolder;
    PreferencesPort m_port;
    bool m_loading = false;
};
