/*
 * Edits the position, rotation and scale of one scene object through nine number fields. A press
 * in the 3D view reaches ObjectPressed or NothingPressed, and while Pick Object is down
 * PickTransformTarget takes the object and loads the fields. A field change runs
 * ApplyTransformation, which writes all nine values back, so the fields must match the target
 * before an edit; drags and the menu's resets therefore reload them. m_fillingFields keeps such a
 * reload from being applied as an edit. When the scene frees the target, letGo clears it.
 */
#include "shell/ui/editors/transform_editor.h"

#include "engine/scene.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/titles.h"

#include <QMenuBar>

namespace {

const QString noObject = QStringLiteral("No Object Selected");

} // namespace

// The order must match the indices in ApplyTransformation and the fields made in buildComponents:
// 0 to 2 position, 3 to 5 pitch, turn and roll, 6 to 8 scale.
Transformation TransformationOf(const engine::TGLBaseSceneObject& object)
{
    const QVector3D p = object.Position(), s = object.Scale();
    return { p.x(), p.y(), p.z(), object.PitchAngle(), object.TurnAngle(), object.RollAngle(), s.x(), s.y(), s.z() };
}

void ApplyTransformation(engine::TGLBaseSceneObject& object, const Transformation& v)
{
    object.SetPosition(float(v[0]), float(v[1]), float(v[2]));
    object.SetPitchAngle(float(v[3]));
    object.SetTurnAngle(float(v[4]));
    object.SetRollAngle(float(v[5]));
    object.SetScale(float(v[6]), float(v[7]), float(v[8]));
}

// The Tag decides, so a further kind of object can be picked once its tag is listed here.
bool IsTransformable(const engine::TGLBaseSceneObject* object)
{
    if (!object)
        return false;
    const int tag = object->Tag();
    return tag == TagIcon || tag == TagOtherProcesses || tag == TagFirePit;
}

