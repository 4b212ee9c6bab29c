/*
 * Builds an error dialog in code and runs it as a blocking call. ShowError fills the memo, shows
 * the dialog and waits in a local event loop; closing hides the dialog, and hideEvent ends that
 * loop through m_loop so that the caller goes on. The owner sets OnContinue and OnExit; without
 * them the two links only close.
 */
#include "shell/ui/error_dialog.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Sized in pixels, not points, to match the fixed pixel rectangles below whatever the screen's
// DPI.
QFont arial(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    return font;
}

// A label that looks and acts like a link.
void makeLink(TLabel* label, const QString& caption)
{
    QFont font = arial(19);
    font.setUnderline(true);
    label->setFont(font);
    label->SetFontColor(0xFF0000); // blue
    label->SetCaption(caption);
    label->setCursor(Qt::PointingHandCursor);
}

} // namespace

TForm2::TForm2(QWidget* parent) : Form(parent)
{
    Name = QStringLiteral("Form2");
    InstallFontSubstitutions();
    setWindowTitle(QStringLiteral("Halvorn 3D - Error Dialog"));
    // Above every window: the accessory windows stay on top, and an error of theirs shown below
    // them would leave them blocked by a dialog nobody sees.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // The rectangles below are absolute pixels in this area: 8 + 417 leaves 8 free at the right of
    // 433.
    setFixedSize(433, 289);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);

    StaticText1 = add<TStaticText>(QStringLiteral("StaticText1"), this, { 8, 8, 417, 34 });
    StaticText1->setFrameStyle(QFrame::Box | QFrame::Plain);
    QFont title = arial(24);
    title.setBold(true);
    StaticText1->setFont(title);
    StaticText1->setStyleSheet(QStringLiteral("color: red;"));
    StaticText1->setText(QStringLiteral("Error :"));

    Bevel1 = add<TBevel>(QStringLiteral("Bevel1"), this, { 8, 48, 417, 44 });
    Label1 = add<TLabel>(QStringLiteral("Label1"), this, { 14, 52, 405, 36 });
    Label1->SetCaption(
        QStringLiteral("Halvorn 3D has detected an error.Click the Continue button to continue program,\n"
                       "or click the Exit button to terminate Halvorn 3D."));
    Label2 = add<TLabel>(QStringLiteral("Label2"), this, { 8, 100, 200, 16 });
    QFont underlined = arial(13);
    underlined.setUnderline(true);
    Label2->setFont(underlined);
    Label2->SetCaption(QStringLiteral("Error Message Text : "));

    Memo1 = add<TMemo>(QStringLiteral("Memo1"), this, { 8, 120, 417, 112 });
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::NoFrame);
    QFont italic = arial(13);
    italic.setItalic(true);
    Memo1->setFont(italic);
    // A message is read whole without scrolling sideways: long lines (file names) wrap, between
    // words where they can and anywhere where they cannot.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetWidgetColor(Memo1, clBtnFace, QPalette::Base);

    Bevel2 = add<TBevel>(QStringLiteral("Bevel2"), this, { 8, 240, 417, 2 });
    Bevel2->SetLine();
    Label5 = add<TLabel>(QStringLiteral("Label5"), this, { 12, 252, 0, 0 });
    makeLink(Label5, QStringLiteral("HELP"));
    Label3 = add<TLabel>(QStringLiteral("Label3"), this, { 180, 252, 0, 0 });
    makeLink(Label3, QStringLiteral("Continue"));
    Label4 = add<TLabel>(QStringLiteral("Label4"), this, { 0, 252, 0, 0 });
    makeLink(Label4, QStringLiteral("Exit"));
    // Right-aligned by hand after makeLink, since font and caption decide the width: a label 30
    // wide lands at 433 - 12 - 30 = 391.
    Label4->move(width() - 12 - Label4->width(), 252);

    Label3->OnClick = [this] { Label3Click(); };
    Label4->OnClick = [this] { Label4Click(); };
}

void TForm2::ShowError(const QString& message)
{
    if (isVisible()) {
        // Errors raised while the dialog shows (a timer's, say) join the one shown.
        Memo1->appendPlainText(message);
        return;
    }
    Memo1->SetText(message);
    // On a 1920 x 1080 screen at the origin this gives (959, 539) - (216, 144) = (743, 395).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // Qt takes up a change of modality only when the window is next shown, so this precedes
    // show().
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
}

// Continue, Exit and the title bar's close button all end in a hide, so the wait is ended here and
// not in the click methods.
void TForm2::hideEvent(QHideEvent* event)
{
    Form::hideEvent(event);
    if (m_loop)
        m_loop->quit();
}

void TForm2::Label3Click()
{
    if (OnContinue)
        OnContinue();
    close();
}

void TForm2::Label4Click()
{
    // Closed first, so that anything OnExit asks the user is not blocked by this modal dialog.
    // ShowError returns only after this handler has.
    close();
    if (OnExit)
        OnExit();
}
