/*
 * Builds the preferences window and carries its control values two ways: to the main window
 * through the port, and to and from the form-state file. Construction gives the controls their
 * first values and connects the change handlers last, so that building hands nothing over.
 * FormCreate then restores the file and applies the result. After that the sliders and the exit
 * box hand over their values as they change, while "OK" applies the rest. SaveOnClose, set by the
 * two buttons, decides whether the close writes the file, and m_loading keeps the light box quiet
 * during a restore.
 */
#include "shell/ui/accessories/preferences.h"

#include "common/cvsaver.h"
#include "common/errors.h"
#include "shell/model/scene/working_desktop.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

namespace {

constexpr TColor linkBlue = 0xFF0000; // 0x00BBGGRR
constexpr int clientWidth = 505;
constexpr int clientHeight = 347;
// The strip takes the bottom 41 pixels and the page control the 347 - 41 = 306 above it, so a
// change here moves both.
constexpr int stripHeight = 41;
constexpr int sliderLeft = 16;
constexpr int sliderWidth = 465;

// The x at which a slider draws its handle's centre for a position, in its parent's coordinates.
int handleCentre(const TTrackBar* slider, int position)
{
    // The option is filled by hand because the question is about a given position, not the one the
    // slider has now. The style works out the handle's place from the range and sliderPosition set
    // here.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = position;
    option.sliderValue = position;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    // The style answers in the slider's own coordinates; adding the slider's x gives the page's,
    // in which the captions are placed.
    return slider->x() + handle.center().x();
}

} // namespace

