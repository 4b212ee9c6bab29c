// The animation editor window over the model's object animations.
#include "shell/ui/editors/anim_editor.h"

#include "common/atomic_file.h"
#include "common/errors.h"
#include "engine/scene.h"
#include "engine/sceneobject.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/titles.h"

#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QtDebug>

namespace {

// These words are the kind part of a new entry's text: addAnimation hands one of them to
// NewEntryText, rotation for kind 2, scale for kind 3 and particles for any other kind.
const QString rotationWord = QStringLiteral("Rot-Anim");
const QString scaleWord = QStringLiteral("Scale-Anim");
const QString particlesWord = QStringLiteral("Particles-Anim");

// The picture of a scale style: a box with an arrow along the axis the style changes.
QImage stylePicture(int axis)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawRect(20, 24, 20, 20);
    p.drawLine(20, 24, 28, 16);
    p.drawLine(40, 24, 48, 16);
    p.drawLine(40, 44, 48, 36);
    p.drawLine(28, 16, 48, 16);
    p.drawLine(48, 16, 48, 36);
    p.setPen(QPen(Qt::red, 3));
    // The axis indexes this table directly, so it must be 0, 1 or 2: a horizontal, a vertical or a
    // diagonal arrow.
    const QLine arrows[] = { { 6, 34, 58, 34 }, { 30, 60, 30, 4 }, { 12, 56, 56, 12 } };
    const QLine arrow = arrows[axis];
    p.drawLine(arrow);
    const QPointF tip = arrow.p2();
    // The arrowhead is built from a vector of length 7 that points from the tip back along the
    // shaft, and a perpendicular 0.6 times as long. For axis 0 the shaft runs from (6,34) to
    // (58,34), so back is (-7,0) and side is (0,-4.2), and the two strokes end at (51,29.8) and
    // (51,38.2).
    const QPointF back = QPointF(arrow.p1() - arrow.p2()) / QLineF(arrow).length() * 7.0;
    const QPointF side(-back.y() * 0.6, back.x() * 0.6);
    p.drawLine(tip, tip + back + side);
    p.drawLine(tip, tip + back - side);
    return picture;
}

} // namespace

// A click counts on release, with the left button and the pointer still inside the picture, so
// pressing and then dragging off cancels it.
void TClickImage::mouseReleaseEvent(QMouseEvent* event)
{
    TImage::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        RunGuarded(OnClick);
}

