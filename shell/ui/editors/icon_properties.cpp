/*
 * Builds a small stay-on-top window for one icon of the scene: a notebook whose pages change the
 * icon's file and title and host a property grid. ShowIconPath and ShowIconTitle make the icon
 * m_target, fill that page's fields and bring the window up; the button handlers then act on
 * m_target. The grid page goes its own way: the grid keeps its object itself, and m_target stays
 * as it was. The scene can free an icon while the window is open, so objectFreed resets m_target
 * and the handlers test it before use.
 */
#include "shell/ui/editors/icon_properties.h"

#include "common/atomic_file.h"
#include "engine/freeform.h"
#include "engine/scene.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/titles.h"
#include "shell/ui/editors/property_grid.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QVBoxLayout>

TFormU::TFormU(DesktopScene& model, QWidget* parent) : Form(parent), m_model(model)
{
    Name = QStringLiteral("FormU");
    setWindowTitle(QString());
    // setWindowFlags replaces the whole set, and CustomizeWindowHint turns off the default title
    // bar, so the title, system menu and close button are asked for one by one.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    resize(315, 197);
    ChooseFile = [this] { return QFileDialog::getOpenFileName(this); };
    ChooseFont = [this](const QFont& current) -> std::optional<QFont> {
        // getFont hands back the current font when the dialog is cancelled, so ok alone tells a
        // cancel from choosing the same font again.
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, current, this);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    buildComponents();
    // The pointer is compared, not followed. Passing this as the context ends the connection with
    // the window, so a later signal cannot reach a destroyed form.
    QObject::connect(m_model.GLD, &engine::TGLScene::objectFreed, this, [this](engine::TGLBaseSceneObject* object) {
        if (object == m_target)
            setTarget(nullptr);
    });
}

void TFormU::buildComponents()
{
    GroupBox1 = add<TGroupBox>(QStringLiteral("GroupBox1"), this, { 4, 0, 307, 193 });
    Notebook1 = add<TNotebook>(QStringLiteral("Notebook1"), GroupBox1, { 8, 16, 291, 170 });
    Notebook1->AddPage(QStringLiteral("none"));

    QWidget* path = Notebook1->AddPage(QStringLiteral("Icon_path"));
    Label1 = add<TLabel>(QStringLiteral("Label1"), path, { 0, 4, 120, 14 });
    Label1->SetCaption(QStringLiteral("Path : "));
    Memo1 = add<TMemo>(QStringLiteral("Memo1"), path, { 0, 20, 291, 110 });
    Memo1->setReadOnly(true);
    RxSpeedButton1 = add<TSpeedButton>(QStringLiteral("RxSpeedButton1"), path, { 0, 138, 90, 26 });
    RxSpeedButton1->SetCaption(QStringLiteral("Change..."));
    RxSpeedButton1->OnClick = [this] { RxSpeedButton1Click(); };

    QWidget* title = Notebook1->AddPage(QStringLiteral("Icon_title"));
    Label2 = add<TLabel>(QStringLiteral("Label2"), title, { 0, 4, 120, 14 });
    Label2->SetCaption(QStringLiteral("Icon Title : "));
    Edit1 = add<TEdit>(QStringLiteral("Edit1"), title, { 0, 20, 291, 22 });
    Label3 = add<TLabel>(QStringLiteral("Label3"), title, { 0, 54, 44, 14 });
    Label3->SetCaption(QStringLiteral("Display"));
    RxSpinEdit1 = add<TRxSpinEdit>(QStringLiteral("RxSpinEdit1"), title, { 48, 50, 64, 22 });
    RxSpinEdit1->SetDecimals(0);
    // A title bitmap shows at most MaxTitleCharacters; 0 leaves the title whole.
    RxSpinEdit1->setRange(0, MaxTitleCharacters);
    RxSpinEdit1->SetValue(5);
    Label4 = add<TLabel>(QStringLiteral("Label4"), title, { 118, 54, 60, 14 });
    Label4->SetCaption(QStringLiteral("symbols"));
    SpeedButton1 = add<TSpeedButton>(QStringLiteral("SpeedButton1"), title, { 0, 84, 96, 26 });
    SpeedButton1->SetCaption(QStringLiteral("Change Title"));
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    SpeedButton2 = add<TSpeedButton>(QStringLiteral("SpeedButton2"), title, { 102, 84, 80, 26 });
    SpeedButton2->SetCaption(QStringLiteral("Set Font"));
    SpeedButton2->OnClick = [this] { SpeedButton2Click(); };
    CheckBox1 = add<TCheckBox>(QStringLiteral("CheckBox1"), title, { 0, 118, 120, 18 });
    CheckBox1->SetCaption(QStringLiteral("all icons"));

    Notebook1->AddPage(QStringLiteral("Icon_tex"));
    ScalePage = Notebook1->AddPage(QStringLiteral("Icon_scale"));
    auto* fill = new QVBoxLayout(ScalePage); // the inspector fills the page
    fill->setContentsMargins(0, 0, 0, 0);
    Notebook1->SetActivePage(QStringLiteral("none"));
}

