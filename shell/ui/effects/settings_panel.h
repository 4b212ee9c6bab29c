#pragma once
// SettingsPanel: what the main window's settings panel does. The window owns the controls
// (shell/ui/effects/settings_panel_controls.h: their names and order are its form-state keys);
// this class wires them and carries out what they ask: the floor's background and size, the
// view's and cubes' colours, the effects (through SceneEffects), the lightning's picks, the
// panoramas, the new icon, OK and Cancel. The little the window itself must do comes through a
// SettingsPanelPort.
#include <QString>
#include <array>
#include <functional>

class DesktopScene;
class QWidget;
class SceneEffects;
class TPanel;
struct SettingsPanelControls;
namespace engine {
class TGLBaseSceneObject;
class TGLSceneViewer;
} // namespace engine

// What the settings panel needs of the main window.
struct SettingsPanelPort {
    // The views the window draws through, its own first, then the full-screen one: what one
    // shows, the other must too.
    std::function<std::array<engine::TGLSceneViewer*, 2>()> views;
    // The window the panel's colour and file dialogs belong to.
    QWidget* dialogParent = nullptr;
    // The shipped files' folder, ending in "/" (the panoramas, the ground's own picture).
    QString programFolder;
    // Runs or stops the frame clock.
    std::function<void(bool)> runFrameClock;
    // Shows the hidden command line with the keyboard in its field.
    std::function<void()> showCommandLine;
    // The window's part of OK: the loaded settings applied, the task cubes refreshed.
    std::function<void()> applyLoadedSettings;
    std::function<void()> refreshTasks;
    // OK or Cancel: a browser that asked for the new icon comes back.
    std::function<void()> restoreBrowser;
    // Makes the OtherProcesses cube again, in the model's colour.
    std::function<void()> buildOtherProcesses;
};

class SettingsPanel {
public:
    // Wires the controls' handlers. The controls, the model and the effects outlive this object.
    SettingsPanel(const SettingsPanelControls& controls, DesktopScene& model, SceneEffects& effects,
                  SettingsPanelPort port);
    SettingsPanel(const SettingsPanel&) = delete;
    SettingsPanel& operator=(const SettingsPanel&) = delete;

    // "Desktop properties...": the pointer's objects forgotten, the desktop settings shown
    // without Cancel. The effects' options page stays the one last shown.
    void ShowDesktopProperties();
    // The panel on its "DeskSett" page, the floor's size and the view's colour in its fields.
    void ShowDesktopSettings();
    // The panel on its "newicon" page, with Cancel.
    void ShowNewIcon();
    // OK: applies the settings; on the new-icon page, makes the icon; hides the panel.
    void Ok();
    // Cancel: hides the panel.
    void Cancel();

    // The floor in the background colour, or (with "Texture") titled over the chosen picture.
    void ApplyDesktopBackground();
    // At start-up: the ground takes the picture named in the ground field; the OtherProcesses
    // cube is made again.
    void ApplyGroundTexture();
    // The frame clock runs while an effect box or a camera animation needs it, or while icons
    // have rotation animations (an effect switched off must not stop them).
    void UpdateFrameClock();
    // Lists the files of the shipped "Panoramas" folder, by name.
    void RefreshPanoramas();
    // The lightning and the panorama as their boxes say (the start-up brings back what was saved).
    void SwitchLightning();
    void SwitchPanorama();
    // The sky and ground of the chosen time of day; the view and its swatch take the horizon's
    // colour, also when the ground's picture fails.
    void BuildSkyAndGround();
    // Frees them; the view takes its swatch's colour again.
    void RemoveSkyAndGround();

    // The pointer's hand-offs: a press on an object while a lightning pick button is down picks
    // it; a drag of the lightning's source or target makes the bolt follow.
    void ObjectPressed(engine::TGLBaseSceneObject* object);
    void ObjectDragged(engine::TGLBaseSceneObject* object);

private:
    void wire();
    bool chooseColour(TPanel* swatch);
    void applyAntialiasing();
    void switchFire();
    void applyFireSliders();
    void switchSkyAndGround();
    void timeOfDayChanged();
    void chooseGroundPicture();
    void switchFog();
    void fogDensityChanged();
    void usePanorama();
    void panoramaChosen();
    void floorTitleEntered();
    void floorWidthChanged();
    void floorHeightChanged();
    void chooseOtherProcessesColour();

    const SettingsPanelControls& m_controls;
    DesktopScene& m_model;
    SceneEffects& m_effects;
    SettingsPanelPort m_port;
};
