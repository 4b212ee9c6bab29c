// The camera editor window: the camera's place and its bookmarks.
#include "shell/ui/editors/cam_edit.h"

#include "common/errors.h"
#include "engine/camera.h"
#include "engine/shapes.h"
#include "shell/model/scene/desktop_scene.h"

#include <QMessageBox>
#include <QTimer>

namespace {

const QString messageCaption = QStringLiteral("Halvorn 3D");
const QString selectMessage = QStringLiteral("Please, select an item from the list.");

} // namespace

// The bookmark files are not touched here: the list stays empty until FormCreate runs. OnClose is
// set once the controls exist, and from then on each close that raises it writes both files
// through FormClose.
TFormCam::TFormCam(DesktopScene& model, const QString& userFolder, QWidget* parent)
    : Form(parent), m_model(model), m_userFolder(userFolder)
{
    Name = QStringLiteral("FormCam");
    setWindowTitle(QStringLiteral("Halvorn3D : Camera Editor"));
    // Only the system menu and the close box on the border.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    // The height is the sum of the two stacked parts built below: 429 for the group box and 30 for
    // the button panel. Changing one of them means changing this number and the panel's top edge
    // as well.
    resize(366, 459); // client area
    buildComponents();
    OnClose = [this] { FormClose(); };
}

void TFormCam::SetOwnerWindow(QWidget* owner)
{
    // The base call goes first, so that the hint is cleared from whatever flags it leaves. Qt
    // hides a visible window when its flags change, so a call on a window already on screen must
    // be followed by show().
    Form::SetOwnerWindow(owner);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
}

void TFormCam::buildComponents()
{
    GroupBox1 = add<TGroupBox>(QStringLiteral("GroupBox1"), this, { 0, 0, 366, 429 });
    GroupBox1->SetCaption(QStringLiteral("Position"));
    SpeedButton6 = add<TSpeedButton>(QStringLiteral("SpeedButton6"), GroupBox1, { 12, 20, 124, 24 });
    SpeedButton6->SetCaption(QStringLiteral("Reset Camera Pos."));
    SpeedButton6->OnClick = [this] { SpeedButton6Click(); };
    SpeedButton5 = add<TSpeedButton>(QStringLiteral("SpeedButton5"), GroupBox1, { 144, 20, 80, 24 });
    SpeedButton5->SetCaption(QStringLiteral("Refresh"));
    SpeedButton5->OnClick = [this] { SpeedButton5Click(); };

    // The labels get no field of their own: their captions stay as set here, and no handler needs
    // to reach them.
    const auto label = [this](const char* name, QRect at, const char* caption) {
        auto* l = add<TLabel>(QLatin1String(name), GroupBox1, at);
        l->SetCaption(QLatin1String(caption));
        return l;
    };
    // Three parallel arrays: entry i of each must belong to the same axis. The first holds the
    // addresses of the member pointers, so the loop can fill in RxSpinEdit1 to RxSpinEdit3 itself.
    TRxSpinEdit** fields[] = { &RxSpinEdit1, &RxSpinEdit2, &RxSpinEdit3 };
    const char* captions[] = { "Position X : ", "Position Y : ", "Position Z : " };
    const std::function<void()> changes[] = { [this] { RxSpinEdit1Change(); }, [this] { RxSpinEdit2Change(); },
                                              [this] { RxSpinEdit3Change(); } };
    for (int i = 0; i < 3; ++i) {
        // The temporary byte array lives until the end of this statement, which is long enough for
        // the helper to build its string from the pointer. Rows are 28 apart: for i = 2 the label
        // sits at 114 and the field at 110, ending at 131, above the bevel at 144.
        label(QStringLiteral("Label%1").arg(i + 1).toLatin1().constData(), { 12, 58 + 28 * i, 80, 13 }, captions[i]);
        TRxSpinEdit* field = add<TRxSpinEdit>(QStringLiteral("RxSpinEdit%1").arg(i + 1), GroupBox1,
                                              { 96, 54 + 28 * i, 256, 21 });
        // Eighteen decimals, as the window was designed; the state of these fields is never
        // stored, so the range need not be held to what a form-state line keeps.
        field->setDecimals(18);
        field->setRange(-1e9, 1e9);
        field->setSingleStep(0.1);
        // Connected after the range and step are set, so that this set-up cannot run a handler.
        // The handler reads the member pointer, which is filled in only by the next line, so
        // nothing may change the value in between.
        field->OnChange = changes[i];
        *fields[i] = field;
    }
    Bevel1 = add<TBevel>(QStringLiteral("Bevel1"), GroupBox1, { 8, 144, 350, 2 });
    Bevel1->SetLine();
    label("Label4", { 12, 154, 200, 13 }, "Bookmark position :");
    label("Label5", { 12, 180, 44, 13 }, "Title : ");
    Edit1 = add<TEdit>(QStringLiteral("Edit1"), GroupBox1, { 60, 176, 292, 21 });
    Edit1->SetText(QStringLiteral("position_x"));
    List = add<TListBox>(QStringLiteral("List"), GroupBox1, { 12, 208, 220, 208 });
    SpeedButton2 = add<TSpeedButton>(QStringLiteral("SpeedButton2"), GroupBox1, { 240, 208, 114, 40 });
    SpeedButton2->SetCaption(QStringLiteral("Save Current Pos"));
    SpeedButton2->OnClick = [this] { SpeedButton2Click(); };
    SpeedButton3 = add<TSpeedButton>(QStringLiteral("SpeedButton3"), GroupBox1, { 240, 256, 114, 40 });
    SpeedButton3->SetCaption(QStringLiteral("Load and Apply\nselected"));
    SpeedButton3->OnClick = [this] { SpeedButton3Click(); };
    SpeedButton4 = add<TSpeedButton>(QStringLiteral("SpeedButton4"), GroupBox1, { 240, 304, 114, 40 });
    SpeedButton4->SetCaption(QStringLiteral("Delete Selected\nItem"));
    SpeedButton4->OnClick = [this] { SpeedButton4Click(); };

    Panel1 = add<TPanel>(QStringLiteral("Panel1"), this, { 0, 429, 366, 30 });
    Panel1->SetBevel(TPanel::Bevel::None);
    SpeedButton1 = add<TSpeedButton>(QStringLiteral("SpeedButton1"), Panel1, { 288, 3, 72, 24 });
    SpeedButton1->SetCaption(QStringLiteral("Close"));
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
}