// Keeps the two buttons that act on an icon in step with m_target; Set Font stays usable, as it
// needs no icon. On null the memo is emptied because its path belonged to the lost icon, while the
// title field keeps its text and ChangeIconTitle does nothing.
void TFormU::setTarget(engine::TGLBaseSceneObject* icon)
{
    m_target = icon;
    RxSpeedButton1->SetEnabled(icon);
    SpeedButton1->SetEnabled(icon);
    if (!icon)
        Memo1->SetText(QString());
}

void TFormU::showPage(const QString& page)
{
    Notebook1->SetActivePage(page);
    show();
    raise();
    activateWindow();
}

void TFormU::ShowIconPath(engine::TGLBaseSceneObject* icon)
{
    if (!icon)
        return;
    setTarget(icon);
    Memo1->SetText(icon->Hint());
    showPage(QStringLiteral("Icon_path"));
}

void TFormU::ShowIconTitle(engine::TGLBaseSceneObject* icon)
{
    if (!icon)
        return;
    setTarget(icon);
    RxSpinEdit1->SetValue(m_model.Records.GetMaxTitle(icon->Name()));
    Edit1->SetText(m_model.Records.GetTitle(icon->Name()));
    showPage(QStringLiteral("Icon_title"));
}

void TFormU::ShowIconProperties(engine::TGLBaseSceneObject* object)
{
    ShowObjectProperties(object);
    showPage(QStringLiteral("Icon_scale"));
}

// Deleting the old grid takes it out of the page, its layout and its signal connections. On the
// first call the pointer is null, which delete accepts.
void TFormU::ShowObjectProperties(engine::TGLBaseSceneObject* object)
{
    // Made anew each time: it shows the values of the moment.
    delete JVInspector1;
    JVInspector1 = new PropertyGrid(m_model.GLD, ScalePage);
    ScalePage->layout()->addWidget(JVInspector1);
    JVInspector1->ShowObject(object);
}

void TFormU::RxSpeedButton1Click()
{
    if (!m_target || !ChooseFile)
        return;
    const QString file = ChooseFile();
    // The dialog runs the event loop: the icon may have gone meanwhile.
    if (file.isEmpty() || !m_target)
        return;
    // Checked before the memo or the icon changes, so a refused name leaves both as they were.
    if (HasLineBreak(file)) {
        QMessageBox::warning(this, QStringLiteral("Halvorn 3D"),
                             QStringLiteral("\"%1\" cannot be an icon's file: its name holds a line break, "
                                            "which the desktop file cannot keep.")
                                 .arg(file));
        return;
    }
    Memo1->SetText(file);
    m_target->SetHint(file);
    // An icon whose model is missing writes back what it was loaded with: keep its new file there.
    if (const auto standIn = m_model.MissingModels.find(m_target->Name()); standIn != m_model.MissingModels.end())
        standIn->target = file;
}

// RxSpinEdit1 is set to no decimals and a range of 0 to MaxTitleCharacters, so int() has no
// fraction to cut off. With 5 in the field and CheckBox1 unticked, the model gets the text, 5 and
// false.
void TFormU::ChangeIconTitle()
{
    if (m_target)
        m_model.ChangeIconTitle(m_target, Edit1->Text(), int(RxSpinEdit1->Value()), CheckBox1->Checked());
}

// Stores the font and starts no rendering here, so a new font shows at the next one, for example
// after Change Title. A cancelled dialog leaves the font alone.
void TFormU::SpeedButton2Click()
{
    if (!ChooseFont)
        return;
    if (const std::optional<QFont> font = ChooseFont(m_model.Titles.font))
        m_model.Titles.font = *font;
}
