#pragma once
// TFormU: the icon properties window. The icon menu opens it on one of its pages: the file the
// icon opens ("Change..." chooses another), the icon's title with the number of characters it
// shows (for this icon or for all icons; the titles are rendered again), and the property
// inspector of the icon's shape. When the scene frees the icon, the window lets go of it.
#include "toolkit/components.h"
#include "toolkit/form.h"

#include <QFont>
#include <QString>
#include <functional>
#include <optional>

namespace engine {
class TGLBaseSceneObject;
}
class DesktopScene;
class PropertyGrid;

class TFormU : public Form {
public:
    explicit TFormU(DesktopScene& model, QWidget* parent = nullptr);

    // The icon the path and title pages work on, or null.
    engine::TGLBaseSceneObject* PropertiesTarget() const { return m_target; }

    // "Icon executes...": the page "Icon_path" with the icon's target in the memo.
    void ShowIconPath(engine::TGLBaseSceneObject* icon);
    // "Icon Title...": the page "Icon_title" with the icon's title and its shown length.
    void ShowIconTitle(engine::TGLBaseSceneObject* icon);
    // "Icon Properties...": the inspector made anew for the object (empty for null), on the page
    // "Icon_scale".
    void ShowIconProperties(engine::TGLBaseSceneObject* object);
    void ShowObjectProperties(engine::TGLBaseSceneObject* object);

    // "Change...": a file chosen in the open dialog becomes the icon's target. A name with a line
    // break is refused (no desktop file could keep it) with a message.
    void RxSpeedButton1Click();
    // "Change Title": the title and its shown length go into the icon's title record (with "all
    // icons", the length into every icon's) and the titles are rendered again. An icon without a
    // title record gets one, so that its first title is not lost.
    void ChangeIconTitle();
    void SpeedButton1Click() { ChangeIconTitle(); }
    // "Set Font": the font every title rendering uses from now on.
    void SpeedButton2Click();

    // The dialogs, replaceable for tests: a chosen file (empty: cancelled) and a chosen font
    // (nothing: cancelled).
    std::function<QString()> ChooseFile;
    std::function<std::optional<QFont>(const QFont& current)> ChooseFont;

    TGroupBox* GroupBox1 = nullptr;
    TNotebook* Notebook1 = nullptr;
    TLabel* Label1 = nullptr;
    TMemo* Memo1 = nullptr;
    TSpeedButton* RxSpeedButton1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit1 = nullptr;
    TLabel* Label3 = nullptr;
    TRxSpinEdit* RxSpinEdit1 = nullptr;
    TLabel* Label4 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    QWidget* ScalePage = nullptr;
    PropertyGrid* JVInspector1 = nullptr;

private:
    void buildComponents();
    void setTarget(engine::TGLBaseSceneObject* icon);
    void showPage(const QString& page);

    DesktopScene& m_model;
    engine::TGLBaseSceneObject* m_target = nullptr;
};
