/*
 * Builds a fixed-size settings dialog in code and moves its choices between the controls and a
 * stored file. The constructor makes the controls, gives the check boxes their defaults and sets
 * the handlers before it loads the file, so a missing file leaves those defaults standing. The
 * controls hold the only copy of the choices: saving reads them as they are at that moment.
 * Whatever changes the full-screen box or the screen mode must be followed by UpdateControls,
 * which derives the other fields' enabled state and colours from these two.
 */
#include "settings/prog_settings.h"

#include "common/conversions.h"
#include "common/cvsaver.h"
#include "common/graphics_settings.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Selects the item whose text equals the value ignoring letter case; none when no item does.
void selectItemByText(TComboBox* box, const QString& text)
{
    // Stays -1, which clears the selection, when nothing matches. Selecting by position keeps the
    // list's own spelling: "abc" in the file selects an item "ABC", and the first match wins.
    int found = -1;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    box->SetItemIndex(found);
}

} // namespace

namespace hv3dsettings {

TForm1::TForm1(const QString& folder) : m_folder(folder)
{
    Name = QStringLiteral("Form1");
    setWindowTitle(QStringLiteral("Halvorn 3D Settings"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    SetOuterSize(431, 352);
    // Fixes the size just set, so this must come after SetOuterSize.
    setFixedSize(size());

    GroupBox1 = add<TGroupBox>(QStringLiteral("GroupBox1"), this, { 8, 8, 409, 209 });
    GroupBox1->SetCaption(QStringLiteral("Graphics Settings"));
    CheckBox1 = add<TCheckBox>(QStringLiteral("CheckBox1"), GroupBox1, { 8, 24, 177, 17 });
    CheckBox1->SetCaption(QStringLiteral("Run program in FullScreen Mode"));
    Label1 = add<TLabel>(QStringLiteral("Label1"), GroupBox1, { 24, 40, 0, 0 });
    Label1->SetCaption(QStringLiteral("If it is checked, program will run in fullscreen mode and you can\n"
                                      "change screen resolution and color depth."));
    ComboBox1 = add<TComboBox>(QStringLiteral("ComboBox1"), GroupBox1, { 24, 80, 353, 21 });
    ComboBox1->addItems(ScreenModeNames());
    // Qt selects the first item added to an empty combo box; -1 undoes that, so no mode looks
    // chosen before the file is read.
    ComboBox1->SetItemIndex(-1);
    Edit1 = add<TEdit>(QStringLiteral("Edit1"), GroupBox1, { 24, 104, 121, 21 });
    Edit2 = add<TEdit>(QStringLiteral("Edit2"), GroupBox1, { 148, 104, 121, 21 });
    ComboBox2 = add<TComboBox>(QStringLiteral("ComboBox2"), GroupBox1, { 272, 104, 105, 21 });
    ComboBox2->addItems(ColorDepthNames());
    ComboBox2->SetItemIndex(-1);
    // The full-screen fields have no labels: their tooltips say what they are, to a screen reader too.
    ComboBox1->setToolTip(QStringLiteral("Screen resolution"));
    Edit1->setToolTip(QStringLiteral("Screen width in pixels"));
    Edit2->setToolTip(QStringLiteral("Screen height in pixels"));
    ComboBox2->setToolTip(QStringLiteral("Colour depth"));
    CheckBox2 = add<TCheckBox>(QStringLiteral("CheckBox2"), GroupBox1, { 8, 144, 97, 17 });
    CheckBox2->SetCaption(QStringLiteral("FaceCulling"));
    Label2 = add<TLabel>(QStringLiteral("Label2"), GroupBox1, { 24, 160, 0, 0 });
    Label2->SetCaption(QStringLiteral("face culling directly eliminates polygons not facing the viewer."));
    GroupBox2 = add<TGroupBox>(QStringLiteral("GroupBox2"), this, { 8, 224, 409, 65 });
    GroupBox2->SetCaption(QStringLiteral("Additional"));
    GroupBox2->SetVisible(false); // kept for the file's key "3", never shown
    CheckBox3 = add<TCheckBox>(QStringLiteral("CheckBox3"), GroupBox2, { 8, 16, 137, 17 });
    CheckBox3->SetCaption(QStringLiteral("Transparent Windows"));
    Label3 = add<TLabel>(QStringLiteral("Label3"), GroupBox2, { 32, 32, 0, 0 });
    Label3->SetCaption(QStringLiteral("AlphaBlend does not work on all systems. \n"
                                      "The application must be running under Windows 2000 or better."));
    Button4 = add<TButton>(QStringLiteral("Button4"), this, { 8, 296, 75, 25 });
    Button4->SetCaption(QStringLiteral("Default"));
    Button3 = add<TButton>(QStringLiteral("Button3"), this, { 120, 296, 75, 25 });
    Button3->SetCaption(QStringLiteral("Save"));
    Button1 = add<TButton>(QStringLiteral("Button1"), this, { 232, 296, 107, 25 });
    Button1->SetCaption(QStringLiteral("Save it and Exit"));
    Button2 = add<TButton>(QStringLiteral("Button2"), this, { 342, 296, 75, 25 });
    Button2->SetCaption(QStringLiteral("Exit"));
    ShowChoices(DefaultGraphicsSettings()); // until the file says otherwise

    CheckBox1->OnClick = [this] { CheckBox1Click(); };
    ComboBox1->OnChange = [this] { ComboBox1Change(); };
    Button4->OnClick = [this] { Button4Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    OnClose = [this] { FormClose(); };

    // The screen's centre includes its offset on the desktop, while rect() starts at 0,0, so the
    // difference is the top left corner that centres the window on that screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // Comes last because loading writes to the controls and UpdateControls walks through them, so
    // all must exist by now.
    RunGuarded([this] { FormCreate(); });
}

void TForm1::FormCreate()
{
    // Whatever the file holds, the controls' enabled state must match them afterwards.
    struct Update {
        TForm1* form;
        // A destructor also runs when LoadSettings throws, so a half-loaded form still gets
        // matching enabled states and colours.
        ~Update() { form->UpdateControls(); }
    } update { this };
    if (QFileInfo(SettingsFile()).isFile())
        LoadSettings();
}

// The three booleans come first because they can throw. If the face culling value is bad,
// CheckBox1 already shows the file's value, CheckBox2 and CheckBox3 keep what they had, and the
// mode, depth and sizes are not touched.
void TForm1::LoadSettings()
{
    TCVSaver store;
    store.LoadIfExists(SettingsFile());
    CheckBox1->SetChecked(GraphicsBool(store, GraphicsKey::FullScreen, SettingsFile()));
    CheckBox2->SetChecked(GraphicsBool(store, GraphicsKey::FaceCulling, SettingsFile()));
    CheckBox3->SetChecked(GraphicsBool(store, GraphicsKey::Transparent, SettingsFile()));
    selectItemByText(ComboBox1, store.ReadValue(GraphicsKey::ScreenMode));
    selectItemByText(ComboBox2, store.ReadValue(GraphicsKey::Depth));
    Edit1->SetText(store.ReadValue(GraphicsKey::Width));
    Edit2->SetText(store.ReadValue(GraphicsKey::Height));
}

// Disabled and hidden controls are written too, so a width and height survive while full screen is
// off, and CheckBox3 carries its value through although its group is never shown.
void TForm1::SaveSettings()
{
    TCVSaver store;
    store.WriteValue(GraphicsKey::FullScreen, BoolToStr(CheckBox1->Checked()));
    store.WriteValue(GraphicsKey::FaceCulling, BoolToStr(CheckBox2->Checked()));
    store.WriteValue(GraphicsKey::Transparent, BoolToStr(CheckBox3->Checked()));
    store.WriteValue(GraphicsKey::ScreenMode, ComboBox1->SelectedText());
    store.WriteValue(GraphicsKey::Depth, ComboBox2->SelectedText());
    store.WriteValue(GraphicsKey::Width, Edit1->Text());
    store.WriteValue(GraphicsKey::Height, Edit2->Text());
    store.SaveFile(SettingsFile());
}

void TForm1::UpdateControls()
{
    const bool fullScreen = CheckBox1->Checked();
    // The size and depth fields need both conditions: with full screen on and a listed mode other
    // than the custom one, only ComboBox1 is enabled.
    const bool custom = ComboBox1->SelectedText() == QLatin1String(CustomModeName);
    ComboBox1->SetEnabled(fullScreen);
    Edit1->SetEnabled(fullScreen && custom);
    Edit2->SetEnabled(fullScreen && custom);
    ComboBox2->SetEnabled(fullScreen && custom);
    for (Component* component : Components()) {
        // Limits the colouring to direct children of GroupBox1; its labels and check boxes pass
        // this test but match neither cast below, so they keep their colours.
        if (component->Widget()->parentWidget() != GroupBox1)
            continue;
        const TColor colour = component->Enabled() ? clWindow : clSilver;
        if (auto* edit = dynamic_cast<TEdit*>(component))
            edit->SetColor(colour);
        else if (auto* box = dynamic_cast<TComboBox*>(component)) {
            // Which palette role fills a combo box depends on the widget style, so both are set.
            SetWidgetColor(box, colour, QPalette::Button);
            SetWidgetColor(box, colour, QPalette::Base);
        }
    }
}

void TForm1::FormClose()
{
    SaveSettings();
}

void TForm1::CheckBox1Click()
{
    UpdateControls();
}

void TForm1::ComboBox1Change()
{
    UpdateControls();
}

// Leaves the mode, depth and size fields alone and does not refresh the enabled states; a caller
// that needs them right calls UpdateControls afterwards.
void TForm1::ShowChoices(const GraphicsSettings& settings)
{
    CheckBox1->SetChecked(settings.fullScreen);
    CheckBox2->SetChecked(settings.faceCulling);
    CheckBox3->SetChecked(settings.transparent);
}

// Changes only the controls; the file keeps its old values until the next save.
void TForm1::Button4Click()
{
    // The defaults are the shell's too, for a file that is missing or damaged.
    ShowChoices(DefaultGraphicsSettings());
    UpdateControls();
}

void TForm1::Button3Click()
{
    SaveSettings();
}

// Saving comes before closing: if it throws, close() is not reached and the window stays open.
void TForm1::Button1Click()
{
    SaveSettings();
    close();
}

// Writes nothing itself; saving on the way out is left to the OnClose handler.
void TForm1::Button2Click()
{
    close();
}

} // namespace hv3dsettings
