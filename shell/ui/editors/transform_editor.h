#pragma once
// TFormTR: the transformation editor ("Editor"). It shows the position, the pitch, turn and roll
// angles and the scale of one picked object (a desktop icon, the OtherProcesses cube or the fire
// ring) in nine number fields of 3 decimals, and applies all nine to the object whenever one
// changes. "Pick Object" waits for a press in the 3D view; "Actions" resets the rotation, restores
// the default transformation or reloads the fields. When the scene frees the object, the editor
// lets go of it: no field change reaches a freed object.
#include "toolkit/components.h"
#include "toolkit/form.h"
#include "toolkit/nonvisual.h"

#include <QString>
#include <array>
#include <functional>

namespace engine {
class TGLBaseSceneObject;
}
class DesktopScene;
class QMenuBar;

// The nine values the editor shows, in field order: position x, y, z; pitch, turn, roll angles
// in degrees; scale x, y, z.
using Transformation = std::array<double, 9>;

// The object's nine values.
Transformation TransformationOf(const engine::TGLBaseSceneObject& object);
// Sets all nine on the object in this order: position, pitch, turn, roll, scale. The angle setters
// turn by the difference to the current angle about the object's own axes, so the order counts.
void ApplyTransformation(engine::TGLBaseSceneObject& object, const Transformation& values);
// Whether the editor takes the object: icons, the OtherProcesses cube and the fire ring.
bool IsTransformable(const engine::TGLBaseSceneObject* object);

class TFormTR : public Form {
public:
    // The help page is read from programFolder (ending in "/"); openDocument opens it.
    TFormTR(DesktopScene& model, QString programFolder, std::function<void(const QString&)> openDocument,
            QWidget* parent = nullptr);

    // The picked object, or null.
    engine::TGLBaseSceneObject* TransformTarget() const { return m_target; }
    // True while "Pick Object" is down: the next press in the 3D view picks.
    bool TransformPicking() const { return RxSpeedButton1->Down(); }

    // Shows the editor on its page "coord" (the main window's "Transformation Editor...").
    void ShowEditor();
    // The pointer's hand-offs: a press on an object or on nothing picks while "Pick Object" is
    // down; a drag step refreshes the fields when the editor shows an object.
    void ObjectPressed(engine::TGLBaseSceneObject* object);
    void NothingPressed();
    void ObjectDragged(engine::TGLBaseSceneObject* object);

    // An icon, the OtherProcesses cube or the fire ring becomes the target and "Pick Object"
    // comes up; null clears the target ("No Object Selected", "Actions" disabled); any other
    // object (a task cube, the floor) changes nothing and the editor goes on waiting.
    void PickTransformTarget(engine::TGLBaseSceneObject* object);
    // Writes the object's nine values into the fields (without applying them).
    void ShowTransformation(const engine::TGLBaseSceneObject* object);
    // Applies the nine fields to the target; nothing without one or while the fields are filled.
    void ApplyTransformation();

    void RxSpeedButton1Click() {}
    void ResetRotations1Click();
    void SetDefaultTransformations1Click();
    void GetCurrentTransformations1Click();
    void HelponEditor1Click();
    void Close1Click() { hide(); }

    QMenuBar* RxMainMenu1 = nullptr;
    TMenuItem* Close1 = nullptr;
    TMenuItem* HelponEditor1 = nullptr;
    TPanel* Panel1 = nullptr;
    TSpeedButton* RxSpeedButton3 = nullptr;
    TNotebook* Notebook1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr; // "Help"
    TSpeedButton* RxSpeedButton1 = nullptr;
    TRxLabel* RxLabel1 = nullptr;
    std::array<TRxSpinEdit*, 9> Fields {}; // RxSpinEdit1 to RxSpinEdit9
    TSpeedButton* RxSpeedButton2 = nullptr;
    TPopupMenu* RxPopupMenu1 = nullptr;
    TMenuItem* ResetRotations1 = nullptr;
    TMenuItem* SetDefaultTransformations1 = nullptr;
    TMenuItem* GetCurrentTransformations1 = nullptr;

private:
    void buildComponents();
    void letGo();

    DesktopScene& m_model;
    QString m_programFolder;
    std::function<void(const QString&)> m_openDocument;
    engine::TGLBaseSceneObject* m_target = nullptr;
    bool m_fillingFields = false;
};
