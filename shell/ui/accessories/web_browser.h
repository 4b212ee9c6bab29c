#pragma once
// TFormWB: the web browser. An address box with its history ("web_history.txt" in the user
// folder), a row of buttons, any number of pages on tabs and a status bar with a progress gauge.
// Each page is a browser control of the engine (browser_engine.h), which is loaded when the first
// page is made: until then nothing of the web engine is in the process.
#include "shell/ui/accessories/browser_engine.h"
#include "toolkit/components.h"
#include "toolkit/form.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class WindowSystem;
}
class QComboBox;
class QLabel;
class QProgressBar;
class QTabWidget;

// What the browser asks of the shell.
struct WebBrowserPort {
    // Makes the browser engine; raises Error saying why it cannot (the module is missing, or the
    // system does not let its sandbox run).
    std::function<std::unique_ptr<BrowserEngine>()> loadEngine;
    // Opens a page with the desktop's opener; false when no opener could be started (a later
    // failure of the opener is the opener's to report).
    std::function<bool(const QString& target)> openDocument;
    // Where downloads are saved (the user's download folder), made when missing; empty: the home
    // folder.
    QString downloadFolder;
};

// The search page when "web_settings.txt" names none.
inline constexpr const char* DefaultSearchPage = "https://duckduckgo.com/";

class TFormWB : public Form {
public:
    // Builds the window (hidden): help and home page come from programFolder, the history and
    // the settings from userFolder (both ending in "/"). FormCreate is left to the caller.
    TFormWB(const QString& programFolder, const QString& userFolder, WebBrowserPort port, QWidget* parent = nullptr);
    // Deletes the pages before the engine they came from; writes the history when it changed
    // since it was last written (an error is only reported on stderr: the shell is ending).
    ~TFormWB() override;

    // Counter to 0 and the search page from "web_settings.txt" (key "SearchPage"). The address
    // history of "web_history.txt" is read later, when the window first shows or the history is
    // first used. Missing or damaged files never stop the window.
    void FormCreate();
    // Writes the address history to "web_history.txt"; a failure raises FileCreateError and the
    // window stays open.
    void FormClose();

    // Adds a page named and captioned from the counter, behind the pages there are (the first one
    // comes to the front), and sends its browser to the home page. Loads the engine on first use;
    // raises Error when it cannot.
    void NewBrowserPage();
    // Opens the address box's text in the current page (a first page is made when there is none):
    // as written, or a page saying why the browser cannot open it. The tab takes the address's
    // caption, and the history the address unless it holds it (letter case aside). A blank
    // address does nothing.
    void NavigateToAddress();
    // Shows the window with a new page in front that opens the address (loading the engine
    // first; raises Error when it cannot, and then shows no page).
    void OpenPage(const QString& address);
    // Shows one of the shell's help pages (a file) on a new page in front; where the engine
    // cannot run, hands it to the desktop's opener. Raises Error naming the page and why, when
    // neither can show it.
    void ShowHelp(const QString& page);

    // Handlers, named as on the form. Without a page the navigation buttons do nothing.
    void RxSpeedButton1Click(); // Go Back
    void RxSpeedButton2Click(); // Go Forward
    void RxSpeedButton3Click(); // Home
    void RxSpeedButton4Click(); // Search
    void RxSpeedButton5Click() { NewBrowserPage(); }
    void RxSpeedButton7Click(); // Close Page: deletes the current page and its browser
    // "Load...": a chosen file's full path goes into the address box and is opened.
    void RxSpeedButton8Click();
    // "Help": the help page "Help/halvorn3dwebbrowser.htm" of the program folder, on a new page.
    void RxSpeedButton6Click();

    // The pages' addresses: home is the shipped help index, search the setting or its default.
    QString HomePage() const;
    QString SearchPage() const { return m_searchPage; }
    // The address box's list, in first-use order (read from its file the first time).
    QStringList History() const;
    QString HistoryFileName() const { return m_userFolder + QLatin1String("web_history.txt"); }
    QString SettingsFileName() const { return m_userFolder + QLatin1String("web_settings.txt"); }
    // Where the engine keeps cookies and site data, and its cache.
    static QString StorageFolder(const QString& userFolder) { return userFolder + QLatin1String("WebBrowser"); }
    static QString CacheFolder(const QString& userFolder)
    {
        return StorageFolder(userFolder) + QLatin1String("/Cache");
    }
    // The browser of the page in front, or null.
    BrowserView* CurrentBrowser() const;
    int PageCount() const { return int(m_pages.size()); }
    // Whether the engine has been loaded.
    bool EngineLoaded() const { return m_engine != nullptr; }

    // Asks the user for a file to load; the empty text when cancelled (tests answer themselves).
    std::function<QString()> ChooseFile;

    TPanel* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    TSpeedButton* RxSpeedButton1 = nullptr;
    TSpeedButton* RxSpeedButton2 = nullptr;
    TSpeedButton* RxSpeedButton3 = nullptr;
    TSpeedButton* RxSpeedButton4 = nullptr;
    TSpeedButton* RxSpeedButton5 = nullptr;
    TSpeedButton* RxSpeedButton7 = nullptr;
    TSpeedButton* RxSpeedButton8 = nullptr;
    TSpeedButton* RxSpeedButton6 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* LMDStatusBar1 = nullptr;
    QProgressBar* LMDProgressFill1 = nullptr;
    QLabel* StatusText = nullptr; // the status bar's text panel
    // The status bar's download panel at its right, shown from the first download on: the last
    // download's progress, then where it was saved or why it failed.
    QLabel* DownloadText = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A page and what its browser last told, which the window shows while it is in front.
    struct Page {
        QWidget* sheet = nullptr;
        std::unique_ptr<BrowserView> browser;
        QString title, address, status;
        int progress = 0;
        bool captionFromAddress = false; // opened by a page: the tab is named by what it loads
    };
    void buildComponents();
    void layoutComponents();
    void loadEngine();
    Page& addPage(bool inFront);
    void connectBrowser(Page& page);
    void showFrontPage();
    QString downloadFileFor(const QString& suggestedName);
    void downloadChanged(const BrowserDownload& download);
    void openInCurrent(const QString& address);
    void appendToHistory(const QString& address);
    void writeHistory();
    // Puts the history file's addresses into the address box, once.
    void readHistory() const;
    Page* currentPage() const;
    QString nextName();

    QString m_programFolder;
    QString m_userFolder;
    WebBrowserPort m_port;
    QString m_searchPage = QLatin1String(DefaultSearchPage);
    int m_counter = 0;
    // The pages before the engine: members go in reverse order, so the views go first.
    std::unique_ptr<BrowserEngine> m_engine;
    std::vector<std::unique_ptr<Page>> m_pages;
    QStringList m_downloading; // the files of the downloads running
    mutable bool m_historyRead = false;
    mutable QStringList m_writtenHistory;
};

// Shows one of the shell's help pages (a file): in the browser (TFormWB::ShowHelp) when there is
// one, else with the desktop's opener, whose failures the window system reports.
void ShowShellHelp(TFormWB* browser, platform::WindowSystem& windows, const QString& page);