// The widgets have to exist before SelectObject runs, because it enables, clears and switches
// them. The animation file is not read here but in FormCreate. The destructor still saves through
// the model, so the model must outlive the window.
TFormAN::TFormAN(DesktopScene& model, const QString& programFolder, const QString& userFolder, AnimationEditorPort port,
                 QWidget* parent)
    : Form(parent), m_model(model), m_programFolder(programFolder), m_userFolder(userFolder), m_port(std::move(port))
{
    Name = QStringLiteral("FormAN");
    setWindowTitle(QStringLiteral("Halvorn3D : Animation Editor"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    resize(480, 300); // client area
    buildComponents();
    SelectObject(nullptr);
    // An object the scene frees is no longer the selected one.
    connect(model.GLD, &engine::TGLScene::objectFreed, this,
            [this](engine::TGLBaseSceneObject* object) { forget(object); });
}

// FormDestroy keeps its own flag, so an explicit call before the destruction does not lead to a
// second save here.
TFormAN::~TFormAN()
{
    FormDestroy();
}

void TFormAN::buildComponents()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setGeometry(0, 0, 480, 21);
    QMenu* menu = MainMenu1->addMenu(QStringLiteral("Menu"));
    Close1 = new TMenuItem(QStringLiteral("Close1"), QStringLiteral("Close"), menu);
    Close1->OnClick = [this] { Close1Click(); };
    menu->addAction(Close1);
    QMenu* help = MainMenu1->addMenu(QStringLiteral("Help"));
    HelponAnimationEditor1 = new TMenuItem(QStringLiteral("HelponAnimationEditor1"),
                                           QStringLiteral("Help on \"Animation Editor\""), help);
    HelponAnimationEditor1->OnClick = [this] { HelponAnimationEditor1Click(); };
    help->addAction(HelponAnimationEditor1);

    // The pages start below the 21 pixel menu bar and fill the rest of the client area: 21 + 279 =
    // 300.
    PageControl1 = add<TPageControl>(QStringLiteral("PageControl1"), this, { 0, 21, 480, 279 });
    buildObjectPage(PageControl1->AddPage(QStringLiteral("TabSheet1"), QStringLiteral("Object Animations")));
    buildScenePage(PageControl1->AddPage(QStringLiteral("TabSheet2"), QStringLiteral("Scene Animations")));
    PageControl1->SetActivePage(QStringLiteral("TabSheet1"));
}

void TFormAN::buildObjectPage(QWidget* page)
{
    Panel1 = add<TPanel>(QStringLiteral("Panel1"), page, { 0, 0, 476, 30 });
    Panel1->SetBevel(TPanel::Bevel::Raised);
    Panel1->OnClick = [this] { Panel1Click(); };
    RxSpeedButton2 = add<TSpeedButton>(QStringLiteral("RxSpeedButton2"), Panel1, { 3, 3, 90, 24 });
    RxSpeedButton2->SetCaption(QStringLiteral("Pick Object"));
    RxSpeedButton2->GroupIndex = 1;
    RxSpeedButton2->AllowAllUp = true; // a toggle: down while it waits for a pick
    RxSpeedButton2->setToolTip(QStringLiteral("Select an Icon that\nyou would like to animate"));
    RxSpeedButton2->OnClick = [this] { RxSpeedButton2Click(); };
    RxLabel1 = add<TRxLabel>(QStringLiteral("RxLabel1"), Panel1, { 100, 7, 300, 16 });
    RxLabel1->SetCaption(QLatin1String(NoObjectCaption));
    RxSpeedButton1 = add<TSpeedButton>(QStringLiteral("RxSpeedButton1"), Panel1, { 420, 3, 52, 24 });
    RxSpeedButton1->SetCaption(QStringLiteral("Close"));
    RxSpeedButton1->OnClick = [this] { RxSpeedButton1Click(); };

    RxSpeedButton3 = add<TSpeedButton>(QStringLiteral("RxSpeedButton3"), page, { 4, 36, 110, 24 });
    RxSpeedButton3->SetCaption(QStringLiteral("Add Animation"));
    RxSpeedButton4 = add<TSpeedButton>(QStringLiteral("RxSpeedButton4"), page, { 118, 36, 70, 24 });
    RxSpeedButton4->SetCaption(QStringLiteral("Delete"));
    RxSpeedButton4->OnClick = [this] { RxSpeedButton4Click(); };
    List = add<TCheckListBox>(QStringLiteral("List"), page, { 4, 64, 184, 180 });
    List->OnClick = [this] { ListClick(); };
    List->OnClickCheck = [this] { ListClickCheck(); };

    // Page names are the keys for switching: "none" while no entry is shown, "2" for a rotation
    // and "3" for a scale, the same numbers addAnimation takes as kinds. Renaming a page means
    // changing SelectObject, ListClick and RxSpeedButton4Click too.
    Notebook1 = add<TNotebook>(QStringLiteral("Notebook1"), page, { 196, 36, 276, 208 });
    Notebook1->AddPage(QStringLiteral("none"));
    QWidget* trajectory = Notebook1->AddPage(QStringLiteral("1"));
    auto* about = add<TStaticText>(QStringLiteral("StaticText1"), trajectory, { 4, 4, 268, 60 });
    about->setWordWrap(true);
    about->setText(QStringLiteral("Draw your own trajectory of the object and let it move along it."));

    QWidget* rotation = Notebook1->AddPage(QStringLiteral("2"));
    const auto label = [this](const char* name, QWidget* parent, QRect at, const char* caption) {
        TLabel* l = add<TLabel>(QLatin1String(name), parent, at);
        l->SetCaption(QLatin1String(caption));
        return l;
    };
    // The rotation's settings are not offered: the turn is the same for every animation.
    for (TLabel* l : { label("Label1", rotation, { 4, 8, 120, 13 }, "Rotation Speed : "),
                       label("Label2", rotation, { 4, 36, 130, 13 }, "Animation Start Event : "),
                       label("Label3", rotation, { 4, 64, 130, 13 }, "Animation Stop Event : ") })
        l->SetVisible(false);
    // ListClick still writes the selected rotation's speed and events into this field and the two
    // combo boxes although they are hidden, so they must be created.
    RxSpinEdit1 = add<TRxSpinEdit>(QStringLiteral("RxSpinEdit1"), rotation, { 136, 4, 80, 21 });
    RxSpinEdit1->SetDecimals(3);
    RxSpinEdit1->setSingleStep(0.1);
    RxSpinEdit1->OnChange = [this] { RxSpinEdit1Change(); };
    ComboBox1 = add<TComboBox>(QStringLiteral("ComboBox1"), rotation, { 136, 32, 136, 21 });
    ComboBox1->addItem(QStringLiteral("On Object Mouse Move"));
    ComboBox1->OnChange = [this] { ComboBox1Change(); };
    ComboBox2 = add<TComboBox>(QStringLiteral("ComboBox2"), rotation, { 136, 60, 136, 21 });
    ComboBox2->addItem(QStringLiteral("On Object Mouse Leave"));
    ComboBox2->OnChange = [this] { ComboBox2Change(); };
    for (Component* hidden : std::initializer_list<Component*> { RxSpinEdit1, ComboBox1, ComboBox2 })
        hidden->SetVisible(false);

    QWidget* scale = Notebook1->AddPage(QStringLiteral("3"));
    label("Label4", scale, { 4, 4, 268, 13 }, "Select Style of scale animation : ");
    TClickImage** images[] = { &Image1, &Image2, &Image3 };
    TRadioButton** radios[] = { &RadioButton1, &RadioButton2, &RadioButton3 };
    const std::function<void()> clicks[] = { [this] { Image1Click(); }, [this] { Image2Click(); },
                                             [this] { Image3Click(); } };
    // Index i ties together one picture, its radio button, its click handler and the axis drawn.
    // Columns are 88 pixels apart: for i = 2 the picture starts at 184 and its radio button at
    // 208, 4 pixels below the picture's lower edge. The arrays hold the addresses of the members,
    // so the loop fills the members themselves.
    for (int i = 0; i < 3; ++i) {
        *images[i] = add<TClickImage>(QStringLiteral("Image%1").arg(i + 1), scale, { 8 + 88 * i, 22, 64, 64 });
        (*images[i])->SetPicture(stylePicture(i));
        (*images[i])->OnClick = clicks[i];
        (*images[i])->setCursor(Qt::PointingHandCursor);
        *radios[i] = add<TRadioButton>(QStringLiteral("RadioButton%1").arg(i + 1), scale, { 32 + 88 * i, 90, 20, 17 });
    }
    label("Label5", scale, { 4, 122, 50, 13 }, "Speed : ");
    RxSpinEdit2 = add<TRxSpinEdit>(QStringLiteral("RxSpinEdit2"), scale, { 136, 118, 80, 21 });
    RxSpinEdit2->SetDecimals(3);
    RxSpinEdit2->setSingleStep(0.1);
    RxSpinEdit2->OnChange = [this] { RxSpinEdit2Change(); };
    label("Label6", scale, { 4, 150, 130, 13 }, "Animation Start Event : ");
    ComboBox3 = add<TComboBox>(QStringLiteral("ComboBox3"), scale, { 136, 146, 136, 21 });
    ComboBox3->addItems({ QStringLiteral("On Object Mouse Move"), QStringLiteral("On Object Click") });
    ComboBox3->OnChange = [this] { ComboBox3Change(); };
    label("Label7", scale, { 4, 178, 130, 13 }, "Animation Stop Event : ");
    ComboBox4 = add<TComboBox>(QStringLiteral("ComboBox4"), scale, { 136, 174, 136, 21 });
    ComboBox4->addItem(QStringLiteral("On Object Mouse Leave"));
    ComboBox4->OnChange = [this] { ComboBox4Change(); };

    // Of the entries added to this menu, the rotation is the one left visible; the others, the
    // separator included, are hidden after they are added.
    RxPopupMenu1 = new TPopupMenu(QStringLiteral("RxPopupMenu1"), this);
    OwnTrajectory1 = RxPopupMenu1->AddItem(QStringLiteral("OwnTrajectory1"), QStringLiteral("Own Trajectory"));
    OwnTrajectory1->SetVisible(false);
    Rotation1 = RxPopupMenu1->AddItem(QStringLiteral("Rotation1"), QStringLiteral("Rotation Animation"),
                                      [this] { Rotation1Click(); });
    ScaleAnimation1 = RxPopupMenu1->AddItem(QStringLiteral("ScaleAnimation1"), QStringLiteral("Scale Animation"),
                                            [this] { ScaleAnimation1Click(); });
    ScaleAnimation1->SetVisible(false);
    RxPopupMenu1->AddItem(QStringLiteral("N1"), QStringLiteral("-"));
    // The separator is found as the last action of the menu, so this has to run before Particles1
    // is added; afterwards it would hide that entry instead.
    RxPopupMenu1->actions().constLast()->setVisible(false);
    Particles1 = RxPopupMenu1->AddItem(QStringLiteral("Particles1"), QStringLiteral("Particles"),
                                       [this] { Particles1Click(); });
    Particles1->SetVisible(false);
    // The menu drops down from the button's lower left corner, computed at the click so that it
    // follows the window wherever it has been moved.
    RxSpeedButton3->OnClick = [this] {
        RxPopupMenu1->Popup(RxSpeedButton3->mapToGlobal(QPoint(0, RxSpeedButton3->height())));
    };
}

void TFormAN::buildScenePage(QWidget* page)
{
    PageControl2 = add<TPageControl>(QStringLiteral("PageControl2"), page, { 4, 4, 468, 240 });
    QWidget* camera = PageControl2->AddPage(QStringLiteral("TabSheet3"), QStringLiteral("Camera Animation"));
    GroupBox1 = add<TGroupBox>(QStringLiteral("GroupBox1"), camera, { 8, 8, 200, 72 });
    GroupBox1->SetCaption(QStringLiteral("Camera"));
    SpeedButton1 = add<TSpeedButton>(QStringLiteral("SpeedButton1"), GroupBox1, { 12, 28, 84, 28 });
    SpeedButton1->SetCaption(QStringLiteral("Animation 1"));
    SpeedButton2 = add<TSpeedButton>(QStringLiteral("SpeedButton2"), GroupBox1, { 104, 28, 84, 28 });
    SpeedButton2->SetCaption(QStringLiteral("Animation 2"));
    GroupBox2 = add<TGroupBox>(QStringLiteral("GroupBox2"), camera, { 216, 8, 236, 72 });
    GroupBox2->SetCaption(QStringLiteral("Panorama"));
    SpeedButton3 = add<TSpeedButton>(QStringLiteral("SpeedButton3"), GroupBox2, { 12, 28, 84, 28 });
    SpeedButton3->SetCaption(QStringLiteral("Animation"));
    auto* speed = add<TLabel>(QStringLiteral("Label8"), GroupBox2, { 104, 35, 36, 13 });
    speed->SetCaption(QStringLiteral("Speed"));
    RxSpinEdit3 = add<TRxSpinEdit>(QStringLiteral("RxSpinEdit3"), GroupBox2, { 144, 31, 80, 21 });
    RxSpinEdit3->SetDecimals(3);
    RxSpinEdit3->setSingleStep(0.1);
    RxSpinEdit3->SetValue(1.0);
    // One group over both boxes: at most one of the three down, all may be up.
    for (TSpeedButton* button : { SpeedButton1, SpeedButton2, SpeedButton3 }) {
        // The buttons share a group index but have two different group boxes as parents; the click
        // handlers therefore release the buttons of the other box themselves. With AllowAllUp, a
        // second click on a pressed button switches its animation off.
        button->GroupIndex = 1;
        button->AllowAllUp = true;
    }
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    SpeedButton2->OnClick = [this] { SpeedButton2Click(); };
    SpeedButton3->OnClick = [this] { SpeedButton3Click(); };
}

// ---- Lifetime and the file ---------------------------------------------------------------------

void TFormAN::FormCreate()
{
    if (m_port.updateFrameClock)
        m_port.updateFrameClock();
    // The shell reads the file into the model at its start; an editor made on its own reads it here.
    if (m_model.Animations.FileName() == FileName())
        return;
    // The record count and the error are looked at separately: a load that yields records and also
    // an error starts the frame clock and is still reported.
    const ObjectAnimations::LoadResult read = m_model.Animations.LoadFile(FileName());
    if (read.records > 0 && m_port.switchFrameClockOn)
        m_port.switchFrameClockOn();
    // The timer's lambda takes its own copy of the message, so a later change of LoadError does
    // not alter what is shown. Having the window as context drops the report if the window is
    // destroyed first.
    LoadError = read.error;
    // Shown once the message loop runs and the error dialog can be seen.
    if (!LoadError.isEmpty())
        QTimer::singleShot(0, this, [message = LoadError] { ReportApplicationError(message); });
}

// Writes the model's animations, not just those of the selected object, to the file FormCreate
// reads. A failure leaves as an exception, which FormDestroy catches and the editing handlers pass
// on.
void TFormAN::SaveAnimations() const
{
    m_model.Animations.SaveFile(FileName());
}

void TFormAN::FormDestroy()
{
    if (m_destroyed)
        return;
    // Set before the save is tried, so a failed write is not attempted again when the destructor
    // calls this method after an explicit call.
    m_destroyed = true;
    // This runs from the destructor, where an escaping exception would end the program, so a save
    // error goes to the log.
    try {
        SaveAnimations();
    } catch (const Error& error) {
        qWarning().noquote() << "TFormAN::FormDestroy():" << error.message();
    }
}

void TFormAN::HelponAnimationEditor1Click()
{
    // The functions of the port are optional: each is tested before its call, and an unset one is
    // skipped. The path is plain concatenation, so the program folder must end in a separator.
    if (m_port.openDocument)
        m_port.openDocument(m_programFolder + QLatin1String("Help/animationeditor.htm"));
}

// ---- Selecting and picking ---------------------------------------------------------------------

void TFormAN::Open()
{
    if (m_port.resumeLiveView)
        m_port.resumeLiveView();
    // The buttons show the model's choice, whoever made it.
    SpeedButton1->SetDown(m_model.CameraAnimation == 1);
    SpeedButton2->SetDown(m_model.CameraAnimation == 2);
    show();
    raise();
    activateWindow();
    // Each opening starts without a selection, whatever was selected when the window was last
    // used. The caption is reset separately because SelectObject does not touch it.
    SelectObject(nullptr);
    RxLabel1->SetCaption(QLatin1String(NoObjectCaption));
}

// Null is a valid argument and means no selection: the add and delete buttons and the list are
// disabled and the list is emptied. Setting RxLabel1 is left to the callers.
void TFormAN::SelectObject(engine::TGLBaseSceneObject* object)
{
    // Stored before fillList runs, since that method reads m_selected to ask the model for the
    // entries.
    m_selected = object;
    for (Component* c : std::initializer_list<Component*> { RxSpeedButton3, RxSpeedButton4, List })
        c->SetEnabled(object != nullptr);
    if (object)
        fillList();
    else
        List->Clear();
    // Refilling or clearing the list leaves no entry chosen, so the settings page of the former
    // one must not stay in view.
    Notebook1->SetActivePage(QStringLiteral("none"));
}

// Without this, m_selected would dangle and addAnimation would read the name of a freed object.
// The argument is compared by address and not read, so it does not matter how far its destruction
// has gone.
void TFormAN::forget(engine::TGLBaseSceneObject* object)
{
    if (object != m_selected)
        return;
    SelectObject(nullptr);
    RxLabel1->SetCaption(QLatin1String(NoObjectCaption));
}

void TFormAN::RxSpeedButton2Click()
{
    // The pick mode follows the toggle: pressing the button starts waiting for an object, and
    // releasing it by hand gives up the wait and keeps the current selection.
    Picking = RxSpeedButton2->Down();
}

void TFormAN::ObjectPicked(engine::TGLBaseSceneObject* object)
{
    if (!Picking)
        return;
    // Null passes this test on purpose: a pick that hit no object ends the wait and clears the
    // selection. An object of an unsuitable kind returns before anything changes, so the button
    // stays down.
    if (object && object->Tag() != TagIcon && object->Tag() != TagFirePit)
        return; // a task cube, the floor, ...: still waiting
    SelectObject(object);
    RxSpeedButton2->SetDown(false);
    RxLabel1->SetCaption(object ? object->Name() : QLatin1String(NoObjectCaption));
    Picking = false;
}

void TFormAN::fillList()
{
    // The list is rebuilt from the model, texts and check marks alike. SelectObject calls this
    // with a selected object in place.
    List->Clear();
    for (const ObjectAnimations::Entry& entry : m_model.Animations.ListedEntries(m_selected))
        List->AddItem(entry.text, entry.checked);
}

// ---- Adding, showing, editing and deleting -----------------------------------------------------

void TFormAN::addAnimation(int kind)
{
    // The kind is recorded even when no object is selected; everything after the next test needs
    // one.
    AddKind = kind;
    if (!m_selected)
        return;
    // An entry's text is its key: FindByEntry and RemoveByEntry receive nothing else. The new text
    // is therefore checked against the entries of the whole model as well as the rows of this
    // list, because a duplicate could lead an edit or a deletion to another object's record.
    QStringList taken = m_model.Animations.EntryTexts();
    for (int i = 0; i < List->count(); ++i)
        taken << List->ItemText(i);
    const QString& word = kind == 2 ? rotationWord : kind == 3 ? scaleWord : particlesWord;
    const QString text = NewEntryText(m_selected->Name(), word, List->count(), taken);
    List->AddItem(text, true);
    // A rotation needs the frame clock to move, so the clock is switched on, and the record is
    // saved at once. A scale record is put into the model here and reaches the file with the next
    // save, at the latest in FormDestroy.
    if (kind == 2) {
        m_model.Animations.AddRotation(*m_selected, text);
        if (m_port.switchFrameClockOn)
            m_port.switchFrameClockOn();
        SaveAnimations();
    } else if (kind == 3) {
        m_model.Animations.AddScale(*m_selected, text);
    }
}

// Goes from the chosen row to its record by the row's text. The result can be null, when no row is
// chosen for example; callers may pass it straight to std::get_if, which returns null for a null
// pointer.
AnimationRecord* TFormAN::selectedRecord()
{
    const int index = List->ItemIndex();
    return index < 0 ? nullptr : m_model.Animations.FindByEntry(List->ItemText(index));
}

void TFormAN::ListClick()
{
    const int index = List->ItemIndex();
    AnimationRecord* record = selectedRecord();
    if (!record)
        return;
    m_showing = true;
    // The flag is cleared by a destructor, so it is reset on every way out, an exception from
    // SaveAnimations included. Were it left set, the speed fields would ignore the user's input
    // from then on. Were it not set at all, showing a speed of 0.12345 in a field with three
    // decimals would store 0.123 back into the record.
    struct Done {
        bool& showing;
        ~Done() { showing = false; }
    } done { m_showing };
    if (auto* rotation = std::get_if<TRotAnim>(record)) {
        // Selecting a row also takes over its check mark as the rotation's Enabled state. The old
        // state is compared first, so that merely clicking through the list does not write the
        // file: unticking a running rotation saves once, and the next click on the same row finds
        // no difference.
        const bool enabled = List->Checked(index);
        const bool changed = rotation->Enabled != enabled;
        rotation->Enabled = enabled;
        Notebook1->SetActivePage(QStringLiteral("2"));
        RxSpinEdit1->SetValue(rotation->Speed);
        // An event other than the two tested leaves the combo box as it was, and the record is not
        // altered to fit.
        if (rotation->StartEvent == OnObjectMouseMove || rotation->StartEvent == NoEvent)
            ComboBox1->SetItemIndex(rotation->StartEvent == OnObjectMouseMove ? 0 : 1);
        if (rotation->StopEvent == OnObjectMouseLeave || rotation->StopEvent == NoEvent)
            ComboBox2->SetItemIndex(rotation->StopEvent == OnObjectMouseLeave ? 0 : 1);
        if (changed)
            SaveAnimations();
    } else if (auto* scale = std::get_if<TScaleAnim>(record)) {
        // For a scale, the click just shows the record's settings; neither its check mark nor the
        // file is touched.
        Notebook1->SetActivePage(QStringLiteral("3"));
        RxSpinEdit2->SetValue(scale->Speed);
        if (scale->StartEvent == OnObjectMouseMove || scale->StartEvent == NoEvent)
            ComboBox3->SetItemIndex(scale->StartEvent == OnObjectMouseMove ? 0 : 1);
        if (scale->StopEvent == OnObjectMouseLeave || scale->StopEvent == NoEvent)
            ComboBox4->SetItemIndex(scale->StopEvent == OnObjectMouseLeave ? 0 : 1);
        // A style that matches none of the three constants leaves the radio buttons as they were.
        if (scale->Style == ScaleStyleX)
            RadioButton1->SetChecked(true);
        else if (scale->Style == ScaleStyleY)
            RadioButton2->SetChecked(true);
        else if (scale->Style == ScaleStyleZ)
            RadioButton3->SetChecked(true);
    }
}

void TFormAN::RxSpinEdit1Change()
{
    if (m_showing)
        return; // a value shown (rounded to the field's decimals) is not the user's
    // Nothing happens unless the chosen entry is a rotation. The new speed goes to the model alone
    // and is written by the next save.
    if (auto* rotation = std::get_if<TRotAnim>(selectedRecord()))
        rotation->Speed = float(RxSpinEdit1->Value());
}

void TFormAN::RxSpinEdit2Change()
{
    // ListClick is filling the field at this moment, so the value comes from the record and must
    // not be stored back.
    if (m_showing)
        return;
    if (auto* scale = std::get_if<TScaleAnim>(selectedRecord()))
        scale->Speed = float(RxSpinEdit2->Value());
}

// The flag says which page the calling combo box belongs to. The record has to be of that kind as
// well, so a combo box of the rotation page cannot change a scale, or the other way round.
void TFormAN::storeStartEvent(int comboIndex, bool rotation)
{
    // Rejects -1, the index of an empty choice, along with any row that has no event assigned.
    if (comboIndex != 0 && comboIndex != 1)
        return;
    // This is the reverse of what ListClick does when it shows a record: index 0 is the mouse move
    // and index 1 is NoEvent.
    const std::uint8_t event = comboIndex == 0 ? OnObjectMouseMove : NoEvent;
    AnimationRecord* record = selectedRecord();
    if (auto* r = rotation ? std::get_if<TRotAnim>(record) : nullptr)
        r->StartEvent = event;
    if (auto* s = rotation ? nullptr : std::get_if<TScaleAnim>(record))
        s->StartEvent = event;
}

void TFormAN::storeStopEvent(int comboIndex, bool rotation)
{
    if (comboIndex != 0 && comboIndex != 1)
        return;
    // Works like the start event, except that index 0 means the pointer leaving the object.
    const std::uint8_t event = comboIndex == 0 ? OnObjectMouseLeave : NoEvent;
    AnimationRecord* record = selectedRecord();
    if (auto* r = rotation ? std::get_if<TRotAnim>(record) : nullptr)
        r->StopEvent = event;
    if (auto* s = rotation ? nullptr : std::get_if<TScaleAnim>(record))
        s->StopEvent = event;
}

void TFormAN::ComboBox1Change()
{
    storeStartEvent(ComboBox1->ItemIndex(), true);
}
void TFormAN::ComboBox2Change()
{
    storeStopEvent(ComboBox2->ItemIndex(), true);
}
void TFormAN::ComboBox3Change()
{
    storeStartEvent(ComboBox3->ItemIndex(), false);
}
void TFormAN::ComboBox4Change()
{
    storeStopEvent(ComboBox4->ItemIndex(), false);
}

void TFormAN::chooseStyle(TRadioButton* button, std::int32_t style)
{
    // The button is checked explicitly because a click on the picture beside it should choose the
    // style too. The mark is set even when no scale is chosen; the style is then stored nowhere.
    button->SetChecked(true);
    if (auto* scale = std::get_if<TScaleAnim>(selectedRecord()))
        scale->Style = style;
}

void TFormAN::RxSpeedButton4Click()
{
    const int index = List->ItemIndex();
    if (index < 0) {
        QMessageBox::information(this, QStringLiteral("Halvorn 3D"),
                                 QStringLiteral("Please, select an Item to delete"));
        return;
    }
    // The text is copied before the row is deleted, since it is the key for finding the record in
    // the model.
    const QString text = List->ItemText(index);
    const bool removed = m_model.Animations.RemoveByEntry(text);
    // takeItem removes the row from the list and hands its ownership to the caller, so it has to
    // be deleted here.
    delete List->takeItem(index);
    // The page showed the settings of the entry just removed, so it is taken out of view.
    Notebook1->SetActivePage(QStringLiteral("none"));
    // A row without a record in the model changes nothing in the file, so the write is skipped.
    if (removed)
        SaveAnimations();
}

// ---- Camera animations -------------------------------------------------------------------------

int TFormAN::CameraAnimation() const
{
    return m_model.CameraAnimation;
}

ObjectAnimations& TFormAN::Animations()
{
    // Returned by reference, so changes a caller makes apply to the model's own animations.
    return m_model.Animations;
}

void TFormAN::SpeedButton1Click()
{
    if (SpeedButton1->Down())
        SpeedButton3->SetDown(false); // the other box's button is of the same group
    // The choice is read from both buttons after the click: with the first down it is 1, with the
    // second down it is 2, and with both up, as after a second click on the pressed button, it is
    // 0.
    m_model.CameraAnimation = SpeedButton1->Down() ? 1 : SpeedButton2->Down() ? 2 : 0;
    if (m_port.updateFrameClock)
        m_port.updateFrameClock();
}

void TFormAN::SpeedButton2Click()
{
    if (SpeedButton2->Down())
        SpeedButton3->SetDown(false);
    m_model.CameraAnimation = SpeedButton1->Down() ? 1 : SpeedButton2->Down() ? 2 : 0;
    // Called after the choice is stored, so whatever the port looks up in the model is already the
    // new state.
    if (m_port.updateFrameClock)
        m_port.updateFrameClock();
}

void TFormAN::SpeedButton3Click()
{
    // Pressing the panorama button ends a camera animation. Releasing it leaves the camera choice
    // alone, so nothing stopped earlier starts again.
    if (SpeedButton3->Down()) {
        SpeedButton1->SetDown(false);
        SpeedButton2->SetDown(false);
        m_model.CameraAnimation = 0;
    }
    // A camera animation that ended no longer needs the frame clock.
    if (m_port.updateFrameClock)
        m_port.updateFrameClock();
}
