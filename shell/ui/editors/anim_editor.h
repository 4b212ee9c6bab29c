#pragma once
// TFormAN: the animation editor. It picks an object from the 3D view, gives it rotation (and
// scale) animations, lists, ticks and deletes them, and switches the two camera animations. The
// animations and the camera animation chosen are the model's (DesktopScene::Animations and
// CameraAnimation): the main window reads them from "anim.dll" in the user folder at its start,
// this window writes the file at each change, and the main window's frame step and pointer play
// them from the model.
#include "shell/model/scene/animations.h"
#include "toolkit/check_list_box.h"
#include "toolkit/components.h"
#include "toolkit/form.h"
#include "toolkit/nonvisual.h"
#include "toolkit/page_control.h"

#include <QString>
#include <functional>

class DesktopScene;
class QMenuBar;
namespace engine {
class TGLBaseSceneObject;
}

// What the editor asks of the main window.
struct AnimationEditorPort {
    // A rotation animation was made: the frame clock runs from now on.
    std::function<void()> switchFrameClockOn;
    // The camera animation buttons changed: the frame clock's rule is run again.
    std::function<void()> updateFrameClock;
    // The view lets go of a still picture and draws live again.
    std::function<void()> resumeLiveView;
    // Opens a help page.
    std::function<void(const QString& target)> openDocument;
};

// A picture the user can click.
class TClickImage : public TImage {
public:
    using TImage::TImage;
    Handler OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TFormAN : public Form {
public:
    static constexpr const char* NoObjectCaption = "No Object Selected";

    // Builds the window over the desktop model; the help page is read from programFolder,
    // "anim.dll" kept in userFolder (both ending in "/"). FormCreate is left to the caller.
    TFormAN(DesktopScene& model, const QString& programFolder, const QString& userFolder, AnimationEditorPort port,
            QWidget* parent = nullptr);
    // Writes "anim.dll" one last time (FormDestroy).
    ~TFormAN() override;

    // Runs the frame clock's rule, then, unless the model already read this "anim.dll" (the
    // shell's start does), reads it into the model (see ObjectAnimations::LoadFile); the frame
    // clock runs when a record was read. An error, which names the file and line, is shown once
    // the message loop runs (LoadError holds it).
    void FormCreate();
    // Writes "anim.dll" (errors are logged, never thrown: the program is ending).
    void FormDestroy();
    // Writes the rotation animations, then the lines a damaged file kept unread, to "anim.dll".
    void SaveAnimations() const;
    QString FileName() const { return m_userFolder + QLatin1String("anim.dll"); }
    QString LoadError;

    // The animations of every object (the model's).
    ObjectAnimations& Animations();

    // "Animation Editor..." of the main menu: the view draws live, the window shows, and no
    // object is selected.
    void Open();
    // Sets the editor up for an object (or none): with one, "Add Animation", "Delete" and the
    // list are enabled and the list shows the object's entries; the settings page is emptied.
    void SelectObject(engine::TGLBaseSceneObject* object);
    engine::TGLBaseSceneObject* SelectedObject() const { return m_selected; }
    // True while "Pick Object" is down: the next press in the 3D view picks.
    bool Picking = false;
    // A press in the 3D view while picking: an icon or the fire ring (or nothing) is selected
    // and picking ends; any other object leaves picking on.
    void ObjectPicked(engine::TGLBaseSceneObject* object);
    // The camera animation chosen (the model's): 1, 2, or 0 for none.
    int CameraAnimation() const;
    // The last "Add Animation" entry chosen: 2 rotation, 3 scale, 4 particles.
    int AddKind = 0;

    // --- Handlers ----------------------------------------------------------------------------
    void RxSpeedButton2Click();
    void Rotation1Click() { addAnimation(2); }
    void ScaleAnimation1Click() { addAnimation(3); }
    void Particles1Click() { addAnimation(4); }
    // "Delete": stops and removes the selected entry's animation ("Please, select an Item to
    // delete" without a selected entry), then writes "anim.dll".
    void RxSpeedButton4Click();
    // Shows the selected entry's settings; a rotation animation takes the entry's tick as its
    // Enabled (a changed tick writes "anim.dll").
    void ListClick();
    void ListClickCheck() { ListClick(); }
    void RxSpinEdit1Change();
    void RxSpinEdit2Change();
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void ComboBox4Change();
    void Image1Click() { chooseStyle(RadioButton1, ScaleStyleX); }
    void Image2Click() { chooseStyle(RadioButton2, ScaleStyleY); }
    void Image3Click() { chooseStyle(RadioButton3, ScaleStyleZ); }
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void RxSpeedButton1Click() { Close1Click(); }
    void Close1Click() { close(); }
    void HelponAnimationEditor1Click();
    void Panel1Click() {}

    // --- Components --------------------------------------------------------------------------
    QMenuBar* MainMenu1 = nullptr;
    TMenuItem* Close1 = nullptr;
    TMenuItem* HelponAnimationEditor1 = nullptr;
    TPageControl* PageControl1 = nullptr;
    TPanel* Panel1 = nullptr;
    TSpeedButton* RxSpeedButton2 = nullptr; // "Pick Object"
    TRxLabel* RxLabel1 = nullptr;
    TSpeedButton* RxSpeedButton1 = nullptr; // "Close"
    TSpeedButton* RxSpeedButton3 = nullptr; // "Add Animation"
    TSpeedButton* RxSpeedButton4 = nullptr; // "Delete"
    TCheckListBox* List = nullptr;
    TNotebook* Notebook1 = nullptr;
    TRxSpinEdit* RxSpinEdit1 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TComboBox* ComboBox2 = nullptr;
    TClickImage* Image1 = nullptr;
    TClickImage* Image2 = nullptr;
    TClickImage* Image3 = nullptr;
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TRadioButton* RadioButton3 = nullptr;
    TRxSpinEdit* RxSpinEdit2 = nullptr;
    TComboBox* ComboBox3 = nullptr;
    TComboBox* ComboBox4 = nullptr;
    TPopupMenu* RxPopupMenu1 = nullptr;
    TMenuItem* OwnTrajectory1 = nullptr;
    TMenuItem* Rotation1 = nullptr;
    TMenuItem* ScaleAnimation1 = nullptr;
    TMenuItem* Particles1 = nullptr;
    TPageControl* PageControl2 = nullptr;
    TGroupBox* GroupBox1 = nullptr; // "Camera"
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TGroupBox* GroupBox2 = nullptr; // "Panorama"
    TSpeedButton* SpeedButton3 = nullptr;
    TRxSpinEdit* RxSpinEdit3 = nullptr;

private:
    void buildComponents();
    void buildObjectPage(QWidget* page);
    void buildScenePage(QWidget* page);
    void addAnimation(int kind);
    void fillList();
    void chooseStyle(TRadioButton* button, std::int32_t style);
    void storeStartEvent(int comboIndex, bool rotation);
    void storeStopEvent(int comboIndex, bool rotation);
    // The record of the selected entry, or null.
    AnimationRecord* selectedRecord();
    void forget(engine::TGLBaseSceneObject* object);

    DesktopScene& m_model;
    QString m_programFolder;
    QString m_userFolder;
    AnimationEditorPort m_port;
    engine::TGLBaseSceneObject* m_selected = nullptr;
    bool m_showing = false; // the settings are being shown: the controls store nothing
    bool m_destroyed = false;
};
