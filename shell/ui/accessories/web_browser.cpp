// The web browser window: pages on tabs over the browser engine, the address box and its history.
#include "shell/ui/accessories/web_browser.h"

#include "common/cvsaver.h"
#include "common/errors.h"
#include "platform/window_system.h"
#include "shell/model/accessories/web_addresses.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

constexpr int buttonWidth = 65;
constexpr int buttonHeight = 41;
// Room for the address box (rows 8 to 31) and the buttons (rows 40 to 80), with 8 rows left below
// them.
constexpr int panelHeight = 89;
constexpr int statusHeight = 20;
constexpr int gaugeWidth = 150;
constexpr int downloadWidth = 300;
const QString captionPrefix = QStringLiteral("Halvorn3D: WebBrowser");

// A widget that its one child fills.
QVBoxLayout* fillWith(QWidget* parent)
{
    // Giving the parent to the constructor installs the layout on it, and a widget takes just one
    // layout, so call this once for each widget.
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

TFormWB::TFormWB(const QString& programFolder, const QString& userFolder, WebBrowserPort port, QWidget* parent)
    : Form(parent), m_programFolder(programFolder), m_userFolder(userFolder), m_port(std::move(port))
{
    Name = QStringLiteral("FormWB");
    setWindowTitle(captionPrefix);
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    resize(685, 472); // client area
    // layoutComponents uses the widgets that buildComponents makes, so this order is fixed.
    buildComponents();
    layoutComponents();
    OnClose = [this] { FormClose(); };
    ChooseFile = [this] { return QFileDialog::getOpenFileName(this); };
}

TFormWB::~TFormWB()
{
    // The views must go while their engine still exists. The sheets stay with the tab widget,
    // which deletes them later as its children.
    m_pages.clear();
    // The engine cancels the downloads still running as it goes: no message for those.
    if (m_engine) {
        m_engine->OnDownloadChange = nullptr;
        m_engine->OnDownloadRequested = nullptr;
    }
    m_engine.reset();
    // The flag is tested first because History() would otherwise read the file just to find
    // nothing to write. An unchanged list isn't written either.
    if (m_historyRead && History() != m_writtenHistory) {
        try {
            writeHistory();
        } catch (const Error& error) {
            qWarning("Halvorn 3D: %s", qPrintable(error.message()));
        }
    }
}

void TFormWB::buildComponents()
{
    Panel1 = add<TPanel>(QStringLiteral("Panel1"), this, { 0, 0, 685, panelHeight });
    Panel1->SetBevel(TPanel::Bevel::None);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // The address box has no label beside it: a sighted user knows it by its place.
    ComboBox1->setAccessibleName(QStringLiteral("Address"));
    // The list is the history, which NavigateToAddress keeps: Enter adds nothing by itself.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMaxVisibleItems(20);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    ComboBox1->setFont(arial);
    ComboBox1->setStyleSheet(QStringLiteral("QComboBox { background: white; }"));
    // The box has the focus and hands keys to its line edit itself, past the edit's filters.
    ComboBox1->installEventFilter(this);
    ComboBox1->lineEdit()->installEventFilter(this);
    // Picking a list item opens it too. The handler reads the box's text, which is the picked item
    // by then, so both ways of opening go through NavigateToAddress.
    connect(ComboBox1, &QComboBox::textActivated, this, [this] { RunGuarded([this] { NavigateToAddress(); }); });

    const auto button = [this](const char* name, const char* caption, int index, Handler onClick) {
        // The index is the button's place in the row: index 6 gives x = 4 + 6 * 65 = 394. "Help"
        // is made at place 0 only for now, as layoutComponents moves it to the right edge.
        auto* b = add<TSpeedButton>(QLatin1String(name), Panel1,
                                    { 4 + index * buttonWidth, 40, buttonWidth, buttonHeight });
        b->SetCaption(QLatin1String(caption));
        b->OnClick = std::move(onClick);
        return b;
    };
    RxSpeedButton1 = button("RxSpeedButton1", "Go Back", 0, [this] { RxSpeedButton1Click(); });
    RxSpeedButton2 = button("RxSpeedButton2", "Go Forward", 1, [this] { RxSpeedButton2Click(); });
    RxSpeedButton3 = button("RxSpeedButton3", "Home", 2, [this] { RxSpeedButton3Click(); });
    RxSpeedButton4 = button("RxSpeedButton4", "Search", 3, [this] { RxSpeedButton4Click(); });
    RxSpeedButton5 = button("RxSpeedButton5", "New Page", 4, [this] { RxSpeedButton5Click(); });
    RxSpeedButton7 = button("RxSpeedButton7", "Close Page", 5, [this] { RxSpeedButton7Click(); });
    RxSpeedButton8 = button("RxSpeedButton8", "Load...", 6, [this] { RxSpeedButton8Click(); });
    RxSpeedButton6 = button("RxSpeedButton6", "Help", 0, [this] { RxSpeedButton6Click(); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true); // flat tabs
    PageControl1->setUsesScrollButtons(true);

    LMDStatusBar1 = new QWidget(this);
    LMDStatusBar1->setObjectName(QStringLiteral("LMDStatusBar1"));
    LMDProgressFill1 = new QProgressBar(LMDStatusBar1);
    LMDProgressFill1->setObjectName(QStringLiteral("LMDProgressFill1"));
    LMDProgressFill1->setRange(0, 100);
    LMDProgressFill1->setValue(0);
    LMDProgressFill1->setAlignment(Qt::AlignCenter);
    LMDProgressFill1->setStyleSheet(QStringLiteral(
        "QProgressBar { background: white; color: white; border: 1px solid gray; }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #600000, stop:1 #ff0000); }"));
    StatusText = new QLabel(LMDStatusBar1);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    DownloadText = new QLabel(LMDStatusBar1);
    DownloadText->setObjectName(QStringLiteral("DownloadText"));
    DownloadText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // While hidden the panel gets no width in layoutComponents; downloadChanged shows it at the
    // first download.
    DownloadText->hide();
    // Events of the pages behind are kept for them; the one brought to the front shows its own.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { showFrontPage(); });
}

void TFormWB::layoutComponents()
{
    const int w = width(), h = height();
    Panel1->setGeometry(0, 0, w, panelHeight);
    ComboBox1->setGeometry(4, 8, w - 8, 24);
    // "Help" keeps to the right edge.
    RxSpeedButton6->move(w - 4 - buttonWidth, 40);
    // The pages take the height between the panel and the status bar: 472 - 89 - 20 = 363 at the
    // first size, and 0 rather than a negative height in a very low window.
    PageControl1->setGeometry(0, panelHeight, w, std::max(0, h - panelHeight - statusHeight));
    LMDStatusBar1->setGeometry(0, h - statusHeight, w, statusHeight);
    LMDProgressFill1->setGeometry(0, 0, gaugeWidth, statusHeight);
    // The text panel takes the width the gauge and the download panel, once shown, leave.
    const int download = DownloadText->isVisibleTo(this) ? std::min(downloadWidth, std::max(0, w - gaugeWidth) / 2) : 0;
    // At a width of 685 with the download panel shown, that panel gets min(300, 535 / 2) = 267 and
    // the text 685 - 150 - 267 = 268. isVisibleTo asks about the panel itself, so the split is
    // also right while the window is hidden.
    StatusText->setGeometry(gaugeWidth, 0, std::max(0, w - gaugeWidth - download), statusHeight);
    DownloadText->setGeometry(w - download, 0, download, statusHeight);
}

void TFormWB::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    layoutComponents();
}

bool TFormWB::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the address box opens the address; the box itself would also pick a list item
    // that matches, opening it twice.
    if ((watched == ComboBox1 || watched == ComboBox1->lineEdit()) && event->type() == QEvent::KeyPress) {
        // Both Enter keys count, the main one and the keypad's. Returning true ends the event
        // here, so the box doesn't see the key and emits no textActivated for it.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunGuarded([this] { NavigateToAddress(); });
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void TFormWB::FormCreate()
{
    m_counter = 0;
    // The history is read when it is first needed: never on the shell's way to its first frame.
    m_historyRead = false;
    // The list is emptied along with the flag, so the next readHistory fills it afresh instead of
    // doubling it.
    ComboBox1->clear();
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    TCVSaver settings;
    settings.LoadIfExists(SettingsFileName());
    // A setting of blanks counts as none and gives the default page.
    const QString search = settings.ReadValue(QStringLiteral("SearchPage")).trimmed();
    m_searchPage = search.isEmpty() ? QLatin1String(DefaultSearchPage) : search;
}

void TFormWB::readHistory() const
{
    if (m_historyRead)
        return;
    // Set before the work starts, so the file is read at most once for each FormCreate, however
    // often History() or a show event comes here.
    m_historyRead = true;
    const QStringList history = ReadWebHistory(HistoryFileName());
    // Filling an empty combo box makes its first item current and puts that into the edit field.
    // The text is therefore saved, the selection cleared, and the text put back last, since
    // clearing the selection empties the field too.
    const QString typed = ComboBox1->currentText();
    ComboBox1->insertItems(0, history);
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(typed);
    // What the file holds now; the destructor compares the list with this to see whether it must
    // write.
    m_writtenHistory = history;
}

void TFormWB::showEvent(QShowEvent* event)
{
    readHistory();
    Form::showEvent(event);
}

void TFormWB::FormClose()
{
    writeHistory();
}

void TFormWB::writeHistory()
{
    // History() reads the file first if nothing has yet, so closing a window whose history was
    // never used writes the old addresses back instead of an empty list.
    const QStringList history = History();
    WriteWebHistory(HistoryFileName(), history);
    // Reached only when the write succeeded. After a failure the old value stays, and the
    // destructor sees the difference and tries once more.
    m_writtenHistory = history;
}

QStringList TFormWB::History() const
{
    readHistory();
    QStringList items;
    for (int i = 0; i < ComboBox1->count(); ++i)
        items << ComboBox1->itemText(i);
    return items;
}

QString TFormWB::HomePage() const
{
    return m_programFolder + QLatin1String("Help/index.html");
}

QString TFormWB::nextName()
{
    // Each page takes two names, one for its sheet and one for its panel. From a counter of 0 the
    // first page gets Obj1 and Obj2, the second Obj3 and Obj4. Closing a page gives no number
    // back, so names don't repeat until FormCreate resets the counter.
    ++m_counter;
    return QStringLiteral("Obj%1").arg(m_counter);
}

void TFormWB::loadEngine()
{
    if (m_engine)
        return;
    if (!m_port.loadEngine)
        throw Error(QStringLiteral("The web browser has no browser engine."));
    // If this throws, m_engine stays null and the next page asked for tries again. The handlers
    // are set before a view exists, so the first page's downloads are handled as well.
    m_engine = m_port.loadEngine();
    m_engine->OnDownloadRequested = [this](const QString& suggestedName) { return downloadFileFor(suggestedName); };
    m_engine->OnDownloadChange = [this](const BrowserDownload& download) { downloadChanged(download); };
}

void TFormWB::NewBrowserPage()
{
    // The engine first: when it cannot be made no page is, and the counter stays.
    loadEngine();
    // The first tab added comes to the front by itself; later ones stay behind.
    Page& page = addPage(false);
    // The page keeps its "Page1" style of caption when the home page has loaded, because
    // captionFromAddress stays false; NavigateToAddress gives it another.
    page.browser->navigate(BrowserUrl(HomePage()));
}

void TFormWB::OpenPage(const QString& address)
{
    // Done before the window is shown, so a failing engine doesn't bring up a window without the
    // page.
    loadEngine();
    show();
    raise();
    activateWindow();
    // The page must be in front, since openInCurrent below works on the current one.
    Page& page = addPage(true);
    page.captionFromAddress = true;
    page.address = address;
    PageControl1->setTabText(PageControl1->indexOf(page.sheet), PageCaption(address));
    // Bringing the new page to the front made showFrontPage put its still empty address into the
    // box, so the text is set here, after addPage. The address isn't added to the history on this
    // way.
    ComboBox1->setEditText(address);
    openInCurrent(address);
}

TFormWB::Page& TFormWB::addPage(bool inFront)
{
    auto page = std::make_unique<Page>();
    // Made without a parent; addTab below hands it to the tab widget.
    page->sheet = new QWidget;
    page->sheet->setObjectName(nextName());
    // Taken between the two names, so the caption carries the sheet's number: Page1, then Page3,
    // then Page5.
    const QString caption = QStringLiteral("Page%1").arg(m_counter);
    auto* panel = new QWidget(page->sheet);
    panel->setObjectName(nextName());
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    fillWith(page->sheet)->addWidget(panel);
    page->browser = m_engine->createView(panel);
    fillWith(panel)->addWidget(page->browser->widget());
    // The reference outlives the move, because the vector holds pointers and the Page itself stays
    // where it is.
    Page& made = *page;
    // The page is listed and connected before its tab is added: the first tab becomes current
    // inside addTab, which runs showFrontPage, and that looks the page up in m_pages.
    m_pages.push_back(std::move(page));
    connectBrowser(made);
    PageControl1->addTab(made.sheet, caption);
    if (inFront)
        PageControl1->setCurrentWidget(made.sheet);
    return made;
}

void TFormWB::connectBrowser(Page& page)
{
    // Each event is kept for its page and shown only while that page is in front.
    const auto inFront = [this, &page] { return PageControl1->currentWidget() == page.sheet; };
    // The handlers hold the page by reference. That works while m_pages grows, since each Page has
    // its own place on the heap, and the handlers belong to the view that the page owns.
    BrowserView& browser = *page.browser;
    browser.OnProgressChange = [this, &page, inFront](int percent) {
        // Kept within the gauge's range of 0 to 100, since QProgressBar ignores a value outside
        // its range and would go on showing the old one.
        page.progress = std::clamp(percent, 0, 100);
        if (inFront())
            LMDProgressFill1->setValue(page.progress);
    };
    browser.OnStatusTextChange = [this, &page, inFront](const QString& text) {
        page.status = text;
        if (inFront())
            StatusText->setText(text);
    };
    browser.OnTitleChange = [this, &page, inFront](const QString& title) {
        page.title = title;
        if (inFront())
            setWindowTitle(captionPrefix + QLatin1String(" - ") + title);
    };
    browser.OnDocumentComplete = [this, &page, inFront](const QString& address) {
        page.address = address;
        // A page made by "New Page" keeps its tab caption here, while pages from OpenPage or
        // OnNewWindow follow each address they load.
        if (page.captionFromAddress)
            PageControl1->setTabText(PageControl1->indexOf(page.sheet), PageCaption(address));
        if (inFront())
            ComboBox1->setEditText(address);
    };
    // A new window asked for by the page opens on a page of its own, in front.
    browser.OnNewWindow = [this]() -> BrowserView* {
        // The page is left without an address to load: the view goes back to whoever asked for the
        // window, while the Page keeps owning it. The tab shows its number until a document
        // completes.
        Page& opened = addPage(true);
        opened.captionFromAddress = true;
        return opened.browser.get();
    };
}

void TFormWB::showFrontPage()
{
    // Runs at every change of the current tab, including the first tab added and the last one
    // removed, so it must cope with there being no page.
    const Page* page = currentPage();
    if (!page) {
        // The last page closed: nothing of it stays, but the address typed.
        LMDProgressFill1->setValue(0);
        StatusText->clear();
        setWindowTitle(captionPrefix);
        return;
    }
    LMDProgressFill1->setValue(page->progress);
    StatusText->setText(page->status);
    setWindowTitle(page->title.isEmpty() ? captionPrefix : captionPrefix + QLatin1String(" - ") + page->title);
    // Text typed but not opened gives way to the address of the page brought forward.
    ComboBox1->setEditText(page->address);
}

QString TFormWB::downloadFileFor(const QString& suggestedName)
{
    const QString folder = QDir::cleanPath(m_port.downloadFolder.isEmpty() ? QDir::homePath() : m_port.downloadFolder);
    if (!QDir().mkpath(folder)) {
        // Reported here, with the reason, as the caller gets just an empty text. Giving both texts
        // to one arg call keeps a "%2" inside the suggested name from being replaced.
        ReportApplicationError(QStringLiteral("Cannot save the download \"%1\": the folder \"%2\" cannot be made.")
                                   .arg(suggestedName, folder));
        return {};
    }
    // A name is taken by a file (a link too, even one pointing nowhere) or a download running.
    const QString file = UniqueDownloadPath(folder, suggestedName, [this](const QString& path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink() || m_downloading.contains(path);
    });
    // The name is reserved before the file need exist, so two downloads suggesting the same name
    // at nearly the same time still get different files. downloadChanged releases it.
    m_downloading << file;
    return file;
}

void TFormWB::downloadChanged(const BrowserDownload& download)
{
    // A file is in the list from downloadFileFor until its first end event, so a repeated end is
    // dropped below, while news of a running download is shown in any case.
    const bool running = m_downloading.contains(download.file);
    if (!running && download.state != BrowserDownload::State::Running)
        return; // its end was told already
    const bool failed = download.state == BrowserDownload::State::Failed;
    // A failure without a reason gets a text of its own, because an empty last argument goes with
    // a download that hasn't failed.
    const QString text = DownloadStatusText(
        download.file, download.received, download.total, download.state == BrowserDownload::State::Finished,
        failed ? (download.reason.isEmpty() ? QStringLiteral("unknown reason") : download.reason) : QString());
    DownloadText->setText(text);
    DownloadText->setToolTip(text);
    // The layout changes only when the panel first appears; from then on it stays shown and keeps
    // its share of the width.
    if (!DownloadText->isVisibleTo(this)) {
        DownloadText->show();
        layoutComponents();
    }
    if (download.state == BrowserDownload::State::Running)
        return;
    // Taken off before the report, so that a second end event for this file isn't reported again,
    // even if it comes during the report.
    m_downloading.removeAll(download.file);
    if (failed)
        ReportApplicationError(text);
}

TFormWB::Page* TFormWB::currentPage() const
{
    // Null when there are no tabs. Every page has a sheet, so the search then matches nothing and
    // the result is null.
    QWidget* sheet = PageControl1->currentWidget();
    for (const auto& page : m_pages)
        if (page->sheet == sheet)
            return page.get();
    return nullptr;
}

BrowserView* TFormWB::CurrentBrowser() const
{
    Page* page = currentPage();
    return page ? page->browser.get() : nullptr;
}

void TFormWB::NavigateToAddress()
{
    // Copied before a page is made: the first tab runs showFrontPage, which overwrites the box
    // with the new page's empty address.
    const QString address = ComboBox1->currentText();
    if (address.trimmed().isEmpty())
        return;
    // A page made here is first sent to the home page, and the call below then sends it to the
    // address. If the engine can't be loaded this throws, and neither the tabs nor the history
    // change.
    if (!CurrentBrowser())
        NewBrowserPage();
    openInCurrent(address);
    // Kept as typed for now, so that switching tabs brings it back; OnDocumentComplete replaces it
    // with the address that was loaded.
    currentPage()->address = address;
    PageControl1->setTabText(PageControl1->currentIndex(), PageCaption(address));
    appendToHistory(address);
    // Set again last, since changing the list can change the edit field, as when the first item
    // goes into an empty box.
    ComboBox1->setEditText(address);
}

void TFormWB::openInCurrent(const QString& address)
{
    BrowserView* browser = CurrentBrowser();
    if (!browser)
        return;
    // An address the browser can't open isn't an error to the caller: the reason appears as a page
    // under that address, and NavigateToAddress goes on to name the tab and keep the address in
    // the history.
    if (const std::optional<QString> problem = BrowserAddressProblem(address))
        browser->showHtml(AddressProblemPage(address, *problem), address);
    else
        browser->navigate(BrowserUrl(address));
}

void TFormWB::appendToHistory(const QString& address)
{
    // This is a copy: AddToWebHistory decides on it whether the address is new and how long the
    // list may be, and the box then follows.
    QStringList history = History();
    if (!AddToWebHistory(history, address))
        return;
    ComboBox1->addItem(address);
    // Drops the oldest items until the lengths agree: if the copy has 50 entries and the box now
    // 51, item 0 goes. This matches the copy only as long as AddToWebHistory also adds at the end
    // and drops from the front.
    while (ComboBox1->count() > history.size())
        ComboBox1->removeItem(0);
}

void TFormWB::RxSpeedButton1Click()
{
    if (BrowserView* browser = CurrentBrowser())
        browser->goBack();
}

void TFormWB::RxSpeedButton2Click()
{
    if (BrowserView* browser = CurrentBrowser())
        browser->goForward();
}

void TFormWB::RxSpeedButton3Click()
{
    if (BrowserView* browser = CurrentBrowser())
        browser->navigate(BrowserUrl(HomePage()));
}

void TFormWB::RxSpeedButton4Click()
{
    // Goes through openInCurrent, unlike Home, because the address can come from the settings file
    // and may be one the browser can't open. The history isn't touched.
    if (CurrentBrowser())
        openInCurrent(m_searchPage);
}

void TFormWB::RxSpeedButton7Click()
{
    Page* page = currentPage();
    if (!page)
        return;
    // Saved because the page is destroyed before its sheet is deleted.
    QWidget* sheet = page->sheet;
    // removeTab takes the sheet out without deleting it, hence the delete at the end. It also
    // makes another tab current, and showFrontPage then shows that page or, after the last one,
    // clears the window.
    PageControl1->removeTab(PageControl1->indexOf(sheet));
    // The view deletes its control before the sheet that holds it goes.
    std::erase_if(m_pages, [page](const std::unique_ptr<Page>& p) { return p.get() == page; });
    delete sheet;
}

void TFormWB::RxSpeedButton8Click()
{
    const QString file = ChooseFile ? ChooseFile() : QString();
    if (file.isEmpty())
        return;
    // NavigateToAddress takes its address from the box, so the file goes there first; it then gets
    // a tab caption and a place in the history like a typed address.
    ComboBox1->setEditText(file);
    NavigateToAddress();
}

void TFormWB::RxSpeedButton6Click()
{
    ShowHelp(m_programFolder + QLatin1String("Help/halvorn3dwebbrowser.htm"));
}

void TFormWB::ShowHelp(const QString& page)
{
    // The shell's own pages need no program of the desktop, which may have none for HTML.
    try {
        // When the engine fails to load, OpenPage throws before showing the window, so the
        // desktop's opener takes over without an empty browser window appearing.
        OpenPage(page);
        return;
    } catch (const Error& error) {
        // Where the engine cannot run (its sandbox), the desktop's opener is the one way left.
        if (m_port.openDocument && m_port.openDocument(page))
            return;
        // Reached when the shell gave no opener or the opener couldn't be started. The message
        // carries the engine's own reason, since that is why the browser didn't show the page.
        throw Error(QStringLiteral("Cannot show the help page \"%1\": %2 No other program could be started to open it.")
                        .arg(page, error.message()));
    }
}

void ShowShellHelp(TFormWB* browser, platform::WindowSystem& windows, const QString& page)
{
    // With a browser, a page that can't be shown either way ends in an Error for the caller to
    // handle.
    if (browser)
        browser->ShowHelp(page);
    else
        windows.openDocument(page);
}