void TFormCam::FormCreate()
{
    const CameraBookmarks::LoadResult read = m_bookmarks.Load(PositionsFile(), TitlesFile());
    LoadError = read.error;
    // Filled before the error check, so the titles that could be read are listed even when the
    // load reported damage.
    syncList(-1);
    if (LoadError.isEmpty())
        return;
    // What was read is written anew (the damaged files are aside): the next start says nothing.
    if (read.keptAside) {
        // A failed write is added to the load error instead of being thrown, so the window still
        // opens and one message tells both.
        try {
            writeFiles();
        } catch (const Error& error) {
            LoadError += u'\n' + error.message();
        }
    }
    // Shown once the message loop runs and the error dialog can be seen.
    QTimer::singleShot(0, this, [message = LoadError] { ReportApplicationError(message); });
}

void TFormCam::writeFiles() const
{
    m_bookmarks.Write(PositionsFile(), TitlesFile());
}

void TFormCam::FormClose()
{
    writeFiles();
}

// Rebuilds the rows from the titles, so row i is Titles[i]; deleting by row number relies on that.
// Clearing loses the selection, which is why the caller hands in the row to select.
void TFormCam::syncList(int selected)
{
    List->clear();
    List->addItems(m_bookmarks.Titles);
    List->SetItemIndex(selected);
}

// ---- The camera's place ------------------------------------------------------------------------

void TFormCam::Open()
{
    show();
    raise();
    activateWindow();
    ShowCameraPosition();
}

void TFormCam::ShowCameraPosition()
{
    // Without a camera the fields keep the numbers they had.
    const engine::TGLCamera* camera = m_model.ScnCamera;
    if (!camera)
        return;
    // Setting a field can run its change handler, which would place the camera again. With
    // LightFollowsCamera set, merely opening the window would then pull the light to the camera.
    // The guard object clears the flag on every way out, an exception included; a flag left set
    // would make the fields dead.
    m_showing = true;
    struct Done {
        bool& showing;
        ~Done() { showing = false; }
    } done { m_showing };
    RxSpinEdit1->SetValue(camera->Position().x());
    RxSpinEdit2->SetValue(camera->Position().y());
    RxSpinEdit3->SetValue(camera->Position().z());
}