TFormTR::TFormTR(DesktopScene& model, QString programFolder, std::function<void(const QString&)> openDocument,
                 QWidget* parent)
    : Form(parent), m_model(model), m_programFolder(std::move(programFolder)), m_openDocument(std::move(openDocument))
{
    Name = QStringLiteral("FormTR");
    setWindowTitle(QStringLiteral("Editor"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    buildComponents();
    // The scene says when it frees an object, whoever frees it (a deleted icon, a poll that
    // rebuilt the cubes, a desktop load): the editor must not write through a freed pointer.
    QObject::connect(m_model.GLD, &engine::TGLScene::objectFreed, this, [this](engine::TGLBaseSceneObject* object) {
        if (object == m_target)
            letGo();
    });
}

void TFormTR::buildComponents()
{
    RxMainMenu1 = new QMenuBar(this);
    RxMainMenu1->setObjectName(QStringLiteral("RxMainMenu1"));
    QMenu* menu = RxMainMenu1->addMenu(QStringLiteral("Menu"));
    Close1 = new TMenuItem(QStringLiteral("Close1"), QStringLiteral("Close"), menu);
    Close1->OnClick = [this] { Close1Click(); };
    menu->addAction(Close1);
    QMenu* help = RxMainMenu1->addMenu(QStringLiteral("Help"));
    HelponEditor1 = new TMenuItem(QStringLiteral("HelponEditor1"), QStringLiteral("Help on \"Editor\""), help);
    HelponEditor1->OnClick = [this] { HelponEditor1Click(); };
    help->addAction(HelponEditor1);
    // The menu bar's height depends on style and font, so it is measured and added to the window.
    // With a bar of 22, the client area starts at 22 and the window is 443 high.
    const int bar = RxMainMenu1->sizeHint().height();
    RxMainMenu1->setGeometry(0, 0, 329, bar);
    // The design's client area lies below the main menu.
    auto* client = new QWidget(this);
    client->setGeometry(0, bar, 329, 421);
    resize(329, 421 + bar);

    Panel1 = add<TPanel>(QStringLiteral("Panel1"), client, { 0, 0, 329, 28 });
    Panel1->SetBevel(TPanel::Bevel::Raised);
    RxSpeedButton3 = add<TSpeedButton>(QStringLiteral("RxSpeedButton3"), Panel1, { 253, 2, 72, 24 });
    RxSpeedButton3->SetCaption(QStringLiteral("Close"));
    RxSpeedButton3->OnClick = [this] { hide(); };

    Notebook1 = add<TNotebook>(QStringLiteral("Notebook1"), client, { 0, 28, 329, 393 });
    Notebook1->AddPage(QStringLiteral("none"));
    QWidget* coord = Notebook1->AddPage(QStringLiteral("coord"));
    Label1 = add<TLabel>(QStringLiteral("Label1"), coord, { 8, 6, 315, 14 });
    Label1->SetCaption(QStringLiteral("Transformation Editor allows you to change position, rotation and"));
    Label2 = add<TLabel>(QStringLiteral("Label2"), coord, { 8, 20, 200, 14 });
    Label2->SetCaption(QStringLiteral("scale of selected object.Read more in the "));
    // Label2 must take its text's width before Label3 is placed: at a width of 190, Label3 starts
    // at 198, right behind the sentence.
    Label2->adjustSize();
    Label3 = add<TLabel>(QStringLiteral("Label3"), coord, { 8 + Label2->width(), 20, 40, 14 });
    Label3->SetCaption(QStringLiteral("Help"));
    Label3->SetFontColor(0xFF0000); // blue
    QFont link = Label3->font();
    link.setUnderline(true);
    Label3->setFont(link);
    // A link that reads "Help" opens the help, as the menu's entry does.
    Label3->OnClick = [this] { HelponEditor1Click(); };

    RxSpeedButton1 = add<TSpeedButton>(QStringLiteral("RxSpeedButton1"), coord, { 8, 42, 90, 24 });
    RxSpeedButton1->SetCaption(QStringLiteral("Pick Object"));
    RxSpeedButton1->GroupIndex = 1; // a toggle: down until a pick or a second click
    RxSpeedButton1->AllowAllUp = true;
    RxSpeedButton1->OnClick = [this] { RxSpeedButton1Click(); };
    RxLabel1 = add<TRxLabel>(QStringLiteral("RxLabel1"), coord, { 106, 46, 215, 16 });
    RxLabel1->SetCaption(QStringLiteral("No object selected"));

    const char* const groups[] = { "Position", "Rotation", "Scale" };
    // The groups run in the order of the Transformation indices. For g = 1 and row = 2, n is 5:
    // the box starts at y 164, Label9 reads "Rotation.Z : ", and the field is RxSpinEdit6, kept in
    // Fields[5] for the roll angle.
    for (int g = 0; g < 3; ++g) {
        auto* box = add<TGroupBox>(QStringLiteral("GroupBox%1").arg(g + 1), coord, { 8, 72 + g * 92, 313, 88 });
        box->SetCaption(QLatin1String(groups[g]));
        for (int row = 0; row < 3; ++row) {
            const int n = g * 3 + row;
            auto* label = add<TLabel>(QStringLiteral("Label%1").arg(n + 4), box, { 12, 22 + row * 22, 90, 16 });
            label->SetCaption(QStringLiteral("%1.%2 : ").arg(QLatin1String(groups[g])).arg(QChar(u'X' + row)));
            TRxSpinEdit* field = add<TRxSpinEdit>(QStringLiteral("RxSpinEdit%1").arg(n + 1), box,
                                                  { 110, 20 + row * 22, 140, 20 });
            field->SetDecimals(3);
            field->setSingleStep(0.1);
            // m_target is still null here, so a change during construction applies nothing.
            field->OnChange = [this] { ApplyTransformation(); };
            Fields[size_t(n)] = field;
        }
    }

    RxSpeedButton2 = add<TSpeedButton>(QStringLiteral("RxSpeedButton2"), coord, { 8, 352, 90, 26 });
    RxSpeedButton2->SetCaption(QStringLiteral("Actions"));
    RxPopupMenu1 = new TPopupMenu(QStringLiteral("RxPopupMenu1"), this);
    ResetRotations1 = RxPopupMenu1->AddItem(QStringLiteral("ResetRotations1"), QStringLiteral("Reset Rotations"),
                                            [this] { ResetRotations1Click(); });
    SetDefaultTransformations1 = RxPopupMenu1->AddItem(QStringLiteral("SetDefaultTransformations1"),
                                                       QStringLiteral("Set Default Transformations"),
                                                       [this] { SetDefaultTransformations1Click(); });
    RxPopupMenu1->AddItem(QStringLiteral("N1"), QStringLiteral("-"));
    GetCurrentTransformations1 = RxPopupMenu1->AddItem(QStringLiteral("GetCurrentTransformations1"),
                                                       QStringLiteral("Get Current Transformations"),
                                                       [this] { GetCurrentTransformations1Click(); });
    RxSpeedButton2->OnClick = [this] {
        RxPopupMenu1->Popup(RxSpeedButton2->mapToGlobal(QPoint(0, RxSpeedButton2->height())));
    };
    // Three buttons of the design without behaviour, kept hidden.
    for (int n = 4; n <= 6; ++n)
        add<TSpeedButton>(QStringLiteral("RxSpeedButton%1").arg(n), coord, { 230 + (n - 4) * 44, 340, 42, 42 })
            ->SetVisible(false);
    Notebook1->SetActivePage(QStringLiteral("coord"));
}

void TFormTR::ShowEditor()
{
    Notebook1->SetActivePage(QStringLiteral("coord"));
    show();
    raise();
    activateWindow();
}

// A press without a pick in progress is ignored, so ordinary clicks in the 3D view leave the
// target alone.
void TFormTR::ObjectPressed(engine::TGLBaseSceneObject* object)
{
    if (TransformPicking())
        PickTransformTarget(object);
}

void TFormTR::NothingPressed()
{
    if (TransformPicking())
        PickTransformTarget(nullptr);
}

void TFormTR::ObjectDragged(engine::TGLBaseSceneObject*)
{
    // The fields show the target, which moves when it is dragged itself or as part of the
    // selection; another dragged icon's values would be applied to the target by the next edit.
    if (isVisible() && m_target)
        ShowTransformation(m_target);
}

// A refused object returns before anything changes, so the old target stays and the button remains
// down. Otherwise the old target is dropped first and the new one is set after the fields are
// loaded, so a field change during the load reaches neither object.
void TFormTR::PickTransformTarget(engine::TGLBaseSceneObject* object)
{
    if (object && !IsTransformable(object))
        return; // a task cube, the floor: the editor goes on waiting
    m_target = nullptr;
    // Ends the waiting, as TransformPicking reads this button's state.
    RxSpeedButton1->SetDown(false);
    if (!object) {
        letGo();
        return;
    }
    ShowTransformation(object);
    m_target = object;
    RxLabel1->SetCaption(object->Name());
    RxSpeedButton2->SetEnabled(true);
}

// The fields keep their last numbers, but editing them does nothing without a target. Pick Object
// is not touched, so a pick in progress goes on when the scene frees the old target.
void TFormTR::letGo()
{
    m_target = nullptr;
    RxLabel1->SetCaption(noObject);
    RxSpeedButton2->SetEnabled(false);
}

void TFormTR::ShowTransformation(const engine::TGLBaseSceneObject* object)
{
    if (!object)
        return;
    const Transformation values = TransformationOf(*object);
    // If SetValue ran OnChange unguarded, the target would get a mix of new and old fields: with
    // the position fields at 0 and the target at (1, 2, 3), setting the first would move it to (1,
    // 0, 0).
    m_fillingFields = true;
    for (size_t i = 0; i < Fields.size(); ++i)
        Fields[i]->SetValue(values[i]);
    m_fillingFields = false;
}

// The other eight fields are written along with the changed one, so a value changed elsewhere
// since the last reload is overwritten. The leading :: below picks the free function, which this
// method's name hides.
void TFormTR::ApplyTransformation()
{
    if (!m_target || m_fillingFields)
        return;
    Transformation values;
    for (size_t i = 0; i < Fields.size(); ++i)
        values[i] = Fields[i]->Value();
    ::ApplyTransformation(*m_target, values);
}

void TFormTR::ResetRotations1Click()
{
    if (!m_target)
        return;
    m_target->ResetRotations();
    // Without this reload the next edit of a field would turn the object back to the old angles.
    GetCurrentTransformations1Click();
}

// The position is kept: a target at (4, 0, 2) with scale 2 stays there and gets scale 1, and the
// fields then show the result.
void TFormTR::SetDefaultTransformations1Click()
{
    if (!m_target)
        return;
    m_target->ResetRotations();
    m_target->SetScale(1.f, 1.f, 1.f);
    GetCurrentTransformations1Click();
}

void TFormTR::GetCurrentTransformations1Click()
{
    if (m_target)
        ShowTransformation(m_target);
}

// The folder and the page are joined without a separator, so m_programFolder must end in a slash.
// With no m_openDocument the click does nothing.
void TFormTR::HelponEditor1Click()
{
    if (m_openDocument)
        m_openDocument(m_programFolder + QLatin1String("Help/transformationeditor.htm"));
}