TFormPref::TFormPref(const QString& programFolder, const QString& userFolder, PreferencesPort port, QWidget* parent)
    : Form(parent), m_programFolder(programFolder), m_userFolder(userFolder), m_port(std::move(port))
{
    Name = QStringLiteral("FormPref");
    setWindowTitle(QStringLiteral("Halvorn 3D - Preferences"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    setFixedSize(clientWidth, clientHeight);
    // Comes after the design font, because many positions below are worked out from measured text.
    buildComponents();
    OnClose = [this] { FormClose(); };
}

void TFormPref::buildComponents()
{
    // The caption is set before the label is returned, since callers go on to read its width or
    // geometry to place what stands beside or below it.
    const auto label = [this](const char* name, QWidget* page, QPoint at, const QString& caption) {
        auto* l = add<TLabel>(QLatin1String(name), page, { at, QSize(10, 10) });
        l->SetCaption(caption);
        return l;
    };
    const auto checkBox = [this](const char* name, QWidget* page, QPoint at, const char* caption) {
        auto* box = add<TCheckBox>(QLatin1String(name), page, { at, QSize(200, 17) });
        box->SetCaption(QLatin1String(caption));
        return box;
    };
    const auto slider = [this](const char* name, QWidget* page, int top, int minimum, int maximum, int position) {
        auto* s = add<TTrackBar>(QLatin1String(name), page, { sliderLeft, top, sliderWidth, 33 });
        s->setRange(minimum, maximum);
        // A sixteenth of the range, but at least 1: 0 to 1024 gives 64, 0 to 64 gives 4, and 1 to
        // 15 gives 14 / 16 = 0, raised to 1.
        s->setTickInterval(std::max(1, (maximum - minimum) / 16));
        s->setPageStep(std::max(1, (maximum - minimum) / 16));
        // Set after the range. A Qt slider starts with 0 to 99 and cuts a value to its range, so
        // 384 set first would end as 99.
        s->SetPosition(position);
        return s;
    };
    // "High" and "Low" under a slider's two ends, in blue.
    const auto ends = [&](const char* leftName, const char* rightName, QWidget* page, const TTrackBar* s,
                          const QString& left, const QString& right) {
        // bottom() is the last pixel row inside the slider, so + 2 leaves one row free: a slider
        // at 36 with height 33 ends at 68 and its captions start at 70.
        TLabel* l = label(leftName, page, { sliderLeft, s->geometry().bottom() + 2 }, left);
        TLabel* r = label(rightName, page, { 0, s->geometry().bottom() + 2 }, right);
        // Made at x 0 and moved afterwards, because its width is known only once it has its text.
        // Its right end then meets the slider's, at 16 + 465 = 481.
        r->move(sliderLeft + sliderWidth - r->width(), r->y());
        for (TLabel* end : { l, r })
            end->SetFontColor(linkBlue);
        return std::pair { l, r };
    };

    PageControl1 = add<TPageControl>(QStringLiteral("PageControl1"), this,
                                     { 0, 0, clientWidth, clientHeight - stripHeight });
    PageControl1->setDocumentMode(false);
    QWidget* general = PageControl1->AddPage(QStringLiteral("TabSheet1"), QStringLiteral("General"));
    QWidget* scene = PageControl1->AddPage(QStringLiteral("TabSheet2"), QStringLiteral("3D Settings"));
    QWidget* other = PageControl1->AddPage(QStringLiteral("TabSheet3"), QStringLiteral("Other"));

    // "General".
    CheckBox1 = checkBox("CheckBox1", general, { 8, 16 }, "Confirmation on Exit");
    // Kept apart from the first line because its measured width decides where the link starts.
    const QString secondLine = QStringLiteral("operating system.Read more from the ");
    Label1 = label("Label1", general, { 8, 52 },
                   QStringLiteral("Time of interval when Halvorn3D will watch for changes in the \n") + secondLine);
    // The link and the rest of the sentence go on the label's second line, after its text.
    const QFontMetrics metrics(Label1->font());
    const int secondLineTop = Label1->y() + metrics.lineSpacing();
    const int linkLeft = Label1->x() + metrics.horizontalAdvance(secondLine);
    Label2 = label("Label2", general, { linkLeft, secondLineTop }, QStringLiteral("Help"));
    QFont link = Label2->font();
    link.setUnderline(true);
    Label2->setFont(link);
    Label2->SetFontColor(linkBlue);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->OnClick = [this] { Label2Click(); };
    Label3 = label("Label3", general, { Label2->geometry().right() + 4, secondLineTop },
                   QStringLiteral("to know how it works."));
    // Everything below the text hangs on the measured line height, so a taller font pushes the
    // field and the box down instead of running into them.
    const int fieldTop = secondLineTop + metrics.lineSpacing() + 10;
    SpinEdit1 = add<TSpinEdit>(QStringLiteral("SpinEdit1"), general, { 8, fieldTop, 121, 22 });
    SpinEdit1->SetValue(2000);
    Label4 = label("Label4", general, { SpinEdit1->geometry().right() + 8, SpinEdit1->y() + 4 },
                   QStringLiteral("/ miliseconds"));
    CheckBox3 = checkBox("CheckBox3", general, { 8, SpinEdit1->geometry().bottom() + 20 }, "Image Preview");

    // "3D Settings".
    CheckBox2 = checkBox("CheckBox2", scene, { 8, 16 }, "Attach Light to Camera");
    Label5 = label("Label5", scene, { 8, 50 }, QStringLiteral("Textures Quality Options : "));
    QFont heading = Label5->font();
    heading.setBold(true);
    Label5->setFont(heading);
    // The bold text is wider than the plain one the label was sized for, so it is measured again.
    Label5->adjustSize();
    Label6 = label("Label6", scene, { 24, 72 }, QStringLiteral("Objects Titles Texture Quality"));
    TrackBar1 = slider("TrackBar1", scene, 90, 1, 15, 5);
    TrackBar1->setTickInterval(1);
    TrackBar1->setPageStep(1);
    const int underSlider = TrackBar1->geometry().bottom() + 2;
    Label8 = label("Label8", scene, { sliderLeft, underSlider }, QStringLiteral("The Best ( slow )"));
    Label9 = label("Label9", scene, { 0, underSlider }, QStringLiteral("Default"));
    // Centred under the place of the handle at 5, the start position given to the slider above.
    // The two numbers have to change together.
    Label9->move(handleCentre(TrackBar1, 5) - Label9->width() / 2, underSlider);
    Label7 = label("Label7", scene, { 0, underSlider }, QStringLiteral("Bad ( Fast )"));
    Label7->move(sliderLeft + sliderWidth - Label7->width(), underSlider);
    CheckBox4 = checkBox("CheckBox4", scene, { 8, underSlider + 40 }, "Live window pictures");
    CheckBox4->SetChecked(true);
    ReduceMotionBox = checkBox("CheckBoxReduceMotion", scene, { 8, CheckBox4->geometry().bottom() + 12 },
                               "Reduce motion");
    // Without the port's function the box starts off; the test comes first because calling an
    // empty std::function throws. A stored value replaces this one when the file is loaded.
    ReduceMotionBox->SetChecked(m_port.sessionAsksReducedMotion && m_port.sessionAsksReducedMotion());

    // "Other".
    Label10 = label("Label10", other, { 8, 16 }, QStringLiteral("Camera Zoom intensity : "));
    TrackBar2 = slider("TrackBar2", other, 36, 0, 1024, 384);
    // "High" stands at the left, low end because the positions are handed over as divisors: the
    // smaller the number, the stronger the movement, down to 1.
    const QString high = QStringLiteral("High"), low = QStringLiteral("Low");
    std::tie(Label11, Label12) = ends("Label11", "Label12", other, TrackBar2, high, low);
    Label13 = label("Label13", other, { 8, Label11->geometry().bottom() + 20 },
                    QStringLiteral("Camera Rotation Intensity :"));
    TrackBar3 = slider("TrackBar3", other, Label13->geometry().bottom() + 6, 0, 64, 2);
    std::tie(Label14, Label15) = ends("Label14", "Label15", other, TrackBar3, high, low);

    // The bottom strip: "Cancel", and "OK" at the right.
    Panel1 = add<TPanel>(QStringLiteral("Panel1"), this, { 0, clientHeight - stripHeight, clientWidth, stripHeight });
    const auto button = [this](const char* name, int left, const char* caption, Handler onClick) {
        auto* b = add<TButton>(QLatin1String(name), Panel1, { left, 8, 140, 25 });
        b->SetClassName(QStringLiteral("TCHButton"));
        b->SetCaption(QLatin1String(caption));
        QFont bold(QStringLiteral("Arial"));
        bold.setPixelSize(13);
        bold.setBold(true);
        b->setFont(bold);
        // The gradient face of the design's buttons.
        b->setStyleSheet(QStringLiteral(
            "QPushButton { color: black; border: 1px solid #7a7a7a; border-radius: 3px;"
            " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #b9c9e0); }"
            "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #9fb8dc); }"
            "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
            " stop:0 #9fb8dc, stop:1 #ffffff); }"
            "QPushButton:focus { border: 1px solid #2a5db0; }"));
        b->OnClick = std::move(onClick);
        return b;
    };
    // "OK" runs from 505 - 140 - 8 = 357 to 497 and "Cancel" from 505 - 280 - 16 = 209 to 349,
    // which leaves 8 pixels between them and 8 at the right.
    CHButton2 = button("CHButton2", clientWidth - 2 * 140 - 16, "Cancel", [this] { CHButton2Click(); });
    CHButton1 = button("CHButton1", clientWidth - 140 - 8, "OK", [this] { CHButton1Click(); });
    CHButton1->setDefault(true);
    // Made last: the form-state file lists the controls in their order, and files written before
    // this box existed have no line for it, which leaves it at its default, on.
    DesktopFolderOnDesk = checkBox("CheckBox5", general, { 8, CheckBox3->geometry().bottom() + 10 },
                                   "Keep the desktop folder on the desk");
    DesktopFolderOnDesk->SetChecked(true);
    QWidget::setTabOrder(CheckBox3, DesktopFolderOnDesk); // where it stands, not where it was made

    // Connected only now, after the first values are set, so that setting them does not reach the
    // port.
    CheckBox2->OnClick = [this] { CheckBox2Click(); };
    // The close reads the model's copy: handed over at each change, the restore's too.
    CheckBox1->OnClick = [this] {
        if (m_port.setConfirmOnExit)
            m_port.setConfirmOnExit(CheckBox1->Checked());
    };
    TrackBar1->OnChange = [this] { TrackBar1Change(); };
    TrackBar2->OnChange = [this] { TrackBar2Change(); };
    TrackBar3->OnChange = [this] { TrackBar3Change(); };
}

void TFormPref::FormCreate()
{
    LoadError.clear();
    try {
        LoadPreferences();
    } catch (const Error& error) {
        LoadError = error.message();
        // Shown once the message loop runs and the error dialog can be seen.
        QTimer::singleShot(0, this, [message = LoadError] { ReportApplicationError(message); });
    }
    // Reached after a failed load too, since the error is caught above. Closing the window then
    // leaves the file as it was until the user presses "OK".
    SaveOnClose = false;
}

void TFormPref::LoadPreferences()
{
    // The restored light box's click would apply everything halfway through the file; the load
    // applies once, at its end, whatever it restored.
    struct Loading {
        // The destructor clears the flag on every way out of the block, also for an exception the
        // catch below does not take. Otherwise the light box would stay without effect.
        bool& flag;
        explicit Loading(bool& f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    };
    // Holds the error back until the restored values have been applied; it is thrown again at the
    // end for FormCreate to report.
    std::exception_ptr failure;
    {
        const Loading loading(m_loading);
        try {
            FormStateStore().LoadForm(*this, FileName());
        } catch (const Error&) {
            // What was restored before the bad value is in force, as the controls show it.
            failure = std::current_exception();
        }
    }
    // ApplyPreferences leaves the sliders out, and a slider whose stored value equals its first
    // one has no change to report. Handed over here by hand, the first values 5, 384 and 2 reach
    // the main window as well.
    TrackBar1Change();
    handOverCameraIntensities();
    ApplyPreferences();
    if (failure)
        std::rethrow_exception(failure);
}

void TFormPref::ApplyPreferences()
{
    // Each function is tested before its call, because an empty std::function throws when called
    // and the functions after it would then be left out.
    if (m_port.setRefreshInterval)
        m_port.setRefreshInterval(SpinEdit1->Value());
    if (m_port.setLightFollowsCamera)
        m_port.setLightFollowsCamera(CheckBox2->Checked());
    if (m_port.refresh)
        m_port.refresh();
    if (m_port.refreshIconTitles)
        m_port.refreshIconTitles();
    if (m_port.setImagePreview)
        m_port.setImagePreview(CheckBox3->Checked());
    if (m_port.applyLiveWindowPictures)
        m_port.applyLiveWindowPictures(CheckBox4->Checked());
    if (m_port.setDesktopFolderWatched)
        m_port.setDesktopFolderWatched(DesktopFolderOnDesk->Checked());
    if (m_port.setReduceMotion)
        m_port.setReduceMotion(ReduceMotionBox->Checked());
}

void TFormPref::FormClose()
{
    if (!SaveOnClose)
        return;
    FormStateStore().SaveForm(*this, FileName());
}

void TFormPref::CHButton1Click()
{
    // Applied before the flag is set, so an exception from the port leaves the window open and
    // SaveOnClose as it was. The flag in turn has to be set before close(), which runs FormClose.
    ApplyPreferences();
    SaveOnClose = true;
    close();
}

void TFormPref::CHButton2Click()
{
    // An earlier "OK" leaves the flag true. Without this line, cancelling after the window is
    // shown again would write the cancelled edits.
    SaveOnClose = false;
    close();
}

void TFormPref::CheckBox2Click()
{
    // Outside a load one click applies everything ApplyPreferences covers, not the light alone, so
    // pending edits such as the interval take effect too.
    if (!m_loading)
        ApplyPreferences();
}

void TFormPref::TrackBar1Change()
{
    // The first position 5 gives Q = 5 and H = 4; the lowest, 1, gives Q = 1 and H = 0.
    if (m_port.setTitleQuality)
        m_port.setTitleQuality(TrackBar1->Position(), TrackBar1->Position() - 1);
}

void TFormPref::handOverCameraIntensities()
{
    // Rotation goes first, so TrackBar3 stands before TrackBar2: the first values arrive as (2,
    // 384). Both are plain ints, and the compiler would not notice a swap.
    if (m_port.setCameraIntensities)
        m_port.setCameraIntensities(TrackBar3->Position(), TrackBar2->Position());
}

void TFormPref::Label2Click()
{
    if (m_port.openDocument)
        m_port.openDocument(m_programFolder + QLatin1String("Help/generalpart.htm"));
}

void TFormPref::ShowPage(const QString& pageName)
{
    // The page is chosen before the window appears. For a window that is already open show()
    // changes nothing, and the two calls after it bring it to the front.
    PageControl1->SetActivePage(pageName);
    show();
    raise();
    activateWindow();
}

void TFormPref::keyPressEvent(QKeyEvent* event)
{
    // Esc is "Cancel", as in any dialog.
    if (event->key() == Qt::Key_Escape) {
        RunGuarded([this] { CHButton2Click(); });
        return;
    }
    Form::keyPressEvent(event);
}