void TFormCam::placeCamera(const QVector3D& position)
{
    // Without a camera the light stays put too, even when it is set to follow.
    if (!m_model.ScnCamera)
        return;
    m_model.ScnCamera->SetPosition(position);
    if (m_model.LightFollowsCamera && m_model.ScnLight)
        m_model.ScnLight->SetPosition(position);
}

// For moves that do not come from a field. The fields are read back from the camera, so they show
// the place as it holds it.
void TFormCam::moveCamera(const QVector3D& position)
{
    placeCamera(position);
    ShowCameraPosition();
}

void TFormCam::RxSpinEdit1Change()
{
    if (m_showing || !m_model.ScnCamera)
        return;
    // The other two axes come from the camera, not from their fields, which may be out of date.
    // With the camera at (1, 2, 3) and 5 typed for X, it goes to (5, 2, 3) even if the Y field
    // still shows 7.
    QVector3D at = m_model.ScnCamera->Position();
    at.setX(float(RxSpinEdit1->Value()));
    placeCamera(at); // the field is being typed in: it is not set again
}

void TFormCam::RxSpinEdit2Change()
{
    if (m_showing || !m_model.ScnCamera)
        return;
    QVector3D at = m_model.ScnCamera->Position();
    at.setY(float(RxSpinEdit2->Value()));
    placeCamera(at);
}

void TFormCam::RxSpinEdit3Change()
{
    if (m_showing || !m_model.ScnCamera)
        return;
    QVector3D at = m_model.ScnCamera->Position();
    at.setZ(float(RxSpinEdit3->Value()));
    placeCamera(at);
}

// The camera is moved directly, not through the fields: a field that already shows the value
// (the camera moved while the fields were not looking) would not change and so move nothing.
void TFormCam::SpeedButton6Click()
{
    moveCamera({ StartX, StartY, StartZ });
}

// ---- Bookmarks ---------------------------------------------------------------------------------

void TFormCam::SpeedButton2Click()
{
    const QString title = Edit1->Text();
    if (const auto problem = BookmarkTitleProblem(title)) {
        QMessageBox::information(this, messageCaption, *problem);
        return;
    }
    // Unlike a title problem, the joke does not stop the save.
    if (const auto joke = BookmarkTitleJoke(title))
        QMessageBox::information(this, messageCaption, *joke);
    // The numbers come from the fields, so if the camera has moved since they were last filled,
    // the place shown is saved and not the camera's present one.
    m_bookmarks.Save(title, { RxSpinEdit1->Value(), RxSpinEdit2->Value(), RxSpinEdit3->Value() });
    // The row number is read before the list is cleared, so the selection stays on the same row;
    // -1 keeps it empty.
    syncList(List->ItemIndex());
    // Both files at once: a position whose title is not listed would be lost to the user.
    writeFiles();
}

void TFormCam::SpeedButton3Click()
{
    const int index = List->ItemIndex();
    if (index < 0) {
        QMessageBox::information(this, messageCaption, selectMessage);
        return;
    }
    const QString title = List->item(index)->text();
    // A row number says nothing about the line in the positions file, so the position is looked up
    // by title.
    const std::optional<int> line = m_bookmarks.FindBookmark(title);
    if (!line) {
        QMessageBox::information(this, messageCaption,
                                 QStringLiteral("The position of \"%1\" is missing from \"%2\"; the camera stays "
                                                "where it is.")
                                     .arg(title, PositionsFile()));
        return;
    }
    // The position is read before moveCamera is entered, so an error raised there leaves camera,
    // light and fields as they were.
    moveCamera(m_bookmarks.PositionAt(*line, PositionsFile()));
}

void TFormCam::SpeedButton4Click()
{
    const int index = List->ItemIndex();
    if (index < 0) {
        QMessageBox::information(this, messageCaption, selectMessage);
        return;
    }
    // Taken as a copy, because syncList destroys the list item while the closing message still
    // needs the title.
    const QString title = List->item(index)->text();
    const std::optional<int> line = m_bookmarks.FindBookmark(title);
    if (line)
        m_bookmarks.RemoveBookmarkAt(*line);
    m_bookmarks.Titles.removeAt(index);
    syncList(-1);
    writeFiles();
    // The message waits until the list and both files agree, since the box blocks this handler
    // until it is dismissed.
    if (!line)
        QMessageBox::information(this, messageCaption,
                                 QStringLiteral("The position of \"%1\" was missing from \"%2\"; only its entry "
                                                "was removed.")
                                     .arg(title, PositionsFile()));
}
