// The computer information window and where its facts come from on this system.
#include "shell/ui/accessories/comp_inf.h"

#include "common/atomic_file.h"
#include "platform/system_facts.h"
#include "shell/ui/accessories/web_browser.h"

#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTimeZone>

namespace {

constexpr int toolBarHeight = 28;

// The folder Qt names as writable for the location, with the subfolder appended when one is given,
// or nullopt when Qt has none. The path is only put together; the folder need not exist.
std::optional<QString> folderOf(QStandardPaths::StandardLocation location, const char* below = nullptr)
{
    const QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty())
        return std::nullopt;
    return below ? folder + u'/' + QLatin1String(below) : folder;
}

} // namespace

// Sets up the controls but reads no facts: the list stays empty until BuildComputerReport runs.
TFormCI::TFormCI(std::function<ComputerFacts()> facts, QString vendorAddress, QWidget* parent)
    : Form(parent), m_facts(std::move(facts)), m_vendorAddress(std::move(vendorAddress))
{
    Name = QStringLiteral("FormCI");
    setWindowTitle(QStringLiteral("Halvorn3D: Computer Info"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    resize(608, 478); // client area

    Panel1 = add<TPanel>(QStringLiteral("Panel1"), this, { 0, 0, 608, toolBarHeight });
    // Places the buttons edge to edge from x = 2: index 2 starts at 268 and ends at 401, within
    // the panel's 608. The height of 24 leaves 2 pixels above and below.
    const auto button = [this](const char* name, const char* caption, int index, Handler onClick) {
        auto* b = add<TSpeedButton>(QLatin1String(name), Panel1, { 2 + index * 133, 2, 133, toolBarHeight - 4 });
        b->SetCaption(QLatin1String(caption));
        b->OnClick = std::move(onClick);
        return b;
    };
    RxSpeedButton1 = button("RxSpeedButton1", "Refresh", 0, [this] { RxSpeedButton1Click(); });
    RxSpeedButton2 = button("RxSpeedButton2", "Save as...", 1, [this] { RxSpeedButton2Click(); });
    RxSpeedButton3 = button("RxSpeedButton3", "Close", 2, [this] { RxSpeedButton3Click(); });
    ListBox1 = add<TListBox>(QStringLiteral("ListBox1"), this, { 0, toolBarHeight, 608, 478 - toolBarHeight });
    ListBox1->setFrameShape(QFrame::NoFrame);

    // The dialog takes an existing file without asking. The name it returns is not final yet,
    // since RxSpeedButton2Click passes it through ReportFileName.
    ChooseSaveFile = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QString(),
                                            ToQtFileFilter(QStringLiteral("Txt Files|*.txt")), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
}

// Uses both controls without a null check, so the event must come after the constructor has made
// them. It does, because Qt holds back the resize event of a hidden widget until the widget is
// shown.
void TFormCI::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    Panel1->setGeometry(0, 0, width(), toolBarHeight);
    // A window lower than the tool bar would give a negative height, so 0 is the least.
    ListBox1->setGeometry(0, toolBarHeight, width(), std::max(0, height() - toolBarHeight));
}

void TFormCI::BuildComputerReport()
{
    // The lines are made before the list is cleared, so an exception from the facts function
    // leaves the old report in place. Without a facts function, a default ComputerFacts is
    // reported.
    const QStringList lines = ComputerReportLines(m_facts ? m_facts() : ComputerFacts {}, m_vendorAddress);
    ListBox1->clear();
    ListBox1->addItems(lines);
}

// Reads the text back from the list, so a saved report holds what the user sees rather than newly
// read facts.
QStringList TFormCI::ReportLines() const
{
    QStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i)
        lines << ListBox1->item(i)->text();
    return lines;
}

void TFormCI::RxSpeedButton2Click()
{
    const QString chosen = ChooseSaveFile ? ChooseSaveFile() : QString();
    // Empty stands for a cancelled dialog as well as for a missing ChooseSaveFile.
    if (chosen.isEmpty())
        return;
    WriteTextLines(ReportFileName(chosen), ReportLines());
}

// Needs a running QGuiApplication for the screen and the fonts. A source without an answer leaves
// its field at the default or empty, so one missing fact does not stop the rest.
ComputerFacts ReadComputerFacts(const QString& userFolder)
{
    ComputerFacts facts;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        facts.colorDepth = screen->depth();
        // Qt gives the geometry in device-independent pixels: a 3840 x 2160 screen at ratio 2
        // counts as 1920 x 1080.
        facts.screenHeight = screen->geometry().height();
        facts.screenWidth = screen->geometry().width();
    }
    const platform::MemoryStatus memory = platform::readMemoryStatus();
    facts.memoryLoadPercent = memory.loadPercent;
    facts.memoryTotalKiB = memory.totalKiB;
    if (const std::optional<platform::LockKeys> locks = platform::readLockKeys()) {
        facts.capsLock = locks->capsLock;
        facts.numLock = locks->numLock;
    }
    facts.fontSmoothing = platform::fontSmoothing();
    facts.systemFolder = platform::systemLibraryFolder();
    facts.systemRoot = platform::systemRootFolder();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (zone.isValid()) {
        // The C locale and standard time keep the name independent of the user's language and the
        // season. When Qt has no long name, the zone's id serves, such as "Europe/Berlin".
        const QString name = zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName, QLocale::c());
        facts.timeZone = name.isEmpty() ? QString::fromUtf8(zone.id()) : name;
    }
    facts.tempFolder = QDir::tempPath();
    facts.owner = platform::accountOwnerName();
    // Linux keeps no organisation for an installation or an account.
    facts.company = std::nullopt;
    const platform::ProcessorFacts processor = platform::readProcessorFacts();
    facts.amd3DNow = processor.amd3DNow;
    facts.modelSpecificRegisters = processor.modelSpecificRegisters;
    facts.mmx = processor.mmx;
    facts.processorName = processor.name;

    // The nearest counterparts of the special folders (docs/accessories.md).
    const QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    // The first folder in the list has the highest precedence: "/usr/share/gnome/:/usr/share"
    // gives "/usr/share/gnome", cleanPath dropping the last slash. An unset or empty variable
    // falls back to "/usr/local/share".
    facts.allUsersAppData = dataDirs.isEmpty() ? QStringLiteral("/usr/local/share") : QDir::cleanPath(dataDirs.first());
    facts.cookies = QDir::cleanPath(TFormWB::StorageFolder(userFolder));
    facts.favorites = std::nullopt;
    if (const QStringList fonts = platform::systemFontFolders(); !fonts.isEmpty())
        facts.fonts = fonts.join(QLatin1String(FolderSeparator));
    // cleanPath also joins doubled slashes, so a root of "/" gives "/bin" and not "//bin".
    if (facts.systemRoot)
        facts.programFiles = QDir::cleanPath(*facts.systemRoot + QLatin1String("/bin"));
    facts.programs = folderOf(QStandardPaths::ApplicationsLocation);
    // Below the user's configuration folder, usually ~/.config, "menus" holds menu definitions and
    // "autostart" the programs started at login.
    facts.startMenu = folderOf(QStandardPaths::GenericConfigLocation, "menus");
    facts.startUp = folderOf(QStandardPaths::GenericConfigLocation, "autostart");
    facts.cache = QDir::cleanPath(TFormWB::CacheFolder(userFolder));

    facts.fontFamilies = QFontDatabase::families();
    facts.printers = QPrinterInfo::availablePrinterNames();
    return facts;
}
